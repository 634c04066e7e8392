#pragma once

// A short text with inline markup, drawn from the shared glyph cache:
//
//   <c=rrggbb>...</>   colour (six hexadecimal digits)
//   <s=n>...</>        size: n points, against the text's font size
//   <ac>...</>         centred on the maximum line width
//   <img=descriptor>   an inline image (no closing tag); with "#command"
//                      behind the descriptor the image is clickable
//   <ani=descriptor>   an inline looping animation (no closing tag)
//
// A backslash followed by "n" breaks the line as a line feed does; "\<"
// and "\\" draw a "<" and a backslash (escape() writes a text in this
// form, so a name or a server text shows as it stands). With a
// maximum line width the text wraps at whole units (characters, spaces and
// images); a unit wider than the line stands on a line of its own.
//
// The node builds its triangles once per text and draws them with one draw
// call per glyph atlas, with a black outline unless the border is switched
// off. Every distinct character holds one reference in the glyph cache
// until the text changes or the node goes away.
//
// UIStaticRichText puts such a text into widget trees; UISRTButton is a
// button whose caption is one. Main thread only.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/base/ccTypes.h"
#include "engine/base_nodes/CCNode.h"
#include "extensions/studio/GUI/BaseClasses/UIWidget.h"

class CPSprite;
struct TextCoord;

class CCStaticRichText : public engine::CCNodeRGBA {
public:
    struct ShowUnit {
        uint32_t code = 0;           // UTF-8 bytes as one big-endian number; 0 for an image
        float scale = 1.0f;          // size factor of the enclosing tag
        engine::ccColor4B color = {255, 255, 255, 255};
        int centre = 0;              // 1 inside a centring tag
        CPSprite* sprite = nullptr;  // the image or animation of an image unit (retained)
        bool inTag = false;          // a tag was open when the unit was read
    };
    struct TexGroup {
        unsigned int drawCount = 0;
        std::vector<engine::ccV3F_C4B_T2F> vertices;
    };

    CCStaticRichText();
    ~CCStaticRichText() override;

    // A new autoreleased text; null when initWithString fails.
    static CCStaticRichText* createWithString(const std::string& text, const char* fontName, unsigned int fontSize);
    // False when the node already holds a text or the glyph cache refuses
    // the font; otherwise the result of setString.
    bool initWithString(const std::string& text, const char* fontName, unsigned int fontSize);

    // The text, shown as it stands inside markup: "<" and backslashes are
    // escaped, so no tag and no line break can come from it.
    static std::string escape(const std::string& text);

    // Parses and lays out the text. False (logged, nothing shown) for
    // malformed markup.
    bool setString(const std::string& text);
    const std::string& getString() const { return m_text; }
    // Drops the units, the images and the glyph references; the content
    // size stays.
    void clear();

    // Both take effect at the next setString.
    void setLineMargin(int margin) { m_lineMargin = margin; }
    void setMaxLineWidth(float width) { m_maxLineWidth = width; }
    float getMaxLineWidth() const { return m_maxLineWidth; }
    int getLineMargin() const { return m_lineMargin; }

    // The black outline (on by default after initWithString).
    void enableBorder(bool on);
    bool isBorderEnabled() const { return m_border; }

    unsigned int getMaxUnitCount() const { return static_cast<unsigned int>(m_units.size()); }
    // Draws only the first n units (a typewriter effect).
    void setShowingUnitCount(unsigned long n);
    unsigned long getShowingUnitCount() const { return m_showingCount; }

    void draw() override;
    void setColor(const engine::ccColor3B& color) override;
    const engine::ccColor3B& getColor() override;
    void setOpacity(unsigned char opacity) override;
    void updateDisplayedOpacity(unsigned char opacity) override;

    // For inspection.
    const std::vector<ShowUnit>& units() const { return m_units; }
    const std::map<int, TexGroup>& texGroups() const { return m_groups; }
    const std::map<uint32_t, const TextCoord*>& glyphs() const { return m_glyphs; }
    unsigned int fontSize() const { return m_fontSize; }

private:
    struct Modifier {
        const char* tag = nullptr;
        engine::ccColor4B color = {255, 255, 255, 255};
        float scale = 1.0f;
        int centre = 0;
    };

    bool parse();
    // Builds the modifier a tag opens; an image or animation tag gives its
    // sprite instead. False for a tag that is not understood.
    bool initModifier(Modifier& out, const Modifier& current, const char* tag, size_t length, CPSprite** sprite);
    void layout();
    // The unit's size and scale for measuring; false for a unit that takes
    // no room (carriage returns, characters without a glyph).
    bool measure(const ShowUnit& unit, engine::CCSize& size, float& scale) const;
    float glyphAdvance(const TextCoord* glyph) const;
    // Lets go of the glyph references (when the cache that gave them still
    // exists) and forgets them.
    void releaseGlyphs();
    void dropSprites();

    std::string m_text;
    std::string m_fontName;
    unsigned int m_fontSize = 0;
    std::map<int, TexGroup> m_groups;
    std::map<uint32_t, const TextCoord*> m_glyphs;
    unsigned long m_glyphCacheSerial = 0; // the cache instance the references belong to
    std::vector<ShowUnit> m_units;
    unsigned long m_showingCount = 0;
    float m_maxLineWidth = 0;
    engine::ccColor3B m_color = {255, 255, 255};
    unsigned char m_opacity = 255;
    bool m_colorChanged = false;
    bool m_opacityChanged = false;
    int m_lineMargin = 0;
    bool m_border = false;
};

// Places a unit of that size and scale on the line being measured: false
// when it passes the maximum line width (0: none) and so starts the next
// line; otherwise the pen x moves on and the line's width and height grow
// to take it in. A unit wider than the line is taken by a line that has no
// room taken yet.
bool CalcShowPos(const engine::CCSize& size, float scale, float maxLineWidth, float& lineWidth, float& lineHeight,
                 float& x);

// Reads count hexadecimal digits (either case) into a number; -1 when one
// of them is no hexadecimal digit.
int htoa(const char* digits, unsigned long count);

class UIStaticRichText : public engine::gui::Widget {
public:
    UIStaticRichText();
    ~UIStaticRichText() override;

    // A widget around a new "simhei" 25-point text with that maximum line
    // width and line margin, sized to the text. Null when the widget fails
    // to initialise (a text that does not parse shows nothing).
    static UIStaticRichText* createWithString(const char* text, unsigned int maxLineWidth, unsigned int lineMargin);
    static UIStaticRichText* createWithRenderer(CCStaticRichText* renderer);

    bool init() override;
    void onEnter() override;
    void onExit() override;

    // A null text is ignored; the widget's size stays.
    void setText(const char* text);
    const char* getStringValue() const;
    CCStaticRichText* getStaticRichText() const { return m_renderer; }
    engine::CCNode* getVirtualRenderer() override;
    void setAnchorPoint(const engine::CCPoint& point) override;

private:
    CCStaticRichText* m_renderer = nullptr; // held through the node tree
};
