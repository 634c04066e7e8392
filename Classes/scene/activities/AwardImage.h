#pragma once

// The icon and caption of one award entry (type, value, parm) as the
// activity replies carry it: type 0 gold (value in its base unit), 1
// crystals, anything else an item of template value, parm being the count
// of a non-equipment item or the look of a piece of equipment (parm / 100
// stars, parm % 100: 5, 6 or 7 for the special marks).
//
// Both functions add the icon to the image view (without removing what it
// holds) and return the caption; an item the item table lacks adds nothing
// and gives an empty caption, and an icon whose picture cannot be had is
// left out while the caption still comes back.
//
// Main thread only.
#include <string>

namespace engine::gui {
class ImageView;
}

// Icons of gold, crystals and supplies sit in this frame, under this tag.
constexpr int kAwardFrameTag = -99;

std::string LoadAwardImage(int type, int value, int parm, engine::gui::ImageView* view);
// The same icon; the caption shows what the player owns beside what the
// award needs, and owned receives that amount (gold, crystals and
// non-equipment items; left as it was otherwise).
std::string LoadAwardImageEx(int type, int value, int parm, engine::gui::ImageView* view, int& owned);
