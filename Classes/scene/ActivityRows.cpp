/*
 * Builds the reward rows of the activity dialogs. buildTierRow clones a row template, sets the row
 * key and the claim button from the tier's "canGet", and hands each award entry to fillAwardSlot.
 * fillAwardSlot empties the slot's image, gets an icon and a caption from awardIcon and sets the
 * caption label. Slots left unused are then hidden by hideAwardSlots.
 */
#include "Classes/scene/ActivityRows.h"

#include <cstdio>

#include "Classes/CPSprite.h"
#include "Classes/TemplateData.h"
#include "Classes/TemplateData/ItemDataManager.h"
#include "Classes/item/UIItemImageView.h"
#include "Classes/scene/ActivityPopup.h"
#include "Classes/scene/hoverlayer/UIHelperOverlayer.h"
#include "Classes/utility/TextFormat.h"
#include "extensions/studio/GUI/UIWidgets/UIButton.h"
#include "extensions/studio/GUI/UIWidgets/UIImageView.h"

using namespace engine;

namespace activityui {

const char* const kClaimableButton = "btn_lqjl_1.png";
const char* const kUnreachedButton = "btn_lqjl_2.png";

namespace {

constexpr int kActivityTips = 10;

// The icon frame holding a sprite frame at its centre, added to the view.
void framedIcon(gui::ImageView* image, const char* content)
{
    // A null content name, or either sprite failing to load, adds nothing, so the caller still
    // gets its caption over an empty image.
    CPSprite* frame = CPSprite::createWithSpriteFrameName("equip_frame_01.png");
    CPSprite* inner = content ? CPSprite::createWithSpriteFrameName(content) : nullptr;
    if (!frame || !inner) return;
    frame->setScale(0.8f);
    const CCSize size = frame->getContentSize();
    inner->setPosition(CCPoint(size.width / 2, size.height / 2));
    frame->addChild(inner);
    image->addNode(frame, 1, -99);
}

} // namespace

std::string awardIcon(int type, int value, int parm, gui::ImageView* image)
{
    if (!image) return std::string();
    if (type == 1) {
        framedIcon(image, "img_bg_051.png");
        return tableText("MERC_CRIS_TXT", {value});
    }
    if (type == 0) {
        framedIcon(image, "img_bg_money.png");
        // Gold is shown in units of ten thousand by integer division: 250000 reads 25, and 9999
        // reads 0.
        return tableText("MERC_GOLD_W_TXT", {value / 10000});
    }
    const ItemDataStruct* row = TemplateData::Instance()->GetItemData(static_cast<unsigned int>(value));
    if (!row) return std::string();
    // An item with a nonzero class gets the framed texture and a "name*parm" caption, so parm 3
    // gives "name*3"; class 0 gets the item image view and only the name.
    if (row->itemClass != 0) {
        framedIcon(image, row->textureImage.c_str());
        return safeFormat("%s*%d", {row->name.c_str(), parm});
    }
    if (UIItemImageView* icon = UIItemImageView::create(row, kActivityTips, 4, 1)) {
        icon->setScale(0.8f);
        image->addChild(icon);
    }
    return row->name.c_str();
}

bool fillAwardSlot(gui::Widget* row, int slot, int type, int value, int parm)
{
    char path[48];
    std::snprintf(path, sizeof path, "ImgItem_%d:itemImg", slot);
    auto* image = dynamic_cast<gui::ImageView*>(UIHelperOverlayer::seekWidgetByName(row, path).get());
    if (!image) return false;
    // Both lists are cleared because awardIcon adds a framed icon as a node but an item image view
    // as a child.
    image->removeAllChildren();
    image->removeAllNodes();
    const std::string caption = awardIcon(type, value, parm, image);
    std::snprintf(path, sizeof path, "ImgItem_%d:lab_dec", slot);
    // The caption is set even when it is empty, so a reused row loses its old text.
    setText(UIHelperOverlayer::seekWidgetByName(row, path).get(), caption);
    return true;
}

void hideAwardSlots(gui::Widget* row, int first, int last)
{
    // Nothing happens when first is past last, as after all three slots are filled (first 4, last
    // 3).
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
    b->loadTextureDisabled(frame, gui::UI_TEX_TYPE_PLIST);
    b->loadTextureNormal(frame, gui::UI_TEX_TYPE_PLIST);
    b->loadTexturePressed(frame, gui::UI_TEX_TYPE_PLIST);
}

gui::Widget* buildTierRow(gui::Widget* rowTemplate, const rapidjson::Value& tier, int rowKey, const char* titleKey,
                          CCObject* target, FuncAssemble::SEL_Touch claim)
{
    const int canGet = jsonInt(tier, "canGet");
    // canGet is read first; a tier that is not an object reads it as 0 but is then turned away by
    // the IsObject check.
    if (canGet == 2 || !rowTemplate || !tier.IsObject()) return nullptr;
    gui::Widget* row = rowTemplate->clone();
    if (!row) return nullptr;
    row->setTag(rowKey);
    if (gui::Widget* button = UIHelperOverlayer::seekWidgetByName(row, "btn_click").get()) {
        // The button carries the row key too, so the tier can be told from the touched button's
        // tag.
        button->setTag(rowKey);
        button->setEnabled(true);
        // Only canGet 1 takes touches and is registered with the handler; any value other than 0
        // or 1 keeps the template's pictures.
        button->setTouchEnabled(canGet == 1);
        if (canGet == 1) {
            FuncAssemble::singleton()->RegTouchEvent(button, target, claim);
            setButtonFrame(button, kClaimableButton);
        } else if (canGet == 0) {
            setButtonFrame(button, kUnreachedButton);
        }
    }
    setText(UIHelperOverlayer::seekWidgetByName(row, "ImageTitle").get(),
            tableText(titleKey, {jsonInt(tier, "chargeDay")}));
    int slot = 1;
    if (const rapidjson::Value* awards = jsonArray(tier, "itemList")) {
        // The row has three slots; awards beyond them are left out.
        for (rapidjson::SizeType i = 0; i < awards->Size() && slot <= 3; ++i) {
            const rapidjson::Value& a = (*awards)[i];
            if (!a.IsObject()) continue;
            // slot only advances when a slot was filled, and an entry that is not an object uses
            // no slot.
            if (fillAwardSlot(row, slot, jsonInt(a, "type"), jsonInt(a, "value"), jsonInt(a, "parm"))) ++slot;
        }
    }
    // Example: one award fills slot 1, so slots 2 and 3 are hidden.
    hideAwardSlots(row, slot, 3);
    return row;
}

} // namespace activityui
