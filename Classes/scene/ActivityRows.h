#pragma once

// The rows of the activity dialogs that list reward tiers: the award slots
// "ImgItem_<n>" of a row (each an image "itemImg" and a caption
// "lab_dec"), and the tier row of the login rewards, whose claim button
// carries the row key.
//
// Main thread only.
#include <string>

#include <rapidjson/document.h>

#include "Classes/scene/hoverlayer/FuncAssemble.h"
#include "extensions/studio/GUI/BaseClasses/UIWidget.h"

namespace engine::gui {
class ImageView;
}

namespace activityui {

// Puts an award (type 0 gold, 1 crystals, else an item by template id)
// into the image view and returns its caption.
std::string awardIcon(int type, int value, int parm, engine::gui::ImageView* image);

// Fills slot n of the row with the award: the slot's image is emptied, the
// icon added and the caption set. False (nothing done) when the row lacks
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
