/*
 * Worker threads claim files in list order through a shared index and parse them outside the lock,
 * while a caller takes results by path. One mutex guards the index, the flags and the results, and
 * a condition variable wakes a taker whose file is still being parsed. A file that no worker has
 * claimed is read on the taker's own thread.
 */
#include "engine/assets/JsonPrefetch.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace engine {

namespace {

JsonPrefetch::Parsed ReadAndParse(const std::filesystem::path& file) {
    JsonPrefetch::Parsed parsed;
    std::ifstream in(file, std::ios::binary);
    if (!in) return parsed;
    std::stringstream text;
    text << in.rdbuf();
    parsed.read = true;
    parsed.text = text.str();
    parsed.doc = Json::parse(parsed.text, nullptr, false);
    return parsed;
}

}  // namespace

JsonPrefetch::JsonPrefetch(std::vector<std::filesystem::path> files, unsigned workers) {
    _jobs.reserve(files.size());
    for (auto& file : files) _jobs.push_back(Job{std::move(file), {}, false, false});
    // Three files and four workers start three threads; with zero workers, Take reads each file
    // itself.
    const size_t count = std::min<size_t>(workers, _jobs.size());
    for (size_t i = 0; i < count; ++i) _workers.emplace_back([this] { Work(); });
}

JsonPrefetch::~JsonPrefetch() {
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    // Joined without the lock, which a worker needs to store its result and to see the stop flag.
    for (std::thread& worker : _workers) worker.join();
}

void JsonPrefetch::Work() {
    for (;;) {
        size_t index;
        {
            std::lock_guard lock(_mutex);
            if (_stopping || _next == _jobs.size()) return;
            index = _next++;
            if (_jobs[index].taken) continue;  // its taker reads it
        }
        Parsed parsed = ReadAndParse(_jobs[index].file);
        {
            std::lock_guard lock(_mutex);
            _jobs[index].result = std::move(parsed);
            _jobs[index].done = true;
        }
        _finished.notify_all();
    }
}

bool JsonPrefetch::Take(const std::filesystem::path& file, Parsed& out) {
    std::unique_lock lock(_mutex);
    for (Job& job : _jobs) {
        if (job.file != file) continue;
        if (job.taken) return false;
        job.taken = true;
        if (!job.done) {
            // Not started yet: read it here rather than wait behind the others.
            const bool started = &job - _jobs.data() < static_cast<std::ptrdiff_t>(_next);
            // Claimed jobs lie below _next: when it is 2, jobs 0 and 1 are claimed and job 2 is
            // not.
            if (!started) {
                lock.unlock();
                out = ReadAndParse(file);
                return true;
            }
            _finished.wait(lock, [&job] { return job.done; });
        }
        out = std::move(job.result);
        return true;
    }
    return false;
}

}  // namespace engine
