/*
 * Implements the shared reply readers and the reward-row builders. The JSON helpers go through
 * ActivityDialog::Member, so a missing member or one of another type reads as absent. buildTierRow
 * clones the template and tags the row and its "btn_click" with the row key. It then sets the
 * button's look and touch from "canGet" and fills the title. Finally it fills award slots in order
 * with fillAwardSlot and hides the unused ones with hideAwardSlots. Widgets are found by
 * colon-separated paths, one name per segment.
 */
#include "Classes/scene/activities/ActivityRows.h"

#include <cstdio>
#include <sstream>

#include "Classes/TemplateData.h"
#include "Classes/scene/activities/ActivityDialog.h"
#include "Classes/scene/activities/AwardImage.h"
#include "Classes/scene/hoverlayer/UIHelperOverlayer.h"
#include "Classes/ui_custom/CCStaticRichText.h"
#include "Classes/utility/TextFormat.h"
#include "engine/platform/CCCommon.h"
#include "extensions/studio/GUI/System/UIHelper.h"
#include "extensions/studio/GUI/UIWidgets/UIButton.h"
#include "extensions/studio/GUI/UIWidgets/UIImageView.h"
#include "extensions/studio/GUI/UIWidgets/UILabel.h"
#include "extensions/studio/GUI/UIWidgets/UILabelBMFont.h"

using namespace engine;

namespace activityui {

const char* const kClaimableButton = "btn_lqjl_1.png";
const char* const kUnreachedButton = "btn_lqjl_2.png";

bool hasString(const rapidjson::Value& object, const char* name)
{
    const rapidjson::Value* v = ActivityDialog::Member(object, name);
    return v && v->IsString();
}

const rapidjson::Value* jsonArray(const rapidjson::Value& object, const char* name)
{
    const rapidjson::Value* v = ActivityDialog::Member(object, name);
    return v && v->IsArray() ? v : nullptr;
}

std::string tableText(const char* key, std::initializer_list<FmtArg> args)
{
    const char* text = StringTableText(key);
    // A key with no table text formats an empty string and so gives an empty result.
    return safeFormat(text ? text : "", args);
}

void setText(gui::Widget* widget, const std::string& text)
{
    // The first matching widget type takes the text.
    if (auto* label = dynamic_cast<gui::Label*>(widget)) label->setText(text.c_str());
    else if (auto* bm = dynamic_cast<gui::LabelBMFont*>(widget)) bm->setText(text.c_str());
    else if (auto* rich = dynamic_cast<UIStaticRichText*>(widget)) rich->setText(text.c_str());
}

gui::Widget* findQuiet(gui::Widget* root, const char* path)
{
    // A null or empty path never enters the loop and returns the root itself. For
    // "ImgItem_2:itemImg", the loop finds ImgItem_2 under the root, then itemImg under that, and
    // stops with null at the first missing segment.
    std::stringstream parts(path ? path : "");
    std::string part;
    gui::Widget* w = root;
    while (w && std::getline(parts, part, ':')) w = gui::UIHelper::seekWidgetByName(w, part.c_str());
    return w;
}

bool fillAwardSlot(gui::Widget* row, int slot, int type, int value, int parm)
{
    char path[48];
    std::snprintf(path, sizeof path, "ImgItem_%d:itemImg", slot);
    auto* image = dynamic_cast<gui::ImageView*>(UIHelperOverlayer::seekWidgetByName(row, path).get());
    if (!image) return false;
    // Emptied because LoadAwardImage adds its icon without removing anything; a refilled slot
    // would otherwise stack icons.
    image->removeAllChildren();
    image->removeAllNodes();
    const std::string caption = LoadAwardImage(type, value, parm, image);
    std::snprintf(path, sizeof path, "ImgItem_%d:lab_dec", slot);
    // An item missing from the item table gives an empty caption.
    setText(UIHelperOverlayer::seekWidgetByName(row, path).get(), caption);
    return true;
}

void hideAwardSlots(gui::Widget* row, int first, int last)
{
    // Nothing happens when first exceeds last; with all three slots filled, buildTierRow calls
    // this with 4..3.
    for (int slot = first; slot <= last; ++slot) {
        char name[24];
        std::snprintf(name, sizeof name, "ImgItem_%d", slot);
        if (gui::Widget* w = findQuiet(row, name)) {
            w->setEnabled(false);
            w->setVisible(false);
        }
    }
}

void setButtonFrame(gui::Widget* button, const char* frame)
{
    auto* b = dynamic_cast<gui::Button*>(button);
    if (!b) return;
    // All three states get the same frame, so the look depends only on the frame chosen, not on
    // whether touch is on.
    b->loadTextureDisabled(frame, gui::UI_TEX_TYPE_PLIST);
    b->loadTextureNormal(frame, gui::UI_TEX_TYPE_PLIST);
    b->loadTexturePressed(frame, gui::UI_TEX_TYPE_PLIST);
}

gui::Widget* buildTierRow(gui::Widget* rowTemplate, const rapidjson::Value& tier, int rowKey, const char* titleKey,
                          CCObject* target, FuncAssemble::SEL_Touch claim)
{
    const int canGet = ActivityDialog::IntMember(tier, "canGet");
    // A "canGet" of 2 means the tier is not shown at all.
    if (canGet == 2 || !rowTemplate || !tier.IsObject()) return nullptr;
    gui::Widget* row = rowTemplate->clone();
    if (!row) return nullptr;
    row->setTag(rowKey);
    if (gui::Widget* button = UIHelperOverlayer::seekWidgetByName(row, "btn_click").get()) {
        button->setTag(rowKey);
        button->setEnabled(true);
        // Only 1 takes touches. A value other than 0, 1 or 2 keeps the template's pictures and
        // takes no touch.
        button->setTouchEnabled(canGet == 1);
        if (canGet == 1) {
            FuncAssemble::singleton()->RegTouchEvent(button, target, claim);
            setButtonFrame(button, kClaimableButton);
        } else if (canGet == 0) {
            setButtonFrame(button, kUnreachedButton);
        }
    }
    // For example, with "chargeDay" 3 the title is the key's text filled with 3.
    setText(UIHelperOverlayer::seekWidgetByName(row, "ImageTitle").get(),
            tableText(titleKey, {ActivityDialog::IntMember(tier, "chargeDay")}));
    // Advances only when a slot is filled. With "itemList" [award, 5, award], the number is
    // skipped, slots 1 and 2 get the awards, and slot 3 is hidden.
    int slot = 1;
    if (const rapidjson::Value* awards = jsonArray(tier, "itemList")) {
        // The row has three slots; awards beyond them are left out.
        for (rapidjson::SizeType i = 0; i < awards->Size() && slot <= 3; ++i) {
            const rapidjson::Value& a = (*awards)[i];
            if (!a.IsObject()) continue;
            if (fillAwardSlot(row, slot, ActivityDialog::IntMember(a, "type"), ActivityDialog::IntMember(a, "value"),
                              ActivityDialog::IntMember(a, "parm")))
                ++slot;
        }
        // The count includes entries that were skipped as non-objects.
        if (awards->Size() > 3)
            CCLog("activity: a tier carries %u awards; the row shows the first 3",
                  static_cast<unsigned int>(awards->Size()));
    }
    hideAwardSlots(row, slot, 3);
    return row;
}

} // namespace activityui
