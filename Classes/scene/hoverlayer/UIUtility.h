#pragma once

// Small helpers shared by the game's screens: fixed-buffer text formatting
// and appending, a reference-counted 64-bit value, and the depth-first walk
// of a node's descendants with a functor.
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "engine/base/CCObject.h"

namespace engine {
class CCNode;
namespace gui {
class ScrollView;
class CheckBox;
class Widget;
}
}

// printf-style text in an array of N bytes: a longer result is cut to N - 1
// characters, and the last byte is always NUL.
template <size_t N>
class formater {
    static_assert(N > 0, "a formater needs room for its NUL");

public:
    explicit formater(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        m_text[0] = '\0';
        if (format) {
            va_list args;
            va_start(args, format);
            vsnprintf(m_text, N, format, args);
            va_end(args);
        }
        m_text[N - 1] = '\0';
    }

    operator const char*() const { return m_text; }
    const char* c_str() const { return m_text; }

private:
    char m_text[N];
};

// Appends texts into an array of N bytes. A piece that does not fit whole
// (with the NUL) is dropped and the content stays as it was.
template <size_t N>
class StringBuilder {
    static_assert(N > 0, "a builder needs room for its NUL");

public:
    StringBuilder() { m_text[0] = '\0'; }

    // True when the text was appended; false (nothing changed) when it
    // would not fit or is null.
    bool Push(const char* text)
    {
        if (!text) return false;
        const size_t length = strlen(text);
        if (m_length + length > N - 1) return false;
        memcpy(m_text + m_length, text, length);
        m_length += length;
        m_text[m_length] = '\0';
        return true;
    }

    const char* c_str() const { return m_text; }
    operator const char*() const { return m_text; }
    size_t length() const { return m_length; }

private:
    char m_text[N];
    size_t m_length = 0;
};

// One unsigned 64-bit value as a reference-counted object, e.g. an item's
// unique id handed to a callback as its user object.
class CCUint64 : public engine::CCObject {
public:
    explicit CCUint64(unsigned long long value = 0) : m_value(value) {}
    ~CCUint64() override;

    // A new autoreleased box.
    static CCUint64* create(unsigned long long value);

    unsigned long long getValue() const { return m_value; }
    void setValue(unsigned long long value) { m_value = value; }

private:
    unsigned long long m_value;
};

// What a tree walk applies to every node it visits. The const form calls
// the other one unless a functor gives it a meaning of its own.
class TraverseFunctor {
public:
    virtual ~TraverseFunctor() = default;
    virtual void operator()(engine::CCCopying* /*node*/) {}
    virtual void operator()(engine::CCCopying const* node) const
    {
        const_cast<TraverseFunctor*>(this)->operator()(const_cast<engine::CCCopying*>(node));
    }
};

// Applies the functor to every descendant of node, depth first, a parent
// before its children, children in the order of their array; the node itself
// is not visited, and a null node visits nothing. A child array ends at its
// first null entry. A node or child at an address below 0x10000 cannot be
// real: it is logged and not walked into.
void TraverseAll(engine::CCNode* node, TraverseFunctor& functor);
void TraverseAll(engine::CCNode* node, TraverseFunctor const& functor);

// True while the scroll view is held, or when its last touch travelled 32
// points or more between where it began and where it ended: an item handler
// inside a scroll view ignores the click then. False for a null view.
bool CheckScrollViewIsPressed(engine::gui::ScrollView* view);

// Sets the check box's state as a tap would: a change is reported to the
// box's state listener; the same state does nothing. Null does nothing.
void SetCheckBoxStateAndRiseEvent(engine::gui::CheckBox* box, bool selected);

// Whether the node's box (its content size placed by its anchor point, in
// world space) meets the screen, the rectangle from (0, 0) with the visible
// size. False for a null node or without a director.
bool NodeInViewPort(engine::CCNode* node);
// Reloads the textures of every descendant that can drop and reload them
// (dispose/restore), after they were released in the background.
void TraverseRestoreTextures(engine::CCNode* node);

// An amount of gold or diamonds in a label (a Label or a LabelBMFont): below
// ten thousand as it is, else its ten-thousands with the label's child
// markName, the ten-thousand mark, shown right after the digits. A null
// label does nothing.
void ShowTenThousands(engine::gui::Widget* label, const char* markName, unsigned int value);
