/*
 * Runs HTTP requests on worker threads and brings their results back through the engine's posted
 * calls. Send hands a request to Enqueue, which copies what is needed into a job; a worker takes
 * the job, Perform does the blocking exchange, and Deliver posts the outcome that fills in the
 * request. A watchdog thread shuts down the socket of a request that passes its overall deadline,
 * which wakes the worker blocked on it. The queue, the busy count and the per-worker slots for
 * socket, deadline and expiry are shared between these threads and guarded by _mutex.
 */
#include "engine/net/Http.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include <sys/socket.h>

#include "engine/core/Log.h"

namespace engine {

namespace {

struct ParsedUrl {
    std::string schemeHostPort;  // "https://example.com:8443"
    std::string target;          // "/path?query"
};

// Splits a URL into what the client connects to and what it asks for, and refuses schemes other
// than http and https. The scheme is lowered first, so "HTTPS" is accepted too.
bool ParseUrl(const std::string& url, ParsedUrl& out) {
    auto schemeEnd = url.find("://");
    if (schemeEnd == std::string::npos) return false;
    std::string scheme = url.substr(0, schemeEnd);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    if (scheme != "http" && scheme != "https") return false;
    size_t hostStart = schemeEnd + 3;
    // A query or fragment may follow the host without a path, so any of the three characters ends
    // the authority.
    size_t targetStart = url.find_first_of("/?#", hostStart);
    std::string authority =
        url.substr(hostStart, targetStart == std::string::npos ? std::string::npos : targetStart - hostStart);
    if (authority.empty() || authority.find('@') != std::string::npos) return false;
    // Only host[:port] or [v6]:port; nothing that could smuggle another address.
    for (char c : authority)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == ':' || c == '[' ||
              c == ']'))
            return false;
    out.schemeHostPort = scheme + "://" + authority;
    if (targetStart == std::string::npos) {
        out.target = "/";
    } else {
        out.target = url.substr(targetStart);
        // The fragment is for the client side and is not sent. After a host, "?q=1#top" becomes
        // "/?q=1", and a lone "#top" becomes "/".
        auto hash = out.target.find('#');
        if (hash != std::string::npos) out.target.resize(hash);
        if (out.target.empty() || out.target.front() != '/') out.target.insert(out.target.begin(), '/');
    }
    return true;
}

void SetTimeout(float seconds, time_t& sec, time_t& usec) {
    // Zero and negative times become one millisecond. 2.5 seconds gives sec 2 and usec 500000.
    seconds = std::max(0.001f, seconds);
    sec = static_cast<time_t>(seconds);
    usec = static_cast<time_t>(std::lround((seconds - static_cast<float>(sec)) * 1e6f));
}

// Every phase of a request is bounded by its overall deadline as well as by its own timeout.
void ConfigureClient(httplib::Client& client, const HttpSettings& settings, float deadline) {
    time_t sec, usec;
    SetTimeout(std::min(settings.connectTimeout, deadline), sec, usec);
    client.set_connection_timeout(sec, usec);
    SetTimeout(std::min(settings.readTimeout, deadline), sec, usec);
    client.set_read_timeout(sec, usec);
    client.set_write_timeout(sec, usec);
    client.set_follow_location(true);
    // Kept open until the client goes, so the socket registered for the watchdog is never a closed,
    // reused number.
    client.set_keep_alive(true);
    client.enable_server_certificate_verification(true);
    if (settings.caCertPath.empty()) return;
    // With an error code the directory test does not throw; a path that cannot be examined is
    // treated as a certificate file.
    std::error_code ec;
    if (std::filesystem::is_directory(settings.caCertPath, ec)) {
        client.set_ca_cert_path("", settings.caCertPath);
    } else {
        client.set_ca_cert_path(settings.caCertPath);
    }
}

// The response body, read only while it stays within `cap` bytes.
struct CappedBody {
    size_t cap = 0;
    std::string text;
    bool tooLarge = false;

    // A declared length past the cap ends the request before any of the body is read.
    bool Accept(const httplib::Response& response) {
        const std::string length = response.get_header_value("Content-Length");
        // A missing or unreadable length passes here, and Append still counts the bytes that
        // really arrive.
        if (!length.empty() && std::strtoull(length.c_str(), nullptr, 10) > cap) tooLarge = true;
        // Text from an earlier response to the same request is dropped, so that bodies do not run
        // together.
        text.clear();
        return !tooLarge;
    }

    bool Append(const char* data, size_t size) {
        // Compares with the room left, which avoids overflow in a sum. With a cap of 100 and 90
        // bytes held, a chunk of 10 fits; one of 11 is refused whole and ends the request.
        if (size > cap - std::min(cap, text.size())) {
            tooLarge = true;
            return false;
        }
        text.append(data, size);
        return true;
    }
};

// `readLimit` tells a read that ran out of time from a connection that closed without a reply.
std::string ErrorMessage(httplib::Error error, float elapsed, float readLimit) {
    switch (error) {
        case httplib::Error::Connection:
        case httplib::Error::BindIPAddress:
            return "Cannot connect to destination host";
        case httplib::Error::ConnectionTimeout:
            return "Request timeout";
        case httplib::Error::Read:
            // The library reports both cases as a read error, so time decides: with a limit of 10
            // seconds, a failure after 9 or more counts as a timeout. The margin allows for a wait
            // that ends slightly early.
            return elapsed >= readLimit * 0.9f ? "Request timeout" : "Received no data in response";
        case httplib::Error::Write:
            return "Failed to transmit data";
        case httplib::Error::SSLConnection:
        case httplib::Error::SSLLoadingCerts:
        case httplib::Error::SSLServerVerification:
            return "Unable to complete SSL connection";
        case httplib::Error::ExceedRedirectCount:
            return "Redirect limit exceeded";
        case httplib::Error::Canceled:
            return "Request aborted";
        default:
            return "Unknown Error";
    }
}

}  // namespace

// Encodes one component, not a whole URL, since "/", "?" and "&" are escaped as well. Works byte
// by byte: "a b/c" becomes "a%20b%2Fc", and a UTF-8 letter of two bytes becomes two escapes.
std::string UrlEncode(std::string_view value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size());
    for (char ch : value) {
        // A plain char may be negative, which would break both isalnum and the index into kHex.
        auto c = static_cast<unsigned char>(ch);
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out.push_back(ch);
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0xF]);
        }
    }
    return out;
}

// ---- Request -------------------------------------------------------------------------------------

std::shared_ptr<HttpRequest> HttpRequest::Get(std::string url) {
    // Requests have to be owned by a shared_ptr, because Send calls shared_from_this.
    return std::shared_ptr<HttpRequest>(new HttpRequest("GET", std::move(url)));
}

std::shared_ptr<HttpRequest> HttpRequest::Post(std::string url, std::string body, std::string contentType) {
    std::shared_ptr<HttpRequest> r(new HttpRequest("POST", std::move(url)));
    r->_body = std::move(body);
    // Stored like any other header, so a later SetRequestHeader with "Content-Type" replaces it.
    r->SetRequestHeader("Content-Type", std::move(contentType));
    return r;
}

void HttpRequest::SetRequestHeader(std::string name, std::string value) {
    // Enqueue has already copied the headers by then, so a change would have no effect on the
    // wire.
    if (_sent) {
        Log::Error("HttpRequest {}: headers cannot change once the request is sent", _url);
        return;
    }
    for (auto& [n, v] : _headers) {
        if (n == name) {
            v = std::move(value);
            return;
        }
    }
    _headers.emplace_back(std::move(name), std::move(value));
}

void HttpRequest::Send() {
    // _sent is not reset here, so a request object goes out once and a second call does nothing.
    if (_sent) return;
    _sent = true;
    // The shared pointer travels with the job, which keeps the request alive until its result is
    // delivered, even if the caller lets go of it.
    HttpModule::Current().Enqueue(shared_from_this());
}

// Ignores case, as HTTP header names do. The first match wins when a header is repeated, and an
// absent header gives the same empty string as an empty one.
std::string HttpRequest::GetResponseHeader(const std::string& name) const {
    auto same = [&](const std::string& other) {
        return std::equal(name.begin(), name.end(), other.begin(), other.end(), [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        });
    };
    for (const auto& [n, v] : _responseHeaders)
        if (same(n)) return v;
    return {};
}

// ---- Module --------------------------------------------------------------------------------------

struct HttpModule::Job {
    std::shared_ptr<HttpRequest> request;  // only carried back to the main thread, never read here
    std::string method, url, body, contentType;
    httplib::Headers headers;
    HttpSettings settings;

    // `capped` must outlive the request: the library streams the response into it.
    httplib::Request BuildRequest(const std::string& target, CappedBody& capped) const {
        httplib::Request req;
        req.method = method;
        req.path = target;
        req.headers = headers;
        if (method == "POST") {
            req.body = body;
            req.set_header("Content-Type", contentType.empty() ? "text/plain" : contentType);
        }
        // Returning false from either callback makes the library cancel the request; Perform then
        // finds the reason in `tooLarge`.
        req.response_handler = [&capped](const httplib::Response& response) {
            return capped.Accept(response);
        };
        req.content_receiver = [&capped](const char* data, size_t size, uint64_t, uint64_t) {
            return capped.Append(data, size);
        };
        return req;
    }
};

struct HttpModule::Outcome {
    // Failure is the default: Enqueue relies on it when it refuses a request and sets just the
    // error text.
    HttpResult result = HttpResult::ConnectionError;
    long code = 0;
    std::string error;
    std::string text;
    std::vector<std::pair<std::string, std::string>> headers;

    static Outcome Failed(std::string error, HttpResult result = HttpResult::ConnectionError) {
        Outcome o;
        o.result = result;
        o.error = std::move(error);
        return o;
    }

    static Outcome Received(const httplib::Response& response, std::string text) {
        Outcome o;
        o.code = response.status;
        o.text = std::move(text);
        for (const auto& [n, v] : response.headers) o.headers.emplace_back(n, v);
        // An error status still carries its code, headers and body, so callers can read the
        // server's explanation. A 404 reads "HTTP/1.1 404 Not Found", or without the words when
        // the server sent no reason.
        if (response.status >= 400) {
            o.result = HttpResult::ProtocolError;
            o.error = "HTTP/1.1 " + std::to_string(response.status) +
                      (response.reason.empty() ? "" : " " + response.reason);
        } else {
            o.result = HttpResult::Success;
        }
        return o;
    }
};

HttpModule::HttpModule(Engine& engine) : _engine(engine) {}

HttpModule::~HttpModule() {
    {
        // Setting the flag and cutting the sockets under one lock leaves no gap: a socket
        // registered later sees _stopping and is cut in RegisterSocket. Jobs still queued are
        // dropped without a result.
        std::lock_guard<std::mutex> lock(_mutex);
        _stopping = true;
        _queue.clear();
        for (size_t i = 0; i < _sockets.size(); ++i) CutSocket(i);
    }
    _wake.notify_all();
    _watch.notify_all();
    // Joined without the lock, since workers need it to finish. They may still post an outcome on
    // the way out, so the engine must outlive this destructor.
    for (std::thread& t : _workers) t.join();
    if (_watchdog.joinable()) _watchdog.join();
}

int HttpModule::busy() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _busy;
}

// Returns false when the time runs out first. True means that the outcomes have been posted, not
// that the engine has already applied them to the requests.
bool HttpModule::WaitIdle(float timeoutSeconds) {
    std::unique_lock<std::mutex> lock(_mutex);
    return _idle.wait_for(lock, std::chrono::duration<float>(timeoutSeconds), [this] { return _busy == 0; });
}

void HttpModule::Enqueue(std::shared_ptr<HttpRequest> request) {
    auto job = std::make_unique<Job>();
    job->method = request->_method;
    job->url = request->_url;
    job->body = request->_body;
    for (const auto& [n, v] : request->_headers) {
        if (n == "Content-Type") {
            job->contentType = v;
        } else {
            job->headers.emplace(n, v);
        }
    }
    // A copy, so later changes to the module's settings do not reach requests already sent.
    job->settings = settings;
    job->request = std::move(request);

    std::unique_lock<std::mutex> lock(_mutex);
    // Counts waiting jobs and not running ones. A limit of 0 or less refuses each request.
    if (static_cast<int>(_queue.size()) >= std::max(0, settings.maxQueued)) {
        // Logging and posting are done without holding up the workers.
        lock.unlock();
        Outcome o;
        o.error = "Too many requests in flight";
        Log::Warning("HTTP {} {}: {}", job->method, job->url, o.error);
        // Still handed over through the queue: a result never arrives inside Send.
        Deliver(std::move(job->request), std::move(o));
        return;
    }
    // Covers queued and running jobs alike, until the worker has delivered the outcome.
    ++_busy;
    _queue.push_back(std::move(job));
    int wanted = std::max(1, settings.maxInFlight);
    // Threads are started on demand and stay until the module goes. With maxInFlight 4, a second
    // request starts a second thread only if the first is still busy; lowering the setting later
    // ends none of them.
    while (static_cast<int>(_workers.size()) < wanted && static_cast<int>(_workers.size()) < _busy) {
        int index = static_cast<int>(_workers.size());
        // The slots must exist before the thread that uses them. Growing the vectors can move
        // their contents, so threads keep an index and touch the slots under _mutex.
        _sockets.push_back(-1);
        _deadlines.emplace_back();
        _expired.push_back(0);
        _workers.emplace_back([this, index] { WorkerLoop(index); });
    }
    if (!_watchdog.joinable()) _watchdog = std::thread([this] { WatchdogLoop(); });
    lock.unlock();
    _wake.notify_one();
}

void HttpModule::WorkerLoop(int index) {
    for (;;) {
        std::unique_ptr<Job> job;
        {
            std::unique_lock<std::mutex> lock(_mutex);
            _wake.wait(lock, [this] { return _stopping || !_queue.empty(); });
            if (_stopping) return;
            job = std::move(_queue.front());
            _queue.pop_front();
        }
        // Runs without the lock, so a slow transfer blocks neither Enqueue nor the other workers.
        Outcome outcome = Perform(*job, index);
        Deliver(std::move(job->request), std::move(outcome));
        {
            std::lock_guard<std::mutex> lock(_mutex);
            // Lowered after Deliver, so WaitIdle cannot return before the outcome is posted.
            --_busy;
        }
        _idle.notify_all();
    }
}

// Call with _mutex held. Shutting down wakes a blocked read or write but leaves the descriptor
// open, so the client remains the one to close it.
void HttpModule::CutSocket(size_t worker) {
    if (_sockets[worker] >= 0) ::shutdown(_sockets[worker], SHUT_RDWR);
}

void HttpModule::WatchdogLoop() {
    std::unique_lock<std::mutex> lock(_mutex);
    while (!_stopping) {
        auto now = std::chrono::steady_clock::now();
        // Sleeps for a second at most. RegisterSocket does not wake this thread, so the regular
        // round is what finds a socket that was opened during the sleep.
        auto next = now + std::chrono::seconds(1);
        for (size_t i = 0; i < _sockets.size(); ++i) {
            // A negative socket means that the worker has no connection at the moment; an expired
            // one has been cut already.
            if (_sockets[i] < 0 || _expired[i]) continue;
            if (_deadlines[i] <= now) {
                _expired[i] = 1;
                CutSocket(i);
            } else {
                next = std::min(next, _deadlines[i]);
            }
        }
        // Gives up the lock while waiting. The slots are examined afresh after each wake, so an
        // early or spurious one does no harm.
        _watch.wait_until(lock, next);
    }
}

// Blocks the calling worker for the whole exchange and turns each way it can end into an Outcome.
// The client lives for this one call, so connections are not shared between requests.
HttpModule::Outcome HttpModule::Perform(const Job& job, int worker) {
    ParsedUrl url;
    if (!ParseUrl(job.url, url)) return Outcome::Failed("Malformed URL");
    httplib::Client client(url.schemeHostPort);
    if (!client.is_valid()) return Outcome::Failed("Malformed URL");
    const float deadline = std::max(0.001f, job.settings.requestDeadline);
    ConfigureClient(client, job.settings, deadline);
    // Called for each socket the client opens. Setting this callback replaces the library's
    // default one, hence the explicit call to it.
    client.set_socket_options([this, worker](socket_t sock) {
        httplib::default_socket_options(sock);
        RegisterSocket(worker, sock);
    });
    // Starts before the connection is made, so the deadline covers connecting too.
    if (!StartDeadline(worker, deadline)) return Outcome::Failed("Request aborted");

    CappedBody body;
    body.cap = job.settings.maxResponseBytes;
    const httplib::Request request = job.BuildRequest(url.target, body);
    const auto started = std::chrono::steady_clock::now();
    const httplib::Result res = client.send(request);
    const float elapsed = std::chrono::duration<float>(std::chrono::steady_clock::now() - started).count();
    // Has to happen before the client is destroyed and closes the socket, or the watchdog could
    // shut down a number that now belongs to another connection.
    const bool expired = ReleaseSocket(worker);

    // Tested first, because the library reports a refused body as a plain cancellation, which
    // would read "Request aborted".
    if (body.tooLarge)
        return Outcome::Failed("Response larger than " + std::to_string(body.cap) + " bytes",
                               HttpResult::DataProcessingError);
    // A cut socket looks like an ordinary connection error, so the flag and the clock tell that it
    // was the deadline. A response that is already complete is kept even if it came late.
    if (!res && (expired || elapsed >= deadline)) return Outcome::Failed("Request timeout");
    if (!res) {
        Outcome failed =
            Outcome::Failed(ErrorMessage(res.error(), elapsed, std::min(job.settings.readTimeout, deadline)));
        failed.text = std::move(body.text);  // whatever arrived before the connection failed
        return failed;
    }
    return Outcome::Received(*res, std::move(body.text));
}

void HttpModule::RegisterSocket(int worker, int sock) {
    if (worker < 0) return;
    const auto index = static_cast<size_t>(worker);
    std::lock_guard<std::mutex> lock(_mutex);
    _sockets[index] = sock;
    // The destructor may have made its pass over the sockets before this one existed.
    if (_stopping) CutSocket(index);
}

bool HttpModule::StartDeadline(int worker, float seconds) {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (_stopping) return false;
        if (worker >= 0) {
            const auto index = static_cast<size_t>(worker);
            _deadlines[index] = std::chrono::steady_clock::now() +
                                std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                    std::chrono::duration<float>(seconds));
            // Clears the mark of the worker's previous request, which would otherwise make this
            // one look timed out and hide it from the watchdog.
            _expired[index] = 0;
        }
    }
    _watch.notify_all();
    return true;
}

// Empties the worker's slot and tells whether the watchdog cut this request.
bool HttpModule::ReleaseSocket(int worker) {
    if (worker < 0) return false;
    const auto index = static_cast<size_t>(worker);
    std::lock_guard<std::mutex> lock(_mutex);
    _sockets[index] = -1;
    return _expired[index] != 0;
}

void HttpModule::Deliver(std::shared_ptr<HttpRequest> request, Outcome outcome) {
    // The result fields are written inside the posted call and not on the worker, so the code that
    // reads the request needs no lock. The lambda is mutable because it moves the strings out of
    // its own capture.
    _engine.Post([request = std::move(request), outcome = std::move(outcome)]() mutable {
        request->_responseCode = outcome.code;
        request->_error = std::move(outcome.error);
        request->_text = std::move(outcome.text);
        request->_responseHeaders = std::move(outcome.headers);
        request->_result = outcome.result;
    });
}

}  // namespace engine
