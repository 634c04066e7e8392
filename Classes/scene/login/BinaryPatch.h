#pragma once

// The "bcmp" binary patch of the downloadable code module, and its decoder.
//
// Layout (little-endian): "bcmp"; the CRC of every byte from offset 8 on;
// N, the number of blocks; W, the number of wide entries; N block entries
// of a 16-bit start delta d and a 16-bit control length s; W wide entries
// of a 32-bit start delta and a 32-bit control length (taken, in order, by
// each block whose d or s is 0xFFFF); then the control stream.
//
// A block's control bytes: a zero byte followed by a non-zero byte switches
// to insert mode (one byte consumed), two zero bytes to delete mode (both
// consumed); each marker restarts the block's position count. Any other
// byte c skips c >> 4 bytes and has a run of n = c & 15: before the first
// marker n bytes follow that overwrite the new block, in insert mode n
// bytes follow that are inserted, in delete mode n old bytes are dropped.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// A growable array whose storage only grows; resize(0) empties it.
template <class T>
class MyVector {
public:
    void resize(unsigned long n)
    {
        if (m_items.capacity() < n) {
            size_t c = m_items.capacity() ? m_items.capacity() : 1;
            while (c < n)
                c *= 2;
            m_items.reserve(c);
        }
        m_items.resize(n);
    }
    size_t size() const { return m_items.size(); }
    bool empty() const { return m_items.empty(); }
    T* data() { return m_items.data(); }
    const T* data() const { return m_items.data(); }
    T& operator[](size_t i) { return m_items[i]; }
    const T& operator[](size_t i) const { return m_items[i]; }
    T& back() { return m_items.back(); }

private:
    std::vector<T> m_items;
};

enum RebuildResult {
    kRebuildOk = 0,
    kRebuildOldCrc = -1,    // the old data is not what the patch was made from; out untouched
    kRebuildMagic = -2,     // no "bcmp"
    kRebuildPatchCrc = -3,  // the patch is damaged
    kRebuildMalformed = -4, // a zero flag among replacement runs, or any read or write outside
                            // the old data, the patch or the output built so far
    kRebuildNewCrc = -5,    // the result is not the expected file
};

// Builds the new file into out from the old data and the patch. Every read
// and write is checked against old, patch and out; a malformed patch gives a
// negative result, never a read or write outside them.
int RebuildBinaryFile(unsigned char* old, unsigned long oldLength, unsigned char* patch, unsigned long patchLength,
                      unsigned oldCrc, unsigned newCrc, MyVector<unsigned char>& out);

// A patch that turns oldData into newData (one block: the common head and
// tail are kept, the middle deleted and replaced). Used by the packing tool
// and the tests.
std::vector<unsigned char> MakeBinaryPatch(const unsigned char* oldData, size_t oldLength,
                                           const unsigned char* newData, size_t newLength);
