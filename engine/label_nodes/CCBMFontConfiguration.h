#pragma once

// A bitmap font read from a ".fnt" text file: where each glyph lies in the
// page image and how to place and advance it, the kerning between pairs,
// the line height, the set of codes the font defines and the full path of
// the page image.
//
// The reader takes a file whole or not at all: a "common" or "page" line
// missing, or a line of a known kind lacking a value or holding one that
// can not be used (a negative glyph size, a line height below 1), loads
// nothing and logs one line naming the file and the problem.
//
// Configurations are shared through a process-wide cache keyed by the file
// name as given (FNTConfigLoadFile); FNTConfigRemoveCache empties it.
// Main (GL) thread only.

#include <map>
#include <set>
#include <string>

#include "engine/base/CCGeometry.h"
#include "engine/base/CCObject.h"

namespace engine {

// One glyph.
struct _BMFontDef {
    unsigned int charID;
    CCRect rect;
    short xOffset;
    short yOffset;
    short xAdvance;
};
typedef _BMFontDef ccBMFontDef;

struct _BMFontPadding {
    int left;
    int top;
    int right;
    int bottom;
};
typedef _BMFontPadding ccBMFontPadding;

class CCBMFontConfiguration : public CCObject {
public:
    CCBMFontConfiguration();
    ~CCBMFontConfiguration() override;

    // Autoreleased, or null (logged) when the file can not be read or is
    // malformed.
    static CCBMFontConfiguration* create(const char* FNTfile);
    bool initWithFNTfile(const char* FNTfile);
    // Reads the text of a file named fntFile (whose folder the page image
    // is relative to); false (logged, nothing kept) when it is malformed.
    bool parseConfigText(const std::string& text, const char* fntFile);

    // The glyph of a code, or null.
    const ccBMFontDef* fontDefForChar(unsigned int code) const;
    // The kerning of a pair in pixels; 0 when none.
    int kerningAmount(unsigned short first, unsigned short second) const;
    bool hasKerning() const { return !m_kerning.empty(); }

    int m_nCommonHeight;
    ccBMFontPadding m_tPadding;
    std::string m_sAtlasName;
    // Every code with a glyph.
    std::set<unsigned int>* getCharacterSet() { return &m_characterSet; }

private:
    std::map<unsigned int, ccBMFontDef> m_fontDefs;
    std::map<unsigned int, int> m_kerning;
    std::set<unsigned int> m_characterSet;
};

// The shared configuration of a file (cached under the name as given), or
// null.
CCBMFontConfiguration* FNTConfigLoadFile(const char* file);
// Empties the cache; configurations in use stay alive with their users.
void FNTConfigRemoveCache(void);

} // namespace engine
