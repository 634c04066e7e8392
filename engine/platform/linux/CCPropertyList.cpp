// XML property lists read and written with tinyxml2. The reader builds the
// engine's containers directly (no autorelease, so it may run on a loader
// thread) and refuses anything that is not a well-formed property list with a
// reason that names the line.
#include "engine/platform/linux/CCPropertyList.h"

#include <cerrno>
#include <charconv>
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <tinyxml2.h>

#include "engine/base/CCArray.h"
#include "engine/base/CCBool.h"
#include "engine/base/CCDictionary.h"
#include "engine/base/CCDouble.h"
#include "engine/base/CCFloat.h"
#include "engine/base/CCInteger.h"
#include "engine/base/CCString.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/CCFileUtils.h"

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;
using tinyxml2::XMLNode;

namespace engine {
namespace plist {

// std::to_chars gives the shortest text that reads back as the same value,
// in plain or exponent notation, whichever is shorter.
std::string realToText(double value)
{
    // std::to_chars writes no terminator, so the string is cut at result.ptr; the shortest form of
    // any double is far below 64 characters, so the buffer never runs short.
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string floatToText(float value)
{
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

namespace {

// The four characters XML counts as white space.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Removes leading and trailing blanks only, so " 42\n" gives "42" while "4 2" keeps its inner
// space and is later refused as a number.
std::string trimmed(const std::string& text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

// All character data of an element (texts and CDATA sections), in order.
std::string textOf(const XMLElement* element)
{
    std::string text;
    for (const XMLNode* node = element->FirstChild(); node; node = node->NextSibling()) {
        if (const tinyxml2::XMLText* piece = node->ToText())
            text += piece->Value();
    }
    return text;
}

// Turns one element tree into engine objects by recursion through value(), dictionary() and
// array(); the first failure writes the reason to *m_error and travels back up as kFailed,
// releasing every container built so far.
class Reader {
public:
    // error must not be null; parse passes a local string when its own caller gave none.
    Reader(NumberMode mode, std::string* error) : m_mode(mode), m_error(error) {}

    // kSkipped means the element was well formed but yields no object, so the caller stores
    // nothing and must not touch *out.
    enum Result { kValue, kSkipped, kFailed };

    // On kValue *out holds a new object with one reference for the caller.
    Result value(const XMLElement* element, CCObject** out)
    {
        const char* name = element->Name();
        if (std::strcmp(name, "dict") == 0)
            return dictionary(element, out);
        if (std::strcmp(name, "array") == 0)
            return array(element, out);
        if (std::strcmp(name, "string") == 0) {
            *out = new CCString(textOf(element));
            return kValue;
        }
        if (std::strcmp(name, "integer") == 0)
            return integer(element, out);
        if (std::strcmp(name, "real") == 0)
            return real(element, out);
        if (std::strcmp(name, "true") == 0 || std::strcmp(name, "false") == 0) {
            // Only "true" and "false" reach here, so the first letter decides.
            bool truth = name[0] == 't';
            if (m_mode == NumberMode::AsText)
                *out = new CCString(truth ? "1" : "0");
            else
                *out = new CCBool(truth);
            return kValue;
        }
        if (std::strcmp(name, "data") == 0 || std::strcmp(name, "date") == 0) {
            // Counted so that parse can report how many were left out.
            ++m_skipped;
            return kSkipped;
        }
        return fail(element, std::string("unknown value element <") + name + ">");
    }

    int skipped() const { return m_skipped; }

    Result fail(const XMLElement* element, const std::string& reason)
    {
        *m_error = "line " + std::to_string(element->GetLineNum()) + ": " + reason;
        return kFailed;
    }

private:
    Result dictionary(const XMLElement* element, CCObject** out)
    {
        CCDictionary* dict = new CCDictionary();
        const XMLElement* child = element->FirstChildElement();
        while (child) {
            // Children must alternate key, value; a stray value where a key belongs ends the whole
            // parse.
            if (std::strcmp(child->Name(), "key") != 0) {
                dict->release();
                return fail(child, std::string("<dict> holds <") + child->Name() + "> where a <key> belongs");
            }
            std::string key = textOf(child);
            // The value is simply the next element, whatever its name: for
            // <key>a</key><key>b</key> the second key is taken as a's value and value() fails with
            // "unknown value element <key>".
            const XMLElement* valueElement = child->NextSiblingElement();
            if (valueElement == nullptr) {
                dict->release();
                return fail(child, "key \"" + key + "\" has no value");
            }
            CCObject* object = nullptr;
            Result result = value(valueElement, &object);
            if (result == kFailed) {
                dict->release();
                return kFailed;
            }
            // A skipped <data> or <date> value drops its key as well, so the dictionary never
            // holds a key without an object.
            if (result == kValue) {
                dict->setObject(object, key);
                // The dictionary keeps its own reference, so the one received from value() is
                // given back here.
                object->release();
            }
            child = valueElement->NextSiblingElement();
        }
        *out = dict;
        return kValue;
    }

    Result array(const XMLElement* element, CCObject** out)
    {
        CCArray* list = new CCArray();
        list->init();
        for (const XMLElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
            CCObject* object = nullptr;
            Result result = value(child, &object);
            if (result == kFailed) {
                list->release();
                return kFailed;
            }
            if (result == kValue) {
                list->addObject(object);
                object->release();
            }
        }
        *out = list;
        return kValue;
    }

    Result integer(const XMLElement* element, CCObject** out)
    {
        std::string text = trimmed(textOf(element));
        const char* begin = text.c_str();
        char* end = nullptr;
        errno = 0;
        long long number = std::strtoll(begin, &end, 10);
        // Recorded before errno is reset below: fits stays false exactly when the signed parse
        // overflowed.
        bool fits = errno == 0;
        unsigned long long bigNumber = 0;
        // Example: "18446744073709551615" overflows strtoll, is not negative and fits strtoull, so
        // it is kept as bigNumber; "-9223372036854775809" overflows and is negative, so it fails.
        if (errno == ERANGE && text[0] != '-') {
            // Values above the signed range are legal when unsigned.
            errno = 0;
            bigNumber = std::strtoull(begin, &end, 10);
            if (errno != 0)
                return fail(element, "integer \"" + text + "\" is out of range");
        } else if (errno != 0) {
            return fail(element, "integer \"" + text + "\" is out of range");
        }
        // Rejects empty text and trailing characters, as in "12abc", where end stops at 'a'.
        if (text.empty() || *end != '\0')
            return fail(element, "\"" + text + "\" is not an integer");

        // In text mode the value is printed back in canonical decimal, so " 007 " becomes "7".
        if (m_mode == NumberMode::AsText) {
            char buffer[32];
            if (fits)
                std::snprintf(buffer, sizeof buffer, "%lld", number);
            else
                std::snprintf(buffer, sizeof buffer, "%llu", bigNumber);
            *out = new CCString(buffer);
        } else if (fits && number >= INT_MIN && number <= INT_MAX) {
            *out = new CCInteger(static_cast<int>(number));
        } else {
            *out = new CCDouble(fits ? static_cast<double>(number) : static_cast<double>(bigNumber));
        }
        return kValue;
    }

    Result real(const XMLElement* element, CCObject** out)
    {
        std::string text = trimmed(textOf(element));
        char* end = nullptr;
        // Whatever strtod accepts as a complete number is taken, and trailing characters are
        // refused by the test below.
        double number = std::strtod(text.c_str(), &end);
        if (text.empty() || *end != '\0')
            return fail(element, "\"" + text + "\" is not a real number");
        if (m_mode == NumberMode::AsText)
            *out = new CCString(realToText(number));
        else
            *out = new CCDouble(number);
        return kValue;
    }

    NumberMode m_mode;
    std::string* m_error;
    int m_skipped = 0;
};

// Writes the document through tinyxml2's streaming printer, with its own
// escaping of texts so that every string reads back exactly: a carriage
// return would otherwise become a line feed, and a text of white space alone
// would be dropped by the reader.
class Writer : public tinyxml2::XMLPrinter {
public:
    // A null file makes the printer collect text in memory, read back through CStr(); false
    // selects indented rather than compact output.
    explicit Writer(NumberMode mode) : tinyxml2::XMLPrinter(nullptr, false), m_mode(mode) {}

    // False when that kind of value is not written (nothing is printed).
    bool value(CCObject* object)
    {
        // Containers and strings are tried first because they are written in both modes.
        if (CCDictionary* dict = dynamic_cast<CCDictionary*>(object)) {
            dictionary(dict);
            return true;
        }
        if (CCArray* list = dynamic_cast<CCArray*>(object)) {
            array(list);
            return true;
        }
        if (CCString* text = dynamic_cast<CCString*>(object)) {
            leaf("string", text->getCString());
            return true;
        }
        // In text mode only containers and strings are written, matching what the text-mode reader
        // produces.
        if (m_mode == NumberMode::AsText)
            return false;
        if (CCBool* truth = dynamic_cast<CCBool*>(object)) {
            OpenElement(truth->getValue() ? "true" : "false");
            CloseElement();
        } else if (CCInteger* number = dynamic_cast<CCInteger*>(object)) {
            leaf("integer", std::to_string(number->getValue()));
        } else if (CCFloat* number = dynamic_cast<CCFloat*>(object)) {
            leaf("real", floatToText(number->getValue()));
        } else if (CCDouble* number = dynamic_cast<CCDouble*>(object)) {
            leaf("real", realToText(number->getValue()));
        } else {
            return false;
        }
        return true;
    }

    // Mirrors value() without printing, so dictionary() can leave out the key together with a
    // value that would not be written.
    static bool writable(CCObject* object, NumberMode mode)
    {
        if (dynamic_cast<CCDictionary*>(object) || dynamic_cast<CCArray*>(object) || dynamic_cast<CCString*>(object))
            return true;
        return mode == NumberMode::AsBoxed &&
               (dynamic_cast<CCBool*>(object) || dynamic_cast<CCInteger*>(object) ||
                dynamic_cast<CCFloat*>(object) || dynamic_cast<CCDouble*>(object));
    }

private:
    void leaf(const char* name, const std::string& text)
    {
        OpenElement(name);
        PushText("");  // closes the start tag and keeps the end tag on this line
        std::string escaped = escape(text);
        Write(escaped.data(), escaped.size());
        CloseElement();
    }

    // Quotes are left as they are, since element text needs only &, < and > escaped.
    static std::string escape(const std::string& text)
    {
        // Empty text counts as not blank, so it is written as an empty element; "  " becomes
        // "&#32;&#32;", which the reader keeps instead of dropping, while "a b" keeps its plain
        // space.
        bool blankOnly = !text.empty();
        for (char c : text)
            blankOnly = blankOnly && isBlank(c);
        std::string out;
        out.reserve(text.size());
        for (char c : text) {
            switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            // A raw carriage return is always escaped, even inside other text.
            case '\r': out += "&#13;"; break;
            case ' ': out += blankOnly ? "&#32;" : " "; break;
            case '\t': out += blankOnly ? "&#9;" : "\t"; break;
            case '\n': out += blankOnly ? "&#10;" : "\n"; break;
            default: out += c; break;
            }
        }
        return out;
    }

    void dictionary(CCDictionary* dict)
    {
        OpenElement("dict");
        // A dictionary with integer keys is read back with string keys: key 7 returns as "7".
        bool integerKeys = dict->getDictType() == CCDictionary::kCCDictInt;
        CCDictElement* entry = nullptr;
        CCDICT_FOREACH(dict, entry)
        {
            if (!writable(entry->getObject(), m_mode))
                continue;
            // Integer keys are written as their decimal text: a property
            // list has only string keys.
            leaf("key", integerKeys ? std::to_string(entry->getIntKey()) : entry->getStrKeyString());
            value(entry->getObject());
        }
        CloseElement();
    }

    void array(CCArray* list)
    {
        OpenElement("array");
        CCObject* object = nullptr;
        CCARRAY_FOREACH(list, object)
        {
            // An object value() does not write prints nothing, so the array simply comes back
            // shorter.
            value(object);
        }
        CloseElement();
    }

    NumberMode m_mode;
};

} // namespace

CCObject* parse(const char* data, size_t size, NumberMode mode, std::string* error, int* skipped)
{
    // Gives the reader somewhere to write its reason, so later code can assign *error without
    // checking for null.
    std::string ignoredError;
    if (error == nullptr)
        error = &ignoredError;
    if (skipped)
        *skipped = 0;
    if (data == nullptr || size == 0) {
        *error = "the file is empty";
        return nullptr;
    }

    // Whitespace is preserved so that string values keep their blanks; the true argument lets
    // tinyxml2 turn entities such as &#13; back into characters.
    XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    if (document.Parse(data, size) != tinyxml2::XML_SUCCESS) {
        *error = std::string("not well-formed XML (line ") + std::to_string(document.ErrorLineNum()) +
                 "): " + document.ErrorStr();
        return nullptr;
    }
    const XMLElement* root = document.RootElement();
    if (root == nullptr) {
        *error = "no root element";
        return nullptr;
    }

    Reader reader(mode, error);
    const XMLElement* top = root;
    // A bare <dict> or <array> root is accepted as well, with no <plist> wrapper.
    if (std::strcmp(root->Name(), "plist") == 0) {
        top = root->FirstChildElement();
        if (top == nullptr) {
            reader.fail(root, "<plist> holds no value");
            return nullptr;
        }
        if (top->NextSiblingElement()) {
            reader.fail(top->NextSiblingElement(), "<plist> holds more than one value");
            return nullptr;
        }
    }
    // Scalars at the top are refused, so the result is always a dictionary or an array.
    if (std::strcmp(top->Name(), "dict") != 0 && std::strcmp(top->Name(), "array") != 0) {
        reader.fail(top, std::string("the top value is <") + top->Name() + ">, not <dict> or <array>");
        return nullptr;
    }

    CCObject* result = nullptr;
    // With a dict or array on top the reader returns only kValue or kFailed, and on failure it has
    // already written the reason.
    if (reader.value(top, &result) != Reader::kValue)
        return nullptr;
    if (skipped)
        *skipped = reader.skipped();
    return result;
}

// An empty path returns null without opening anything or writing a log line.
CCObject* readFile(const std::string& path, NumberMode mode)
{
    if (path.empty())
        return nullptr;
    // Not blocking: a pipe where the file is expected must not wait for a
    // writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    // fdopen takes over fd on success, so fclose later closes it; on failure fd is closed by hand
    // below.
    FILE* fp = fd < 0 ? nullptr : ::fdopen(fd, "rb");
    if (fp == nullptr) {
        // Saved at once, because close() may change errno before the log line.
        const int error = errno;
        if (fd >= 0)
            ::close(fd);
        // A missing file or folder is an ordinary case and goes unlogged.
        if (error != ENOENT && error != ENOTDIR)
            CCLog("can not read property list \"%s\": %s", path.c_str(), std::strerror(error));
        return nullptr;
    }
    struct stat info {};
    // Directories, pipes and devices are refused here, after the open that could not block.
    if (::fstat(fileno(fp), &info) != 0 || !S_ISREG(info.st_mode)) {
        std::fclose(fp);
        CCLog("can not read property list \"%s\": not a regular file", path.c_str());
        return nullptr;
    }
    // The size is checked before any buffer is allocated.
    if (static_cast<unsigned long long>(info.st_size) > CCFileUtils::kMaxFileDataBytes) {
        std::fclose(fp);
        CCLog("can not read property list \"%s\": %lld bytes, more than the %lu a file may have", path.c_str(),
              static_cast<long long>(info.st_size), CCFileUtils::kMaxFileDataBytes);
        return nullptr;
    }
    std::string bytes(static_cast<size_t>(info.st_size), '\0');
    // fread can return fewer bytes than stat reported, if the file shrinks meanwhile; only what
    // was read is kept.
    size_t got = std::fread(&bytes[0], 1, bytes.size(), fp);
    // A short read with no stream error is not a failure; only ferror makes the read fail.
    bool readFailed = std::ferror(fp) != 0;
    std::fclose(fp);
    if (readFailed) {
        CCLog("can not read property list \"%s\": read error", path.c_str());
        return nullptr;
    }
    bytes.resize(got);

    std::string error;
    int skipped = 0;
    // The parse gets the file's exact bytes; tinyxml2 is given the size, so no terminator is
    // needed.
    CCObject* result = parse(bytes.data(), bytes.size(), mode, &error, &skipped);
    if (result == nullptr) {
        CCLog("property list \"%s\" is malformed: %s", path.c_str(), error.c_str());
        return nullptr;
    }
    // Skipped values are only logged; the rest of the file is still returned.
    if (skipped > 0)
        CCLog("property list \"%s\": %d data or date value(s) skipped", path.c_str(), skipped);
    return result;
}

std::string serialize(CCObject* root, NumberMode mode)
{
    Writer writer(mode);
    // The first argument false keeps the byte-order mark out and true writes the <?xml?>
    // declaration.
    writer.PushHeader(false, true);
    writer.OpenElement("plist");
    writer.PushAttribute("version", "1.0");
    // Any root that is not a dictionary or an array is written as an empty <dict/>, so the output
    // always holds one container.
    if (!(dynamic_cast<CCDictionary*>(root) || dynamic_cast<CCArray*>(root)) || !writer.value(root)) {
        writer.OpenElement("dict");
        writer.CloseElement();
    }
    writer.CloseElement();
    // CStrSize counts the closing null, hence the minus one.
    return std::string(writer.CStr(), static_cast<size_t>(writer.CStrSize() - 1));
}

} // namespace plist
} // namespace engine
