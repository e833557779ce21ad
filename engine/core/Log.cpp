/*
 * Sends each log line to the live captures and then to a console logger on stderr. The global
 * switch stops both, while the console level filters only the console. Captures enter and leave
 * the shared list by their own construction and destruction.
 */
#include "engine/core/Log.h"

#include <algorithm>

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

namespace engine {

namespace {
bool g_enabled = true;
std::vector<LogCapture*> g_captures;

spdlog::logger& Console() {
    // Made once, on first use: spdlog throws when a logger name is registered twice.
    static std::shared_ptr<spdlog::logger> logger = [] {
        auto l = spdlog::stderr_color_mt("kv");
        l->set_pattern("[%l] %v");
        l->set_level(spdlog::level::info);
        return l;
    }();
    return *logger;
}

spdlog::level::level_enum ToSpd(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return spdlog::level::debug;
        case LogLevel::Info: return spdlog::level::info;
        case LogLevel::Warning: return spdlog::level::warn;
        case LogLevel::Error: return spdlog::level::err;
    }
    return spdlog::level::info;
}
}  // namespace

void Log::Write(LogLevel level, std::string_view message) {
    if (!g_enabled) return;
    for (LogCapture* c : g_captures) c->_entries.push_back({level, std::string(message)});
    // The message is passed as an argument, not as the format, so braces in its text are printed
    // as they are.
    Console().log(ToSpd(level), "{}", message);
}

void Log::SetEnabled(bool enabled) { g_enabled = enabled; }
bool Log::enabled() { return g_enabled; }
void Log::SetConsoleLevel(LogLevel level) { Console().set_level(ToSpd(level)); }

LogCapture::LogCapture() { g_captures.push_back(this); }
// Removal by value lets captures end in any order, not only last in, first out.
LogCapture::~LogCapture() { g_captures.erase(std::remove(g_captures.begin(), g_captures.end(), this), g_captures.end()); }

int LogCapture::Count(std::string_view text) const {
    return static_cast<int>(std::count_if(_entries.begin(), _entries.end(), [&](const LogEntry& e) {
        return e.message.find(text) != std::string::npos;
    }));
}

int LogCapture::Count(LogLevel level, std::string_view text) const {
    return static_cast<int>(std::count_if(_entries.begin(), _entries.end(), [&](const LogEntry& e) {
        return e.level == level && e.message.find(text) != std::string::npos;
    }));
}

}  // namespace engine
