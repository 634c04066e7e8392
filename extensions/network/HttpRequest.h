#pragma once

// One HTTP request: what to send, and whom to tell when the answer is there.
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "engine/base/CCObject.h"

namespace engine {
namespace extension {

class CCHttpClient;
class CCHttpResponse;

// Called on the main thread as (target->*selector)(client, response).
typedef void (engine::CCObject::*SEL_HttpResponse)(CCHttpClient* client, CCHttpResponse* response);
#define httpresponse_selector(_SELECTOR) (engine::extension::SEL_HttpResponse)(&_SELECTOR)

class CCHttpRequest : public engine::CCObject {
public:
    typedef enum {
        kHttpGet,
        kHttpPost,
        kHttpPut,
        kHttpDelete,
        kHttpUnkown,
    } HttpRequestType;

    CCHttpRequest();
    virtual ~CCHttpRequest();

    void setRequestType(HttpRequestType type) { m_requestType = type; }
    HttpRequestType getRequestType() const { return m_requestType; }

    void setUrl(const char* url) { m_url = url ? url : ""; }
    const char* getUrl() const { return m_url.c_str(); }

    // The body of POST and PUT.
    void setRequestData(const char* buffer, unsigned int len);
    char* getRequestData() { return m_requestData.empty() ? nullptr : m_requestData.data(); }
    int getRequestDataSize() const { return static_cast<int>(m_requestData.size()); }

    // The caller's label; the client does not read it.
    void setTag(const char* tag) { m_tag = tag ? tag : ""; }
    const char* getTag() const { return m_tag.c_str(); }

    // The target is retained until it is replaced or the request goes away.
    void setResponseCallback(engine::CCObject* target, SEL_HttpResponse selector);
    engine::CCObject* getTarget() const { return m_pTarget; }
    SEL_HttpResponse getSelector() const { return m_pSelector; }

    // The caller's data; the client does not read it.
    void setUserData(void* userData) { m_pUserData = userData; }
    void* getUserData() const { return m_pUserData; }

    // Extra request header lines, each whole ("Range: bytes=100-").
    void setHeaders(const std::vector<std::string>& headers) { m_headers = headers; }
    std::vector<std::string> getHeaders() const { return m_headers; }

    // The largest response body kept for this request; 0 (the default)
    // takes the client's limit. A larger body fails the request.
    void setMaxResponseSize(size_t bytes) { m_maxResponseSize = bytes; }
    size_t getMaxResponseSize() const { return m_maxResponseSize; }

    // Writes the response body to this file (created, or emptied when it
    // exists) as it arrives instead of holding it in memory; the response's
    // data then stays empty and getResponseFileBytes() tells how many bytes
    // the file got. The size limit applies alike. Empty (the default): the
    // body is held in memory.
    void setResponseFile(const std::string& path) { m_responseFile = path; }
    const std::string& getResponseFile() const { return m_responseFile; }

    // The response file holds this many bytes of the body already (a
    // transfer resumed with a ranged request, whose headers the caller
    // sets). The file is then kept as it is until the answer's body begins:
    // an answer 206 whose Content-Range starts at exactly this offset is
    // appended to them, an answer 200 replaces them, a 206 from elsewhere
    // empties the file and fails the transfer, and the body of any other
    // status is held in memory, the file untouched. The size limit bounds
    // the file's whole length then. 0 (the default): the file is emptied
    // when the transfer starts.
    void setResponseFileOffset(size_t bytes) { m_responseFileOffset = bytes; }
    size_t getResponseFileOffset() const { return m_responseFileOffset; }

    // A download that may take longer than the client's whole-transfer
    // timeout as long as it keeps moving (a large file on a slow link): only
    // the client's low-speed limit cuts it.
    void setSlowTransferAllowed(bool allowed) { m_slowTransferAllowed = allowed; }
    bool isSlowTransferAllowed() const { return m_slowTransferAllowed; }

    // The validator of the answer whose body is arriving in the response
    // file (CCHttpResponse::getValidator), known as soon as that body
    // begins; empty before. Written by the client's worker thread; safe to
    // read at any time.
    std::string getResponseValidator() const
    {
        std::lock_guard<std::mutex> lock(m_validatorMutex);
        return m_responseValidator;
    }
    void setResponseValidator(const std::string& validator)
    {
        std::lock_guard<std::mutex> lock(m_validatorMutex);
        m_responseValidator = validator;
    }

    // Response body bytes received so far for this request. Written by the
    // client's worker thread while the transfer runs; safe to read at any time.
    int getDownloadedBytes() const { return m_downloadedBytes.load(std::memory_order_relaxed); }
    void setDownloadedBytes(int bytes) { m_downloadedBytes.store(bytes, std::memory_order_relaxed); }

protected:
    HttpRequestType m_requestType = kHttpUnkown;
    std::string m_url;
    std::vector<char> m_requestData;
    std::string m_tag;
    engine::CCObject* m_pTarget = nullptr;
    SEL_HttpResponse m_pSelector = nullptr;
    void* m_pUserData = nullptr;
    std::vector<std::string> m_headers;
    size_t m_maxResponseSize = 0;
    std::string m_responseFile;
    size_t m_responseFileOffset = 0;
    bool m_slowTransferAllowed = false;
    std::atomic<int> m_downloadedBytes{0};
    mutable std::mutex m_validatorMutex;
    std::string m_responseValidator;
};

} // namespace extension
} // namespace engine
