/*
 * Lays out text in a bitmap font as one sprite per character. The sprites are children of a sprite
 * batch node that draws them from the font's page texture. setString turns the text into UTF-16
 * units, and createFontChars positions a glyph sprite for each character, tagged with its index.
 * updateLabel redoes that layout from the text as set, then inserts line feeds in wrapToWidth and
 * shifts lines in alignLines. Changing width, alignment, scale or anchor redoes the layout, and
 * colour and opacity are passed down to each child.
 */
#include "engine/label_nodes/CCLabelBMFont.h"

#include <algorithm>

#include "engine/base/CCArray.h"
#include "engine/label_nodes/CCBMFontConfiguration.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/CCPlatformMacros.h"
#include "engine/sprite_nodes/CCSprite.h"
#include "engine/support/CCContentScale.h"
#include "engine/support/ccUTF8.h"
#include "engine/textures/CCTexture2D.h"
#include "engine/textures/CCTextureAtlas.h"
#include "engine/textures/CCTextureCache.h"

namespace engine {

namespace {

const unsigned short kLineFeed = '\n';

// cc_utf8_to_utf16 hands back an array that this function frees after copying it into the vector.
std::vector<unsigned short> unitsOf(const char* utf8)
{
    unsigned short* units = cc_utf8_to_utf16(utf8 ? utf8 : "");
    std::vector<unsigned short> out = cc_utf16_vec_from_utf16_str(units);
    delete[] units;
    return out;
}

// Removes trailing white space up to (not including) a line feed, so that
// the text's own line feeds are never lost.
void trimTrailingSpace(std::vector<unsigned short>* units)
{
    while (!units->empty() && units->back() != kLineFeed && isspace_unicode(units->back())) {
        units->pop_back();
    }
}

} // namespace

// A width of -1 means no wrapping, since updateLabel wraps only for a width above 0.
CCLabelBMFont::CCLabelBMFont()
    : m_pAlignment(kCCTextAlignmentCenter)
    , m_fWidth(-1.0f)
    , m_pConfiguration(nullptr)
    , m_bLineBreakWithoutSpaces(false)
    , m_tImageOffset(0, 0)
    , m_cDisplayedOpacity(255)
    , m_cRealOpacity(255)
    , m_tDisplayedColor(ccWHITE)
    , m_tRealColor(ccWHITE)
    , m_bCascadeColorEnabled(true)
    , m_bCascadeOpacityEnabled(true)
    , m_bIsOpacityModifyRGB(false)
{
}

CCLabelBMFont::~CCLabelBMFont()
{
    // Balances the retain taken when the configuration was installed.
    CC_SAFE_RELEASE(m_pConfiguration);
}

void CCLabelBMFont::purgeCachedData()
{
    FNTConfigRemoveCache();
}

CCLabelBMFont* CCLabelBMFont::create()
{
    CCLabelBMFont* label = new CCLabelBMFont();
    if (label->init()) {
        label->autorelease();
        return label;
    }
    delete label;
    return nullptr;
}

CCLabelBMFont* CCLabelBMFont::create(const char* str, const char* fntFile)
{
    return create(str, fntFile, -1, kCCTextAlignmentLeft, CCPoint(0, 0));
}

CCLabelBMFont* CCLabelBMFont::create(const char* str, const char* fntFile, float width, CCTextAlignment alignment)
{
    return create(str, fntFile, width, alignment, CCPoint(0, 0));
}

CCLabelBMFont* CCLabelBMFont::create(const char* str, const char* fntFile, float width, CCTextAlignment alignment,
                                     CCPoint imageOffset)
{
    CCLabelBMFont* label = new CCLabelBMFont();
    if (label->initWithString(str, fntFile, width, alignment, imageOffset)) {
        label->autorelease();
        return label;
    }
    delete label;
    return nullptr;
}

bool CCLabelBMFont::init()
{
    // With no font file the label has a blank texture and no configuration, so createFontChars
    // places no glyphs until a font is set.
    return initWithString(nullptr, nullptr, -1, kCCTextAlignmentLeft, CCPoint(0, 0));
}

bool CCLabelBMFont::initWithString(const char* theString, const char* fntFile, float width,
                                   CCTextAlignment alignment, CCPoint imageOffset)
{
    CCTexture2D* texture = nullptr;
    if (fntFile) {
        CCBMFontConfiguration* newConf = FNTConfigLoadFile(fntFile);
        if (newConf == nullptr) {
            return false;
        }
        texture = CCTextureCache::sharedTextureCache()->addImage(newConf->m_sAtlasName.c_str());
        if (texture == nullptr) {
            CCLog("CCLabelBMFont: the page image \"%s\" of \"%s\" can not be loaded", newConf->m_sAtlasName.c_str(),
                  fntFile);
            return false;
        }
        // The new configuration is retained before the old one is released, which matters when
        // both are the same cached object.
        newConf->retain();
        CC_SAFE_RELEASE(m_pConfiguration);
        m_pConfiguration = newConf;
        m_sFntFile = fntFile;
    } else {
        texture = new CCTexture2D();
        texture->autorelease();
    }
    if (theString == nullptr) {
        theString = "";
    }
    // The capacity is the UTF-8 byte count, which is at least the number of UTF-16 units the text
    // becomes.
    if (!CCSpriteBatchNode::initWithTexture(texture, static_cast<unsigned int>(std::strlen(theString)))) {
        return false;
    }
    m_fWidth = width;
    m_pAlignment = alignment;
    m_cDisplayedOpacity = m_cRealOpacity = 255;
    m_tDisplayedColor = m_tRealColor = ccWHITE;
    m_bCascadeOpacityEnabled = true;
    m_bCascadeColorEnabled = true;
    m_obContentSize = CCSize(0, 0);
    // Glyph sprites take this setting in createFontChars, so with premultiplied alpha, opacity
    // changes their RGB too.
    m_bIsOpacityModifyRGB = m_pobTextureAtlas->getTexture()->hasPremultipliedAlpha();
    m_obAnchorPoint = CCPoint(0.5f, 0.5f);
    m_tImageOffset = imageOffset;
    setString(theString, true);
    return true;
}

// ---- Text ------------------------------------------------------------------------

void CCLabelBMFont::setString(const char* newString)
{
    setString(newString, true);
}

void CCLabelBMFont::setString(const char* newString, bool needUpdateLabel)
{
    if (newString == nullptr) {
        newString = "";
    }
    if (needUpdateLabel) {
        // The UTF-8 copy is kept only for texts set from outside, not for the wrapped text that
        // updateLabel sets back.
        m_sInitialStringUTF8 = newString;
    }
    const std::vector<unsigned short> units = unitsOf(newString);
    std::vector<unsigned short> terminated(units);
    // The UTF-16 overload expects a zero-terminated string, so a 0 is appended.
    terminated.push_back(0);
    setString(terminated.data(), needUpdateLabel);
}

void CCLabelBMFont::setString(const unsigned short* newString, bool needUpdateLabel)
{
    std::vector<unsigned short> units = cc_utf16_vec_from_utf16_str(newString);
    if (needUpdateLabel) {
        // A text set from outside only replaces m_sInitialString here. updateLabel below copies it
        // into m_sString through the false path and lays it out again; the createFontChars between
        // them still works on the previous m_sString.
        m_sInitialString.swap(units);
    } else {
        m_sString.swap(units);
    }
    if (m_pChildren) {
        CCObject* object = nullptr;
        CCARRAY_FOREACH(m_pChildren, object)
        {
            // Every glyph is hidden first. createFontChars shows again only the sprites whose
            // index still holds a character of the font, and the rest stay hidden for reuse.
            static_cast<CCNode*>(object)->setVisible(false);
        }
    }
    createFontChars();
    if (needUpdateLabel) {
        updateLabel();
    }
}

void CCLabelBMFont::restore()
{
    // Checked before the base restore, which brings the texture back.
    const bool wasDisposed = m_pobTextureAtlas && m_pobTextureAtlas->getTexture() == nullptr;
    CCSpriteBatchNode::restore();
    if (wasDisposed && m_pobTextureAtlas->getTexture()) {
        // Text set while the page was away lacks the glyphs made since.
        updateLabel();
    }
}

CCSprite* CCLabelBMFont::glyphSprite(unsigned int index)
{
    // Glyph sprites are tagged with the index of their character in m_sString, so a sprite is
    // reused by whatever character later sits at that index.
    return static_cast<CCSprite*>(getChildByTag(static_cast<int>(index)));
}

int CCLabelBMFont::kerningAmountForFirst(unsigned short first, unsigned short second)
{
    return m_pConfiguration ? m_pConfiguration->kerningAmount(first, second) : 0;
}

void CCLabelBMFont::createFontChars()
{
    if (m_sString.empty() || m_pConfiguration == nullptr) {
        return;
    }
    const int commonHeight = m_pConfiguration->m_nCommonHeight;
    const float scale = ccContentScale();
    const unsigned int length = static_cast<unsigned int>(m_sString.size());

    // A line feed in the last position adds no line: "ab", a line feed, then "cd" has 2 lines,
    // while "ab" followed by a line feed has 1.
    unsigned int quantityOfLines = 1;
    for (unsigned int i = 0; i + 1 < length; ++i) {
        if (m_sString[i] == kLineFeed) {
            quantityOfLines++;
        }
    }
    const int totalHeight = commonHeight * static_cast<int>(quantityOfLines);
    // The pen starts on the top line, in pixels, and each line feed moves it down by the common
    // height, so the bottom line sits at y 0.
    int nextFontPositionY = commonHeight * static_cast<int>(quantityOfLines - 1);
    int nextFontPositionX = 0;
    // The first glyph is looked up for kerning with 0xffff as its first code, and the previous
    // code is not reset at line feeds.
    unsigned short prev = 0xffff;
    int longestLine = 0;
    const ccBMFontDef* lastDef = nullptr;
    std::set<unsigned int>* charSet = m_pConfiguration->getCharacterSet();

    for (unsigned int i = 0; i < length; i++) {
        const unsigned short c = m_sString[i];
        if (c == kLineFeed) {
            nextFontPositionX = 0;
            nextFontPositionY -= commonHeight;
            continue;
        }
        const ccBMFontDef* def = charSet->count(c) ? m_pConfiguration->fontDefForChar(c) : nullptr;
        // A character the font lacks gets no sprite and no advance, and the sprite at its index
        // stays hidden.
        if (def == nullptr) {
            continue;
        }
        const int kerningAmount = kerningAmountForFirst(prev, c);
        CCRect rect = def->rect;
        // The font rectangle is in pixels; dividing by the content scale gives points for the
        // sprite, and the image offset moves the rectangle within the page.
        rect = CCRect(rect.origin.x / scale + m_tImageOffset.x, rect.origin.y / scale + m_tImageOffset.y,
                      rect.size.width / scale, rect.size.height / scale);

        CCSprite* fontChar = glyphSprite(i);
        if (fontChar == nullptr && m_pobTextureAtlas->getTexture() == nullptr) {
            // The page is disposed: restore lays the text out again.
        } else if (fontChar == nullptr) {
            fontChar = new CCSprite();
            fontChar->initWithTexture(m_pobTextureAtlas->getTexture(), rect);
            addChild(fontChar, static_cast<int>(i), static_cast<int>(i));
            // addChild can refuse the sprite, so its parent is checked before the release that may
            // free it.
            const bool taken = fontChar->getParent() == this;
            fontChar->release();
            if (taken) {
                fontChar->setOpacityModifyRGB(m_bIsOpacityModifyRGB);
                fontChar->updateDisplayedColor(m_tDisplayedColor);
                fontChar->updateDisplayedOpacity(m_cDisplayedOpacity);
            } else {
                // The batch refused it (its atlas is full, said in the
                // log): the character keeps its room and shows nothing.
                fontChar = nullptr;
            }
        } else {
            fontChar->setVisible(true);
        }
        if (fontChar) {
            fontChar->setTextureRect(rect, false, rect.size);
            // Positions are computed in pixels, with the sprite's centre placed, and divided by
            // the scale at the end. With common height 32, yOffset 4, a 20 pixel high glyph and
            // scale 1 on the bottom line, y is 0 + 28 - 10 = 18.
            const float x = nextFontPositionX + def->xOffset + def->rect.size.width * 0.5f + kerningAmount;
            const float y = nextFontPositionY + (commonHeight - def->yOffset) - rect.size.height * 0.5f * scale;
            fontChar->setPosition(CCPoint(x / scale, y / scale));
        }

        // Kerning shifts both this glyph and the pen, so it carries over to every later glyph of
        // the line.
        nextFontPositionX += def->xAdvance + kerningAmount;
        prev = c;
        longestLine = std::max(longestLine, nextFontPositionX);
        lastDef = def;
    }

    float width = static_cast<float>(longestLine);
    if (lastDef && lastDef->xAdvance < lastDef->rect.size.width) {
        width = longestLine + lastDef->rect.size.width - lastDef->xAdvance;
    }
    setContentSize(CCSize(width / scale, totalHeight / scale));
}

void CCLabelBMFont::updateLabel()
{
    // Each layout starts again from the text as set, so line feeds put in by an earlier wrap never
    // pile up.
    std::vector<unsigned short> initial(m_sInitialString);
    initial.push_back(0);
    setString(initial.data(), false);
    if (m_fWidth > 0) {
        wrapToWidth();
    }
    // Alignment runs after wrapping because it shifts the sprites of the lines that the wrap
    // produced.
    if (m_pAlignment != kCCTextAlignmentLeft) {
        alignLines();
    }
}

void CCLabelBMFont::wrapToWidth()
{
    // Sprite edges are scaled by getScaleX, so the width is compared with the label's scaled
    // extent.
    const float s = getScaleX();
    auto left = [s](CCSprite* sp) {
        return sp->getPositionX() * s - sp->getContentSize().width * s * sp->getAnchorPoint().x;
    };
    auto right = [s](CCSprite* sp) {
        return sp->getPositionX() * s + sp->getContentSize().width * s * sp->getAnchorPoint().x;
    };

    // The text is walked against the sprites of the unwrapped layout. word gathers the characters
    // not yet placed and result holds the finished lines; wordStart and lineStart are the left
    // edges where the current word and line began.
    const std::vector<unsigned short> text(m_sString);
    std::vector<unsigned short> result;
    std::vector<unsigned short> word;
    bool wordStarted = false;
    bool lineStarted = false;
    float wordStart = 0;
    float lineStart = 0;

    for (unsigned int i = 0; i < text.size(); ++i) {
        const unsigned short c = text[i];
        if (c == kLineFeed) {
            // Every line feed of the text is kept.
            trimTrailingSpace(&word);
            word.push_back(kLineFeed);
            result.insert(result.end(), word.begin(), word.end());
            word.clear();
            wordStarted = lineStarted = false;
            continue;
        }
        CCSprite* sprite = glyphSprite(i);
        if (sprite == nullptr || !sprite->isVisible()) {
            // A character the font lacks takes no room.
            word.push_back(c);
            continue;
        }
        if (!wordStarted) {
            wordStart = left(sprite);
        }
        // Widths are measured from the start of the line, or from the start of the word when no
        // line has begun.
        const float startOfLine = lineStarted ? lineStart : wordStart;

        // A space ends the word and begins the line if none was started, so a later break can go
        // after it.
        if (isspace_unicode(c)) {
            word.push_back(c);
            result.insert(result.end(), word.begin(), word.end());
            word.clear();
            wordStarted = false;
            lineStarted = true;
            lineStart = startOfLine;
            continue;
        }
        // The first glyph of a line stays on it even when it alone is
        // wider than the width.
        const bool firstOnLine = !lineStarted && word.empty();
        // A glyph breaks the line when its right edge lies more than the width past the line's
        // start: with width 100 and a line starting at 0, a right edge at 104 breaks.
        if (right(sprite) - startOfLine > m_fWidth && !firstOnLine) {
            if (m_bLineBreakWithoutSpaces) {
                // Break before this glyph and measure it again on the new
                // line.
                trimTrailingSpace(&word);
                word.push_back(kLineFeed);
                result.insert(result.end(), word.begin(), word.end());
                word.clear();
                wordStarted = lineStarted = false;
                // i is stepped back so the glyph is read again, with a fresh line starting at its
                // own left edge.
                --i;
                continue;
            }
            // Break before the current word.
            word.push_back(c);
            // When the finished lines hold only spaces there is no line to end, so those spaces
            // are dropped and the word stays at the start.
            const bool hasText = std::any_of(result.begin(), result.end(), [](unsigned short u) { return u != ' '; });
            if (hasText) {
                trimTrailingSpace(&result);
                // A line feed already there (the text's own, or one put in
                // for an earlier glyph of this word) ends the line.
                if (!result.empty() && result.back() != kLineFeed) {
                    result.push_back(kLineFeed);
                }
            } else {
                result.clear();
            }
            // The word stays pending and starts the new line; with lineStarted false, later glyphs
            // are measured from wordStart.
            lineStarted = false;
            wordStarted = true;
            continue;
        }
        word.push_back(c);
        wordStarted = lineStarted = true;
        lineStart = startOfLine;
    }
    // The last word is kept as it is and the result is laid out again; alignLines then reads the
    // sprite positions of that layout.
    result.insert(result.end(), word.begin(), word.end());
    result.push_back(0);
    setString(result.data(), false);
}

void CCLabelBMFont::alignLines()
{
    // The content size of the wrapped layout is the width each line is aligned within.
    const float labelWidth = m_obContentSize.width;
    const unsigned int length = static_cast<unsigned int>(m_sString.size());
    unsigned int lineStart = 0;
    // Running to i equal to length also handles the last line, which has no line feed after it.
    for (unsigned int i = 0; i <= length; ++i) {
        if (i < length && m_sString[i] != kLineFeed) {
            continue;
        }
        // The line is [lineStart, i).
        if (i > lineStart) {
            CCSprite* last = glyphSprite(i - 1);
            if (last && last->isVisible()) {
                // The line's width is the right edge of its last sprite, its position plus half
                // its width; a line whose last character has no visible sprite is not moved.
                const float lineWidth = last->getPositionX() + last->getContentSize().width * 0.5f;
                float shift = 0;
                if (m_pAlignment == kCCTextAlignmentCenter) {
                    // Centre moves the line by half the spare width and right by all of it: a 200
                    // wide label and a line ending at 120 shift by 40 and 80.
                    shift = labelWidth * 0.5f - lineWidth * 0.5f;
                } else if (m_pAlignment == kCCTextAlignmentRight) {
                    shift = labelWidth - lineWidth;
                }
                if (shift != 0) {
                    for (unsigned int j = lineStart; j < i; ++j) {
                        if (CCSprite* sprite = glyphSprite(j)) {
                            sprite->setPositionX(sprite->getPositionX() + shift);
                        }
                    }
                }
            }
        }
        lineStart = i + 1;
    }
}

void CCLabelBMFont::setAlignment(CCTextAlignment alignment)
{
    m_pAlignment = alignment;
    updateLabel();
}

void CCLabelBMFont::setWidth(float width)
{
    m_fWidth = width;
    updateLabel();
}

void CCLabelBMFont::setLineBreakWithoutSpace(bool breakWithoutSpace)
{
    m_bLineBreakWithoutSpaces = breakWithoutSpace;
    updateLabel();
}

void CCLabelBMFont::setScale(float scale)
{
    // Wrapping measures with the horizontal scale, so a new scale redoes the layout.
    CCSpriteBatchNode::setScale(scale);
    updateLabel();
}

void CCLabelBMFont::setScaleX(float scaleX)
{
    CCSpriteBatchNode::setScaleX(scaleX);
    updateLabel();
}

void CCLabelBMFont::setScaleY(float scaleY)
{
    CCSpriteBatchNode::setScaleY(scaleY);
    updateLabel();
}

void CCLabelBMFont::setAnchorPoint(const CCPoint& point)
{
    // Only an actual change redoes the layout.
    if (!point.equals(m_obAnchorPoint)) {
        CCSpriteBatchNode::setAnchorPoint(point);
        updateLabel();
    }
}

void CCLabelBMFont::setFntFile(const char* fntFile)
{
    if (fntFile == nullptr || m_sFntFile == fntFile) {
        return;
    }
    CCBMFontConfiguration* newConf = FNTConfigLoadFile(fntFile);
    CCTexture2D* texture = newConf ? CCTextureCache::sharedTextureCache()->addImage(newConf->m_sAtlasName.c_str())
                                   : nullptr;
    // A font whose file or page image can not be loaded leaves the label with its current font.
    if (texture == nullptr) {
        CCLog("CCLabelBMFont: font \"%s\" can not be loaded; the label keeps \"%s\"", fntFile, m_sFntFile.c_str());
        return;
    }
    m_sFntFile = fntFile;
    newConf->retain();
    CC_SAFE_RELEASE(m_pConfiguration);
    m_pConfiguration = newConf;
    setTexture(texture);
    // Only the glyphs of the current m_sString are laid out again; wrapping and alignment are not
    // redone here.
    createFontChars();
}

// ---- Colour ----------------------------------------------------------------------

void CCLabelBMFont::setColor(const ccColor3B& color)
{
    m_tDisplayedColor = m_tRealColor = color;
    if (m_bCascadeColorEnabled) {
        // With cascading on, the displayed colour is the real one combined with the colour
        // cascaded from the parent, and each child is updated.
        updateDisplayedColor(ccCascadedColorFrom(m_pParent));
    }
}

void CCLabelBMFont::setOpacity(GLubyte opacity)
{
    m_cDisplayedOpacity = m_cRealOpacity = opacity;
    if (m_bCascadeOpacityEnabled) {
        updateDisplayedOpacity(ccCascadedOpacityFrom(m_pParent));
    }
}

void CCLabelBMFont::setOpacityModifyRGB(bool var)
{
    m_bIsOpacityModifyRGB = var;
    if (m_pChildren) {
        CCObject* object = nullptr;
        CCARRAY_FOREACH(m_pChildren, object)
        {
            // Children that are not RGBA nodes are skipped.
            if (CCRGBAProtocol* item = dynamic_cast<CCRGBAProtocol*>(object)) {
                item->setOpacityModifyRGB(m_bIsOpacityModifyRGB);
            }
        }
    }
}

void CCLabelBMFont::updateDisplayedOpacity(GLubyte parentOpacity)
{
    // The real opacity is scaled by the parent's: 200 against a parent of 128 gives 200 * 128 /
    // 255 = 100.39, cut to 100.
    m_cDisplayedOpacity = static_cast<GLubyte>(m_cRealOpacity * parentOpacity / 255.0);
    if (m_pChildren) {
        CCObject* object = nullptr;
        CCARRAY_FOREACH(m_pChildren, object)
        {
            static_cast<CCSprite*>(object)->updateDisplayedOpacity(m_cDisplayedOpacity);
        }
    }
}

void CCLabelBMFont::updateDisplayedColor(const ccColor3B& parentColor)
{
    // Each colour channel combines the same way as opacity, so a white parent leaves the real
    // colour unchanged.
    m_tDisplayedColor.r = static_cast<GLubyte>(m_tRealColor.r * parentColor.r / 255.0);
    m_tDisplayedColor.g = static_cast<GLubyte>(m_tRealColor.g * parentColor.g / 255.0);
    m_tDisplayedColor.b = static_cast<GLubyte>(m_tRealColor.b * parentColor.b / 255.0);
    if (m_pChildren) {
        CCObject* object = nullptr;
        CCARRAY_FOREACH(m_pChildren, object)
        {
            static_cast<CCSprite*>(object)->updateDisplayedColor(m_tDisplayedColor);
        }
    }
}

} // namespace engine
