/*
 * Provides local HTTP endpoints for client tests: one that records requests and answers as told,
 * one that replies with non-HTTP bytes, and an address where nothing listens. Both servers run on
 * a thread started in the constructor and joined in the destructor. In LocalServer a mutex guards
 * the request list and the stop flag, which the handler shares with the test's thread.
 */
#include "support/LocalServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace kvtest {

namespace {

// A TCP socket bound to 127.0.0.1 on a free port; -1 on failure.
int BindLoopback(int& port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, which getsockname then reads back.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(fd);
        return -1;
    }
    port = ntohs(addr.sin_port);
    return fd;
}

std::string Root(int port) {
    return "http://127.0.0.1:" + std::to_string(port);
}

}  // namespace

LocalServer::LocalServer() {
    auto handler = [this](const httplib::Request& req, httplib::Response& res) { Handle(req, res); };
    _server.Get(".*", handler);
    _server.Post(".*", handler);
    // Binding happens before the thread starts, so root() has its port as soon as the constructor
    // returns.
    _port = _server.bind_to_any_port("127.0.0.1");
    _thread = std::thread([this] { _server.listen_after_bind(); });
}

LocalServer::~LocalServer() {
    {
        // Setting the flag under the lock keeps a stalled handler from missing it between its
        // check and its sleep.
        std::lock_guard<std::mutex> lock(_mutex);
        _stopping = true;
    }
    _released.notify_all();
    // stop() is lost on a server whose listening loop has not begun yet.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!_server.is_running() && std::chrono::steady_clock::now() < giveUp) std::this_thread::yield();
    _server.stop();
    _thread.join();
}

void LocalServer::Handle(const httplib::Request& req, httplib::Response& res) {
    std::unique_lock<std::mutex> lock(_mutex);
    ReceivedRequest r{req.method, req.path, req.body, req.get_header_value("Content-Type"), {}};
    for (const auto& [name, value] : req.params) r.params.emplace(name, value);
    // Recorded before the answer is chosen, so a client that has its reply can already find its
    // request.
    _requests.push_back(std::move(r));
    switch (answer.load()) {
        case ServerAnswer::Ok:
            res.set_content(okBody, "application/json");
            break;
        case ServerAnswer::Error:
            res.status = 500;
            res.set_content("oops", "text/plain");
            break;
        case ServerAnswer::Stall:
            // Waiting releases the mutex, so other requests and requests() can go on. It ends
            // after 5 seconds or when the destructor sets the flag.
            _released.wait_for(lock, std::chrono::seconds(5), [this] { return _stopping; });
            res.set_content("late", "text/plain");
            break;
    }
}

std::string LocalServer::root() const {
    return Root(_port);
}

std::vector<ReceivedRequest> LocalServer::requests() {
    std::lock_guard<std::mutex> lock(_mutex);
    return _requests;
}

std::vector<std::string> LocalServer::Posts(const std::string& path) {
    std::vector<std::string> bodies;
    // Works on the copy from requests(), which takes the lock itself. Locking here too would
    // deadlock on the non-recursive mutex.
    for (const auto& r : requests())
        if (r.method == "POST" && r.path == path) bodies.push_back(r.body);
    return bodies;
}

GarbageServer::GarbageServer() {
    _socket = BindLoopback(_port);
    // On failure no thread starts, hence the joinable check in the destructor.
    if (_socket < 0 || ::listen(_socket, 8) != 0) return;
    _thread = std::thread([this] {
        while (!_stop) {
            pollfd p{_socket, POLLIN, 0};
            // The 20 ms limit lets the loop notice _stop without a connection.
            if (::poll(&p, 1, 20) <= 0) continue;
            int client = ::accept(_socket, nullptr, nullptr);
            if (client < 0) continue;
            char buffer[4096];
            pollfd c{client, POLLIN, 0};
            // Reads the request first, because closing a socket with unread data can reset the
            // connection and lose the reply.
            if (::poll(&c, 1, 1000) > 0) (void)::recv(client, buffer, sizeof buffer, 0);
            const char reply[] = "\x01\x02 this is not HTTP \xff\xfe\r\n\r\n";
            (void)::send(client, reply, sizeof reply - 1, MSG_NOSIGNAL);
            ::close(client);
        }
    });
}

GarbageServer::~GarbageServer() {
    _stop = true;
    // The thread must end before the socket it polls is closed.
    if (_thread.joinable()) _thread.join();
    if (_socket >= 0) ::close(_socket);
}

std::string GarbageServer::root() const {
    return Root(_port);
}

std::string RefusingRoot() {
    int port = 0;
    int fd = BindLoopback(port);
    if (fd >= 0) ::close(fd);  // bound, never listened, closed: nothing answers on it
    return Root(port);
}

}  // namespace kvtest
