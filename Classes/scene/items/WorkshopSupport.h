#pragma once

// What the equipment workshop popups (refresh, enhance, gems, smelting,
// forging) share: finding the piece they work on wherever the player keeps
// it, filling labels from string-table formats, and the requests every one
// of them sends.
//
// The workshop popups never change an item themselves: they send requests
// and redraw from the item and property notices of the main scene.
//
// Main thread only.
#include <cstdint>
#include <initializer_list>
#include <string>

#include "Classes/item/ItemBase.h"
#include "Classes/protocol/PlayerRecords.h"
#include "Classes/item/UIItemImageView.h"
#include "Classes/utility/TextFormat.h"
#include "extensions/studio/GUI/BaseClasses/UIWidget.h"

namespace workshop {

// How an item icon or detail is used (the item icon's kinds).
constexpr TipsLayerType kTltNull = 0;
constexpr TipsLayerType kTltBag = 1;
constexpr TipsLayerType kTltPlayerBody = 2;
constexpr TipsLayerType kTltInheritSelect = 3; // picker cells of a single choice
constexpr TipsLayerType kTltRemakeSelect = 4;
constexpr TipsLayerType kTltEmbedSelect = 6;
constexpr TipsLayerType kTltBuild = 8;

// Where a piece of equipment lies.
enum Place { kInBag = 0, kWornByHero = 1, kWornByMercenary = 2 };

// The item with that unique id in the bag, then among the hero's worn
// pieces, then among the mercenaries'; its place goes to *place. Empty when
// it is in none of them.
protocol::game_server::ItemPtr findOwnedItem(uint64_t uniqueId, Place* place);

// The string-table text of the key used as a printf format with the
// arguments; a text with other conversions than expected shows blanks
// instead of reading past the arguments.
std::string format(const char* key, std::initializer_list<FmtArg> args);

// Sets the text of a label (Label or LabelBMFont); other widgets and null
// are left alone.
void setLabel(engine::gui::Widget* widget, const std::string& text);

// The first bytes of a layout caption (the layout text that a label keeps
// in front of its value); the whole caption when it is shorter.
std::string captionPrefix(engine::gui::Widget* label, size_t bytes);

// Writes an item's detail into a panel of the popup (UIItemImageView::
// MakeItemDetail with the offset -8, the panel not grown) and keeps it inside
// the panel's room: a detail taller than the panel scrolls, from its top, in a
// view of the panel's size, so that it never covers the widgets around.
void showDetail(const protocol::game_server::ItemPtr& item, engine::gui::Widget* panel,
                engine::gui::Widget* typeWidget, engine::gui::ImageView* iconHolder, int skip, TipsLayerType kind);

// C2S_RefreshEquipProperty with unique id 0: asks the server to recompute
// the hero's attributes after worn equipment changed.
void sendRefreshHeroAttributes();

} // namespace workshop

namespace workshop {
// The main scene's special request of kind 1 for a mercenary
// (SceneMain::SendSpeiclMsg): the server recomputes that mercenary's
// attributes after its equipment changed.
void sendMercenaryRefresh(unsigned int mercenaryId);
} // namespace workshop
