#include "engine/label_nodes/CCLabelTTF.h"

namespace engine {

CCLabelTTF::CCLabelTTF()
    : m_fFontSize(0.0f)
    , m_hAlignment(kCCTextAlignmentLeft)
{
}

CCLabelTTF::~CCLabelTTF()
{
}

bool CCLabelTTF::initWithString(const char* text, const char* fontName, float fontSize)
{
    return initWithString(text, fontName, fontSize, CCSize(0, 0), kCCTextAlignmentLeft);
}

bool CCLabelTTF::initWithString(const char* text, const char* fontName, float fontSize, const CCSize& dimensions,
                                CCTextAlignment hAlignment)
{
    if (!CCNodeRGBA::init()) {
        return false;
    }
    m_fontName = fontName ? fontName : "";
    m_fFontSize = fontSize;
    m_tDimensions = dimensions;
    m_hAlignment = hAlignment;
    setString(text);
    return true;
}

void CCLabelTTF::setString(const char* text)
{
    m_string = text ? text : "";
}

const char* CCLabelTTF::getString(void)
{
    return m_string.c_str();
}

} // namespace engine
