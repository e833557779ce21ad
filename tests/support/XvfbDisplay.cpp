#include "support/XvfbDisplay.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kvtest {

namespace {

std::filesystem::path FindXvfb() {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        const std::filesystem::path candidate = std::filesystem::path(dirs.substr(start, end - start)) / "Xvfb";
        if (!candidate.parent_path().empty() && access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return {};
}

struct Server {
    pid_t pid = -1;
    bool running = false;
    std::string error;
    std::string name;

    ~Server() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }

    void Launch() {
        const std::filesystem::path xvfb = FindXvfb();
        if (xvfb.empty()) {
            error = "Xvfb is not installed (scripts/install-deps installs it)";
            return;
        }
        int ready[2];
        if (pipe(ready) != 0) {
            error = "no pipe";
            return;
        }
        pid = fork();
        if (pid == 0) {
            // A test killed on its time-out takes its display with it.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            close(ready[0]);
            const std::string fd = std::to_string(ready[1]);
            // Xvfb picks a free display itself and writes its number to the pipe once it accepts clients.
            execl(xvfb.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x1024x24", "-nolisten", "tcp",
                  "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(ready[1]);
        if (pid < 0) {
            close(ready[0]);
            error = "cannot start Xvfb";
            return;
        }
        std::string number;
        char c = 0;
        while (read(ready[0], &c, 1) == 1 && c != '\n') number += c;
        close(ready[0]);
        if (number.empty()) {
            error = "Xvfb did not start";
            return;
        }
        name = ":" + number;
        unsetenv("WAYLAND_DISPLAY");
        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        // The software renderer draws on the calling thread: the leak checker's tracer, which stops every
        // thread at exit, has no renderer threads to trip over.
        setenv("LP_NUM_THREADS", "0", 1);
        running = true;
    }
};

Server& TheServer() {
    static Server server;
    static bool launched = false;
    if (!launched) {
        launched = true;
        server.Launch();
    }
    return server;
}

}  // namespace

bool XvfbDisplay::Start(std::string* why) {
    Server& server = TheServer();
    if (!server.running && why) *why = server.error;
    return server.running;
}

std::string XvfbDisplay::Name() {
    return TheServer().name;
}

}  // namespace kvtest
