/*
 * Implements the string object around a std::string and keeps a process-wide atomic tally of the
 * bytes all strings hold. Each object records in m_uCounted its share of that tally. recount
 * replaces the share with the current capacity after each construction or reformat, and the
 * destructor takes the share back out. Formatting goes through a temporary heap buffer of
 * kMaxStringLen bytes. The create functions return autoreleased objects, and raw data and files
 * are read through a zero-terminated copy.
 */
#include "engine/base/CCString.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/base/CCDataVisitor.h"
#include "engine/platform/CCFileUtils.h"

namespace engine {

namespace {

std::atomic<size_t> s_heldBytes{0};

} // namespace

// Nothing is counted here; m_uCounted stays 0, so the destructor subtracts nothing.
CCString::CCString()
{
}

CCString::CCString(const char* str)
    : m_sString(str ? str : "")
{
    recount();
}

CCString::CCString(const std::string& str)
    : m_sString(str)
{
    recount();
}

CCString::~CCString()
{
    s_heldBytes -= m_uCounted;
    m_sString.clear();
}

size_t CCString::heldBytes()
{
    return s_heldBytes.load();
}

void CCString::recount()
{
    // Capacity is counted, not length, since capacity is what the storage holds. Example: with 15
    // counted before and a capacity of 30 now, the tally rises by 15.
    const size_t now = m_sString.capacity();
    s_heldBytes += now;
    s_heldBytes -= m_uCounted;
    m_uCounted = now;
}

bool CCString::initWithFormatAndValist(const char* format, va_list ap)
{
    char* pBuf = new (std::nothrow) char[kMaxStringLen];
    if (!pBuf) {
        CCLog("CCString: no memory for a %d-byte format buffer; text left unchanged", kMaxStringLen);
        return false;
    }
    va_list copy;
    // vsnprintf consumes a va_list, so it works on a copy and the caller's ap stays usable.
    va_copy(copy, ap);
    // needed is the full length of the text, even when the buffer cuts it.
    int needed = std::vsnprintf(pBuf, kMaxStringLen, format, copy);
    va_end(copy);
    if (needed < 0) {
        CCLog("CCString: format \"%s\" could not be applied; text left empty", format);
        pBuf[0] = '\0';
    } else if (needed >= kMaxStringLen) {
        CCLog("CCString: formatted text of %d bytes cut to %d bytes", needed, kMaxStringLen - 1);
    }
    m_sString = pBuf;
    delete[] pBuf;
    recount();
    return true;
}

int CCString::intValue() const
{
    if (length() == 0) {
        return 0;
    }
    // atoi reads the leading number and gives 0 when there is none: "12abc" gives 12.
    return std::atoi(m_sString.c_str());
}

unsigned int CCString::uintValue() const
{
    if (length() == 0) {
        return 0;
    }
    // Negative text passes through int. On a 32-bit unsigned int, "-1" gives 4294967295.
    return static_cast<unsigned int>(std::atoi(m_sString.c_str()));
}

float CCString::floatValue() const
{
    if (length() == 0) {
        return 0.0f;
    }
    return static_cast<float>(std::atof(m_sString.c_str()));
}

double CCString::doubleValue() const
{
    if (length() == 0) {
        return 0.0;
    }
    return std::atof(m_sString.c_str());
}

bool CCString::boolValue() const
{
    if (length() == 0) {
        return false;
    }
    // Only exact "0" and "false" are false; "False", " 0" and "0.0" count as true.
    if (m_sString == "0" || m_sString == "false") {
        return false;
    }
    return true;
}

const char* CCString::getCString() const
{
    return m_sString.c_str();
}

unsigned int CCString::length() const
{
    return static_cast<unsigned int>(m_sString.length());
}

int CCString::compare(const char* other) const
{
    // A null argument compares as the empty string.
    return std::strcmp(getCString(), other ? other : "");
}

CCObject* CCString::copyWithZone(CCZone* pZone)
{
    CC_UNUSED_PARAM(pZone);
    // Not autoreleased. Because the copy is built from the C string, it stops at the first zero
    // byte.
    return new CCString(getCString());
}

bool CCString::isEqual(const CCObject* pObject)
{
    const CCString* pStr = dynamic_cast<const CCString*>(pObject);
    // dynamic_cast yields null both for a null pointer and for objects of other classes, so both
    // compare unequal.
    return pStr != nullptr && m_sString == pStr->m_sString;
}

void CCString::acceptVisitor(CCDataVisitor& visitor)
{
    visitor.visit(this);
}

CCString* CCString::create(const std::string& str)
{
    CCString* pRet = new CCString(str);
    pRet->autorelease();
    return pRet;
}

CCString* CCString::createWithData(const unsigned char* pData, unsigned long nLen)
{
    if (!pData) {
        return nullptr;
    }
    // The extra byte holds a terminator, so pData need not be zero-terminated. Example: nLen 5
    // allocates 6 bytes with pStr[5] set to zero.
    char* pStr = static_cast<char*>(std::malloc(nLen + 1));
    if (!pStr) {
        CCLog("CCString::createWithData: no memory for %lu bytes", nLen);
        return nullptr;
    }
    pStr[nLen] = '\0';
    if (nLen > 0) {
        std::memcpy(pStr, pData, nLen);
    }
    // Building the string from the C pointer keeps the bytes only up to the first zero byte.
    CCString* pRet = CCString::create(pStr);
    std::free(pStr);
    return pRet;
}

CCString* CCString::createWithContentsOfFile(const char* pszFileName)
{
    if (!pszFileName) {
        CCLog("CCString::createWithContentsOfFile: no file name");
        return nullptr;
    }
    unsigned long size = 0;
    unsigned char* pData = CCFileUtils::sharedFileUtils()->getFileData(pszFileName, "rb", &size);
    if (!pData) {
        CCLog("CCString::createWithContentsOfFile: can not read \"%s\"", pszFileName);
        return nullptr;
    }
    CCString* pRet = createWithData(pData, size);
    delete[] pData;
    return pRet;
}

CCString* CCString::createWithFormat(const char* format, ...)
{
    // The object starts empty and autoreleased. When the format buffer cannot be allocated, it is
    // returned still empty.
    CCString* pRet = CCString::create("");
    va_list ap;
    va_start(ap, format);
    pRet->initWithFormatAndValist(format, ap);
    va_end(ap);
    return pRet;
}

} // namespace engine
