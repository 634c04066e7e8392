#pragma once

// What the login, level, gold-egg, information, ranking and bet activities
// share beside their dialog base: a few reply-reading and text helpers, and
// the rows of the dialogs that list reward tiers: the award slots
// "ImgItem_<n>" of a row (each an image "itemImg" and a caption
// "lab_dec"), and the tier row of the login rewards, whose claim button
// carries the row key.
//
// Main thread only.
#include <initializer_list>
#include <string>

#include <rapidjson/document.h>

#include "Classes/scene/hoverlayer/FuncAssemble.h"
#include "Classes/utility/TextFormat.h"
#include "extensions/studio/GUI/BaseClasses/UIWidget.h"

namespace engine::gui {
class ImageView;
}

namespace activityui {

// Whether the object holds a text member of that name.
bool hasString(const rapidjson::Value& object, const char* name);
// The array member, or null.
const rapidjson::Value* jsonArray(const rapidjson::Value& object, const char* name);

// The string-table text of the key filled with the arguments by the safe
// formatter: a text asking for more or other values shows blanks.
std::string tableText(const char* key, std::initializer_list<FmtArg> args = {});

// Sets the text of a label, a bitmap-font label or a rich-text widget;
// anything else, or null, is left alone.
void setText(engine::gui::Widget* widget, const std::string& text);

// The widget at the path under the root, without the loader's log line
// (for widgets a layout may lack); null for a null root.
engine::gui::Widget* findQuiet(engine::gui::Widget* root, const char* path);

// Fills slot n of the row with the award: the slot's image is emptied, the
// icon added by LoadAwardImage and its caption set. False (nothing done) when the row lacks
// the slot's image.
bool fillAwardSlot(engine::gui::Widget* row, int slot, int type, int value, int parm);
// Disables (and so hides) the slots first..last of the row.
void hideAwardSlots(engine::gui::Widget* row, int first, int last);

// The button pictures of a tier: claimable, and not reached yet.
extern const char* const kClaimableButton;
extern const char* const kUnreachedButton;
// Sets the normal, pressed and disabled pictures of a button to the frame.
void setButtonFrame(engine::gui::Widget* button, const char* frame);

// One tier row of a reward list ("canGet", "chargeDay", "itemList" with at
// most three awards): the row key (tag of the row and its "btn_click"),
// the claim button's look and touch by "canGet" (1 claimable and routed to
// the handler, 0 not reached), the title from the key's text with
// "chargeDay", the award slots (entries that are not objects are left
// out). Null for a "canGet" of 2 (not shown), a tier that is not an
// object, or when the template cannot be cloned.
engine::gui::Widget* buildTierRow(engine::gui::Widget* rowTemplate, const rapidjson::Value& tier, int rowKey,
                                  const char* titleKey, engine::CCObject* target, FuncAssemble::SEL_Touch claim);

} // namespace activityui
