#pragma once

// A reference-counted byte string (normally UTF-8) with conversions to
// numbers and truth values.

#include <cstdarg>
#include <string>

#include "engine/base/CCObject.h"

namespace engine {

class CCString : public CCObject {
public:
    CCString();
    CCString(const char* str);
    CCString(const std::string& str);
    ~CCString() override;

    // Formats into the text, keeping at most kMaxStringLen - 1 bytes. False
    // (text unchanged) when the work buffer cannot be allocated.
    bool initWithFormatAndValist(const char* format, va_list ap);

    int intValue() const;
    unsigned int uintValue() const;
    float floatValue() const;
    double doubleValue() const;
    // False for "", "0" and "false"; true for any other text.
    bool boolValue() const;

    const char* getCString() const;
    unsigned int length() const;
    // strcmp with the argument.
    int compare(const char* other) const;

    CCObject* copyWithZone(CCZone* pZone) override;
    // True for another CCString with the same bytes.
    bool isEqual(const CCObject* pObject) override;
    void acceptVisitor(CCDataVisitor& visitor) override;

    static CCString* create(const std::string& str);
    // Autoreleased string of the printf-style formatted text.
    static CCString* createWithFormat(const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 1, 2)))
#endif
        ;
    // The bytes up to the first zero byte (or nLen); null when pData is null.
    static CCString* createWithData(const unsigned char* pData, unsigned long nLen);
    // The whole file (up to its first zero byte), read through the file
    // utilities; null when the file can not be read.
    static CCString* createWithContentsOfFile(const char* pszFileName);

    // Largest formatted text, terminator included.
    static const int kMaxStringLen = 1024 * 100;

    // The bytes that every string object holds together, as counted when
    // each was made or formatted: what a script engine counts against the
    // memory its scripts may hold. Any thread.
    static size_t heldBytes();

    std::string m_sString;

private:
    // Counts the text's storage in place of what was counted before.
    void recount();
    size_t m_uCounted = 0;
};

} // namespace engine
