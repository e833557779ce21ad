#pragma once

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/assets/JsonFields.h"

namespace engine {

/// Reads and parses a set of JSON files on worker threads, so that a scene being built, which loads the
/// templates it refers to one after another, finds most of them parsed already. The workers touch
/// nothing but the files; what a file holds is judged where it is taken, as if it had been read then.
class JsonPrefetch {
public:
    struct Parsed {
        bool read = false;  // false: the file could not be read
        std::string text;
        Json doc;  // discarded when the text is not valid JSON
    };

    /// Starts reading `files` (in that order) on up to `workers` threads.
    JsonPrefetch(std::vector<std::filesystem::path> files, unsigned workers);
    /// Waits for the workers; files not taken by then are dropped.
    ~JsonPrefetch();
    JsonPrefetch(const JsonPrefetch&) = delete;
    JsonPrefetch& operator=(const JsonPrefetch&) = delete;

    /// The file's content, waiting for it if a worker is still on it; false when the file was not asked
    /// for or was taken already.
    bool Take(const std::filesystem::path& file, Parsed& out);

private:
    struct Job {
        std::filesystem::path file;
        Parsed result;
        bool done = false;
        bool taken = false;
    };

    void Work();

    std::vector<Job> _jobs;  // fixed before the workers start
    size_t _next = 0;        // the next job a worker takes
    bool _stopping = false;
    std::mutex _mutex;
    std::condition_variable _finished;
    std::vector<std::thread> _workers;
};

}  // namespace engine
