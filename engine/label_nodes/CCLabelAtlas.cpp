/*
 * Draws a one-line label by mapping each byte of its text to a cell of a character-map texture,
 * writing one quad per byte into the atlas node's texture atlas. The create and initWithString
 * forms resolve the image and cell size, either directly or from a property list, and end in
 * setString. setString makes room in the atlas and calls updateAtlasValues, which computes texture
 * coordinates and vertex positions for every byte. restore repeats this once the texture is back.
 */
#include "engine/label_nodes/CCLabelAtlas.h"

#include <cstdlib>
#include <cstring>

#include "engine/CCDirector.h"
#include "engine/base/CCDictionary.h"
#include "engine/base/CCString.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/CCFileUtils.h"
#include "engine/platform/CCPlatformMacros.h"
#include "engine/support/CCContentScale.h"
#include "engine/textures/CCTexture2D.h"
#include "engine/textures/CCTextureAtlas.h"
#include "engine/textures/CCTextureCache.h"

namespace engine {

CCLabelAtlas::CCLabelAtlas()
    : m_uMapStartChar(0)
{
}

CCLabelAtlas::~CCLabelAtlas()
{
    m_sString.clear();
}

CCLabelAtlas* CCLabelAtlas::create(const char* string, const char* charMapFile, unsigned int itemWidth,
                                   unsigned int itemHeight, unsigned int startCharMap)
{
    CCLabelAtlas* label = new CCLabelAtlas();
    if (label->initWithString(string, charMapFile, itemWidth, itemHeight, startCharMap)) {
        label->autorelease();
        return label;
    }
    delete label;
    return nullptr;
}

CCLabelAtlas* CCLabelAtlas::create(const char* string, const char* fntFile)
{
    CCLabelAtlas* label = new CCLabelAtlas();
    if (label->initWithString(string, fntFile)) {
        label->autorelease();
        return label;
    }
    delete label;
    return nullptr;
}

bool CCLabelAtlas::initWithString(const char* string, const char* charMapFile, unsigned int itemWidth,
                                  unsigned int itemHeight, unsigned int startCharMap)
{
    CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(charMapFile);
    if (texture == nullptr) {
        CCLog("CCLabelAtlas: character map \"%s\" can not be loaded", charMapFile ? charMapFile : "");
        return false;
    }
    return initWithString(string, texture, itemWidth, itemHeight, startCharMap);
}

bool CCLabelAtlas::initWithString(const char* string, CCTexture2D* texture, unsigned int itemWidth,
                                  unsigned int itemHeight, unsigned int startCharMap)
{
    if (string == nullptr) {
        // A fixed marker line; the label then shows no text.
        CCLog("===============================dsjkfkajsdfkljasdklfjaklsdfj");
        string = "";
    }
    if (itemWidth == 0 || itemHeight == 0) {
        CCLog("CCLabelAtlas: a character cell of %u x %u points can not be drawn", itemWidth, itemHeight);
        return false;
    }
    const size_t length = std::strlen(string);
    // The atlas starts with room for exactly the initial text's bytes; setString grows it later.
    if (!initWithTexture(texture, itemWidth, itemHeight, static_cast<unsigned int>(length))) {
        return false;
    }
    // The start character must be set before setString, which uses it to pick each byte's cell.
    m_uMapStartChar = startCharMap;
    setString(string);
    return true;
}

bool CCLabelAtlas::initWithString(const char* string, const char* fntFile)
{
    CCFileUtils* files = CCFileUtils::sharedFileUtils();
    const std::string path = fntFile ? files->fullPathForFilename(fntFile) : std::string();
    CCDictionary* dict = path.empty() ? nullptr : CCDictionary::createWithContentsOfFile(path.c_str());
    if (dict == nullptr) {
        CCLog("CCLabelAtlas: character-map list \"%s\" can not be read", fntFile ? fntFile : "");
        return false;
    }
    const char* keys[] = {"textureFilename", "itemWidth", "itemHeight", "firstChar"};
    for (const char* key : keys) {
        // Each key must hold a string value, because the values below are read from those strings.
        if (dynamic_cast<CCString*>(dict->objectForKey(key)) == nullptr) {
            CCLog("CCLabelAtlas: character-map list \"%s\" has no \"%s\"", fntFile, key);
            return false;
        }
    }
    const size_t slash = path.rfind('/');
    // The texture is looked for beside the property list: "fonts/digits.plist" gives "fonts/" as
    // the folder.
    const std::string folder = slash == std::string::npos ? path + "/" : path.substr(0, slash + 1);
    const std::string texturePath = folder + dict->valueForKey("textureFilename")->getCString();
    const float scale = ccContentScale();
    // The list gives the cell in pixels while the label works in points: an itemWidth of 32 at
    // content scale 2 gives 16 points.
    const unsigned int width = static_cast<unsigned int>(dict->valueForKey("itemWidth")->intValue() / scale);
    const unsigned int height = static_cast<unsigned int>(dict->valueForKey("itemHeight")->intValue() / scale);
    const unsigned int startChar = static_cast<unsigned int>(dict->valueForKey("firstChar")->intValue());
    return initWithString(string, texturePath.c_str(), width, height, startChar);
}

void CCLabelAtlas::setString(const char* label)
{
    const std::string text = label ? label : "";
    const unsigned int len = static_cast<unsigned int>(text.size());
    // The quads grow to the longest text so far, exactly.
    if (len > m_pTextureAtlas->getTotalQuads()) {
        // On failure the label keeps its previous text and quads.
        if (!m_pTextureAtlas->resizeCapacity(len)) {
            CCLog("CCLabelAtlas: no room for %u characters", len);
            return;
        }
    }
    m_sString = text;
    updateAtlasValues();
    // The size is the cell size times the byte count, so "123" in 16 x 24 cells is 48 x 24 points.
    // Only len quads are drawn, even when the atlas still holds more from an earlier, longer text.
    setContentSize(CCSize(static_cast<float>(len * m_uItemWidth), static_cast<float>(m_uItemHeight)));
    m_uQuadsToDraw = len;
}

void CCLabelAtlas::updateAtlasValues()
{
    CCTexture2D* texture = m_pTextureAtlas ? m_pTextureAtlas->getTexture() : nullptr;
    if (texture == nullptr) {
        return;
    }
    // The cells per row come from the texture; a texture narrower than one
    // cell has none and nothing can be shown.
    calculateMaxItems();
    const unsigned int n = static_cast<unsigned int>(m_sString.size());
    // A text longer than the atlas capacity is not written into the quads.
    if (m_uItemsPerRow == 0 || n > m_pTextureAtlas->getCapacity()) {
        return;
    }
    const float textureWide = static_cast<float>(texture->getPixelsWide());
    const float textureHigh = static_cast<float>(texture->getPixelsHigh());
    float itemWidthInPixels = static_cast<float>(m_uItemWidth);
    float itemHeightInPixels = static_cast<float>(m_uItemHeight);
    // Texture coordinates are in pixels while vertex positions stay in points, so the cell is
    // scaled by the content scale unless the node ignores it.
    if (!m_bIgnoreContentScaleFactor) {
        itemWidthInPixels *= ccContentScale();
        itemHeightInPixels *= ccContentScale();
    }
    ccV3F_C4B_T2F_Quad* quads = m_pTextureAtlas->getQuads();
    const ccColor4B c = {_displayedColor.r, _displayedColor.g, _displayedColor.b, _displayedOpacity};
    for (unsigned int i = 0; i < n; i++) {
        // The cell index is the byte minus the start character, taken modulo 256. With start '0',
        // the byte '7' gives 7; with 10 cells per row that is row 0, column 7, and a 16 pixel cell
        // on a 256 pixel texture then spans u 0.4375 to 0.5.
        const unsigned char a = static_cast<unsigned char>(static_cast<unsigned char>(m_sString[i]) - m_uMapStartChar);
        const float row = static_cast<float>(a / m_uItemsPerRow);
        const float col = static_cast<float>(a % m_uItemsPerRow);
        const float left = col * itemWidthInPixels / textureWide;
        const float right = left + itemWidthInPixels / textureWide;
        const float top = row * itemHeightInPixels / textureHigh;
        const float bottom = top + itemHeightInPixels / textureHigh;
        const float x0 = static_cast<float>(i * m_uItemWidth);
        const float x1 = static_cast<float>((i + 1) * m_uItemWidth);
        const float h = static_cast<float>(m_uItemHeight);
        // Rows count down from the top of the image, so the top vertices take the smaller v. Each
        // quad spans x0 to x1 along the line and 0 to the cell height upward.
        quads[i].tl = {{x0, h, 0}, c, {left, top}};
        quads[i].bl = {{x0, 0, 0}, c, {left, bottom}};
        quads[i].tr = {{x1, h, 0}, c, {right, top}};
        quads[i].br = {{x1, 0, 0}, c, {right, bottom}};
    }
    if (n > 0) {
        // The atlas's quad count only grows here, to cover the n quads just written.
        if (n > m_pTextureAtlas->getTotalQuads()) {
            m_pTextureAtlas->increaseTotalQuadsWith(n - m_pTextureAtlas->getTotalQuads());
        }
    }
}

void CCLabelAtlas::restore()
{
    // The base restore brings the texture back first; the quads are then rebuilt for the current
    // text.
    CCAtlasNode::restore();
    updateAtlasValues();
}

} // namespace engine
