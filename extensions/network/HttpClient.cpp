#include "extensions/network/HttpClient.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "engine/CCScheduler.h"
#include "engine/platform/CCCommon.h"
#include "extensions/network/NetworkScheduler.h"

// Threads and ownership. Engine objects are reference-counted without locks,
// so only the main thread creates, retains or releases them: send() makes the
// response object (which holds the request) and snapshots what the worker
// needs to perform the request; the worker fills in the response and hands it
// back; the main thread delivers and releases it. The worker touches no
// reference count, and the request's byte counter is atomic.

namespace engine {
namespace extension {

// ---------------------------------------------------------------- request

CCHttpRequest::CCHttpRequest() = default;

CCHttpRequest::~CCHttpRequest()
{
    if (m_pTarget)
        m_pTarget->release();
}

void CCHttpRequest::setRequestData(const char* buffer, unsigned int len)
{
    if (buffer && len > 0)
        m_requestData.assign(buffer, buffer + len);
    else
        m_requestData.clear();
}

void CCHttpRequest::setResponseCallback(engine::CCObject* target, SEL_HttpResponse selector)
{
    if (target)
        target->retain();
    if (m_pTarget)
        m_pTarget->release();
    m_pTarget = target;
    m_pSelector = selector;
}

// ---------------------------------------------------------------- response

CCHttpResponse::CCHttpResponse(CCHttpRequest* request) : m_pHttpRequest(request)
{
    if (m_pHttpRequest)
        m_pHttpRequest->retain();
}

CCHttpResponse::~CCHttpResponse()
{
    if (m_pHttpRequest)
        m_pHttpRequest->release();
}

namespace {

// The value of a header field of the last answer in the raw header bytes
// (the name given in lower case), without the blanks around it; false when
// the field is not there.
bool lastAnswerField(const std::vector<char>& header, const char* name, std::string* value)
{
    std::string text(header.begin(), header.end());
    const size_t lastStatus = text.rfind("HTTP/");
    if (lastStatus != std::string::npos)
        text = text.substr(lastStatus);
    std::string lower = text;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::string key = std::string("\n") + name + ":";
    const size_t at = lower.find(key);
    if (at == std::string::npos)
        return false;
    size_t begin = at + key.size();
    size_t end = text.find('\n', begin);
    if (end == std::string::npos)
        end = text.size();
    while (begin < end && (text[begin] == ' ' || text[begin] == '\t'))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    *value = text.substr(begin, end - begin);
    return true;
}

} // namespace

long long CCHttpResponse::getContentRangeStart() const
{
    std::string range;
    if (!lastAnswerField(m_responseHeader, "content-range", &range) || range.compare(0, 6, "bytes ") != 0)
        return -1;
    size_t p = 6;
    long long value = 0;
    bool digits = false;
    while (p < range.size() && range[p] >= '0' && range[p] <= '9' && value < (1LL << 40)) {
        value = value * 10 + (range[p] - '0');
        ++p;
        digits = true;
    }
    return digits && p < range.size() && range[p] == '-' ? value : -1;
}

std::string CCHttpResponse::getValidator() const
{
    // A validator is sent back in an If-Range header: bounded, printable.
    std::string value;
    if (lastAnswerField(m_responseHeader, "etag", &value) && value.size() >= 2 && value[0] == '"' &&
        value.size() <= 256)
        return value;
    if (lastAnswerField(m_responseHeader, "last-modified", &value) && !value.empty() && value.size() <= 64)
        return value;
    return std::string();
}

// ---------------------------------------------------------------- client

namespace {

CCHttpClient* s_pHttpClient = nullptr;
std::once_flag s_curlInit;

const char* methodName(CCHttpRequest::HttpRequestType type)
{
    switch (type) {
    case CCHttpRequest::kHttpGet: return "GET";
    case CCHttpRequest::kHttpPost: return "POST";
    case CCHttpRequest::kHttpPut: return "PUT";
    case CCHttpRequest::kHttpDelete: return "DELETE";
    default: return "(no method)";
    }
}

// Header bytes kept for one transfer, redirects included.
const size_t kMaxHeaderBytes = 256 * 1024;

// What the writers of one transfer share.
struct Transfer {
    CCHttpResponse* response;
    size_t maxBody;
    void* curl = nullptr;  // the easy handle, for the answer's status
    int fd = -1;           // the response file, when the body goes there
    size_t held = 0;       // bytes the file held before this transfer
    bool decided = false;  // whether the body's place is known yet
    bool rangeOutOfPlace = false;
    size_t written = 0;    // bytes the file holds from its start
    uLong crc = 0;         // zlib's CRC-32 of those bytes, kept as they are written
    uLong dataCrc = 0;     // zlib's CRC-32 of the body kept in memory
    int writeError = 0;    // errno of a failed write
    bool bodyTooLarge = false;
    bool headerTooLarge = false;
    const std::atomic<bool>* quit = nullptr;  // set when the client goes away
};

// Progress callback: a client going away cuts the transfer under way at
// once, whether bytes are moving or not (libcurl calls this at least once a
// second, and whenever bytes move).
int cutOnQuit(void* data, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<Transfer*>(data)->quit->load() ? 1 : 0;
}

// Body writer: keeps the bytes and publishes the running total. A body
// that would pass its limit ends the transfer (libcurl stops on a short
// write) with exactly the limit's bytes kept, however the bytes happened to
// arrive in pieces.
// Decides, at the first byte of a body, where it goes in the response file:
// after the bytes held (206 from there on), over them (200), or nowhere (any
// other status: the body is kept in memory). False when the answer is a
// range starting elsewhere: the file is emptied and the transfer ends.
bool placeFileBody(Transfer* transfer)
{
    transfer->decided = true;
    long status = 0;
    curl_easy_getinfo(static_cast<CURL*>(transfer->curl), CURLINFO_RESPONSE_CODE, &status);
    if (status != 200 && status != 206) {
        ::close(transfer->fd);
        transfer->fd = -1;
        return true;
    }
    transfer->response->getHttpRequest()->setResponseValidator(transfer->response->getValidator());
    const long long start = status == 206 ? transfer->response->getContentRangeStart() : 0;
    if (status == 206 && transfer->held > 0 && start == static_cast<long long>(transfer->held)) {
        // The bytes held stay; their CRC starts the running one.
        if (::ftruncate(transfer->fd, static_cast<off_t>(transfer->held)) != 0 ||
            ::lseek(transfer->fd, static_cast<off_t>(transfer->held), SEEK_SET) < 0) {
            transfer->writeError = errno;
            return false;
        }
        char chunk[65536];
        size_t done = 0;
        while (done < transfer->held) {
            const ssize_t r = ::pread(transfer->fd, chunk, std::min(sizeof chunk, transfer->held - done),
                                      static_cast<off_t>(done));
            if (r < 0 && errno == EINTR)
                continue;
            if (r <= 0)
                break;
            transfer->crc = crc32(transfer->crc, reinterpret_cast<const Bytef*>(chunk), static_cast<uInt>(r));
            done += static_cast<size_t>(r);
        }
        if (done != transfer->held) {
            transfer->writeError = EIO;
            return false;
        }
        transfer->written = transfer->held;
        return true;
    }
    if (::ftruncate(transfer->fd, 0) != 0 || ::lseek(transfer->fd, 0, SEEK_SET) < 0) {
        transfer->writeError = errno;
        return false;
    }
    transfer->written = 0;
    transfer->crc = 0;
    if (status == 206 && start != 0) {
        transfer->rangeOutOfPlace = true;
        return false;
    }
    return true;
}

size_t writeData(void* ptr, size_t size, size_t nmemb, void* stream)
{
    auto* transfer = static_cast<Transfer*>(stream);
    CCHttpResponse* response = transfer->response;
    size_t n = size * nmemb;
    if (transfer->fd >= 0 && !transfer->decided && !placeFileBody(transfer))
        return 0;
    if (transfer->fd >= 0) {
        const size_t room = transfer->written < transfer->maxBody ? transfer->maxBody - transfer->written : 0;
        const bool tooLarge = n > room;
        if (tooLarge) n = room;
        const char* p = static_cast<const char*>(ptr);
        for (size_t left = n; left > 0;) {
            const ssize_t w = ::write(transfer->fd, p, left);
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0) {
                transfer->writeError = w < 0 ? errno : ENOSPC;
                return 0;
            }
            p += w;
            left -= static_cast<size_t>(w);
        }
        transfer->written += n;
        transfer->crc = crc32(transfer->crc, static_cast<const Bytef*>(ptr), static_cast<uInt>(n));
        response->getHttpRequest()->setDownloadedBytes(
            transfer->written > INT_MAX ? INT_MAX : static_cast<int>(transfer->written));
        if (tooLarge) {
            transfer->bodyTooLarge = true;
            return 0;
        }
        return n;
    }
    std::vector<char>* data = response->getResponseData();
    const bool tooLarge = n > transfer->maxBody - data->size();
    if (tooLarge) n = transfer->maxBody - data->size();
    data->insert(data->end(), static_cast<char*>(ptr), static_cast<char*>(ptr) + n);
    transfer->dataCrc = crc32(transfer->dataCrc, static_cast<const Bytef*>(ptr), static_cast<uInt>(n));
    const size_t total = data->size();
    response->getHttpRequest()->setDownloadedBytes(total > INT_MAX ? INT_MAX : static_cast<int>(total));
    if (tooLarge) {
        transfer->bodyTooLarge = true;
        return 0;
    }
    return n;
}

size_t writeHeaderData(void* ptr, size_t size, size_t nmemb, void* stream)
{
    auto* transfer = static_cast<Transfer*>(stream);
    std::vector<char>* header = transfer->response->getResponseHeader();
    size_t n = size * nmemb;
    if (n > kMaxHeaderBytes - header->size()) {
        transfer->headerTooLarge = true;
        return 0;
    }
    header->insert(header->end(), static_cast<char*>(ptr), static_cast<char*>(ptr) + n);
    return n;
}

} // namespace

CCHttpClient* CCHttpClient::getInstance()
{
    if (!s_pHttpClient) {
        s_pHttpClient = new CCHttpClient();
        s_pHttpClient->scheduleDispatch();
    }
    return s_pHttpClient;
}

void CCHttpClient::destroyInstance()
{
    CCHttpClient* client = s_pHttpClient;
    if (!client)
        return;
    client->unscheduleDispatch();
    s_pHttpClient = nullptr;
    client->release();
}

CCHttpClient::CCHttpClient() = default;

CCHttpClient::~CCHttpClient()
{
    if (m_threadStarted) {
        {
            std::lock_guard<std::mutex> lock(m_requestMutex);
            m_needQuit = true;
        }
        m_sleepCondition.notify_all();
        m_worker.join();
    }
    // Requests never performed are dropped without a callback; answers not
    // yet delivered are not delivered once the client is gone.
    for (Job& job : m_requests) {
        --m_pendingCount;
        job.response->release();
    }
    m_requests.clear();
    for (CCHttpResponse* response : m_responses)
        response->release();
    m_responses.clear();
    if (s_pHttpClient == this)
        s_pHttpClient = nullptr;
}

void CCHttpClient::lazyInitThreadSemphore()
{
    if (m_threadStarted)
        return;
    std::call_once(s_curlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    m_needQuit = false;
    m_worker = std::thread(&CCHttpClient::networkThread, this);
    m_threadStarted = true;
}

void CCHttpClient::send(CCHttpRequest* request)
{
    lazyInitThreadSemphore();
    if (!request)
        return;

    Job job;
    job.response = new CCHttpResponse(request);
    job.type = request->getRequestType();
    job.url = request->getUrl();
    if (request->getRequestDataSize() > 0)
        job.data.assign(request->getRequestData(),
                        request->getRequestData() + request->getRequestDataSize());
    job.headers = request->getHeaders();
    job.caFile = m_caFile;
    job.file = request->getResponseFile();
    job.fileHeld = job.file.empty() ? 0 : request->getResponseFileOffset();
    job.maxBody = request->getMaxResponseSize() > 0 ? request->getMaxResponseSize() : m_maxResponseSize.load();
    job.slowAllowed = request->isSlowTransferAllowed();

    ++m_pendingCount;
    {
        std::lock_guard<std::mutex> lock(m_requestMutex);
        m_requests.push_back(std::move(job));
    }
    m_sleepCondition.notify_one();
    resumeDispatch();
}

void CCHttpClient::networkThread()
{
    // One easy handle serves every request of the worker: reset between
    // requests, it keeps its open connections, so a run of requests to one
    // server goes over one connection instead of a new one each.
    CURL* handle = curl_easy_init();
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(m_requestMutex);
            m_sleepCondition.wait(lock, [this] { return m_needQuit || !m_requests.empty(); });
            if (m_needQuit)
                break;
            job = std::move(m_requests.front());
            m_requests.pop_front();
        }
        performJob(job, handle);
        std::lock_guard<std::mutex> lock(m_responseMutex);
        m_responses.push_back(job.response);
    }
    if (handle)
        curl_easy_cleanup(handle);
}

void CCHttpClient::performJob(Job& job, void* handle)
{
    CCHttpResponse* response = job.response;
    const char* method = methodName(job.type);

    if (job.type != CCHttpRequest::kHttpGet && job.type != CCHttpRequest::kHttpPost &&
        job.type != CCHttpRequest::kHttpPut && job.type != CCHttpRequest::kHttpDelete) {
        // Nothing can be performed without a method: that is a failure, not
        // an empty success.
        response->setResponseCode(-1);
        response->setSucceed(false);
        response->setErrorBuffer("request type not set (GET, POST, PUT or DELETE)");
        CCLog("CCHttpClient: %s has no request type (GET, POST, PUT or DELETE); nothing was sent",
              job.url.c_str());
        return;
    }

    char errorBuffer[CURL_ERROR_SIZE] = {};
    Transfer transfer{response, job.maxBody};
    transfer.quit = &m_needQuit;
    CURL* curl = static_cast<CURL*>(handle);
    if (curl)
        curl_easy_reset(curl);
    curl_slist* headerList = nullptr;
    bool configured = curl != nullptr;
    auto set = [&](CURLcode result) { configured = configured && result == CURLE_OK; };

    if (curl) {
        set(curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer));
        // A transfer that stalls is cut; one that is slow but moving is cut
        // only by the whole-transfer limit, which a long download lifts.
        set(curl_easy_setopt(curl, CURLOPT_TIMEOUT, job.slowAllowed ? 0L : static_cast<long>(m_timeoutForRead.load())));
        set(curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(m_lowSpeedBytes.load())));
        set(curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(m_lowSpeedSeconds.load())));
        set(curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT,
                             static_cast<long>(m_timeoutForConnect.load())));
        // Peers and host names are always verified: downloads include code.
        // These two are libcurl's defaults already, so a build without TLS
        // that refuses them still does plain HTTP.
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!job.caFile.empty()) {
            set(curl_easy_setopt(curl, CURLOPT_CAINFO, job.caFile.c_str()));
            set(curl_easy_setopt(curl, CURLOPT_CAPATH, nullptr));
        }
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        // Only the web's own schemes, also after a redirect.
        set(curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https"));
        set(curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https"));
        if (!job.headers.empty()) {
            for (const std::string& h : job.headers)
                headerList = curl_slist_append(headerList, h.c_str());
            set(curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headerList));
        }
        set(curl_easy_setopt(curl, CURLOPT_URL, job.url.c_str()));
        set(curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeData));
        set(curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer));
        set(curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, writeHeaderData));
        set(curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer));
        set(curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, cutOnQuit));
        set(curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer));
        set(curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L));

        switch (job.type) {
        case CCHttpRequest::kHttpGet:
            set(curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L));
            break;
        case CCHttpRequest::kHttpPost:
            set(curl_easy_setopt(curl, CURLOPT_POST, 1L));
            set(curl_easy_setopt(curl, CURLOPT_POSTFIELDS, job.data.data()));
            set(curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(job.data.size())));
            break;
        case CCHttpRequest::kHttpPut:
            set(curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "PUT"));
            set(curl_easy_setopt(curl, CURLOPT_POSTFIELDS, job.data.data()));
            set(curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(job.data.size())));
            break;
        default:
            set(curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "DELETE"));
            set(curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L));
            break;
        }
    }

    if (configured && !job.file.empty()) {
        // Held bytes stay until the answer's body says where it goes.
        transfer.held = job.fileHeld;
        transfer.written = job.fileHeld;
        transfer.curl = curl;
        transfer.fd = ::open(job.file.c_str(), O_RDWR | O_CREAT | (job.fileHeld == 0 ? O_TRUNC : 0) | O_CLOEXEC, 0644);
        if (transfer.fd < 0) {
            configured = false;
            std::snprintf(errorBuffer, sizeof errorBuffer, "can not open %s: %s", job.file.c_str(),
                          std::strerror(errno));
        }
    }

    long status = 0;
    std::string error;
    bool ok = false;
    if (!configured) {
        error = errorBuffer[0] ? errorBuffer : "the transfer could not be set up";
    } else {
        CURLcode result = curl_easy_perform(curl);
        CURLcode info = curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        if (info != CURLE_OK)
            status = 0;
        if (transfer.rangeOutOfPlace)
            error = "the ranged answer does not start at the " + std::to_string(transfer.held) + " bytes held";
        else if (transfer.bodyTooLarge)
            error = "the response body is larger than " + std::to_string(job.maxBody) + " bytes";
        else if (transfer.headerTooLarge)
            error = "the response headers are larger than " + std::to_string(kMaxHeaderBytes) + " bytes";
        else if (transfer.writeError)
            error = "writing " + job.file + ": " + std::strerror(transfer.writeError);
        else if (result != CURLE_OK)
            error = errorBuffer[0] ? errorBuffer : curl_easy_strerror(result);
        else if (info != CURLE_OK)
            error = "no response status";
        else if (status != 200 && status != 206)
            error = "HTTP status " + std::to_string(status);
        else
            ok = true;
    }
    if (transfer.fd >= 0) {
        // A whole answer without a body replaces the bytes held too.
        if (ok && !transfer.decided && status == 200 && ::ftruncate(transfer.fd, 0) == 0) {
            transfer.written = 0;
            transfer.crc = 0;
        }
        if (::close(transfer.fd) != 0 && ok) {
            ok = false;
            transfer.writeError = errno;
            error = "writing " + job.file + ": " + std::strerror(errno);
        }
    }
    response->setResponseDataCrc(static_cast<uint32_t>(transfer.dataCrc), response->getResponseData()->size());
    if (!job.file.empty()) {
        response->setResponseFileBytes(transfer.written);
        response->setResponseFileCrc(static_cast<uint32_t>(transfer.crc));
        response->setResponseFileError(transfer.writeError);
    }
    if (curl)
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
    if (headerList)
        curl_slist_free_all(headerList);

    response->setResponseCode(status > 0 ? static_cast<int>(status) : -1);
    response->setSucceed(ok);
    // A transfer cut because the client goes away has no one left to hear
    // of it: its answer is dropped unseen, and the client's owner (a test
    // that ended, say) must not find a line of it in what it logs next.
    if (!ok && m_needQuit)
        return;
    if (!ok) {
        response->setErrorBuffer(error.c_str());
        CCLog("CCHttpClient: %s %s failed (status %d): %s", method, job.url.c_str(),
              response->getResponseCode(), error.c_str());
    }
}

void CCHttpClient::dispatchResponseCallbacks(float)
{
    // Every response that is waiting when the frame's dispatch begins is
    // delivered in this frame, in the order the worker finished them; those
    // that finish meanwhile (a callback's new request on a fast link) wait
    // for the next frame, so a frame's work stays bounded.
    size_t waiting = getWaitingResponseCount();

    // A callback may destroy the client; keep it alive until this returns.
    retain();
    for (; waiting > 0 && s_pHttpClient == this; --waiting) {
        CCHttpResponse* response = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_responseMutex);
            if (m_responses.empty())
                break;
            response = m_responses.front();
            m_responses.pop_front();
        }
        --m_pendingCount;
        CCHttpRequest* request = response->getHttpRequest();
        engine::CCObject* target = request->getTarget();
        SEL_HttpResponse selector = request->getSelector();
        if (target && selector)
            (target->*selector)(this, response);
        response->release();
    }
    if (m_pendingCount == 0)
        pauseDispatch();
    release();
}

size_t CCHttpClient::getWaitingResponseCount()
{
    std::lock_guard<std::mutex> lock(m_responseMutex);
    return m_responses.size();
}

void CCHttpClient::setCertificateAuthorityFile(const std::string& pemPath)
{
    m_caFile = pemPath;
}

void CCHttpClient::scheduleDispatch()
{
    m_scheduler = getNetworkScheduler();
    if (m_scheduler) {
        m_scheduler->retain();
        m_scheduler->scheduleSelector(schedule_selector(CCHttpClient::dispatchResponseCallbacks),
                                      this, 0, false);
        m_scheduler->pauseTarget(this);
    }
    m_dispatchState = kDispatchPaused;
}

void CCHttpClient::resumeDispatch()
{
    if (m_dispatchState == kDispatchUnscheduled)
        return;
    if (m_scheduler)
        m_scheduler->resumeTarget(this);
    m_dispatchState = kDispatchRunning;
}

void CCHttpClient::pauseDispatch()
{
    if (m_dispatchState == kDispatchUnscheduled)
        return;
    if (m_scheduler)
        m_scheduler->pauseTarget(this);
    m_dispatchState = kDispatchPaused;
}

void CCHttpClient::unscheduleDispatch()
{
    if (m_scheduler) {
        m_scheduler->unscheduleSelector(schedule_selector(CCHttpClient::dispatchResponseCallbacks),
                                        this);
        m_scheduler->release();
        m_scheduler = nullptr;
    }
    m_dispatchState = kDispatchUnscheduled;
}

} // namespace extension
} // namespace engine
