/*
 * Turns a server prompt message into something on screen. HandlePromptMessage cuts out the body,
 * and HandlePromptBody decodes the prompt id. PromptMessageCaller::Init then loads that id's
 * template row, and ReadPromptArguments reads the packed values that follow into Variants through
 * MsgDataEx. DoPrompt fills the row's pattern with CCStringPattern::FormatString and, by the row's
 * show mode, sends the text to floating info, a message box or the roll message. Variant owns a
 * heap copy of any text it holds, so copies, moves and setters all go through Clear to free or
 * hand over that buffer.
 */
#include "Classes/scene/hoverlayer/PromptMessage.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Classes/TemplateData.h"
#include "Classes/protocol/AccountMessages.h"
#include "Classes/scene/hoverlayer/MainSceneHooks.h"
#include "Classes/scene/hoverlayer/PopupMessageBox.h"
#include "engine/platform/CCCommon.h"
#include "libmp/mp_packer.h"
#include "Classes/ui_custom/CCStaticRichText.h"

// --- Variant -------------------------------------------------------------------------

Variant::Variant(Variant&& other) noexcept
    : m_type(other.m_type), m_textLength(other.m_textLength), m_value(other.m_value)
{
    // The source is left empty so that its own Clear can no longer free the text pointer that this
    // variant now owns.
    other.m_type = kEmpty;
    other.m_textLength = 0;
    other.m_value.u = 0;
}

Variant& Variant::operator=(const Variant& other)
{
    if (this != &other) {
        // The self check above matters here, because Clear would free the source's text before
        // copyFrom could read it.
        Clear();
        copyFrom(other);
    }
    return *this;
}

Variant& Variant::operator=(Variant&& other) noexcept
{
    if (this != &other) {
        // This frees the current text first. The source's buffer is then taken over as it is, with
        // no copy.
        Clear();
        m_type = other.m_type;
        m_textLength = other.m_textLength;
        m_value = other.m_value;
        other.m_type = kEmpty;
        other.m_textLength = 0;
        other.m_value.u = 0;
    }
    return *this;
}

void Variant::copyFrom(const Variant& other)
{
    // Text is deep-copied. m_type is set to empty first so that SetBuffer's Clear does not delete
    // whatever pointer m_value still holds.
    if (other.m_type == kText) {
        m_type = kEmpty;
        SetBuffer(other.text(), other.m_textLength);
        return;
    }
    // Every non-text kind is copied as the raw union value, with a length of 0.
    m_type = other.m_type;
    m_textLength = 0;
    m_value = other.m_value;
}

Variant Variant::FromInt64(int64_t v)
{
    Variant r;
    r.SetInt64(v);
    return r;
}

Variant Variant::FromUInt64(uint64_t v)
{
    Variant r;
    r.SetUInt64(v);
    return r;
}

Variant Variant::FromDouble(double v)
{
    Variant r;
    r.SetDouble(v);
    return r;
}

Variant Variant::FromText(const std::string& text)
{
    Variant r;
    r.SetBuffer(text.data(), static_cast<uint32_t>(text.size()));
    return r;
}

void Variant::Clear()
{
    // Only the text kind owns heap memory. The other kinds just reset.
    if (m_type == kText)
        delete[] m_value.s;
    m_type = kEmpty;
    m_textLength = 0;
    m_value.u = 0;
}

void Variant::SetInt64(int64_t v)
{
    Clear();
    m_type = kInt64;
    m_value.i = v;
}

void Variant::SetUInt64(uint64_t v)
{
    Clear();
    m_type = kUInt64;
    m_value.u = v;
}

void Variant::SetDouble(double v)
{
    Clear();
    m_type = kDouble;
    m_value.d = v;
}

void Variant::SetBool(bool v)
{
    Clear();
    m_type = kBool;
    m_value.b = v;
}

void Variant::SetBuffer(const char* bytes, uint32_t length)
{
    // The copy is made before the old text goes, so a variant may take a
    // buffer that points into its own text.
    char* copy = new char[static_cast<size_t>(length) + 1];
    // A zero length skips the memcpy, so an empty buffer may come with a null pointer.
    if (length)
        std::memcpy(copy, bytes, length);
    // The copy is always zero-terminated, so text() works as a C string. The separate length keeps
    // any embedded zero bytes for to_str.
    copy[length] = '\0';
    Clear();
    m_type = kText;
    m_textLength = length;
    m_value.s = copy;
}

std::string Variant::to_str() const
{
    // 64 bytes hold any 64-bit integer in decimal, which needs at most 20 digits and a sign.
    char buf[64];
    switch (m_type) {
    case kInt64:
        std::snprintf(buf, sizeof buf, "%lli", static_cast<long long>(m_value.i));
        return buf;
    case kUInt64:
        std::snprintf(buf, sizeof buf, "%llu", static_cast<unsigned long long>(m_value.u));
        return buf;
    case kFloat:
    case kDouble:
        // Large values need more than 64 characters with "%f": size it.
        {
            // A null, zero-size call returns the length that is needed; for example 2.5 gives 8,
            // for "2.500000". The second call then writes n characters plus the terminator into
            // the string's own storage.
            int n = std::snprintf(nullptr, 0, "%f", m_value.d);
            std::string out(n > 0 ? static_cast<size_t>(n) : 0, '\0');
            if (n > 0)
                std::snprintf(out.data(), out.size() + 1, "%f", m_value.d);
            return out;
        }
    case kBool:
        return m_value.b ? "true" : "false";
    case kText:
        // The whole text, however long.
        return std::string(text(), m_textLength);
    default:
        return std::string();
    }
}

// --- MsgDataEx -----------------------------------------------------------------------

MsgDataEx::MsgDataEx(MsgDispatcher::MsgData& msg)
    : m_data(msg.GetData()),
      m_length(static_cast<uint32_t>(msg.GetLength())),
      m_pos(static_cast<uint32_t>(msg.ReadPos()))
{
}

// type is zeroed first, so a failed peek never leaves an old value. It returns -1 when there is no
// data or every byte has been read; otherwise it returns the unpacker's own code.
int MsgDataEx::Peek(uint8_t& type) const
{
    type = 0;
    if (!m_data || m_pos >= m_length)
        return -1;
    return mp_unpack_peek_type(m_data, m_length, m_pos, &type);
}

uint8_t MsgDataEx::PeerType() const
{
    uint8_t type = 0;
    // Any failure of the peek comes back as type 0.
    return Peek(type) == 0 ? type : 0;
}

bool MsgDataEx::GetInt64(Variant& v)
{
    int64_t value = 0;
    // The unpacker moves m_pos forward. On failure v is cleared, so the caller never sees a stale
    // value.
    if (mp_unpack_int64(m_data, m_length, &m_pos, &value) != 0) {
        v.Clear();
        return false;
    }
    v.SetInt64(value);
    return true;
}

bool MsgDataEx::GetUInt64(Variant& v)
{
    uint64_t value = 0;
    if (mp_unpack_uint64(m_data, m_length, &m_pos, &value) != 0) {
        v.Clear();
        return false;
    }
    v.SetUInt64(value);
    return true;
}

bool MsgDataEx::GetDouble(Variant& v)
{
    double value = 0;
    if (mp_unpack_double(m_data, m_length, &m_pos, &value) != 0) {
        v.Clear();
        return false;
    }
    v.SetDouble(value);
    return true;
}

bool MsgDataEx::GetBool(Variant& v)
{
    int32_t value = 0;
    if (mp_unpack_bool(m_data, m_length, &m_pos, &value) != 0) {
        v.Clear();
        return false;
    }
    // A bool is stored as the integer 0 or 1, so a formatted prompt shows 1 or 0 rather than true
    // or false.
    v.SetInt64(value ? 1 : 0);
    return true;
}

bool MsgDataEx::GetString(Variant& v)
{
    const char* bytes = nullptr;
    uint32_t n = 0;
    if (mp_unpack_raw_buffer(m_data, m_length, &m_pos, &bytes, &n) != 0) {
        v.Clear();
        return false;
    }
    // A zero-length string leaves the variant empty rather than holding an empty text.
    if (n == 0)
        v.Clear();
    else
        v.SetBuffer(bytes, n);
    return true;
}

// Reads values until something stops it and reports why. Each value read is appended in order, and
// everything read before a failure is kept in out.
PromptReadEnd ReadPromptArguments(MsgDataEx& reader, std::vector<Variant>& out)
{
    for (;;) {
        uint8_t type = 0;
        const int rc = reader.Peek(type);
        // These two peek results count as an unsupported type. Any other failure counts as the end
        // of the data when the reader is at its end, and as a bad value otherwise.
        if (rc == -2 || rc == -4)
            return PromptReadEnd::kUnsupportedType;
        if (rc != 0)
            return reader.AtEnd() ? PromptReadEnd::kEndOfData : PromptReadEnd::kBadValue;
        Variant v;
        bool ok = false;
        switch (type) {
        // The integer codes are read as int64, while 0xCC to 0xCF go to uint64, so an unsigned
        // value above INT64_MAX keeps its value.
        case 0x00: case 0xE0: case 0xD0: case 0xD1: case 0xD2: case 0xD3:
            ok = reader.GetInt64(v);
            break;
        case 0xCC: case 0xCD: case 0xCE: case 0xCF:
            ok = reader.GetUInt64(v);
            break;
        case 0xCA: case 0xCB:
            ok = reader.GetDouble(v);
            break;
        case 0xC2: case 0xC3:
            ok = reader.GetBool(v);
            break;
        case 0xA0: case 0xDA: case 0xDB:
            ok = reader.GetString(v);
            break;
        // Nil is the list's end mark and is not appended.
        case 0xC0:
            return PromptReadEnd::kNil;
        default:
            return PromptReadEnd::kUnsupportedType;
        }
        if (!ok)
            return PromptReadEnd::kBadValue;
        out.push_back(std::move(v));
    }
}

// --- CCStringPattern -----------------------------------------------------------------

namespace {

// atoi's reading (leading blanks, a sign, digits), held within int.
int readIndex(const char* text)
{
    // strtol saturates at the limits of long, and the clamp then keeps the result within int. For
    // example, "99999999999" gives INT_MAX, and text with no digits gives 0.
    errno = 0;
    long v = std::strtol(text, nullptr, 10);
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return static_cast<int>(v);
}

// The display text of an "I" placeholder: the item's name when the argument
// is an integer naming an item, otherwise the argument itself.
std::string itemNameOf(const Variant& arg)
{
    // Only an integer from 0 to UINT_MAX is looked up as an item id. -1, or an id with no item
    // row, falls back to the argument's own text.
    if (arg.IsInteger()) {
        const bool fits = arg.type() == Variant::kInt64 ? arg.AsInt64() >= 0 && arg.AsInt64() <= UINT_MAX
                                                        : arg.AsUInt64() <= UINT_MAX;
        if (fits) {
            const unsigned int id = static_cast<unsigned int>(arg.AsUInt64());
            if (const ItemDataStruct* row = TemplateData::Instance()->GetItemData(id))
                return row->name.text();
        }
    }
    return arg.to_str();
}

} // namespace

template <>
const std::string& CCStringPattern::FormatString<Variant>(const std::vector<Variant>& args)
{
    // Each call starts from the pattern again. The returned reference stays valid until the next
    // FormatString on this object.
    m_result = m_pattern;
    const long long count = static_cast<long long>(args.size());
    // Placeholders are scanned right to left: the last '}' and the nearest '{' before it. A
    // replacement never moves the text left of open, where the next search runs, and braces inside
    // a replacement are never scanned. For example, "{0} got {I1}" with ["Bob", 1001] handles I1
    // first, then {0}.
    size_t close = m_result.rfind('}');
    while (close != std::string::npos) {
        const size_t open = m_result.rfind('{', close);
        if (open == std::string::npos)
            break;
        // "{}" has a length of 0 and stays in the text.
        const size_t len = close - open - 1;
        if (len > 0) {
            const std::string token = m_result.substr(open + 1, len);
            const char* t = token.c_str();
            int n = 0;
            enum { kEmpty, kLineBreak, kItem, kArgument } kind = kEmpty;
            // S, H, M, A, W and FC keep the empty kind, so an in-range index removes the
            // placeholder entirely. Any other token is read whole as an index, so "{abc}" reads as
            // 0 and shows args[0] when there is one.
            switch (t[0]) {
            case 'S': case 'H': case 'M': case 'A':
                // Reading t[1] is in bounds because the token is zero-terminated. "{MP}" is too
                // short for the MP form and reads "P" as 0.
                n = (t[0] == 'M' && t[1] == 'P' && len >= 3) ? readIndex(t + 2) : readIndex(t + 1);
                break;
            case 'N':
                n = readIndex(t + 1);
                kind = kLineBreak;
                break;
            case 'I':
                n = readIndex(t + 1);
                kind = kItem;
                break;
            case 'W':
                n = 0;
                break;
            default:
                if (t[0] == 'F' && t[1] == 'C' && len >= 3) {
                    n = readIndex(t + 2);
                } else {
                    n = readIndex(t);
                    kind = kArgument;
                }
                break;
            }
            // A negative index, or one at or beyond the argument count, leaves the placeholder as
            // it is in the text.
            if (n >= 0 && n < count) {
                std::string replacement;
                if (kind == kLineBreak)
                    replacement = "\n";
                else if (kind == kItem)
                    replacement = itemNameOf(args[static_cast<size_t>(n)]);
                else if (kind == kArgument)
                    // A name or text from the server is shown as it stands:
                    // a "<" in it must not open a tag of the box's markup.
                    replacement = args[static_cast<size_t>(n)].IsText()
                                      ? CCStaticRichText::escape(args[static_cast<size_t>(n)].to_str())
                                      : args[static_cast<size_t>(n)].to_str();
                m_result.replace(open, close - open + 1, replacement);
            }
        }
        // Stopping at position 0 keeps open - 1 from wrapping around.
        if (open == 0)
            break;
        close = m_result.rfind('}', open - 1);
    }
    return m_result;
}

// --- Showing -------------------------------------------------------------------------

namespace prompt {

void ShowPromptBox(const std::string& text, const std::string& title, int kind)
{
    // The kind is cast to MessageBoxType without a range check.
    const MessageBoxType type = static_cast<MessageBoxType>(kind);
    // The typed nulls pick the SEL_CallFunc forms of ShowMessage: form A without a title and form
    // B with one.
    if (title.empty())
        ShowMessage(text.c_str(), nullptr, static_cast<engine::SEL_CallFunc>(nullptr), type,
                    static_cast<engine::SEL_CallFunc>(nullptr));
    else
        ShowMessage(title.c_str(), text.c_str(), nullptr, static_cast<engine::SEL_CallFunc>(nullptr), type,
                    static_cast<engine::SEL_CallFunc>(nullptr));
}

} // namespace prompt

PromptMessageCaller::~PromptMessageCaller()
{
    // The caller owns its pattern.
    delete m_pattern;
}

bool PromptMessageCaller::Init(unsigned int promptId)
{
    const TemplatePromptMessage* row = TemplateData::Instance()->GetPromptMessage(promptId);
    if (!row)
        return false;
    m_promptId = promptId;
    // Only the key "ECHO" turns on the title rule in DoPrompt.
    m_echo = std::strcmp(row->key.text(), "ECHO") == 0;
    // Init may run again, so the old pattern is freed before the new one replaces it.
    delete m_pattern;
    m_pattern = new CCStringPattern(row->message.text());
    m_showMode = row->showMode;
    return true;
}

void PromptMessageCaller::DoPrompt()
{
    // Nothing is shown when Init never succeeded.
    if (!m_pattern)
        return;
    const std::string& text = m_pattern->FormatString(m_args);
    // Mode 0 is floating info, 1 a plain box, 2 a charge-gift box and 101 a roll message. Any
    // other mode shows nothing.
    switch (m_showMode) {
    case 0:
        mainscene::PushFloatInfo(text);
        break;
    case 1: {
        // An echo prompt with two arguments takes the second, a text, as
        // the box's title; anything else gives a box without one.
        std::string title;
        if (m_echo && m_args.size() == 2 && m_args[1].IsText())
            title = m_args[1].to_str();
        prompt::ShowPromptBox(text, title, MBT_OK);
        break;
    }
    case 2:
        prompt::ShowPromptBox(text, std::string(), MBT_CHARGE_GIFT);
        break;
    case 101:
        // The roll message is the first argument (a text) under the second
        // (an integer) as its key.
        if (m_args.size() < 2 || !m_args[0].IsText() || !m_args[1].IsInteger()) {
            engine::CCLog("prompt %u not shown: a roll message needs a text and an integer key, got %zu arguments",
                          m_promptId, m_args.size());
            break;
        }
        // The key keeps only the low 32 bits of the value; for example 0x100000005 gives 5.
        mainscene::PushRollMessage(m_args[0].to_str(), static_cast<int>(m_args[1].AsUInt64() & 0xFFFFFFFFu));
        break;
    default:
        break;
    }
}

void HandlePromptBody(const char* body, uint32_t length)
{
    // Unpack reads the prompt id and moves position to where the arguments begin, which is where
    // the reader below starts.
    protocol::game_server::S2C_SendPlayerPromptMessage msg;
    unsigned long position = 0;
    if (msg.Unpack(const_cast<char*>(body), length, &position) != 0) {
        engine::CCLog("prompt message dropped: its prompt id does not decode (%u bytes)", length);
        return;
    }
    PromptMessageCaller caller;
    // A prompt id with no template row is dropped without a log.
    if (!caller.Init(msg.promptId))
        return;
    MsgDataEx reader(body, length, static_cast<uint32_t>(position));
    // Every end reason still shows the prompt with the arguments read so far, and nil is the
    // normal end. A placeholder whose index was not read stays as literal text.
    switch (ReadPromptArguments(reader, caller.arguments())) {
    case PromptReadEnd::kNil:
        break;
    case PromptReadEnd::kEndOfData:
        engine::CCLog("prompt %u: its argument list has no end mark; shown with the %zu arguments read",
                      msg.promptId, caller.arguments().size());
        break;
    case PromptReadEnd::kBadValue:
    case PromptReadEnd::kUnsupportedType:
        engine::CCLog("prompt %u: argument %zu is no text or number at byte %u; shown with the arguments before it",
                      msg.promptId, caller.arguments().size() + 1, reader.position());
        break;
    }
    caller.DoPrompt();
}

void HandlePromptMessage(MsgDispatcher::MsgData& msg)
{
    // A message without a body is passed on as an empty body, so the decode step handles it.
    if (!msg.GetData() || msg.GetLength() <= msg.GetBodyStart())
        return HandlePromptBody("", 0);
    // The body runs from GetBodyStart to the end of the message.
    HandlePromptBody(msg.GetData() + msg.GetBodyStart(),
                     static_cast<uint32_t>(msg.GetLength() - msg.GetBodyStart()));
}
