#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

namespace engine {

enum class LogLevel { Debug, Info, Warning, Error };

/// The engine's log (spdlog). `SetEnabled(false)` mutes every level, as the host's logger switch did.
class Log {
public:
    static void Write(LogLevel level, std::string_view message);
    static void SetEnabled(bool enabled);
    static bool enabled();

    template <class... Args>
    static void Info(fmt::format_string<Args...> f, Args&&... args) {
        if (enabled()) Write(LogLevel::Info, fmt::format(f, std::forward<Args>(args)...));
    }
    template <class... Args>
    static void Warning(fmt::format_string<Args...> f, Args&&... args) {
        if (enabled()) Write(LogLevel::Warning, fmt::format(f, std::forward<Args>(args)...));
    }
    template <class... Args>
    static void Error(fmt::format_string<Args...> f, Args&&... args) {
        if (enabled()) Write(LogLevel::Error, fmt::format(f, std::forward<Args>(args)...));
    }
    template <class... Args>
    static void Debug(fmt::format_string<Args...> f, Args&&... args) {
        if (enabled()) Write(LogLevel::Debug, fmt::format(f, std::forward<Args>(args)...));
    }
    /// Minimum level printed on the console (captures see every level).
    static void SetConsoleLevel(LogLevel level);
};

struct LogEntry {
    LogLevel level;
    std::string message;
};

/// Records every log line while it lives (tests).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogEntry>& entries() const { return _entries; }
    /// Lines containing `text`, of `level` or of any level.
    int Count(std::string_view text) const;
    int Count(LogLevel level, std::string_view text = {}) const;
    bool Contains(std::string_view text) const { return Count(text) > 0; }
    void Clear() { _entries.clear(); }

private:
    friend class Log;
    std::vector<LogEntry> _entries;
};

}  // namespace engine
