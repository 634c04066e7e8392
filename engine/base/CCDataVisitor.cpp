/*
 * Turns value objects and container trees into text. The base visitor's typed overloads all fall
 * back to visitObject. CCPrettyPrinter appends the text for each value to _result. For containers
 * it writes an opening tag, then gives each element a fresh child printer at one deeper indent
 * level, appends that child's result, and finally restores its own level before writing the
 * closing tag.
 */
#include "engine/base/CCDataVisitor.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "engine/base/CCArray.h"
#include "engine/base/CCBool.h"
#include "engine/base/CCDictionary.h"
#include "engine/base/CCDouble.h"
#include "engine/base/CCFloat.h"
#include "engine/base/CCInteger.h"
#include "engine/base/CCSet.h"
#include "engine/base/CCString.h"

namespace engine {

namespace {

// printf-style formatting into a string of whatever length the result needs.
std::string format(const char* fmt, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

std::string format(const char* fmt, ...)
{
    // A 64-byte stack buffer is tried first; vsnprintf reports the full length needed even when it
    // truncates, so at most one second pass is needed.
    char small[64];
    va_list ap;
    va_start(ap, fmt);
    va_list again;
    // The first vsnprintf consumes ap, so the second pass needs its own copy of the argument list.
    va_copy(again, ap);
    int needed = std::vsnprintf(small, sizeof(small), fmt, ap);
    va_end(ap);
    std::string out;
    // A negative result is a formatting error and yields an empty string.
    if (needed < 0) {
        va_end(again);
        return out;
    }
    // Room for the terminator is needed: 63 characters fit the 64-byte buffer, while 64 characters
    // take the heap path with a 65-byte vector.
    if (static_cast<size_t>(needed) < sizeof(small)) {
        out.assign(small, static_cast<size_t>(needed));
    } else {
        std::vector<char> big(static_cast<size_t>(needed) + 1);
        std::vsnprintf(big.data(), big.size(), fmt, again);
        out.assign(big.data(), static_cast<size_t>(needed));
    }
    va_end(again);
    return out;
}

} // namespace

// ---- CCDataVisitor: values without an overload of their own --------------

void CCDataVisitor::visit(const CCBool* value) { visitObject(value); }
// Each of these overloads forwards to visitObject, so a visitor that overrides only visitObject
// still handles every type.
void CCDataVisitor::visit(const CCInteger* value) { visitObject(value); }
void CCDataVisitor::visit(const CCFloat* value) { visitObject(value); }
void CCDataVisitor::visit(const CCDouble* value) { visitObject(value); }
void CCDataVisitor::visit(const CCString* value) { visitObject(value); }
void CCDataVisitor::visit(const CCArray* value) { visitObject(value); }
void CCDataVisitor::visit(const CCDictionary* value) { visitObject(value); }
void CCDataVisitor::visit(const CCSet* value) { visitObject(value); }

// ---- CCPrettyPrinter -------------------------------------------------------

CCPrettyPrinter::CCPrettyPrinter(int indentLevel)
    : _indentLevel(0)
{
    // The initializer's 0 is replaced here, and the tab string is built to match the level.
    setIndentLevel(indentLevel);
}

void CCPrettyPrinter::clear()
{
    // Only the text is emptied; the indent level stays as it was.
    _result.clear();
}

std::string CCPrettyPrinter::getResult()
{
    return _result;
}

void CCPrettyPrinter::setIndentLevel(int indentLevel)
{
    _indentLevel = indentLevel;
    _indentStr.clear();
    for (int i = 0; i < _indentLevel; ++i) {
        _indentStr += "\t";
    }
}

void CCPrettyPrinter::visitObject(const CCObject* p)
{
    // Types with no overload of their own print as their address.
    _result += format("%p", static_cast<const void*>(p));
}

void CCPrettyPrinter::visit(const CCBool* p)
{
    _result += p->getValue() ? "true" : "false";
}

void CCPrettyPrinter::visit(const CCInteger* p)
{
    _result += format("%d", p->getValue());
}

void CCPrettyPrinter::visit(const CCFloat* p)
{
    // The float is widened for the variadic call; %f gives six decimals, e.g. 1.5 prints as
    // "1.500000".
    _result += format("%f", static_cast<double>(p->getValue()));
}

void CCPrettyPrinter::visit(const CCDouble* p)
{
    _result += format("%lf", p->getValue());
}

void CCPrettyPrinter::visit(const CCString* p)
{
    // The text goes in raw, with no quotes or escaping.
    _result += p->m_sString;
}

void CCPrettyPrinter::visit(const CCArray* p)
{
    // Trace for an array holding 1 and 2 at level 0: "\n<array>\n\t00: 1\n\t01: 2\n</array>". An
    // empty array leaves a blank line between its two tags.
    _result += "\n";
    _result += _indentStr;
    _result += "<array>\n";

    setIndentLevel(_indentLevel + 1);
    CCObject* obj = nullptr;
    int i = 0;
    CCARRAY_FOREACH(p, obj)
    {
        if (i > 0) {
            _result += "\n";
        }
        // The index is padded to two digits; from 100 on it prints in full, e.g. "100: ".
        _result += format("%s%02d: ", _indentStr.c_str(), i);
        // The child starts at the deeper level, so a nested container's own opening newline and
        // tags come out one tab further in.
        CCPrettyPrinter v(_indentLevel);
        obj->acceptVisitor(v);
        _result += v.getResult();
        i++;
    }
    // Restoring the level lines the closing tag up with the opening one.
    setIndentLevel(_indentLevel - 1);

    _result += "\n";
    _result += _indentStr;
    _result += "</array>";
}

void CCPrettyPrinter::visit(const CCDictionary* p)
{
    _result += "\n";
    _result += _indentStr;
    _result += "<dict>\n";

    setIndentLevel(_indentLevel + 1);
    CCDictElement* element = nullptr;
    bool bFirstElement = true;
    // Entries come in insertion order, one "key: value" line each.
    CCDICT_FOREACH(p, element)
    {
        if (!bFirstElement) {
            _result += "\n";
        }
        // Key text as stored: integer keys have an empty one.
        _result += _indentStr;
        _result += element->getStrKeyString();
        _result += ": ";
        CCPrettyPrinter v(_indentLevel);
        element->getObject()->acceptVisitor(v);
        _result += v.getResult();
        bFirstElement = false;
    }
    setIndentLevel(_indentLevel - 1);

    _result += "\n";
    _result += _indentStr;
    _result += "</dict>";
}

void CCPrettyPrinter::visit(const CCSet* p)
{
    _result += "\n";
    _result += _indentStr;
    _result += "<set>\n";

    setIndentLevel(_indentLevel + 1);
    // The walk goes through a non-const pointer but only reads the members.
    CCSet* members = const_cast<CCSet*>(p);
    int i = 0;
    for (CCSetIterator it = members->begin(); it != members->end(); ++it) {
        // A null member ends the walk; any members after it are not printed.
        if (!*it) {
            break;
        }
        if (i > 0) {
            _result += "\n";
        }
        _result += _indentStr;
        CCPrettyPrinter v(_indentLevel);
        (*it)->acceptVisitor(v);
        _result += v.getResult();
        i++;
    }
    setIndentLevel(_indentLevel - 1);

    _result += "\n";
    _result += _indentStr;
    // Unlike the array and dictionary tags, the set's closing tag is followed by a newline.
    _result += "</set>\n";
}

} // namespace engine
