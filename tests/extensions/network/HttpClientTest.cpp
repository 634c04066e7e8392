// The HTTP client against a server of the test's own on 127.0.0.1. The test
// plays the main thread: each call of dispatchResponseCallbacks is a frame.
#include <gtest/gtest.h>
#include <zlib.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "engine/CCScheduler.h"
#include "engine/base/CCObject.h"
#include "extensions/network/HttpClient.h"
#include "extensions/network/NetworkScheduler.h"
#include "tests/support/BetweenTests.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/PollUntil.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TemporaryFolders.h"

namespace http_client_test {

using namespace engine;
using namespace engine::extension;
using testsupport::HttpRoute;
using testsupport::LocalHttpServer;

namespace {

struct Received {
    int frame;
    std::string tag;
    void* userData;
    bool succeed;
    int code;
    std::string body;
    std::string header;
    std::string error;
    int downloadedBytes;
    uint32_t fileCrc;
};

// The callback target: records every response with the frame it came in.
class Receiver : public CCObject {
public:
    int frame = 0;
    std::vector<Received> got;
    // Called after each response is recorded (a callback's own work).
    std::function<void()> then;

    void onResponse(CCHttpClient*, CCHttpResponse* r)
    {
        CCHttpRequest* q = r->getHttpRequest();
        got.push_back({frame, q->getTag(), q->getUserData(), r->isSucceed(), r->getResponseCode(),
                       std::string(r->getResponseData()->begin(), r->getResponseData()->end()),
                       std::string(r->getResponseHeader()->begin(), r->getResponseHeader()->end()),
                       r->getErrorBuffer(), q->getDownloadedBytes(), r->getResponseFileCrc()});
        if (then) then();
    }
};

class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Only the test's own server is ever reached, never through a proxy.
        setenv("no_proxy", "*", 1);
        setenv("NO_PROXY", "*", 1);
        receiver = new Receiver();
        client = CCHttpClient::getInstance();
    }

    void TearDown() override
    {
        CCHttpClient::destroyInstance();
        receiver->release();
    }

    CCHttpRequest* makeRequest(const std::string& url, const char* tag,
                               CCHttpRequest::HttpRequestType type = CCHttpRequest::kHttpGet)
    {
        CCHttpRequest* r = new CCHttpRequest();
        r->setUrl(url.c_str());
        r->setRequestType(type);
        r->setTag(tag);
        r->setResponseCallback(receiver, httpresponse_selector(Receiver::onResponse));
        return r;
    }

    void sendAndRelease(CCHttpRequest* r)
    {
        client->send(r);
        r->release();
    }

    // Runs frames (about 1 ms apart) until pred holds or time runs out.
    bool frames(const std::function<bool()>& pred, int timeoutMs = 60000)
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!pred()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            ++receiver->frame;
            client->dispatchResponseCallbacks(1.0f / 30);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    bool waitForResponses(size_t n)
    {
        return frames([&] { return receiver->got.size() >= n; });
    }

    Receiver* receiver = nullptr;
    CCHttpClient* client = nullptr;
};

std::string bodyOf(size_t n)
{
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>('a' + i % 26);
    return s;
}

} // namespace

TEST_F(HttpClientTest, OutcomesReachTheMainThreadAsTheyHappened)
{
    LocalHttpServer server;
    const std::string body = bodyOf(10000);
    HttpRoute ok;
    ok.body = body;
    server.route("/ok", ok);
    HttpRoute broken;
    broken.status = 503;
    broken.body = "try later";
    server.route("/busy", broken);
    HttpRoute cut;
    cut.body = body;
    cut.cutAfter = 3000;
    server.route("/cut", cut);
    HttpRoute slow;
    slow.body = body;
    slow.headerDelayMs = 3000;
    server.route("/slow", slow);

    struct Case {
        const char* name;
        std::string url;
        bool succeed;
        int code;
        size_t bytes;
        const char* errorHas;
    };
    const Case cases[] = {
        {"200", server.url("/ok"), true, 200, body.size(), ""},
        {"404", server.url("/missing"), false, 404, 13, "HTTP status 404"},
        {"503", server.url("/busy"), false, 503, 9, "HTTP status 503"},
        {"cut", server.url("/cut"), false, 200, 3000, "transfer closed"},
        {"unreachable",
         "http://127.0.0.1:" + std::to_string(LocalHttpServer::unusedPort()) + "/x", false, -1, 0,
         "onnect"},
        {"timeout", server.url("/slow"), false, -1, 0, "imed out"},
    };
    client->setTimeoutForRead(1);
    testsupport::LogCapture log;
    for (const Case& c : cases)
        sendAndRelease(makeRequest(c.url, c.name));
    ASSERT_TRUE(waitForResponses(std::size(cases)));

    ASSERT_EQ(receiver->got.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const Received& r = receiver->got[i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(r.tag, c.name) << "responses arrive in the order sent";
        EXPECT_EQ(r.succeed, c.succeed);
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.body.size(), c.bytes);
        EXPECT_EQ(static_cast<size_t>(r.downloadedBytes), c.bytes);
        if (c.succeed) {
            EXPECT_TRUE(r.body == body);
            EXPECT_EQ(r.error, "");
            EXPECT_EQ(r.header.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << r.header;
        } else {
            EXPECT_NE(r.error.find(c.errorHas), std::string::npos) << r.error;
            EXPECT_EQ(log.count(c.url), 1) << "one log line per failed transfer";
        }
    }
    EXPECT_EQ(client->getPendingCount(), 0);
    EXPECT_FALSE(client->isDispatchRunning());
}

TEST_F(HttpClientTest, InterruptedDownloadResumesWithARangedRequest)
{
    LocalHttpServer server;
    const std::string body = bodyOf(50000);
    HttpRoute first;
    first.body = body;
    first.cutAfter = 20000;
    server.route("/file", first);

    sendAndRelease(makeRequest(server.url("/file"), "first"));
    ASSERT_TRUE(waitForResponses(1));
    const Received partial = receiver->got[0];
    ASSERT_FALSE(partial.succeed);
    ASSERT_EQ(partial.body.size(), 20000u);

    HttpRoute whole;
    whole.body = body;
    whole.ranged = true;
    server.route("/file", whole);
    CCHttpRequest* resume = makeRequest(server.url("/file"), "resume");
    char range[64];
    std::snprintf(range, sizeof range, "Range: bytes=%d-", static_cast<int>(partial.body.size()));
    resume->setHeaders({range});
    sendAndRelease(resume);
    ASSERT_TRUE(waitForResponses(2));

    const Received& rest = receiver->got[1];
    EXPECT_TRUE(rest.succeed);
    EXPECT_EQ(rest.code, 206);
    EXPECT_EQ(rest.downloadedBytes, 30000);
    EXPECT_TRUE(partial.body + rest.body == body) << "the two parts make the file";
    auto seen = server.requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].header("Range"), "");
    EXPECT_EQ(seen[1].header("Range"), "bytes=20000-");
}

// Every answer finished when a frame's dispatch begins comes in that frame,
// in order; an answer that finishes during the dispatch (to a request sent
// from a callback) waits for the next frame.
TEST_F(HttpClientTest, ResponsesWaitingAtAFrameComeInItInOrder)
{
    LocalHttpServer server;
    HttpRoute ok;
    ok.body = "x";
    for (const char* path : {"/a", "/b", "/c", "/d"})
        server.route(path, ok);

    EXPECT_FALSE(client->isDispatchRunning()) << "nothing runs before a request is sent";
    sendAndRelease(makeRequest(server.url("/a"), "a"));
    sendAndRelease(makeRequest(server.url("/b"), "b"));
    sendAndRelease(makeRequest(server.url("/c"), "c"));
    EXPECT_EQ(client->getPendingCount(), 3);
    EXPECT_TRUE(client->isDispatchRunning());

    auto waitFor = [&](size_t n) {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (client->getWaitingResponseCount() < n && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return client->getWaitingResponseCount() >= n;
    };
    // Let all three finish before the first frame runs.
    ASSERT_TRUE(waitFor(3));

    // The first answer's callback sends another request and waits until its
    // answer has finished as well.
    receiver->then = [&] {
        if (receiver->got.size() != 1) return;
        sendAndRelease(makeRequest(server.url("/d"), "d"));
        ASSERT_TRUE(waitFor(3)) << "b, c and d";
    };
    receiver->frame = 1;
    client->dispatchResponseCallbacks(0);
    receiver->then = nullptr;
    ASSERT_EQ(receiver->got.size(), 3u);
    EXPECT_EQ(receiver->got[0].tag, "a");
    EXPECT_EQ(receiver->got[1].tag, "b");
    EXPECT_EQ(receiver->got[2].tag, "c");
    EXPECT_EQ(client->getPendingCount(), 1);
    EXPECT_TRUE(client->isDispatchRunning());

    receiver->frame = 2;
    client->dispatchResponseCallbacks(0);
    ASSERT_EQ(receiver->got.size(), 4u);
    EXPECT_EQ(receiver->got[3].tag, "d");
    EXPECT_EQ(receiver->got[3].frame, 2);
    EXPECT_EQ(client->getPendingCount(), 0);
    EXPECT_FALSE(client->isDispatchRunning()) << "the dispatch pauses when idle";
}

TEST_F(HttpClientTest, MethodsBodiesHeadersAndCallerData)
{
    LocalHttpServer server;
    HttpRoute ok;
    ok.body = "done";
    server.route("/r", ok);

    int marker = 0;
    struct Case {
        CCHttpRequest::HttpRequestType type;
        const char* method;
        std::string data;
    };
    const Case cases[] = {
        {CCHttpRequest::kHttpGet, "GET", ""},
        {CCHttpRequest::kHttpPost, "POST", "name=a&value=1"},
        {CCHttpRequest::kHttpPut, "PUT", std::string("bin\0ary", 7)},
        {CCHttpRequest::kHttpDelete, "DELETE", ""},
    };
    for (const Case& c : cases) {
        CCHttpRequest* r = makeRequest(server.url("/r"), c.method, c.type);
        r->setRequestData(c.data.data(), static_cast<unsigned int>(c.data.size()));
        r->setHeaders({"X-Client: test", "X-Method: " + std::string(c.method)});
        r->setUserData(&marker);
        sendAndRelease(r);
    }
    ASSERT_TRUE(waitForResponses(std::size(cases)));

    auto seen = server.requests();
    ASSERT_EQ(seen.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].method);
        EXPECT_EQ(seen[i].method, cases[i].method);
        EXPECT_EQ(seen[i].body, cases[i].data);
        EXPECT_EQ(seen[i].header("X-Client"), "test");
        EXPECT_EQ(seen[i].header("X-Method"), cases[i].method);
        EXPECT_TRUE(receiver->got[i].succeed);
        EXPECT_EQ(receiver->got[i].tag, cases[i].method);
        EXPECT_EQ(receiver->got[i].userData, &marker);
        EXPECT_EQ(receiver->got[i].body, "done");
    }
}

TEST_F(HttpClientTest, RequestWithoutTypeFailsWithoutTouchingTheNetwork)
{
    LocalHttpServer server;
    testsupport::LogCapture log;
    CCHttpRequest* r = makeRequest(server.url("/r"), "untyped", CCHttpRequest::kHttpUnkown);
    sendAndRelease(r);
    ASSERT_TRUE(waitForResponses(1));
    const Received& got = receiver->got[0];
    EXPECT_FALSE(got.succeed) << "a request that was never performed is no success";
    EXPECT_EQ(got.code, -1);
    EXPECT_TRUE(got.body.empty());
    EXPECT_NE(got.error, "");
    EXPECT_EQ(log.count("has no request type"), 1);
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(HttpClientTest, RequestWithoutTargetIsPerformedAndDropped)
{
    LocalHttpServer server;
    HttpRoute ok;
    ok.body = "quiet";
    server.route("/q", ok);
    CCHttpRequest* r = new CCHttpRequest();
    r->setUrl(server.url("/q").c_str());
    r->setRequestType(CCHttpRequest::kHttpGet);
    client->send(r);
    ASSERT_TRUE(frames([&] { return client->getPendingCount() == 0; }));
    EXPECT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(r->getDownloadedBytes(), 5);
    EXPECT_EQ(r->retainCount(), 1u) << "the client let go of the request";
    r->release();
}

TEST_F(HttpClientTest, DownloadedBytesGrowWhileTheTransferRuns)
{
    LocalHttpServer server;
    HttpRoute slow;
    slow.body = bodyOf(40000);
    slow.chunkSize = 4000;
    slow.chunkDelayMs = 30;
    server.route("/slow", slow);
    CCHttpRequest* r = makeRequest(server.url("/slow"), "slow");
    client->send(r);

    std::vector<int> seen;
    ASSERT_TRUE(frames([&] {
        int n = r->getDownloadedBytes();
        if (seen.empty() || seen.back() != n)
            seen.push_back(n);
        return !receiver->got.empty();
    }));
    r->release();
    EXPECT_GE(seen.size(), 4u) << "progress is visible between chunks";
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(receiver->got[0].downloadedBytes, 40000);
    EXPECT_EQ(receiver->got[0].body.size(), 40000u);
}

TEST_F(HttpClientTest, DestroyingTheClientDropsQueuedRequestsWithoutCallbacks)
{
    LocalHttpServer server;
    HttpRoute held;
    held.body = bodyOf(1000);
    server.route("/held", held);
    // The first transfer stays under way, its answer held by the server,
    // until the client is destroyed: the destruction cuts it and ends. The
    // client's own limits would cut it only after ten minutes.
    server.holdAnswers();
    client->setTimeoutForRead(600);
    client->setLowSpeedLimit(1024, 600);

    std::vector<CCHttpRequest*> kept;
    for (int i = 0; i < 4; ++i) {
        CCHttpRequest* r = makeRequest(server.url("/held"), "queued");
        kept.push_back(r);
        client->send(r);  // the test keeps its own reference
    }
    ASSERT_TRUE(server.waitForRequests(1, 30000));
    EXPECT_EQ(client->getPendingCount(), 4);
    EXPECT_EQ(receiver->retainCount(), 5u) << "each request holds its target";

    // Should the destruction wait for the held answer instead, the answers
    // are let go after a minute, and the test fails rather than hangs.
    std::atomic<bool> destroyed{false}, rescued{false};
    std::thread rescuer([&] {
        if (!testsupport::pollUntil([&] { return destroyed.load(); }, {}, 60)) {
            rescued = true;
            server.releaseAnswers();
        }
    });
    {
        testsupport::LogCapture log;
        CCHttpClient::destroyInstance();  // cuts the transfer under way
        destroyed = true;
        // A transfer cut because its client ends is no failure to report.
        EXPECT_EQ(log.count("CCHttpClient"), 0) << testing::PrintToString(log.lines());
    }
    rescuer.join();
    EXPECT_FALSE(rescued) << "the destruction waited for the held answer";
    server.releaseAnswers();
    EXPECT_TRUE(receiver->got.empty());
    EXPECT_EQ(server.requests().size(), 1u) << "queued requests are never performed";
    for (CCHttpRequest* r : kept) {
        EXPECT_EQ(r->retainCount(), 1u);
        r->release();
    }
    EXPECT_EQ(receiver->retainCount(), 1u);

    // A new client starts from scratch.
    client = CCHttpClient::getInstance();
    EXPECT_EQ(client->getPendingCount(), 0);
    EXPECT_EQ(client->getTimeoutForConnect(), 30);
    EXPECT_EQ(client->getTimeoutForRead(), 60);
}

// A test that ends with a transfer under way must not find its way into the
// next test's log: what runs between two tests ends the client, cutting the
// transfer, and nothing of it is logged afterwards. The held answer is a
// failure (404), which a worker left running logs as soon as it has it;
// the next request then goes through the same worker, so once its answer
// is in, the first one's line would be too.
TEST_F(HttpClientTest, ATransferLeftByAnEndedTestLogsNothingIntoTheNext)
{
    LocalHttpServer server;
    HttpRoute missing;
    missing.status = 404;
    server.route("/missing", missing);
    HttpRoute ok;
    ok.body = "fine";
    server.route("/ok", ok);
    server.holdAnswers();
    sendAndRelease(makeRequest(server.url("/missing"), "left"));
    ASSERT_TRUE(server.waitForRequests(1, 30000));

    testsupport::stopThreadsOfEndedTest();
    testsupport::LogCapture log;
    server.releaseAnswers();
    client = CCHttpClient::getInstance();
    sendAndRelease(makeRequest(server.url("/ok"), "next"));
    ASSERT_TRUE(frames([&] { return !receiver->got.empty() && receiver->got.back().tag == "next"; }));
    EXPECT_EQ(log.count("CCHttpClient"), 0) << testing::PrintToString(log.lines());
    EXPECT_EQ(receiver->got.size(), 1u) << "the ended test's answer was delivered";
}

TEST_F(HttpClientTest, CallbackMayDestroyTheClient)
{
    LocalHttpServer server;
    HttpRoute ok;
    ok.body = "bye";
    server.route("/bye", ok);
    class Destroyer : public CCObject {
    public:
        int calls = 0;
        void onResponse(CCHttpClient*, CCHttpResponse*)
        {
            ++calls;
            CCHttpClient::destroyInstance();
        }
    };
    Destroyer* d = new Destroyer();
    for (int i = 0; i < 2; ++i) {
        CCHttpRequest* r = new CCHttpRequest();
        r->setUrl(server.url("/bye").c_str());
        r->setRequestType(CCHttpRequest::kHttpGet);
        r->setResponseCallback(d, httpresponse_selector(Destroyer::onResponse));
        client->send(r);
        r->release();
    }
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (client->getWaitingResponseCount() < 2 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    client->dispatchResponseCallbacks(0);  // the callback ends the client
    EXPECT_EQ(d->calls, 1) << "the second answer is not delivered once the client is gone";
    EXPECT_EQ(d->retainCount(), 1u);
    d->release();
    client = CCHttpClient::getInstance();
}

// TLS: peers and host names are checked, against the system's store unless
// the test names an authority of its own.
TEST_F(HttpClientTest, HttpsVerifiesPeerAndHostName)
{
    auto trusted = testsupport::TestPki::make("localhost");
    auto selfSigned = testsupport::TestPki::make("localhost", true);
    auto otherHost = testsupport::TestPki::make("elsewhere.test");
    std::string caFile = testsupport::temporaryPath("http_test_ca_" + std::to_string(::getpid()) + ".pem");
    {
        std::ofstream f(caFile);
        f << trusted.authority.certPem << otherHost.authority.certPem;
    }

    LocalHttpServer good(trusted.server.certPem, trusted.server.keyPem);
    LocalHttpServer unknown(selfSigned.server.certPem, selfSigned.server.keyPem);
    LocalHttpServer wrongName(otherHost.server.certPem, otherHost.server.keyPem);
    HttpRoute ok;
    ok.body = "secret";
    for (LocalHttpServer* s : {&good, &unknown, &wrongName})
        s->route("/f", ok);

    // With the system's store nobody here is trusted.
    sendAndRelease(makeRequest(good.url("/f", "localhost"), "system store"));
    ASSERT_TRUE(waitForResponses(1));

    client->setCertificateAuthorityFile(caFile);
    sendAndRelease(makeRequest(good.url("/f", "localhost"), "trusted"));
    sendAndRelease(makeRequest(unknown.url("/f", "localhost"), "self-signed"));
    sendAndRelease(makeRequest(wrongName.url("/f", "localhost"), "wrong name"));
    ASSERT_TRUE(waitForResponses(4));
    std::remove(caFile.c_str());

    const auto& got = receiver->got;
    EXPECT_FALSE(got[0].succeed);
    EXPECT_EQ(got[0].code, -1);
    EXPECT_NE(got[0].error.find("certificate"), std::string::npos) << got[0].error;
    EXPECT_TRUE(got[1].succeed) << got[1].error;
    EXPECT_EQ(got[1].body, "secret");
    EXPECT_FALSE(got[2].succeed);
    EXPECT_NE(got[2].error.find("certificate"), std::string::npos) << got[2].error;
    EXPECT_FALSE(got[3].succeed);
    EXPECT_NE(got[3].error.find("localhost"), std::string::npos) << got[3].error;
    for (int i : {0, 2, 3})
        EXPECT_TRUE(got[i].body.empty()) << "nothing is read from an unverified peer";
}

TEST_F(HttpClientTest, OnlyHttpAndHttpsAreFetched)
{
    std::string local = testsupport::temporaryPath("http_test_file_" + std::to_string(::getpid()));
    {
        std::ofstream f(local);
        f << "local secret";
    }
    sendAndRelease(makeRequest("file://" + local, "file"));
    ASSERT_TRUE(waitForResponses(1));
    std::remove(local.c_str());
    EXPECT_FALSE(receiver->got[0].succeed);
    EXPECT_TRUE(receiver->got[0].body.empty());
}

// A body held in memory stops at its limit (the client's, or the
// request's own): the transfer fails with the reason, never holding more.
// A body is held in memory, or written to the request's file as it comes;
// either way it stops at its limit.
TEST_F(HttpClientTest, BodiesStopAtTheirLimitInMemoryAndInAFile)
{
    LocalHttpServer server;
    const std::string body = bodyOf(100000);
    HttpRoute big;
    big.body = body;
    // Pieces that do not divide the limits: a cut body keeps the limit's
    // bytes, not the pieces that fitted whole.
    big.chunkSize = 1024;
    server.route("/big", big);
    client->setMaxResponseSize(50000);
    const struct {
        const char* name;
        size_t requestLimit;  // 0: the client's
        bool succeed;
        size_t limit;
    } cases[] = {
        {"client's limit", 0, false, 50000},
        {"request's smaller limit", 20000, false, 20000},
        {"request's limit above the body", 200000, true, 100000},
        {"request's limit exactly the body", 100000, true, 100000},
    };
    const std::string folder = testsupport::makeTemporaryFolder("http-bodies-");
    ASSERT_FALSE(folder.empty());
    testsupport::LogCapture log;
    for (bool toFile : {false, true}) {
        for (size_t i = 0; i < std::size(cases); ++i) {
            CCHttpRequest* r = makeRequest(server.url("/big"), cases[i].name);
            r->setMaxResponseSize(cases[i].requestLimit);
            if (toFile) r->setResponseFile(folder + "/" + std::to_string(i));
            sendAndRelease(r);
        }
    }
    // A file that can not be made fails the request before any transfer.
    CCHttpRequest* nowhere = makeRequest(server.url("/big"), "no such folder");
    nowhere->setResponseFile(folder + "/missing/file");
    sendAndRelease(nowhere);
    ASSERT_TRUE(waitForResponses(2 * std::size(cases) + 1));
    for (size_t k = 0; k < 2 * std::size(cases); ++k) {
        const bool toFile = k >= std::size(cases);
        const auto& c = cases[k % std::size(cases)];
        const Received& r = receiver->got[k];
        SCOPED_TRACE(std::string(c.name) + (toFile ? ", to a file" : ", in memory"));
        std::string got = r.body;
        if (toFile) {
            EXPECT_TRUE(r.body.empty()) << "a body written to a file is not also held";
            std::ifstream in(folder + "/" + std::to_string(k % std::size(cases)), std::ios::binary);
            got.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            // The checksum kept while writing covers exactly the bytes the
            // file got, a cut body's included.
            EXPECT_EQ(crc32(0, reinterpret_cast<const Bytef*>(got.data()), static_cast<uInt>(got.size())), r.fileCrc);
        }
        EXPECT_EQ(c.succeed, r.succeed);
        EXPECT_LE(got.size(), c.limit);
        EXPECT_EQ(static_cast<size_t>(r.downloadedBytes), got.size());
        EXPECT_EQ(got, body.substr(0, got.size())) << "the bytes before the limit are kept";
        if (c.succeed) {
            EXPECT_EQ(body.size(), got.size());
        } else {
            EXPECT_EQ(c.limit, got.size());
            EXPECT_NE(std::string::npos, r.error.find("larger than " + std::to_string(c.limit) + " bytes")) << r.error;
        }
    }
    const Received& failed = receiver->got.back();
    EXPECT_FALSE(failed.succeed);
    EXPECT_NE(std::string::npos, failed.error.find("can not open")) << failed.error;
    EXPECT_EQ(2 * std::size(cases), server.requests().size()) << "nothing was sent for the file that can not be made";
    std::filesystem::remove_all(folder);
}

// A transfer that stops moving is cut by the low-speed limit; one that is
// slow but moving runs past the whole-transfer timeout when its request
// allows a slow transfer, and is cut at that timeout when it does not.
TEST_F(HttpClientTest, StalledTransfersAreCutSlowOnesRunWhenAllowed)
{
    LocalHttpServer server;
    const std::string body = bodyOf(60000);
    HttpRoute stalled;
    stalled.body = body;
    stalled.cutAfter = 20000;
    stalled.stallAtCut = true;
    server.route("/stalled", stalled);
    HttpRoute slow;
    slow.body = body;
    slow.chunkSize = 2000;
    slow.chunkDelayMs = 100;  // 20 KB a second, 3 s in all
    server.route("/slow", slow);
    client->setTimeoutForRead(1);
    client->setLowSpeedLimit(1024, 2);
    const struct {
        const char* name;
        const char* path;
        bool slowAllowed;
        bool succeed;
        size_t bytes;
        const char* errorHas;
    } cases[] = {
        {"stalled, slow allowed", "/stalled", true, false, 20000, "too slow"},
        {"slow, allowed", "/slow", true, true, 60000, ""},
        {"slow, not allowed", "/slow", false, false, 0, "imed out"},
    };
    for (const auto& c : cases) {
        CCHttpRequest* r = makeRequest(server.url(c.path), c.name);
        r->setSlowTransferAllowed(c.slowAllowed);
        sendAndRelease(r);
    }
    ASSERT_TRUE(frames([&] { return receiver->got.size() >= std::size(cases); }, 30000));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        const Received& r = receiver->got[i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.succeed, r.succeed);
        if (c.bytes > 0) {
            EXPECT_EQ(c.bytes, r.body.size());
        }
        if (c.succeed) {
            EXPECT_TRUE(r.body == body);
        } else {
            EXPECT_NE(std::string::npos, r.error.find(c.errorHas)) << r.error;
        }
    }
}

// With a scheduler, the dispatch runs as its selector: every frame while
// something is pending, paused when nothing is.
TEST(HttpClientScheduling, ResponsesArriveThroughTheScheduler)
{
    setenv("no_proxy", "*", 1);
    LocalHttpServer server;
    HttpRoute ok;
    ok.body = "x";
    server.route("/a", ok);
    server.route("/b", ok);

    CCScheduler* scheduler = new CCScheduler();
    engine::extension::setNetworkScheduler(scheduler);
    CCHttpClient* client = CCHttpClient::getInstance();
    EXPECT_EQ(client->retainCount(), 2u) << "the scheduler holds its target";
    Receiver* receiver = new Receiver();

    for (const char* path : {"/a", "/b"}) {
        CCHttpRequest* r = new CCHttpRequest();
        r->setUrl(server.url(path).c_str());
        r->setRequestType(CCHttpRequest::kHttpGet);
        r->setTag(path);
        r->setResponseCallback(receiver, httpresponse_selector(Receiver::onResponse));
        client->send(r);
        r->release();
    }
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (client->getWaitingResponseCount() < 2 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_EQ(client->getWaitingResponseCount(), 2u);

    for (int frame = 1; frame <= 4; ++frame) {
        receiver->frame = frame;
        scheduler->update(1.0f / 30);
    }
    ASSERT_EQ(receiver->got.size(), 2u);
    // A timer's first tick only starts its clock.
    EXPECT_EQ(receiver->got[0].frame, 2);
    EXPECT_EQ(receiver->got[0].tag, "/a");
    EXPECT_EQ(receiver->got[1].frame, 2);
    EXPECT_EQ(receiver->got[1].tag, "/b");
    EXPECT_FALSE(client->isDispatchRunning());

    CCHttpClient::destroyInstance();
    engine::extension::setNetworkScheduler(nullptr);
    EXPECT_EQ(scheduler->retainCount(), 1u);
    scheduler->release();
    receiver->release();
}

} // namespace http_client_test
