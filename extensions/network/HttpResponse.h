#pragma once

// The answer to one CCHttpRequest, handed to the request's callback on the
// main thread.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/CCObject.h"
#include "extensions/network/HttpRequest.h"

namespace engine {
namespace extension {

class CCHttpResponse : public engine::CCObject {
public:
    // Retains the request for the response's lifetime.
    explicit CCHttpResponse(CCHttpRequest* request);
    virtual ~CCHttpResponse();

    CCHttpRequest* getHttpRequest() const { return m_pHttpRequest; }
    // True exactly when the transfer completed with status 200 or 206.
    bool isSucceed() const { return m_succeed; }
    // The response body, in arrival order.
    std::vector<char>* getResponseData() { return &m_responseData; }
    // The raw response header bytes, in arrival order.
    std::vector<char>* getResponseHeader() { return &m_responseHeader; }
    // Body bytes the request's response file holds from its start, when it
    // has one (with an offset, those held before the transfer included).
    size_t getResponseFileBytes() const { return m_responseFileBytes; }
    void setResponseFileBytes(size_t bytes) { m_responseFileBytes = bytes; }
    // The errno of a failed write to the response file (ENOSPC: the disk is
    // full), 0 when none failed.
    int getResponseFileError() const { return m_responseFileError; }
    void setResponseFileError(int error) { m_responseFileError = error; }
    // zlib's CRC-32 of those bytes, computed as they were written, so that
    // the file need not be read back to check it.
    uint32_t getResponseFileCrc() const { return m_responseFileCrc; }
    void setResponseFileCrc(uint32_t crc) { m_responseFileCrc = crc; }
    // zlib's CRC-32 of the body kept in memory, computed by the network
    // thread as the bytes arrived, so that the main thread need not read the
    // body to check it. True with the CRC only while it covers exactly the
    // bytes the body holds (a body set or changed since does not have it).
    bool getResponseDataCrc(uint32_t* crc) const
    {
        if (!m_responseDataCrcKnown || m_responseDataCrcBytes != m_responseData.size()) return false;
        *crc = m_responseDataCrc;
        return true;
    }
    void setResponseDataCrc(uint32_t crc, size_t bytes)
    {
        m_responseDataCrc = crc;
        m_responseDataCrcBytes = bytes;
        m_responseDataCrcKnown = true;
    }
    // From the header of the last answer (after any redirect): the first
    // byte position of its Content-Range ("bytes N-M/L"), -1 when it has
    // none; and its validator, the ETag when it is a strong one, else the
    // Last-Modified date, empty when it has neither.
    long long getContentRangeStart() const;
    std::string getValidator() const;
    // The HTTP status, or -1 when no status was obtained.
    int getResponseCode() const { return m_responseCode; }
    // On failure, what went wrong (libcurl's text, or the unexpected status).
    const char* getErrorBuffer() const { return m_errorBuffer.c_str(); }

    void setSucceed(bool value) { m_succeed = value; }
    void setResponseCode(int value) { m_responseCode = value; }
    void setErrorBuffer(const char* value) { m_errorBuffer = value ? value : ""; }
    void setResponseData(std::vector<char>* data)
    {
        m_responseData = *data;
        m_responseDataCrcKnown = false;
    }
    void setResponseHeader(std::vector<char>* data) { m_responseHeader = *data; }

protected:
    CCHttpRequest* m_pHttpRequest;
    bool m_succeed = false;
    std::vector<char> m_responseData;
    std::vector<char> m_responseHeader;
    size_t m_responseFileBytes = 0;
    int m_responseFileError = 0;
    uint32_t m_responseFileCrc = 0;
    uint32_t m_responseDataCrc = 0;
    size_t m_responseDataCrcBytes = 0;
    bool m_responseDataCrcKnown = false;
    int m_responseCode = -1;
    std::string m_errorBuffer;
};

} // namespace extension
} // namespace engine
