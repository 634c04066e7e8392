/*
 * Builds the better-equipment popup. Init loads the layout and retains the smelting dialog. It
 * then walks every equipment slot and adds one cloned row for each slot where haveBetterEquip
 * names a piece. Each row shows the piece's icon, a rich-text block with level, quality and score,
 * and its type image. Both buttons first clear the dialog's shown flag through releaseRemake and
 * then close; the destructor releases the retained dialog.
 */
#include "Classes/scene/items/ChangeGoodEquipment.h"

#include <string>

#include "Classes/DPlayerData.h"
#include "Classes/TemplateData.h"
#include "Classes/item/ItemManager.h"
#include "Classes/item/UIItemImageView.h"
#include "Classes/scene/items/RemakeEquipment.h"
#include "Classes/scene/items/WorkshopSupport.h"
#include "Classes/scene/hoverlayer/FuncAssemble.h"
#include "Classes/ui_custom/CCStaticRichText.h"
#include "Classes/utility/TextFormat.h"
#include "engine/platform/CCCommon.h"
#include "extensions/studio/GUI/System/UIHelper.h"
#include "extensions/studio/GUI/UIWidgets/ScrollWidget/UIListView.h"
#include "extensions/studio/GUI/UIWidgets/UIImageView.h"

using namespace engine;
namespace pgs = protocol::game_server;
using ItemPtr = boost::shared_ptr<pgs::ItemBase>;

namespace {
const char* const kChangeGoodEquipmentLayout = "equip-ronglian-haozb.json";
const char* const kChangeGoodEquipmentRowLayout = "equip-ronglian-haozb-item.json";

// The level, quality and score lines of a row.
std::string rowText(pgs::ItemEquipment& e, const ItemDataStruct& row)
{
    // The "+n" suffix appears only for an enhanced piece: level 40 enhanced 3 gives "Lv40
    // <colour>+3", and unenhanced gives "Lv40 <colour>".
    std::string text = e.m_enhancedLevel != 0
                           ? safeFormat("<c=ffcc88><s=30>Lv%u %s+%u</></>\n",
                                        {row.level, e.getColorName(), static_cast<unsigned int>(e.m_enhancedLevel)})
                           : safeFormat("<c=ffcc88><s=30>Lv%u %s</></>\n", {row.level, e.getColorName()});
    text += safeFormat("<c=ff00ff><s=20>%s%u</></>\n",
                       {StringTableText("SD_EQUIP_SCORE"), static_cast<unsigned int>(e.GetScore())});
    return text;
}
} // namespace

void ChangeGoodEquipment::Show(UILayerEx* owner, RemakeEquipment* remake)
{
    ChangeGoodEquipment* list = new ChangeGoodEquipment();
    // A failed init, such as a marked piece that is not equipment, deletes the popup so nothing is
    // shown.
    if (!list->init(remake)) {
        delete list;
        return;
    }
    list->doModle(owner);
    list->release();
}

ChangeGoodEquipment::~ChangeGoodEquipment()
{
    // m_remake is null when init failed before storing it or no dialog was given, so only a
    // retained dialog is released.
    if (m_remake) m_remake->release();
}

bool ChangeGoodEquipment::init(RemakeEquipment* remake)
{
    if (!UIPopupLayer::init()) return false;
    if (!initRootWidget(kChangeGoodEquipmentLayout, true)) {
        CCLog("better-equipment list not shown: the layout \"%s\" could not be loaded", kChangeGoodEquipmentLayout);
        return false;
    }
    // The dialog is stored and retained only after the layout loaded, so the destructor never
    // releases an unretained object.
    m_remake = remake;
    if (m_remake) m_remake->retain();
    addButtonHandler("btn_dazao", static_cast<SEL_WidgetHandler>(&ChangeGoodEquipment::Onbtn_dazao));
    addButtonHandler("btn_refresh", static_cast<SEL_WidgetHandler>(&ChangeGoodEquipment::Onbtn_refresh));
    gui::ListView* list = dynamic_cast<gui::ListView*>(seekWidgetByName("listzb").get());
    if (list) list->removeAllItems();
    DPlayerData* player = DPlayerData::GetInstance();
    for (unsigned int slot = 0; slot < DPlayerData::kSlotCount; ++slot) {
        // A uid of 0 means the slot has no better piece. A uid that ItemManager does not know is
        // skipped silently.
        const uint64_t uid = player->haveBetterEquip(slot);
        if (uid == 0) continue;
        ItemPtr item = ItemManager::GetInstance()->GetItem(uid);
        if (!item) continue;
        auto* e = dynamic_cast<pgs::ItemEquipment*>(item.get());
        // A non-equipment piece fails the whole init, even when rows are already in the list.
        if (!e) {
            CCLog("better-equipment list not shown: the piece marked for slot %u (item %llu) is not equipment", slot,
                  static_cast<unsigned long long>(uid));
            return false;
        }
        const ItemDataStruct* row = TemplateData::Instance()->GetItemData(item->templateId);
        if (!row) {
            CCLog("better-equipment list: item %llu has no template %u; its row is left out",
                  static_cast<unsigned long long>(uid), item->templateId);
            continue;
        }
        // This check comes after the type check, so a missing list still lets a non-equipment
        // piece fail init.
        if (!list) continue;
        gui::Widget* model = FuncAssemble::singleton()->LoadWidgetFromJsonFile(kChangeGoodEquipmentRowLayout);
        gui::Widget* cell = model ? model->clone() : nullptr;
        if (!cell) {
            CCLog("better-equipment list: the row layout \"%s\" could not be loaded; item %llu is not listed",
                  kChangeGoodEquipmentRowLayout, static_cast<unsigned long long>(uid));
            continue;
        }
        if (gui::Widget* holder = gui::UIHelper::seekWidgetByName(cell, "item_img")) {
            holder->removeAllChildren();
            if (UIItemImageView* icon = UIItemImageView::create(item, workshop::kTltNull, 4)) holder->addChild(icon);
        }
        if (gui::Widget* panel = gui::UIHelper::seekWidgetByName(cell, "pnl_equip_props")) {
            panel->removeAllChildren();
            const CCSize size = panel->getSize();
            if (UIStaticRichText* text = UIStaticRichText::createWithString(
                    rowText(*e, *row).c_str(), static_cast<unsigned int>(size.width), 5)) {
                const CCSize textSize = text->getSize();
                // The text is centred 4 right of the middle, and its top sits 5 below the panel's
                // top: a 200×120 panel with 60-high text gives (104, 85).
                text->setPosition(CCPoint(size.width * 0.5f + 4, size.height - textSize.height * 0.5f - 5));
                panel->addChild(text);
            }
        }
        // A type with no image leaves the row's layout default in place.
        if (const char* frame = EquipTypeImage(row->equipType))
            if (auto* type = dynamic_cast<gui::ImageView*>(gui::UIHelper::seekWidgetByName(cell, "img_type")))
                type->loadTexture(frame, gui::UI_TEX_TYPE_PLIST);
        list->pushBackCustomItem(cell);
    }
    return true;
}

void ChangeGoodEquipment::releaseRemake()
{
    // A smelting dialog closed in the meantime is no longer on the scene.
    if (m_remake && m_remake->isRunning()) m_remake->setBetterListShown(false);
}

void ChangeGoodEquipment::Onbtn_dazao(gui::Widget*)
{
    // The shown flag is cleared before the equipment change and the close, so the next smelting
    // result can open the list again.
    releaseRemake();
    DPlayerData::GetInstance()->OneKeyChangePlayerEquips();
    close(false, false);
}

void ChangeGoodEquipment::Onbtn_refresh(gui::Widget*)
{
    releaseRemake();
    close(false, false);
}
