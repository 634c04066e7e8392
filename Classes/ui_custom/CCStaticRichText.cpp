/*
 * Draws marked-up text as textured triangles taken from a shared glyph cache, with images and
 * animations as child sprites. setString turns "\n" escapes into line feeds. parse then makes one
 * ShowUnit per character or image, each carrying the colour, scale and centring of the innermost
 * open tag, and retains each distinct glyph once. layout breaks the units into lines, appends six
 * vertices per glyph to a group keyed by atlas texture, and places the sprites. draw issues one
 * triangle draw per group for the first drawCount vertices, and setShowingUnitCount recomputes
 * those counts from a unit count. Colour and opacity changes are only flagged and are written into
 * the vertices at the next draw. UIStaticRichText wraps a renderer as a GUI widget.
 */
#include "Classes/ui_custom/CCStaticRichText.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "Classes/CPSprite.h"
#include "Classes/SpriteBuilders.h"
#include "Classes/ui_custom/CCTTFTextureManager.h"
#include "Classes/ui_custom/CCTouchImg.h"
#include "engine/CCDirector.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/CCGL.h"
#include "engine/shaders/CCGLProgram.h"
#include "engine/shaders/CCShaderCache.h"
#include "engine/shaders/ccGLStateCache.h"
#include "engine/textures/CCTexture2D.h"

using engine::ccColor3B;
using engine::ccColor4B;
using engine::CCLog;
using engine::CCPoint;
using engine::CCSize;

namespace {

// Shader keys looked up by enableBorder: the first when the border is on, the second when it is
// off.
const char kBorderProgram[] = "ShaderPositionTexture_TextRenderer";
const char kNoBorderProgram[] = "ShaderPositionTexture_TextRenderer_NoBorder";
// Glyph cells carry a two-texel outline margin on every side.
const int kGlyphMargin = 2;
// Divides texel positions into texture coordinates; for example, a cell origin x of 64 becomes
// 0.5.
const float kAtlasSize = 128.0f;

bool isBlank(uint32_t code)
{
    // Tab and space are measured and placed as half the font size wide, with no glyph.
    return code == '\t' || code == ' ';
}

// A letter of an alphabetic script: one or two UTF-8 bytes, not a blank.
// Lines may break after any Chinese, Japanese or Korean character, but not
// inside a run of these.
bool isWordLetter(const CCStaticRichText::ShowUnit& unit)
{
    // parse packs a character's UTF-8 bytes into its code one byte at a time, so one or two bytes
    // stay at or below 0xFFFF and three bytes go above it. Sprites and control codes are excluded.
    return !unit.sprite && unit.code > ' ' && unit.code <= 0xFFFF;
}

bool takesNoGlyph(uint32_t code)
{
    // parse fetches no glyph for these four codes.
    return code == '\t' || code == '\n' || code == '\r' || code == ' ';
}

ccColor4B opaque(const ccColor3B& c)
{
    return ccColor4B{c.r, c.g, c.b, 255};
}

} // namespace

int htoa(const char* digits, unsigned long count)
{
    // Reads exactly count characters with no terminator check. For example, "1F" with count 2
    // gives 31; any non-hex character gives -1.
    int value = 0;
    for (unsigned long i = 0; i < count; ++i) {
        const char c = digits[i];
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else return -1;
        value = value * 16 + d;
    }
    return value;
}

bool CalcShowPos(const CCSize& size, float scale, float maxLineWidth, float& lineWidth, float& lineHeight, float& x)
{
    // For example, with maxLineWidth 200, x 190, width 20 and scale 1, nextX is 210 and the unit
    // is refused with nothing updated. A maxLineWidth of 0 never wraps.
    const float nextX = x + size.width * scale;
    // A unit that passes the maximum starts the next line, unless the line
    // has taken no room yet: then it stands alone, or it would never find a
    // line of its own.
    if (maxLineWidth > 0 && nextX > maxLineWidth && x > 0) return false;
    // The totals change only for an accepted unit.
    lineWidth = std::max(lineWidth, nextX);
    x = nextX;
    lineHeight = std::max(lineHeight, size.height * scale);
    return true;
}

// --- CCStaticRichText ---------------------------------------------------------------------

CCStaticRichText::CCStaticRichText()
{
    setAnchorPoint(CCPoint(0.5f, 0.5f));
}

CCStaticRichText::~CCStaticRichText()
{
    // The units' sprite references are given back before the retained glyphs.
    dropSprites();
    releaseGlyphs();
}

CCStaticRichText* CCStaticRichText::createWithString(const std::string& text, const char* fontName,
                                                     unsigned int fontSize)
{
    CCStaticRichText* node = new CCStaticRichText();
    if (!node->initWithString(text, fontName, fontSize)) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

bool CCStaticRichText::initWithString(const std::string& text, const char* fontName, unsigned int fontSize)
{
    // Only a node with no text yet can be initialised; a node holding text must use setString.
    if (!m_text.empty()) {
        CCLog("rich text: initWithString on a text that already shows \"%s\"; use setString", m_text.c_str());
        return false;
    }
    if (!CCTTFTextureManager::sharedTTFTextureManager()->init(fontName, fontSize)) {
        CCLog("rich text: the glyph cache refuses font \"%s\" at %u points", fontName ? fontName : "(null)",
              fontSize);
        return false;
    }
    // The border is on by default.
    enableBorder(true);
    m_showingCount = 0;
    m_maxLineWidth = 0;
    m_fontName = fontName;
    m_fontSize = fontSize;
    // The result is whether the initial text parsed.
    return setString(text);
}

void CCStaticRichText::enableBorder(bool on)
{
    m_border = on;
    engine::CCGLProgram* program =
        engine::CCShaderCache::sharedShaderCache()->programForKey(on ? kBorderProgram : kNoBorderProgram);
    if (!program) CCLog("rich text: shader program %s is missing; the text draws nothing", on ? kBorderProgram : kNoBorderProgram);
    // A missing program is still set, as null, and draw then returns at its program check.
    setShaderProgram(program);
}

void CCStaticRichText::dropSprites()
{
    for (ShowUnit& unit : m_units) {
        if (!unit.sprite) continue;
        engine::CCNode* sprite = unit.sprite;
        if (sprite->getParent() == this) {
            removeChild(sprite, true);
        } else if (!sprite->getParent()) {
            // Made by a text that failed to parse and so never placed: its
            // looping animation must not keep it alive in the action manager.
            sprite->cleanup();
        }
        // The unit's own reference: a pooled sprite is not handed to anyone
        // else while a unit still points at it.
        sprite->release();
        unit.sprite = nullptr;
    }
}

namespace {

// Gives back one reference per glyph in the map, but only while the cache recorded at parse time
// still exists (same serial). The map is emptied in every case.
void releaseGlyphMap(std::map<uint32_t, const TextCoord*>& glyphs, unsigned long serial)
{
    if (!glyphs.empty()) {
        // The cache may have been released (at shutdown) while this node
        // lived on: its records are gone then and must not be touched.
        CCTTFTextureManager* cache = CCTTFTextureManager::existingTTFTextureManager();
        if (cache && cache->serial() == serial) {
            for (auto& entry : glyphs) entry.second->release();
        }
    }
    glyphs.clear();
}

} // namespace

void CCStaticRichText::releaseGlyphs()
{
    releaseGlyphMap(m_glyphs, m_glyphCacheSerial);
}

void CCStaticRichText::clear()
{
    dropSprites();
    m_units.clear();
    releaseGlyphs();
    m_groups.clear();
    m_text.clear();
    m_showingCount = 0;
}

// For example, "a<b\" becomes "a\<b\\", which parse reads back as the literal characters.
std::string CCStaticRichText::escape(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '<' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

bool CCStaticRichText::setString(const std::string& text)
{
    // The glyphs of the old text are given back only once the new text holds
    // its own: characters the two share stay in the cache instead of being
    // rasterised again.
    std::map<uint32_t, const TextCoord*> oldGlyphs;
    // The old glyphs are moved out before clear(), so clear releases nothing. GiveBack releases
    // them when setString returns, on every path, after parse has retained the new text's glyphs.
    // For example, going from "ab" to "bc", b is retained a second time before its old reference
    // goes, so it never leaves the cache.
    oldGlyphs.swap(m_glyphs);
    const unsigned long oldSerial = m_glyphCacheSerial;
    struct GiveBack {
        std::map<uint32_t, const TextCoord*>& glyphs;
        unsigned long serial;
        ~GiveBack() { releaseGlyphMap(glyphs, serial); }
    } giveBack{oldGlyphs, oldSerial};

    clear();
    m_text = text;
    // Empty text skips parse and layout; the showing count stays 0, so draw draws nothing.
    if (m_text.empty()) return true;
    // "\" followed by "n" is a line feed; the escapes of "<" and of the
    // backslash are the parser's.
    for (size_t at = m_text.find('\\'); at != std::string::npos && at + 1 < m_text.size();
         at = m_text.find('\\', at + 1)) {
        if (m_text[at + 1] == 'n')
            m_text.replace(at, 2, "\n");
        else if (m_text[at + 1] == '\\' || m_text[at + 1] == '<')
            ++at;
    }
    // A refused text leaves no units, glyphs or vertices behind, though m_text still holds it.
    if (!parse()) {
        dropSprites();
        m_units.clear();
        releaseGlyphs();
        m_groups.clear();
        m_showingCount = 0;
        return false;
    }
    layout();
    return true;
}

bool CCStaticRichText::parse()
{
    CCTTFTextureManager* cache = CCTTFTextureManager::sharedTTFTextureManager();
    // Recorded so that releaseGlyphMap can tell whether these glyph records still exist.
    m_glyphCacheSerial = cache->serial();
    std::vector<Modifier> stack;
    Modifier base;
    base.color = opaque(m_color);
    const char* text = m_text.c_str();
    const size_t length = m_text.size();

    size_t i = 0;
    while (i < length) {
        const unsigned char byte = static_cast<unsigned char>(text[i]);
        // The innermost open tag sets the style; with no tag open, the node's own colour is used
        // at full alpha.
        const Modifier& current = stack.empty() ? base : stack.back();
        // A backslash before '<' or a backslash yields that second character as plain text.
        const bool escaped = byte == '\\' && i + 1 < length && (text[i + 1] == '<' || text[i + 1] == '\\');
        if (byte == '<') {
            // A tag runs to the first '>', so a tag body cannot contain '>'.
            const char* close = static_cast<const char*>(memchr(text + i + 1, '>', length - i - 1));
            if (!close) {
                CCLog("rich text: the tag at byte %zu has no closing \">\": %s", i, text);
                return false;
            }
            const char* tag = text + i + 1;
            const size_t tagLength = static_cast<size_t>(close - tag);
            // The only one-character tag is "</>", which closes the innermost open tag; for
            // example, "<c=FF0000>red</>". Any other one-character tag, or "</>" with nothing
            // open, refuses the whole text.
            if (tagLength == 1) {
                if (*tag != '/' || stack.empty()) {
                    CCLog("rich text: \"<%c>\" at byte %zu closes no open tag: %s", *tag, i, text);
                    return false;
                }
                stack.pop_back();
            } else {
                Modifier next;
                CPSprite* sprite = nullptr;
                if (!initModifier(next, current, tag, tagLength, &sprite)) {
                    CCLog("rich text: tag \"<%.*s>\" at byte %zu is not understood: %s", static_cast<int>(tagLength),
                          tag, i, text);
                    return false;
                }
                // Image and animation tags produce a unit of their own, need no closing tag, and
                // push nothing onto the stack.
                if (sprite) {
                    ShowUnit unit;
                    unit.code = 0;
                    unit.scale = current.scale;
                    unit.color = current.color;
                    unit.centre = current.centre;
                    unit.sprite = sprite;
                    // The unit's reference, given back in dropSprites.
                    sprite->retain();
                    unit.inTag = !stack.empty();
                    m_units.push_back(unit);
                } else {
                    stack.push_back(next);
                }
            }
            // Parsing resumes after the '>'.
            i = static_cast<size_t>(close - text) + 1;
            continue;
        }

        uint32_t code = escaped ? static_cast<unsigned char>(text[i + 1]) : byte;
        i += escaped ? 2 : 1;
        // A lead byte of 0x80 or above takes the following continuation bytes (those of the form
        // 10xxxxxx) into the code. For example, E4 B8 AD becomes 0xE4B8AD.
        if (byte >= 0x80) {
            while (i < length && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) {
                code = code * 256 + static_cast<unsigned char>(text[i]);
                ++i;
            }
        }
        ShowUnit unit;
        unit.code = code;
        unit.scale = current.scale;
        unit.color = current.color;
        unit.centre = current.centre;
        unit.inTag = !stack.empty();
        m_units.push_back(unit);
        // Each distinct code is fetched and retained only once. A code the cache cannot supply has
        // no entry, so measure refuses it and layout skips it.
        if (!takesNoGlyph(code) && m_glyphs.find(code) == m_glyphs.end()) {
            if (const TextCoord* glyph = cache->getText(code)) {
                glyph->retain();
                m_glyphs.emplace(code, glyph);
            }
        }
    }
    return true;
}

bool CCStaticRichText::initModifier(Modifier& out, const Modifier& current, const char* tag, size_t length,
                                    CPSprite** sprite)
{
    // The new modifier starts as a copy of the current one, so nested tags inherit what they do
    // not set.
    out.color = current.color;
    out.scale = current.scale;
    out.centre = current.centre;
    out.tag = tag;
    *sprite = nullptr;
    if (length == 0) return false;
    const std::string body(tag, length);

    if (body.compare(0, 2, "c=") == 0) {
        // The tag must be exactly "c=RRGGBB"; for example, "c=FF8000" gives 255, 128, 0 at alpha
        // 255.
        if (length != 8) return false;
        const int r = htoa(tag + 2, 2), g = htoa(tag + 4, 2), b = htoa(tag + 6, 2);
        if (r < 0 || g < 0 || b < 0) return false;
        out.color = ccColor4B{static_cast<GLubyte>(r), static_cast<GLubyte>(g), static_cast<GLubyte>(b), 255};
        return true;
    }
    if (body.compare(0, 2, "s=") == 0) {
        // A size is given in points relative to the font. With a 25-point font, "s=30" gives scale
        // 1.2. A size that reads as 0, including text that is not a number, is refused; with font
        // size 0, the points are used as the scale itself.
        const int points = atoi(body.c_str() + 2);
        if (points == 0) return false;
        out.scale = m_fontSize ? static_cast<float>(points) / static_cast<float>(m_fontSize)
                               : static_cast<float>(points);
        return true;
    }
    // Any tag that starts with "ac" turns on centring.
    if (body.compare(0, 2, "ac") == 0) {
        out.centre = 1;
        return true;
    }
    if (body.compare(0, 4, "img=") == 0) {
        // "img=name#command" is split at each '#'. parts[0] names the sprite, and parts[1], when
        // present, becomes the command of a touch area the size of the image. Any further parts
        // are ignored.
        std::vector<std::string> parts;
        const std::string spec = body.substr(4);
        size_t from = 0;
        for (;;) {
            const size_t hash = spec.find('#', from);
            parts.push_back(spec.substr(from, hash == std::string::npos ? std::string::npos : hash - from));
            if (hash == std::string::npos) break;
            from = hash + 1;
        }
        CPSprite* image = CreateSprite(parts[0]);
        if (image && parts.size() >= 2) {
            if (CCTouchImg* area = CCTouchImg::create()) {
                area->setContentSize(image->getContentSize());
                image->addChild(area);
                area->setTouchEnabled(true);
                area->setTouchPriority(-1);
                area->setTouchMode(engine::kCCTouchesOneByOne);
                area->setCommand(parts[1]);
            }
        }
        // An image that cannot be made leaves a tag that opens nothing new.
        *sprite = image;
        return true;
    }
    if (body.compare(0, 4, "ani=") == 0) {
        *sprite = CreateAnimation(body.substr(4));
        return true;
    }
    return false;
}

float CCStaticRichText::glyphAdvance(const TextCoord* glyph) const
{
    // A glyph without pixels has an empty cell; it takes no room instead of
    // moving the pen back by the margin.
    return std::max(0.0f, glyph->rect.size.width - 2 * kGlyphMargin);
}

bool CCStaticRichText::measure(const ShowUnit& unit, CCSize& size, float& scale) const
{
    if (unit.sprite) {
        const CCSize& content = unit.sprite->getContentSize();
        // The sprite's own scales are already in its size, so the scale returned is 1.
        size = CCSize(content.width * unit.sprite->getScaleX(), content.height * unit.sprite->getScaleY());
        scale = 1.0f;
        return true;
    }
    if (isBlank(unit.code)) {
        // Integer division: a 25-point font gives a blank 12 wide and 25 high.
        size = CCSize(static_cast<float>(m_fontSize / 2), static_cast<float>(m_fontSize));
        scale = unit.scale;
        return true;
    }
    auto found = m_glyphs.find(unit.code);
    if (found == m_glyphs.end()) return false;
    size = CCSize(glyphAdvance(found->second), std::max(0.0f, found->second->rect.size.height - 2 * kGlyphMargin));
    scale = unit.scale;
    return true;
}

void CCStaticRichText::layout()
{
    CCTTFTextureManager* cache = CCTTFTextureManager::sharedTTFTextureManager();
    const float cellHeight = static_cast<float>(cache->cellHeight());
    const float fontSize = static_cast<float>(m_fontSize);
    // Integer half of the font size, as in measure.
    const float halfFont = static_cast<float>(m_fontSize / 2);
    float y = 0;
    float contentWidth = 0;
    std::vector<engine::CCNode*> images;

    size_t next = 0;
    while (next < m_units.size()) {
        // Measuring: which units stand on this line.
        const size_t first = next;
        float lineWidth = 0, lineHeight = 0, x = 0;
        float unscaledWidth = 0;
        // Units [first, end) are measured onto the line; the measuring stops
        // at a line feed (taken) or at a unit that passes the maximum.
        auto measureLine = [&](size_t end) {
            lineWidth = lineHeight = x = unscaledWidth = 0;
            next = first;
            while (next < end) {
                const ShowUnit& unit = m_units[next];
                if (!unit.sprite && unit.code == '\n') {
                    ++next;
                    // A line holding only a line feed takes the height of the font at that unit's
                    // scale.
                    if (lineHeight == 0) lineHeight = fontSize * unit.scale;
                    return false;
                }
                CCSize size;
                float scale = 1.0f;
                // Units that cannot be measured, such as those with no glyph, are passed over here
                // and in placing.
                if (!measure(unit, size, scale)) {
                    ++next;
                    continue;
                }
                if (!CalcShowPos(size, scale, m_maxLineWidth, lineWidth, lineHeight, x)) return true;
                // The floored sum of unscaled widths, which the centring below uses.
                unscaledWidth = std::floor(unscaledWidth + size.width);
                ++next;
            }
            return false;
        };
        const bool full = measureLine(m_units.size());
        // For example, if "hello wo" fits and "r" does not, both neighbours are letters. The
        // search finds the blank after "hello", and the line is measured again up to it. next then
        // moves past the blank, so "world" starts the next line. A blank at first itself does not
        // count, so a word with no earlier blank is cut where it passes.
        if (full && next > first && isWordLetter(m_units[next]) && isWordLetter(m_units[next - 1])) {
            // The line would end inside a word: it ends at its last blank
            // instead, which stays behind on it, and the word starts the next
            // line. A word longer than the line is cut where it passes.
            size_t blank = next - 1;
            while (blank > first && (m_units[blank].sprite || !isBlank(m_units[blank].code))) --blank;
            if (blank > first) {
                measureLine(blank);
                next = blank + 1;
            }
        } else if (full && next > first && !m_units[next].sprite && isBlank(m_units[next].code)) {
            // The blank that passes the line's end stays behind on it too
            // (a blank draws nothing), so the next line starts with its word.
            ++next;
        }
        // y moves down before the units are placed, so this line's units sit at -y. Subtracting
        // the cell's extra height tightens the spacing: with line height 25, margin 4, cell height
        // 29 and font 25, y grows by 25.
        contentWidth = std::max(contentWidth, lineWidth);
        y += lineHeight + static_cast<float>(m_lineMargin) - (cellHeight - fontSize);

        // Placing the line's units.
        float pen = 0;
        int previousCentre = 0;
        for (size_t i = first; i < next; ++i) {
            const ShowUnit& unit = m_units[i];
            // On entering a centred run, the pen jumps to where the line would be centred, using
            // the first centred unit's scale. For example, with maxLineWidth 200, an unscaled
            // width of 120 and scale 1, the pen goes to 40.
            if (unit.centre != previousCentre && unit.centre == 1)
                pen = (m_maxLineWidth - unscaledWidth * unit.scale) / 2;
            previousCentre = unit.centre;
            if (unit.sprite) {
                engine::CCNode* sprite = unit.sprite;
                const CCSize& content = sprite->getContentSize();
                const float w = content.width * sprite->getScaleX(), h = content.height * sprite->getScaleY();
                // Sprites become children here, positioned by their centre; their y is corrected
                // after the last line.
                addChild(sprite);
                sprite->setPosition(CCPoint(pen + w / 2, h / 2 - y));
                images.push_back(sprite);
                pen += w;
                continue;
            }
            if (isBlank(unit.code)) {
                pen += halfFont * unit.scale;
                continue;
            }
            auto found = m_glyphs.find(unit.code);
            if (found == m_glyphs.end()) continue;
            const TextCoord* glyph = found->second;
            const float s = unit.scale;
            // A glyph with no atlas texture gets no quad but still advances the pen.
            if (glyph->texIndex >= 0) {
                const float ox = glyph->rect.origin.x, oy = glyph->rect.origin.y;
                const float cw = glyph->rect.size.width, ch = glyph->rect.size.height;
                // The quad covers the whole cell, moved left and down by the scaled margin so the
                // ink starts at the pen. The texture coordinates are the cell rectangle divided by
                // the atlas size. Units inside a tag get z 1.
                const float xL = pen - kGlyphMargin * s, xR = xL + cw * s;
                const float yB = -y - kGlyphMargin * s, yT = yB + ch * s;
                const float sL = ox / kAtlasSize, sR = (ox + cw) / kAtlasSize;
                const float tT = oy / kAtlasSize, tB = (oy + ch) / kAtlasSize;
                const float z = unit.inTag ? 1.0f : 0.0f;
                // Two triangles: bottom-left, top-left and top-right, then top-right, bottom-right
                // and bottom-left.
                const engine::ccV3F_C4B_T2F corners[6] = {
                    {{xL, yB, z}, unit.color, {sL, tB}}, {{xL, yT, z}, unit.color, {sL, tT}},
                    {{xR, yT, z}, unit.color, {sR, tT}}, {{xR, yT, z}, unit.color, {sR, tT}},
                    {{xR, yB, z}, unit.color, {sR, tB}}, {{xL, yB, z}, unit.color, {sL, tB}},
                };
                // Groups are keyed by texture index and created on first use. Vertices are
                // appended in unit order, which setShowingUnitCount relies on.
                std::vector<engine::ccV3F_C4B_T2F>& vertices = m_groups[glyph->texIndex].vertices;
                vertices.insert(vertices.end(), corners, corners + 6);
            }
            pen += glyphAdvance(glyph) * s;
        }
    }

    // y is now the total height. Every vertex and sprite is moved up by it, so the text spans 0 to
    // y with the first line at the top.
    setContentSize(CCSize(contentWidth, y));
    for (auto& group : m_groups) {
        for (engine::ccV3F_C4B_T2F& v : group.second.vertices) v.vertices.y += y;
        group.second.drawCount = static_cast<unsigned int>(group.second.vertices.size());
    }
    for (engine::CCNode* image : images) image->setPositionY(image->getPositionY() + y);
    // Everything shows after layout, so a later setShowingUnitCount with the full count does
    // nothing.
    m_showingCount = m_units.size();
    m_colorChanged = false;
    // The vertices are built opaque; a text set while the node is faded
    // takes the node's opacity at its first draw instead of showing whole.
    m_opacityChanged = m_opacity != 255;
}

void CCStaticRichText::setShowingUnitCount(unsigned long n)
{
    if (n == m_showingCount) return;
    m_showingCount = n;
    // The counts are rebuilt from zero. Each shown unit with an atlas glyph adds 6 vertices to its
    // group, and since the vertices were appended in unit order, those are its first vertices. For
    // example, with "ab" in one group, n = 1 gives drawCount 6. Sprites are shown or hidden by
    // their position.
    for (auto& group : m_groups) group.second.drawCount = 0;
    for (size_t i = 0; i < m_units.size(); ++i) {
        const ShowUnit& unit = m_units[i];
        if (unit.sprite) {
            static_cast<engine::CCNode*>(unit.sprite)->setVisible(i < n);
            continue;
        }
        if (i >= n) continue;
        auto found = m_glyphs.find(unit.code);
        if (found == m_glyphs.end() || found->second->texIndex < 0) continue;
        TexGroup& group = m_groups[found->second->texIndex];
        group.drawCount = std::min<unsigned int>(group.drawCount + 6, static_cast<unsigned int>(group.vertices.size()));
    }
}

void CCStaticRichText::setColor(const ccColor3B& color)
{
    // Only flagged; the vertex colours are rewritten at the next draw.
    if (color.r == m_color.r && color.g == m_color.g && color.b == m_color.b) return;
    m_color = color;
    m_colorChanged = true;
}

const ccColor3B& CCStaticRichText::getColor()
{
    return m_color;
}

void CCStaticRichText::setOpacity(unsigned char opacity)
{
    if (opacity == m_opacity) return;
    m_opacity = opacity;
    m_opacityChanged = true;
}

void CCStaticRichText::updateDisplayedOpacity(unsigned char opacity)
{
    // Takes the opacity passed down from the parent as its own, so the vertices follow it at the
    // next draw.
    engine::CCNodeRGBA::updateDisplayedOpacity(opacity);
    setOpacity(opacity);
}

void CCStaticRichText::draw()
{
    // Nothing shows: the text is empty, was refused, or the count was set to 0.
    if (m_showingCount == 0) return;
    engine::CCGLProgram* program = getShaderProgram();
    if (!program) return;
    // A colour change replaces every vertex's colour, markup colours included, with the node
    // colour and opacity. An opacity-only change rewrites alpha alone and keeps the markup
    // colours.
    if (m_colorChanged || m_opacityChanged) {
        const ccColor4B colour{m_color.r, m_color.g, m_color.b, m_opacity};
        for (auto& group : m_groups) {
            for (engine::ccV3F_C4B_T2F& v : group.second.vertices) {
                if (m_colorChanged) v.colors = colour;
                else v.colors.a = m_opacity;
            }
        }
        m_colorChanged = false;
        m_opacityChanged = false;
    }

    engine::ccGLEnable(getGLServerState());
    program->use();
    program->setUniformsForBuiltins();
    engine::ccGLEnableVertexAttribs(engine::kCCVertexAttribFlag_PosColorTex);
    CCTTFTextureManager* cache = CCTTFTextureManager::sharedTTFTextureManager();
    // Starting from 0 forces the first blend set. After that the blend is changed only when a
    // group's texture needs a different source factor: GL_ONE for premultiplied alpha, otherwise
    // GL_SRC_ALPHA.
    GLenum blendSrc = 0, blendDst = 0;
    const GLsizei stride = sizeof(engine::ccV3F_C4B_T2F);
    for (auto& entry : m_groups) {
        TexGroup& group = entry.second;
        if (group.drawCount == 0) continue;
        // Position, texture coordinates and colour are read interleaved from one vertex array, at
        // their offsets in ccV3F_C4B_T2F.
        const char* base = reinterpret_cast<const char*>(group.vertices.data());
        CC_GL(VertexAttribPointer)(engine::kCCVertexAttrib_Position, 3, GL_FLOAT, GL_FALSE, stride,
                                   base + offsetof(engine::ccV3F_C4B_T2F, vertices));
        CC_GL(VertexAttribPointer)(engine::kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, stride,
                                   base + offsetof(engine::ccV3F_C4B_T2F, texCoords));
        CC_GL(VertexAttribPointer)(engine::kCCVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                                   base + offsetof(engine::ccV3F_C4B_T2F, colors));
        if (engine::CCTexture2D* texture = cache->getTex(static_cast<unsigned int>(entry.first))) {
            engine::ccGLBindTexture2D(texture->getName());
            const GLenum src = texture->hasPremultipliedAlpha() ? GL_ONE : GL_SRC_ALPHA;
            if (src != blendSrc || blendDst != GL_ONE_MINUS_SRC_ALPHA) {
                blendSrc = src;
                blendDst = GL_ONE_MINUS_SRC_ALPHA;
                engine::ccGLBlendFunc(blendSrc, blendDst);
            }
        }
        // Draws only the first drawCount vertices, which setShowingUnitCount limits to the shown
        // units.
        CC_GL(DrawArrays)(GL_TRIANGLES, 0, static_cast<GLsizei>(group.drawCount));
    }
    const GLenum error = CC_GL(GetError)();
    if (error != GL_NO_ERROR) CCLog("OpenGL error 0x%04X in %s %s %d\n", error, __FILE__, __FUNCTION__, __LINE__);
    CC_INCREMENT_GL_DRAWS(1);
}

// --- UIStaticRichText ---------------------------------------------------------------------

UIStaticRichText::UIStaticRichText() = default;
UIStaticRichText::~UIStaticRichText() = default;

UIStaticRichText* UIStaticRichText::createWithString(const char* text, unsigned int maxLineWidth,
                                                     unsigned int lineMargin)
{
    // Created empty, with the "simhei" font at 25 points, so that the maximum width and line
    // margin are set before setString lays the text out with them.
    CCStaticRichText* renderer = CCStaticRichText::createWithString("", "simhei", 25);
    if (!renderer) return nullptr;
    renderer->setMaxLineWidth(static_cast<float>(maxLineWidth));
    renderer->setLineMargin(static_cast<int>(lineMargin));
    renderer->setString(text ? text : "");
    return createWithRenderer(renderer);
}

UIStaticRichText* UIStaticRichText::createWithRenderer(CCStaticRichText* renderer)
{
    if (!renderer) return nullptr;
    UIStaticRichText* widget = new UIStaticRichText();
    widget->m_renderer = renderer;
    if (!widget->init()) {
        delete widget;
        return nullptr;
    }
    widget->autorelease();
    return widget;
}

bool UIStaticRichText::init()
{
    if (!engine::gui::Widget::init()) return false;
    if (m_renderer) {
        // The widget's size is taken from the laid-out text here, once; setText changes the text
        // but not this size.
        addNode(m_renderer, 0);
        ignoreContentAdaptWithSize(false);
        setSize(m_renderer->getContentSize());
        ignoreContentAdaptWithSize(true);
    }
    return true;
}

void UIStaticRichText::onEnter()
{
    engine::gui::Widget::onEnter();
}

void UIStaticRichText::onExit()
{
    engine::gui::Widget::onExit();
}

void UIStaticRichText::setText(const char* text)
{
    // Null text or a missing renderer is ignored, and whether the text parsed is not reported.
    if (!text || !m_renderer) return;
    m_renderer->setString(text);
}

const char* UIStaticRichText::getStringValue() const
{
    // The renderer's stored text, with its backslash-n escapes already turned into line feeds;
    // after a refused setString it is still the refused text.
    return m_renderer ? m_renderer->getString().c_str() : "";
}

engine::CCNode* UIStaticRichText::getVirtualRenderer()
{
    return m_renderer;
}

void UIStaticRichText::setAnchorPoint(const CCPoint& point)
{
    engine::gui::Widget::setAnchorPoint(point);
    // Mirrors the anchor onto the renderer so the text lines up with the widget.
    if (m_renderer) m_renderer->setAnchorPoint(point);
}
