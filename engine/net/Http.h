#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"

namespace engine {

/// How a request ended.
enum class HttpResult { InProgress, Success, ConnectionError, ProtocolError, DataProcessingError };

/// Limits of the HTTP client of one engine.
struct HttpSettings {
    /// Seconds to establish the connection (and the TLS handshake).
    float connectTimeout = 10.0f;
    /// Seconds without data while reading the answer, and while sending the body.
    float readTimeout = 20.0f;
    /// Requests worked on at the same time; later ones wait their turn.
    int maxInFlight = 4;
    /// Requests that may wait for a worker; beyond that a request fails at once (on a later frame).
    int maxQueued = 64;
    /// Seconds from the start of a request to its end, whatever the server does (a trickle of bytes
    /// keeps the read time-out from firing); past it the request ends with "Request timeout".
    float requestDeadline = 30.0f;
    /// Bytes of an answer's body at most; a larger one ends the request with an error, unread.
    size_t maxResponseBytes = 8u << 20;
    /// File or folder of certificate authorities for HTTPS; empty: the system's.
    std::string caCertPath;
};

/// One GET or POST request. Created on the main thread, sent with `Send`, then polled each frame:
/// its result fields change only on the main thread, in the main-thread-queue phase of a later frame,
/// never inside `Send`.
class HttpRequest : public std::enable_shared_from_this<HttpRequest> {
public:
    /// A GET request of `url` (absolute, http or https).
    static std::shared_ptr<HttpRequest> Get(std::string url);
    /// A POST request of `url` whose body is `body` (UTF-8 bytes) with the given content type.
    static std::shared_ptr<HttpRequest> Post(std::string url, std::string body,
                                             std::string contentType = "application/json");

    /// Adds a header to the request; only before `Send`.
    void SetRequestHeader(std::string name, std::string value);
    /// Starts the request on a worker thread. A second call does nothing.
    void Send();

    const std::string& url() const { return _url; }
    const std::string& method() const { return _method; }
    const std::string& body() const { return _body; }
    bool sent() const { return _sent; }

    /// The request has finished (successfully or not).
    bool isDone() const { return _result != HttpResult::InProgress; }
    HttpResult result() const { return _result; }
    /// No answer: connection refused, unknown host, time-out, TLS failure.
    bool isNetworkError() const { return _result == HttpResult::ConnectionError; }
    /// An answer with a status of 400 or more.
    bool isHttpError() const { return _result == HttpResult::ProtocolError; }
    /// The HTTP status of the answer; 0 without one.
    long responseCode() const { return _responseCode; }
    /// The error text ("Cannot connect to destination host", "Request timeout",
    /// "HTTP/1.1 500 Internal Server Error", ...); empty on success.
    const std::string& error() const { return _error; }
    /// The body of the answer, also for HTTP errors.
    const std::string& text() const { return _text; }
    /// A header of the answer (case-insensitive name), or an empty string.
    std::string GetResponseHeader(const std::string& name) const;

    /// The type name the request layer prints in its error lines.
    static constexpr const char* kTypeName = "HttpRequest";

private:
    friend class HttpModule;
    HttpRequest(std::string method, std::string url) : _method(std::move(method)), _url(std::move(url)) {}

    std::string _method;
    std::string _url;
    std::string _body;
    std::vector<std::pair<std::string, std::string>> _headers;
    bool _sent = false;

    HttpResult _result = HttpResult::InProgress;
    long _responseCode = 0;
    std::string _error;
    std::string _text;
    std::vector<std::pair<std::string, std::string>> _responseHeaders;
};

/// The HTTP client of one engine: a bounded pool of worker threads (cpp-httplib, HTTPS through
/// OpenSSL) whose results reach the requests through `Engine::Post`. Its destruction cuts what is still
/// running (also a connection being made) and joins the workers, so it never waits on a server.
class HttpModule : public EngineModule {
public:
    explicit HttpModule(Engine& engine);
    ~HttpModule() override;

    /// Read when a request is sent; change them before.
    HttpSettings settings;

    /// Waits (real time, up to `timeoutSeconds`) until every sent request has handed its result to the
    /// main-thread queue; it then shows on the next frame. True when nothing is left in the workers.
    /// For tests and shutdown; the game polls instead.
    bool WaitIdle(float timeoutSeconds);
    /// Requests sent whose result has not been handed over yet.
    int busy() const;

    /// The current engine's client.
    static HttpModule& Current() { return Engine::Current().Module<HttpModule>(); }

private:
    friend class HttpRequest;
    struct Job;
    struct Outcome;

    void Enqueue(std::shared_ptr<HttpRequest> request);
    void WorkerLoop(int index);
    Outcome Perform(const Job& job, int worker);
    // The worker's socket, registered so the watchdog can cut it; a negative worker has none.
    void RegisterSocket(int worker, int sock);
    // False when the module is stopping and the request must not start.
    bool StartDeadline(int worker, float seconds);
    // Forgets the worker's socket; true when the watchdog cut it for running past its deadline.
    bool ReleaseSocket(int worker);
    void Deliver(std::shared_ptr<HttpRequest> request, Outcome outcome);
    void WatchdogLoop();
    void CutSocket(size_t worker);

    Engine& _engine;
    mutable std::mutex _mutex;
    std::condition_variable _wake;
    std::condition_variable _idle;
    std::deque<std::unique_ptr<Job>> _queue;
    std::vector<std::thread> _workers;
    // Per worker: the socket of the request in progress (-1: none), its deadline, and whether the
    // watchdog cut it. Cutting the socket is what interrupts a connect or a read; the client's own stop
    // waits for a connect to finish.
    std::vector<int> _sockets;
    std::vector<std::chrono::steady_clock::time_point> _deadlines;
    std::vector<char> _expired;
    std::thread _watchdog;
    std::condition_variable _watch;
    int _busy = 0;
    bool _stopping = false;
};

/// Percent-encodes `value` for a query string or a form: unreserved characters (letters, digits,
/// '-', '.', '_', '~') stay, every other byte becomes %XX in upper-case hexadecimal.
std::string UrlEncode(std::string_view value);

}  // namespace engine
