#pragma once

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>

namespace kvtest {

/// One request as the local server received it.
struct ReceivedRequest {
    std::string method;
    std::string path;
    std::string body;
    std::string contentType;
    /// The query parameters, decoded.
    std::multimap<std::string, std::string> params;
};

/// How the local server answers.
enum class ServerAnswer {
    Ok,     // 200 with `okBody`
    Error,  // 500
    Stall,  // holds the connection until the server is stopped (a client time-out ends it first)
};

/// An HTTP server on 127.0.0.1 and a port of its own, recording every request it receives.
class LocalServer {
public:
    LocalServer();
    ~LocalServer();
    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;

    /// "http://127.0.0.1:<port>".
    std::string root() const;
    std::vector<ReceivedRequest> requests();
    /// The bodies of the POSTs to `path`, in arrival order.
    std::vector<std::string> Posts(const std::string& path);

    std::atomic<ServerAnswer> answer{ServerAnswer::Ok};
    std::string okBody = "{}";

private:
    void Handle(const httplib::Request& req, httplib::Response& res);

    httplib::Server _server;
    std::thread _thread;
    int _port = 0;
    std::mutex _mutex;
    std::condition_variable _released;
    bool _stopping = false;
    std::vector<ReceivedRequest> _requests;
};

/// A listener on 127.0.0.1 that answers every connection with bytes that are not HTTP, then closes it.
class GarbageServer {
public:
    GarbageServer();
    ~GarbageServer();
    GarbageServer(const GarbageServer&) = delete;
    GarbageServer& operator=(const GarbageServer&) = delete;

    std::string root() const;

private:
    int _socket = -1;
    int _port = 0;
    std::atomic<bool> _stop{false};
    std::thread _thread;
};

/// The root of a port on 127.0.0.1 where nothing listens (connections are refused).
std::string RefusingRoot();

}  // namespace kvtest
