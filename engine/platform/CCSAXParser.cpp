// XML event reader over tinyxml2: the document is parsed whole, then walked
// with a visitor that reports elements and texts to the delegate.
#include "engine/platform/CCSAXParser.h"

#include <cstring>
#include <vector>

#include "engine/platform/CCCommon.h"
#include "engine/platform/CCFileUtils.h"

namespace engine {

bool XmlSaxHander::VisitEnter(const tinyxml2::XMLElement& element, const tinyxml2::XMLAttribute* firstAttribute)
{
    // The atts array is flat name/value pairs ending in null. For example, <a x="1" y="2"> gives
    // {"x","1","y","2",nullptr}. The strings belong to the parsed document, so a delegate must
    // copy anything it keeps.
    std::vector<const char*> atts;
    for (const tinyxml2::XMLAttribute* attr = firstAttribute; attr; attr = attr->Next()) {
        atts.push_back(attr->Name());
        atts.push_back(attr->Value());
    }
    atts.push_back(nullptr);
    CCSAXParser::startElement(m_parser, element.Value(), atts.data());
    // Returning true lets the walk continue into this element's children and on to its siblings.
    return true;
}

bool XmlSaxHander::VisitExit(const tinyxml2::XMLElement& element)
{
    CCSAXParser::endElement(m_parser, element.Value());
    return true;
}

bool XmlSaxHander::Visit(const tinyxml2::XMLText& text)
{
    const char* value = text.Value();
    // The length comes from strlen, so text is passed through without trimming.
    CCSAXParser::textHandler(m_parser, value, static_cast<int>(std::strlen(value)));
    return true;
}

bool CCSAXParser::init(const char*)
{
    return true;
}

void CCSAXParser::setDelegator(CCSAXDelegator* delegator)
{
    // The delegate is not owned. While it is null, each callback is ignored.
    m_delegator = delegator;
}

bool CCSAXParser::parse(const char* xmlData, unsigned int dataLength)
{
    if (xmlData == nullptr) {
        CCLog("CCSAXParser: no XML text to parse");
        return false;
    }
    // The whole text is parsed before any callback runs, so malformed XML produces no events at
    // all. The document is local: every pointer handed to the delegate dies when parse returns.
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    if (document.Parse(xmlData, dataLength) != tinyxml2::XML_SUCCESS) {
        CCLog("CCSAXParser: XML error at line %d: %s", document.ErrorLineNum(), document.ErrorStr());
        return false;
    }
    XmlSaxHander handler(this);
    document.Accept(&handler);
    return true;
}

bool CCSAXParser::parse(const char* fileName)
{
    if (fileName == nullptr) {
        CCLog("CCSAXParser: no file to parse");
        return false;
    }
    unsigned long size = 0;
    // The name goes to the file utilities as given, without the path resolution that image loading
    // does. An empty file counts as unreadable.
    unsigned char* data = CCFileUtils::sharedFileUtils()->getFileData(fileName, "rt", &size);
    if (data == nullptr || size == 0) {
        delete[] data;
        CCLog("CCSAXParser: can not read XML file \"%s\"", fileName);
        return false;
    }
    bool ok = parse(reinterpret_cast<const char*>(data), static_cast<unsigned int>(size));
    delete[] data;
    return ok;
}

void CCSAXParser::startElement(void* ctx, const char* name, const char** atts)
{
    // The context is always this parser, as set by the visitor, and it is handed on unchanged to
    // the delegate.
    CCSAXParser* parser = static_cast<CCSAXParser*>(ctx);
    if (parser->m_delegator)
        parser->m_delegator->startElement(ctx, name, atts);
}

void CCSAXParser::endElement(void* ctx, const char* name)
{
    CCSAXParser* parser = static_cast<CCSAXParser*>(ctx);
    if (parser->m_delegator)
        parser->m_delegator->endElement(ctx, name);
}

void CCSAXParser::textHandler(void* ctx, const char* text, int len)
{
    CCSAXParser* parser = static_cast<CCSAXParser*>(ctx);
    if (parser->m_delegator)
        parser->m_delegator->textHandler(ctx, text, len);
}

} // namespace engine
