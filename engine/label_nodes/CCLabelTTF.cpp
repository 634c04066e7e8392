/*
 * Shows text in a system font by rendering it into a texture and displaying that texture as a
 * sprite. The create functions build a label, and finish() hands it back autoreleased or deletes
 * it. Each setter stores its value and calls updateTexture() only when the value differs.
 * updateTexture() asks _prepareTextDefinition() for pixel sizes, renders the string and sets the
 * sprite's rect to the new texture's size.
 */
#include "engine/label_nodes/CCLabelTTF.h"

#include "engine/platform/CCPlatformMacros.h"
#include "engine/shaders/CCGLProgram.h"
#include "engine/shaders/CCShaderCache.h"
#include "engine/support/CCContentScale.h"

namespace engine {

CCLabelTTF::CCLabelTTF()
    : m_hAlignment(kCCTextAlignmentCenter)
    , m_vAlignment(kCCVerticalTextAlignmentTop)
    , m_fFontSize(0.0f)
    , m_textFillColor(ccWHITE)
    , m_uRenderCount(0)
{
}

CCLabelTTF::~CCLabelTTF() {}

namespace {

// Shared end of every create(): a label whose init succeeded goes to the autorelease pool, and a
// failed one is deleted here so that the caller gets null rather than a half-built object.
CCLabelTTF* finish(CCLabelTTF* label, bool ok)
{
    if (ok) {
        label->autorelease();
        return label;
    }
    delete label;
    return nullptr;
}

} // namespace

CCLabelTTF* CCLabelTTF::create()
{
    CCLabelTTF* label = new CCLabelTTF();
    return finish(label, label->init());
}

CCLabelTTF* CCLabelTTF::create(const char* string, const char* fontName, float fontSize)
{
    // With no box, the text keeps its own size; this overload centres lines, while the
    // three-argument initWithString uses left alignment.
    return create(string, fontName, fontSize, CCSize(0, 0), kCCTextAlignmentCenter, kCCVerticalTextAlignmentTop);
}

CCLabelTTF* CCLabelTTF::create(const char* string, const char* fontName, float fontSize, const CCSize& dimensions,
                               CCTextAlignment hAlignment)
{
    return create(string, fontName, fontSize, dimensions, hAlignment, kCCVerticalTextAlignmentTop);
}

CCLabelTTF* CCLabelTTF::create(const char* string, const char* fontName, float fontSize, const CCSize& dimensions,
                               CCTextAlignment hAlignment, CCVerticalTextAlignment vAlignment)
{
    CCLabelTTF* label = new CCLabelTTF();
    return finish(label, label->initWithString(string, fontName, fontSize, dimensions, hAlignment, vAlignment));
}

bool CCLabelTTF::init()
{
    return initWithString("", "Helvetica", 12, CCSize(0, 0), kCCTextAlignmentLeft, kCCVerticalTextAlignmentTop);
}

bool CCLabelTTF::initWithString(const char* string, const char* fontName, float fontSize)
{
    return initWithString(string, fontName, fontSize, CCSize(0, 0), kCCTextAlignmentLeft,
                          kCCVerticalTextAlignmentTop);
}

bool CCLabelTTF::initWithString(const char* string, const char* fontName, float fontSize, const CCSize& dimensions,
                                CCTextAlignment hAlignment)
{
    return initWithString(string, fontName, fontSize, dimensions, hAlignment, kCCVerticalTextAlignmentTop);
}

bool CCLabelTTF::initWithString(const char* string, const char* fontName, float fontSize, const CCSize& dimensions,
                                CCTextAlignment hAlignment, CCVerticalTextAlignment vAlignment)
{
    // The sprite must be set up before the shader and the first render can be applied to it.
    if (!CCSprite::init()) {
        return false;
    }
    setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor));
    m_tDimensions = dimensions;
    m_hAlignment = hAlignment;
    m_vAlignment = vAlignment;
    // A null font name is stored as an empty string so that later comparisons and c_str() always
    // have a valid string.
    m_pFontName = fontName ? fontName : "";
    m_fFontSize = fontSize;
    // m_string is still empty at this point, so a non-empty text differs from it and is rendered
    // here, while an empty or null text renders nothing.
    setString(string);
    return true;
}

void CCLabelTTF::setString(const char* label)
{
    const char* text = label ? label : "";
    // Equal text returns without rendering, so setting the same value every frame costs only a
    // string compare.
    if (m_string.compare(text) != 0) {
        m_string = text;
        updateTexture();
    }
}

void CCLabelTTF::setHorizontalAlignment(CCTextAlignment alignment)
{
    if (alignment != m_hAlignment) {
        m_hAlignment = alignment;
        // An empty text's picture does not depend on alignment, so nothing is rendered; the next
        // setString() uses the stored value.
        if (!m_string.empty()) {
            updateTexture();
        }
    }
}

void CCLabelTTF::setVerticalAlignment(CCVerticalTextAlignment verticalAlignment)
{
    if (verticalAlignment != m_vAlignment) {
        m_vAlignment = verticalAlignment;
        if (!m_string.empty()) {
            updateTexture();
        }
    }
}

void CCLabelTTF::setDimensions(const CCSize& dim)
{
    if (dim.width != m_tDimensions.width || dim.height != m_tDimensions.height) {
        m_tDimensions = dim;
        if (!m_string.empty()) {
            updateTexture();
        }
    }
}

void CCLabelTTF::setFontSize(float fontSize)
{
    if (m_fFontSize != fontSize) {
        m_fFontSize = fontSize;
        if (!m_string.empty()) {
            updateTexture();
        }
    }
}

void CCLabelTTF::setFontName(const char* fontName)
{
    const char* name = fontName ? fontName : "";
    if (m_pFontName.compare(name) != 0) {
        m_pFontName = name;
        if (!m_string.empty()) {
            updateTexture();
        }
    }
}

ccFontDefinition CCLabelTTF::_prepareTextDefinition(bool adjustForResolution)
{
    ccFontDefinition texDef;
    // Only the size and the box are scaled; for example, size 12.5 at scale 2 gives 25 and box
    // (200, 0) gives (400, 0). The int cast truncates, so 10.3 at scale 1.5 gives 15, not 15.45.
    const float scale = adjustForResolution ? ccContentScale() : 1.0f;
    texDef.m_fontSize = static_cast<int>(m_fFontSize * scale);
    texDef.m_fontName = m_pFontName;
    texDef.m_alignment = m_hAlignment;
    texDef.m_vertAlignment = m_vAlignment;
    texDef.m_dimensions = CCSize(m_tDimensions.width * scale, m_tDimensions.height * scale);
    texDef.m_shadow.m_shadowEnabled = false;
    texDef.m_stroke.m_strokeEnabled = false;
    texDef.m_fontFillColor = m_textFillColor;
    return texDef;
}

bool CCLabelTTF::updateTexture()
{
    CCTexture2D* tex = new CCTexture2D();
    const ccFontDefinition definition = _prepareTextDefinition(true);
    // A text that can not be rendered leaves the texture empty: nothing
    // shows, and the renderer has said why.
    tex->initWithString(m_string.c_str(), &definition);
    // Counted whether or not the render produced any pixels.
    ++m_uRenderCount;
    // In a batch the sprite keeps no texture of its own: the new one lasts
    // until it has been measured.
    setTexture(tex);
    const CCSize size = tex->getContentSize();
    tex->release();
    // The rect covers the whole texture, so the text is shown uncropped and the sprite takes the
    // texture's size.
    setTextureRect(CCRect(0, 0, size.width, size.height));
    return true;
}

} // namespace engine
