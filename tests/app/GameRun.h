#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace kvtest {

/// How one run of the built game ended.
struct GameRun {
    bool signalled = false;
    int exitCode = -1;
    std::string output;
};

/// A fresh temporary folder, removed with the object.
struct TempFolder {
    TempFolder()
        : path(std::filesystem::temp_directory_path() /
               ("kvtest-run-" + std::to_string(std::random_device{}()))) {
        std::filesystem::create_directories(path);
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::filesystem::path path;
};

/// Runs the built game headless with `arguments` (already quoted), its output and errors captured.
inline GameRun RunGame(const std::string& arguments, const std::filesystem::path& outputFile) {
    const std::string command =
        std::string(KV_GAME_EXE) + " --headless " + arguments + " > '" + outputFile.string() + "' 2>&1";
    const int status = std::system(command.c_str());
    GameRun run;
    // The shell reports a child killed by a signal as 128 + the signal number.
    run.signalled = WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) > 128);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(outputFile);
    run.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return run;
}

}  // namespace kvtest
