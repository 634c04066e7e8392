/*
 * Parses a JSON text into a rapidjson Document using rapidjson's iterative Reader. A handler
 * passes each SAX event on to the document and counts how deeply containers are open, so a text
 * that nests past kJsonMaxDepth is stopped. parseJsonText wraps the text in a Generator and hands
 * it to Document::Populate, which calls it once with the document. It then returns the outcome the
 * Generator stored. A thread-local fingerprint of the last text refused for depth keeps the same
 * refusal from being logged twice in a row.
 */
#include "extensions/studio/Json/JsonTextParser.h"

#include <functional>
#include <string_view>

#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

#include "engine/platform/CCCommon.h"

namespace engine {
namespace extension {

namespace {

// Passes every event on to the document and stops the reader when a
// container opens one level too deep.
class DepthLimitedHandler {
public:
    explicit DepthLimitedHandler(rapidjson::Document& doc) : m_doc(doc) {}

    bool tooDeep() const { return m_tooDeep; }

    bool Null() { return m_doc.Null(); }
    bool Bool(bool b) { return m_doc.Bool(b); }
    bool Int(int i) { return m_doc.Int(i); }
    bool Uint(unsigned u) { return m_doc.Uint(u); }
    bool Int64(int64_t i) { return m_doc.Int64(i); }
    bool Uint64(uint64_t u) { return m_doc.Uint64(u); }
    bool Double(double d) { return m_doc.Double(d); }
    bool RawNumber(const char* str, rapidjson::SizeType length, bool copy)
    {
        return m_doc.RawNumber(str, length, copy);
    }
    bool String(const char* str, rapidjson::SizeType length, bool copy) { return m_doc.String(str, length, copy); }
    bool Key(const char* str, rapidjson::SizeType length, bool copy) { return m_doc.Key(str, length, copy); }
    // open() runs before the document sees the start, so a refused container never reaches it.
    // Returning false makes the reader stop with its handler-termination error.
    bool StartObject() { return open() && m_doc.StartObject(); }
    bool EndObject(rapidjson::SizeType members)
    {
        // No bound check is needed when a container closes: each End matches an accepted Start,
        // because a refused Start stops the reader at once.
        --m_depth;
        return m_doc.EndObject(members);
    }
    bool StartArray() { return open() && m_doc.StartArray(); }
    bool EndArray(rapidjson::SizeType elements)
    {
        --m_depth;
        return m_doc.EndArray(elements);
    }

private:
    bool open()
    {
        // The depth includes the container now opening. With kJsonMaxDepth 512, the 512th nested
        // container opens and the 513th is refused.
        if (++m_depth <= kJsonMaxDepth)
            return true;
        m_tooDeep = true;
        return false;
    }

    rapidjson::Document& m_doc;
    unsigned m_depth = 0;
    bool m_tooDeep = false;
};

// Runs the reader for Document::Populate, keeping its outcome.
struct Generator {
    const char* text;
    size_t size;
    JsonParseResult result;

    bool operator()(rapidjson::Document& doc)
    {
        DepthLimitedHandler handler(doc);
        rapidjson::MemoryStream bytes(text, size);
        rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> stream(bytes);
        rapidjson::Reader reader;
        // The iterative flag keeps the reader from recursing once per level, so deep input is
        // bounded only by the handler's count.
        const rapidjson::ParseResult parsed = reader.Parse<rapidjson::kParseIterativeFlag>(stream, handler);
        result.tooDeep = handler.tooDeep();
        result.code = parsed.Code();
        result.offset = parsed.Offset();
        // Populate keeps the built value only when this returns true; on false it discards what
        // was built.
        return !parsed.IsError();
    }
};

// Fingerprint of the text refused last on this thread, cleared by any other
// text parsed on it.
struct RefusedText {
    size_t size = 0;
    size_t hash = 0;
};

} // namespace

std::string JsonParseResult::describe() const
{
    // Depth wins the message because a depth refusal reaches the reader only as a handler stop,
    // whose generic text does not say why.
    const std::string what = tooDeep ? "nests deeper than " + std::to_string(kJsonMaxDepth) + " levels"
                                     : std::string(rapidjson::GetParseError_En(code));
    return what + " at byte " + std::to_string(offset);
}

JsonParseResult parseJsonText(rapidjson::Document& doc, const char* text, size_t size, const char* source)
{
    // A null text is read as zero bytes rather than dereferenced, and the reader reports it as an
    // empty document.
    Generator generator{text ? text : "", text ? size : 0, {}};
    // The document is reset before and after, so on any failure it ends null whatever it held
    // before the call.
    doc.SetNull();
    doc.Populate(generator);
    if (!generator.result)
        doc.SetNull();
    static thread_local RefusedText last;
    // Any text not refused for depth, accepted or malformed, clears the fingerprint, so the next
    // deep refusal is logged again.
    if (!generator.result.tooDeep) {
        last = RefusedText{};
    } else if (source) {
        const RefusedText now{size, std::hash<std::string_view>()(std::string_view(generator.text, generator.size))};
        // A refusal is logged only when its size or hash differs from the previous refusal; equal
        // size and hash count as the same text.
        if (now.size != last.size || now.hash != last.hash)
            CCLog("%s: refused a JSON text of %zu bytes that nests deeper than %u levels (at byte %zu); nothing of "
                  "it is used",
                  source, size, kJsonMaxDepth, generator.result.offset);
        last = now;
    }
    return generator.result;
}

} // namespace extension
} // namespace engine
