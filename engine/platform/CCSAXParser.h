#pragma once

// Turns an XML text into start-element, end-element and text events for a
// delegate, in document order. The tile-map reader is its user.

#include <tinyxml2.h>

namespace engine {

class CCSAXDelegator {
public:
    // atts lists the attributes as name, value, name, value, ... and ends
    // with a null entry. ctx is the CCSAXParser that delivers the event.
    virtual void startElement(void* ctx, const char* name, const char** atts) = 0;
    virtual void endElement(void* ctx, const char* name) = 0;
    virtual void textHandler(void* ctx, const char* text, int len) = 0;

protected:
    ~CCSAXDelegator() = default;  // never deleted through this interface
};

class CCSAXParser {
public:
    CCSAXParser() = default;

    // The encoding is ignored (the XML library reads UTF-8); always true.
    bool init(const char* encoding);
    void setDelegator(CCSAXDelegator* delegator);

    // Parses the text and delivers its events. A text the XML library
    // rejects is logged with the library's reason and gives false without
    // any event.
    bool parse(const char* xmlData, unsigned int dataLength);
    // Reads the file through the file utilities and parses it. A file that
    // can not be read, or is empty, gives false.
    bool parse(const char* fileName);

    // Used by the event relay.
    static void startElement(void* ctx, const char* name, const char** atts);
    static void endElement(void* ctx, const char* name);
    static void textHandler(void* ctx, const char* text, int len);

private:
    CCSAXDelegator* m_delegator = nullptr;
};

// Relays a tinyxml2 document walk to a CCSAXParser's delegate.
class XmlSaxHander : public tinyxml2::XMLVisitor {
public:
    explicit XmlSaxHander(CCSAXParser* parser) : m_parser(parser) {}
    ~XmlSaxHander() override = default;

    bool VisitEnter(const tinyxml2::XMLElement& element, const tinyxml2::XMLAttribute* firstAttribute) override;
    bool VisitExit(const tinyxml2::XMLElement& element) override;
    bool Visit(const tinyxml2::XMLText& text) override;
    bool Visit(const tinyxml2::XMLUnknown&) override { return true; }

private:
    CCSAXParser* m_parser;
};

} // namespace engine
