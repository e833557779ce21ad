/*
 * Runs the HTTP client against a real server on the loopback address, so that refusals, time-outs,
 * size caps and shutdown are tried over true sockets. Workers carry out the requests, and a result
 * shows on the request once a frame has run on the main thread. Hence the usual order: send, wait
 * until the workers are idle, run a frame, then look at the result. The server can hold an answer
 * back until released, which lets a test catch a request in flight without guessing at sleep
 * times. Limits are set on the current module before the requests they concern are sent.
 */
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <httplib.h>

#include "engine/net/Http.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {

// Shared by the server's oversized answers and the client's cap; the expected error texts spell
// out 4096 and have to change with it.
constexpr size_t kCap = 4096;

/// A local server with a few routes; /stall holds its answer until the test releases it.
class LocalServer {
public:
    // The routes are in place before the serving thread starts, so no request can meet a
    // half-filled table.
    LocalServer() {
        _server.Get("/ok", [](const httplib::Request& req, httplib::Response& res) {
            // The server decodes the parameter, so the reply shows whether the client encoded it
            // properly. Without a name the answer is "hello " with nothing after it.
            res.set_content("hello " + req.get_param_value("name"), "text/plain");
        });
        _server.Get("/fail", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("broken", "text/plain");
        });
        _server.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            // Header and body are joined by a bar so that one text comparison covers both.
            res.set_content(req.get_header_value("Content-Type") + "|" + req.body, "text/plain");
        });
        _server.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock<std::mutex> lock(_mutex);
            // Counted and announced under the lock, so WaitStalled() can't miss it. The wait that
            // follows gives the lock up, which lets other requests stall too and Release() get in;
            // after 10 seconds it ends by itself.
            ++_stalled;
            _changed.notify_all();
            _changed.wait_for(lock, std::chrono::seconds(10), [this] { return _released; });
            res.set_content("late", "text/plain");
        });
        _server.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            // One byte over the cap, sent with its length declared.
            res.set_content(std::string(kCap + 1, 'x'), "text/plain");
        });
        // No declared length: the cap must hold while the body streams in.
        _server.Get("/big-chunked", [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("text/plain", [](size_t, httplib::DataSink& sink) {
                // Eight pieces of 1024 bytes make 8192, twice the cap. A failed write means the
                // client has hung up, and returning false ends the response.
                const std::string piece(kCap / 4, 'x');
                for (int i = 0; i < 8; ++i)
                    if (!sink.write(piece.data(), piece.size())) return false;
                sink.done();
                return true;
            });
        });
        // One byte every 2 s, far longer than any deadline; it ends when the client goes or the test does.
        _server.Get("/trickle", [this](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("text/plain", [this](size_t, httplib::DataSink& sink) {
                for (int i = 0; i < 30; ++i) {
                    if (!sink.write("x", 1)) return false;
                    // Locked after the write, so a slow socket does not keep the mutex from the
                    // other handlers.
                    std::unique_lock<std::mutex> lock(_mutex);
                    if (_changed.wait_for(lock, std::chrono::seconds(2), [this] { return _released; }))
                        return false;
                }
                sink.done();
                return true;
            });
        });
        // Binding happens on this thread, so `port` is known when the constructor returns and
        // Url() can be used at once.
        port = _server.bind_to_any_port("127.0.0.1");
        _thread = std::thread([this] { _server.listen_after_bind(); });
    }
    ~LocalServer() {
        // The order matters. Held handlers are let go first, or they would delay the end. The loop
        // then waits for the server to be running, because a stop that comes before that has no
        // effect and the join would hang.
        Release();
        while (!_server.is_running()) std::this_thread::yield();
        _server.stop();
        _thread.join();
    }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }
    void Release() {
        // The flag changes under the mutex, so a handler can't test it, miss the notification and
        // then go to sleep. It is not set back: after a release, /stall answers at once.
        std::lock_guard<std::mutex> lock(_mutex);
        _released = true;
        _changed.notify_all();
    }
    /// Waits until `count` requests are held in /stall.
    bool WaitStalled(int count) {
        // Gives up after 5 seconds and returns false, so a request that does not arrive fails the
        // test instead of hanging it.
        std::unique_lock<std::mutex> lock(_mutex);
        return _changed.wait_for(lock, std::chrono::seconds(5), [&] { return _stalled >= count; });
    }

    int port = 0;

private:
    httplib::Server _server;
    std::thread _thread;
    std::mutex _mutex;
    std::condition_variable _changed;
    int _stalled = 0;
    bool _released = false;
};

/// A port on 127.0.0.1 that refuses connections: bound, never listening.
class RefusingPort {
public:
    RefusingPort() {
        // Port 0 lets the system choose a free port, and getsockname() reads it back in network
        // byte order. The socket stays open for the object's lifetime so that nothing else can
        // take the port and start answering on it.
        _fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        bind(_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        getsockname(_fd, reinterpret_cast<sockaddr*>(&addr), &len);
        port = ntohs(addr.sin_port);
    }
    ~RefusingPort() { close(_fd); }
    int port = 0;

private:
    int _fd = -1;
};

class HttpTest : public kvtest::EngineTest {
protected:
    /// Lets the workers finish (condition wait, bounded), then runs the frame that delivers.
    void Settle() {
        // Idle workers alone are not enough: results reach the requests in the frame that follows.
        ASSERT_TRUE(HttpModule::Current().WaitIdle(5.0f));
        Frame();
    }
    // A member of the fixture, so it exists before SetUp() and outlives TearDown(): the engine
    // shuts down while its peer is still there.
    LocalServer server;
};

TEST_F(HttpTest, ResultsArriveThroughTheMainThreadQueue) {
    RefusingPort refused;
    struct Case {
        std::string url;
        HttpResult result;
        long code;
        std::string error;
        std::string text;
    };
    // The https row fails while connecting, before any TLS is spoken, and so reports the same
    // error as plain http. Other schemes and URLs with a user name count as malformed. Code 0
    // means that no HTTP answer came.
    const Case cases[] = {
        {server.Url("/ok?name=" + UrlEncode("a b&c")), HttpResult::Success, 200, "", "hello a b&c"},
        {server.Url("/fail"), HttpResult::ProtocolError, 500, "HTTP/1.1 500 Internal Server Error", "broken"},
        {"http://127.0.0.1:" + std::to_string(refused.port) + "/x", HttpResult::ConnectionError, 0,
         "Cannot connect to destination host", ""},
        {server.Url("/stall"), HttpResult::ConnectionError, 0, "Request timeout", ""},
        {"https://127.0.0.1:" + std::to_string(refused.port) + "/x", HttpResult::ConnectionError, 0,
         "Cannot connect to destination host", ""},
        {"ftp://127.0.0.1/file", HttpResult::ConnectionError, 0, "Malformed URL", ""},
        {"http://user@127.0.0.1/", HttpResult::ConnectionError, 0, "Malformed URL", ""},
    };
    std::vector<std::shared_ptr<HttpRequest>> requests;
    for (const Case& c : cases) {
        // Only the stalling server is given a short read time-out; the others answer at once.
        HttpModule::Current().settings.readTimeout = c.error == "Request timeout" ? 0.3f : 10.0f;
        requests.push_back(HttpRequest::Get(c.url));
        // Relies on Send() taking the settings of this moment: the next round changes readTimeout
        // while this request may still be running.
        requests.back()->Send();
        // Holds for the malformed URLs too: even a failure known at once is not reported inside
        // Send().
        EXPECT_FALSE(requests.back()->isDone());
    }
    // Frames go on while the stalled request waits on the server.
    ASSERT_TRUE(server.WaitStalled(1));
    Frames(3);
    // Index 3 is the /stall row, so the order of the cases matters here.
    EXPECT_FALSE(requests[3]->isDone());  // the main thread never waits for it

    ASSERT_TRUE(HttpModule::Current().WaitIdle(5.0f));
    EXPECT_FALSE(requests[3]->isDone()) << "handed over only by the frame";
    Frame();
    for (size_t i = 0; i < requests.size(); ++i) {
        const Case& c = cases[i];
        const HttpRequest& r = *requests[i];
        SCOPED_TRACE(c.url);
        ASSERT_TRUE(r.isDone());
        EXPECT_EQ(r.result(), c.result);
        EXPECT_EQ(r.responseCode(), c.code);
        EXPECT_EQ(r.error(), c.error);
        EXPECT_EQ(r.text(), c.text);
        // The two flags part the failures: a 500 is an HTTP error that keeps its code and text,
        // while a connection error has neither.
        EXPECT_EQ(r.isNetworkError(), c.result == HttpResult::ConnectionError);
        EXPECT_EQ(r.isHttpError(), c.result == HttpResult::ProtocolError);
        EXPECT_EQ(r.url(), c.url);
    }
}

TEST_F(HttpTest, PostSendsTheBodyWithItsContentType) {
    auto r = HttpRequest::Post(server.Url("/echo"), R"({"score":3,"isUnlock":false})");
    r->Send();
    r->Send();  // a second send does nothing
    Settle();
    ASSERT_TRUE(r->isDone());
    EXPECT_EQ(r->result(), HttpResult::Success);
    // The test sets no content type, so application/json is what Post() sends by itself.
    EXPECT_EQ(r->text(), R"(application/json|{"score":3,"isUnlock":false})");
    // Asked for in lower case although the server writes Content-Type: the lookup ignores case.
    EXPECT_EQ(r->GetResponseHeader("content-type"), "text/plain");
}

TEST_F(HttpTest, RequestsBeyondTheBoundFailAtOnceButNotInsideSend) {
    auto& http = HttpModule::Current();
    // One request running and one waiting fill the module, so the third is turned away.
    http.settings.maxInFlight = 1;
    http.settings.maxQueued = 1;
    auto stalled = HttpRequest::Get(server.Url("/stall"));
    stalled->Send();
    ASSERT_TRUE(server.WaitStalled(1));  // the only worker is busy
    auto queued = HttpRequest::Get(server.Url("/ok"));
    queued->Send();
    auto rejected = HttpRequest::Get(server.Url("/ok"));
    rejected->Send();
    EXPECT_FALSE(rejected->isDone());
    // A bare frame without WaitIdle(), which could not succeed while /stall is held. The refusal
    // needs no worker and arrives with the next frame.
    Frame();
    ASSERT_TRUE(rejected->isDone());
    EXPECT_TRUE(rejected->isNetworkError());
    EXPECT_EQ(rejected->error(), "Too many requests in flight");
    EXPECT_FALSE(queued->isDone());

    server.Release();
    Settle();
    EXPECT_EQ(stalled->text(), "late");
    EXPECT_EQ(queued->text(), "hello ");
}

TEST_F(HttpTest, ShuttingDownCutsARequestInFlight) {
    // Longer than the 10 seconds /stall holds at most, so the read time-out can't be what ends
    // this request.
    HttpModule::Current().settings.readTimeout = 30.0f;
    auto r = HttpRequest::Get(server.Url("/stall"));
    r->Send();
    ASSERT_TRUE(server.WaitStalled(1));
    RestartEngine();  // returns without waiting for the read time-out
    // The test's shared pointer keeps the request alive past the module, and no result is
    // delivered to it after the shutdown.
    EXPECT_FALSE(r->isDone());
}

TEST_F(HttpTest, AnswersPastTheCapOrTheDeadlineEndWithAnError) {
    auto& http = HttpModule::Current();
    http.settings.maxResponseBytes = kCap;
    // The deadline bounds the request as a whole, while the read time-out bounds each wait for
    // data.
    http.settings.requestDeadline = 0.5f;
    http.settings.readTimeout = 10.0f;  // a byte every 2 s would never trip it
    struct Case {
        const char* path;
        HttpResult result;
        std::string error;
    };
    const Case cases[] = {
        {"/big", HttpResult::DataProcessingError, "Response larger than 4096 bytes"},
        {"/big-chunked", HttpResult::DataProcessingError, "Response larger than 4096 bytes"},
        {"/trickle", HttpResult::ConnectionError, "Request timeout"},
        {"/ok", HttpResult::Success, ""},
    };
    std::vector<std::shared_ptr<HttpRequest>> requests;
    for (const Case& c : cases) {
        requests.push_back(HttpRequest::Get(server.Url(c.path)));
        requests.back()->Send();
    }
    Frames(3);  // frames go on while the server trickles
    // Well under one 2 s gap of the trickle: only the deadline can have ended it.
    ASSERT_TRUE(http.WaitIdle(1.9f));
    Frame();
    for (size_t i = 0; i < requests.size(); ++i) {
        SCOPED_TRACE(cases[i].path);
        ASSERT_TRUE(requests[i]->isDone());
        EXPECT_EQ(requests[i]->result(), cases[i].result);
        EXPECT_EQ(requests[i]->error(), cases[i].error);
        // The part of the body that had arrived by then is dropped, not handed over as if it were
        // an answer.
        if (cases[i].result != HttpResult::Success) {
            EXPECT_EQ(requests[i]->text(), "");
        }
    }
    EXPECT_EQ(requests[3]->text(), "hello ");
}

TEST_F(HttpTest, ShuttingDownCutsARequestStillConnecting) {
    // A listener that never accepts, with its one-place queue already taken: a new connection stays in
    // its handshake until the client gives up.
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    socklen_t len = sizeof addr;
    getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
    ASSERT_EQ(listen(listener, 0), 0);
    std::vector<int> fillers;
    // Non-blocking, so the connects that can't complete do not hold up the test; their results are
    // not looked at, since being still in progress is expected. Four are more than the queue
    // takes.
    for (int i = 0; i < 4; ++i) {
        int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        fillers.push_back(fd);
    }
    auto& http = HttpModule::Current();
    // Both limits are far above the 5 seconds checked below, so a quick return can only come from
    // the shutdown.
    http.settings.connectTimeout = 20.0f;
    http.settings.requestDeadline = 20.0f;
    auto r = HttpRequest::Get("http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/x");
    r->Send();
    Frames(2);
    EXPECT_FALSE(r->isDone());
    const auto started = std::chrono::steady_clock::now();
    RestartEngine();
    const float waited = std::chrono::duration<float>(std::chrono::steady_clock::now() - started).count();
    EXPECT_LT(waited, 5.0f) << "the shutdown waited for the connection time-out";
    // Closed after the restart, because closing them sooner would change the state that keeps the
    // connection in its handshake.
    for (int fd : fillers) close(fd);
    close(listener);
}

TEST(UrlEncodeTest, EscapesEverythingButUnreservedCharacters) {
    // Escaping goes byte by byte with upper-case hex digits, so the two UTF-8 bytes of the
    // accented letter become %C3%A9. A space turns into %20, not a plus sign, and a literal plus
    // is escaped as %2B.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"AZaz09-._~", "AZaz09-._~"},
        {"a b", "a%20b"},
        {"1-control&x=y", "1-control%26x%3Dy"},
        {"caf\xC3\xA9", "caf%C3%A9"},
        {"/?#+%", "%2F%3F%23%2B%25"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(UrlEncode(in), out) << in;
}

}  // namespace
