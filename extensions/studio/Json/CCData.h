#pragma once

// A reference-counted private copy of a byte buffer.

#include "engine/base/CCObject.h"

namespace engine {
namespace extension {

class CCData : public CCObject {
public:
    // Copies size bytes; the caller keeps what it passed. Null bytes give
    // an empty buffer (logged).
    CCData(unsigned char* bytes, unsigned long size);
    ~CCData() override;
    CCData(const CCData&) = delete;
    CCData& operator=(const CCData&) = delete;

    unsigned char* getBytes() const { return m_pBytes; }
    unsigned long getSize() const { return m_nSize; }

private:
    unsigned char* m_pBytes;
    unsigned long m_nSize;
};

} // namespace extension
} // namespace engine
