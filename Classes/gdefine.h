#pragma once

// Global blocks: the game keeps its singletons and file-level state in
// statically allocated blocks whose payload is created on first access.
//
// A block is laid out as a 16-character start marker, the payload and a
// 16-character end marker. It counts as created while its start marker reads
// "0123...". Creating it zero-fills the whole block, writes both markers,
// constructs the payload (so every field its constructor leaves alone starts
// at zero) and appends the block to one process-wide list. Destroying it runs
// the payload's destructor and zero-fills the block again, so that the next
// access creates it anew. gdefine_base::destoryAll destroys every listed
// block, newest first; each block's static destructor destroys it at exit.
//
// Blocks are for the main thread only; nothing here takes a lock.
#include <cstring>
#include <list>
#include <new>

class gdefine_base {
public:
    // Destroys the payload when the block is created, then zero-fills it.
    virtual void destroy() = 0;

    // Logs "gdefine_base::destoryAll <n>" with the number of listed blocks
    // (-1 when no block was ever created), then destroys the listed blocks
    // in the reverse order of their creation. A block created again while
    // the loop runs is destroyed by the same loop. The list stays, empty.
    static void destoryAll();

    // Every created block, in creation order; null until the first creation.
    static std::list<gdefine_base*>* gdList;

protected:
    constexpr gdefine_base() = default;
    virtual ~gdefine_base() = default;
    gdefine_base(const gdefine_base&) = delete;
    gdefine_base& operator=(const gdefine_base&) = delete;

    static void registerBlock(gdefine_base* block);
    static const char kStartMarker[17];
    static const char kEndMarker[17];
};

template <class T>
class gdefine : public gdefine_base {
public:
    // Constant-initialised: a block is usable from any static initialiser,
    // whatever the order in which translation units start.
    constexpr gdefine() : m_start{}, m_payload{}, m_end{} {}
    ~gdefine() override { destroy(); }

    bool created() const { return std::memcmp(m_start, kStartMarker, 4) == 0; }

    // Creates the block when it is not created.
    void alloc()
    {
        if (!created()) create();
    }

    // The payload, created on first access.
    T* get()
    {
        alloc();
        return payload();
    }
    T* operator->() { return get(); }

    void destroy() override
    {
        if (created()) payload()->~T();
        wipe();
    }

private:
    T* payload() { return std::launder(reinterpret_cast<T*>(m_payload)); }

    // The compiler may treat an object's storage as undefined before its
    // constructor and after its destructor, and so drop the zero-fill around
    // them. The empty asm statements make the fill and the constructed
    // fields visible memory that must be written and read back.
    static void memoryBarrier(void* p) { asm volatile("" : : "r"(p) : "memory"); }

    void wipe()
    {
        std::memset(m_start, 0, sizeof m_start);
        std::memset(m_payload, 0, sizeof m_payload);
        std::memset(m_end, 0, sizeof m_end);
        memoryBarrier(this);
    }

    void create()
    {
        wipe();
        std::memcpy(m_start, kStartMarker, sizeof m_start);
        std::memcpy(m_end, kEndMarker, sizeof m_end);
        memoryBarrier(this);
        try {
            new (m_payload) T;
        } catch (...) {
            wipe(); // a payload that failed to construct leaves the block uncreated
            throw;
        }
        memoryBarrier(this);
        registerBlock(this);
    }

    char m_start[16];
    alignas(T) unsigned char m_payload[sizeof(T)];
    char m_end[16];
};
