#pragma once

// Small pieces the mercenary and arena screens share: widget look-ups and
// label texts, the framed mercenary picture, the arena's head pictures, and
// the doors to popups that other screens own (the player view and
// the honour-point forge).
//
// Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "Classes/TemplateData.h"
#include "Classes/scene/hoverlayer/UIHelperOverlayer.h"
#include "Classes/utility/TextFormat.h"
#include "extensions/studio/GUI/BaseClasses/UIWidget.h"

class CPSprite;
class UILayerEx;

namespace petarena {

// The widget at the path under root (logged when the layout lacks it);
// null for a null root.
engine::gui::Widget* find(engine::gui::Widget* root, const char* path);
// The same, without a log line: for widgets a screen may add itself.
engine::gui::Widget* findQuiet(engine::gui::Widget* root, const char* name);

// The string table's text of the key filled with the arguments; a text
// whose conversions do not fit them is shown as it stands (safeFormat).
template <class... A>
std::string format(const char* key, A... args)
{
    const std::vector<FmtArg> list{FmtArg(args)...};
    return safeFormat(StringTableText(key), list);
}

// Sets the text of a label (a plain or a bitmap-font label, or a rich-text
// widget); anything else, or null, is left alone.
void setText(engine::gui::Widget* widget, const std::string& text);

// A widget name from a printf pattern with one unsigned number ("lbl_%d").
std::string numbered(const char* pattern, unsigned int n);

// The player's level.
unsigned int playerLevel();

// The frame "equip_frame_01.png" at frameScale holding the sprite frame
// "mc_<id>.png" centred at pictureScale; null when the frame cannot be
// made (the picture is left out when only it is missing).
CPSprite* framedMercenary(uint32_t mercenaryId, float frameScale, float pictureScale);
// The tag of that framed picture on an arena row.
constexpr int kTagMercenaryFrame = -99;

// The arena's head picture of an index race * 2 + sex; indexes above 5 show
// the first picture.
const char* heroHeadImage(uint32_t index);

// Doors to the popups of other screens: each opens its popup over the owner.
void ShowPlayerView(UILayerEx* owner, unsigned long long roleId);
void ShowHonourForge(UILayerEx* owner);

} // namespace petarena
