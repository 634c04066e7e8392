/*
 * Keeps a reference-counted private copy of a caller's bytes and frees it with delete[] when
 * destroyed.
 */
#include "extensions/studio/Json/CCData.h"

#include <cstring>

#include "engine/platform/CCCommon.h"

namespace engine {
namespace extension {

CCData::CCData(unsigned char* bytes, unsigned long size) : m_pBytes(nullptr), m_nSize(size)
{
    if (!bytes && size > 0) {
        CCLog("CCData: no bytes to copy (%lu asked); the buffer is empty", size);
        m_nSize = 0;
    }
    // The buffer is allocated even for zero bytes, so getBytes never answers null; a zero-length
    // new[] gives a valid pointer that delete[] accepts.
    m_pBytes = new unsigned char[m_nSize];
    if (m_nSize > 0) {
        std::memcpy(m_pBytes, bytes, m_nSize);
    }
}

CCData::~CCData()
{
    delete[] m_pBytes;
}

} // namespace extension
} // namespace engine
