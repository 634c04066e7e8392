#pragma once

// Server prompts: message S2C_SendPlayerPromptMessage (id 10) names a row of
// the prompt table and carries packed arguments after the prompt id, ended
// by a nil. The row's "message" is a pattern whose {…} placeholders take the
// arguments; the row's "showMode" says where the text goes (floating notice,
// message box, roll message).
//
// Reading the arguments stops at the nil, at the end of the data, at a value
// that does not decode and at a type that is no prompt argument (arrays,
// maps, reserved codes): every read advances, so a body of any shape ends.
//
// Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "Classes/network/MsgDispatcher.h"

// One prompt argument: a type tag and a value. Text is an owned copy.
class Variant {
public:
    enum Tag : uint8_t {
        kEmpty = 1,
        kInt64 = 2,
        kUInt64 = 3,
        kFloat = 4,
        kDouble = 5,
        kBool = 6,
        kText = 7,
    };

    Variant() = default;
    ~Variant() { Clear(); }
    Variant(const Variant& other) { copyFrom(other); }
    Variant(Variant&& other) noexcept;
    Variant& operator=(const Variant& other);
    Variant& operator=(Variant&& other) noexcept;

    static Variant FromInt64(int64_t v);
    static Variant FromUInt64(uint64_t v);
    static Variant FromDouble(double v);
    static Variant FromText(const std::string& text);

    void Clear();
    void SetInt64(int64_t v);
    void SetUInt64(uint64_t v);
    void SetDouble(double v);
    void SetBool(bool v);
    // A text of exactly length bytes (plus a terminating NUL).
    void SetBuffer(const char* bytes, uint32_t length);

    uint8_t type() const { return m_type; }
    bool IsInteger() const { return m_type == kInt64 || m_type == kUInt64; }
    bool IsText() const { return m_type == kText; }
    int64_t AsInt64() const { return m_value.i; }
    uint64_t AsUInt64() const { return m_value.u; }
    double AsDouble() const { return m_value.d; }
    // The text (NUL-terminated) or "" for other tags.
    const char* text() const { return m_type == kText && m_value.s ? m_value.s : ""; }
    uint32_t textLength() const { return m_type == kText ? m_textLength : 0; }

    // The display text: integers in decimal, floats with six decimals,
    // booleans as true or false, a text whole; other tags give "".
    std::string to_str() const;

private:
    void copyFrom(const Variant& other);

    uint8_t m_type = kEmpty;
    uint32_t m_textLength = 0;
    union {
        int64_t i;
        uint64_t u;
        double d;
        bool b;
        char* s;
    } m_value{};
};

// A reader over the rest of a received message, from where its own fields
// ended.
class MsgDataEx {
public:
    MsgDataEx(const char* data, uint32_t length, uint32_t pos) : m_data(data), m_length(length), m_pos(pos) {}
    // Takes the message's buffer and its read position after GetMsg.
    explicit MsgDataEx(MsgDispatcher::MsgData& msg);

    // The normalised type code of the next value without consuming it; 0
    // when it cannot be read, which a positive fixed integer also gives:
    // Peek tells them apart.
    uint8_t PeerType() const;
    // The decoder's result for the next value (0 when it reads) and its
    // type code.
    int Peek(uint8_t& type) const;
    bool AtEnd() const { return m_pos >= m_length; }

    // Each reads the next value into v and advances; on failure the position
    // stays, v becomes empty and the result is false.
    bool GetInt64(Variant& v);
    bool GetUInt64(Variant& v);
    bool GetDouble(Variant& v);
    bool GetBool(Variant& v);  // stored as the integer 0 or 1
    bool GetString(Variant& v);  // an empty text gives an empty variant

    uint32_t position() const { return m_pos; }

private:
    const char* m_data;
    uint32_t m_length;
    uint32_t m_pos;
};

enum class PromptReadEnd {
    kNil,            // the list ended as it should
    kEndOfData,      // no nil before the data ran out
    kBadValue,       // a value that does not decode
    kUnsupportedType // an array, a map or a reserved code
};

// Reads the arguments up to the nil, appending them to out; reports how the
// list ended. Never loops: each accepted value moves the position forward.
PromptReadEnd ReadPromptArguments(MsgDataEx& reader, std::vector<Variant>& out);

// A pattern with {…} placeholders and its formatted result.
class CCStringPattern {
public:
    explicit CCStringPattern(std::string pattern) : m_pattern(std::move(pattern)) {}

    // Rebuilds the result from the pattern and the arguments (right to left,
    // so replacements never move placeholders still to come, and text put in
    // by an argument is never read as a placeholder).
    template <class V>
    const std::string& FormatString(const std::vector<V>& args);

    const std::string& pattern() const { return m_pattern; }
    const std::string& result() const { return m_result; }

private:
    std::string m_pattern;
    std::string m_result;
};

template <>
const std::string& CCStringPattern::FormatString<Variant>(const std::vector<Variant>& args);

// The prompt being shown; lives while one id 10 message is handled.
class PromptMessageCaller {
public:
    PromptMessageCaller() = default;
    ~PromptMessageCaller();
    PromptMessageCaller(const PromptMessageCaller&) = delete;
    PromptMessageCaller& operator=(const PromptMessageCaller&) = delete;

    // True when the prompt table has the id; fills echo flag, pattern and
    // show mode from the row.
    bool Init(unsigned int promptId);
    // Formats the pattern and shows it by the show mode.
    void DoPrompt();

    bool echo() const { return m_echo; }
    unsigned int promptId() const { return m_promptId; }
    unsigned int showMode() const { return m_showMode; }
    std::vector<Variant>& arguments() { return m_args; }
    const std::string* formatted() const { return m_pattern ? &m_pattern->result() : nullptr; }

private:
    bool m_echo = false;
    unsigned int m_promptId = 0;
    CCStringPattern* m_pattern = nullptr;
    std::vector<Variant> m_args;
    unsigned int m_showMode = 0;
};

// Where prompt texts go: message boxes on the overlay's layer; the main
// scene's notices through its hooks (MainSceneHooks).
namespace prompt {
// A message box without handlers of the given kind (MBT_OK, or
// MBT_CHARGE_GIFT for the gift and recharge buttons); no title when empty.
void ShowPromptBox(const std::string& text, const std::string& title, int kind);
}

// The whole handling of one id 10 message: decode the prompt id, look the
// row up, read the arguments, format and show. The message is not marked
// handled. A body that does not decode is logged and shows nothing.
void HandlePromptMessage(MsgDispatcher::MsgData& msg);
// The same over a bare body (the bytes after the message id).
void HandlePromptBody(const char* body, uint32_t length);
