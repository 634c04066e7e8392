/*
 * Builds the picker for one equipment slot. Show creates the layer, and runs init before doModle;
 * if init fails the layer is deleted and never shown. init loads the layout, puts the worn piece
 * in the header and grows the header to fit it, then fills the list with bag equipment of the
 * slot's type that the wearer's race may use. It also clears that slot's better-equipment mark.
 * The close button and touches on the layer itself close the picker.
 */
#include "Classes/scene/items/ReplaceEquipment.h"

#include "Classes/DPlayerData.h"
#include "Classes/TemplateData.h"
#include "Classes/item/ItemManager.h"
#include "Classes/item/UIItemImageView.h"
#include "engine/platform/CCCommon.h"
#include "extensions/studio/GUI/UIWidgets/ScrollWidget/UIListView.h"

using namespace engine;
namespace pgs = protocol::game_server;
using ItemPtr = boost::shared_ptr<pgs::ItemBase>;

namespace {
// Header cells use kTipsNull and list cells use kTipsEquipSelect; kAnyRace is the requireRace
// value that passes the race filter for every wearer.
const TipsLayerType kTipsNull = 0;
const TipsLayerType kTipsEquipSelect = 5;
const unsigned int kAnyRace = 3;
} // namespace

void ShowReplaceEquipment(UILayerEx* owner, unsigned int type, unsigned long long uniqueId, pgs::PACKAGE_TYPE package,
                          unsigned int race)
{
    ReplaceEquipment::Show(owner, type, uniqueId, package, race);
}

void ReplaceEquipment::Show(UILayerEx* owner, unsigned int type, unsigned long long uniqueId,
                            pgs::PACKAGE_TYPE package, unsigned int race)
{
    ReplaceEquipment* popup = new ReplaceEquipment();
    // A failed init leaves the layer unattached to any owner, so it is deleted here directly.
    if (!popup->init(type, uniqueId, package, race)) {
        delete popup;
        return;
    }
    popup->doModle(owner);
    popup->release();
}

bool ReplaceEquipment::init(unsigned int type, unsigned long long uniqueId, pgs::PACKAGE_TYPE package,
                            unsigned int race)
{
    if (!UIPopupLayer::init()) return false;
    if (!initRootWidget("bag-select.json", true)) {
        CCLog("equipment picker not shown: the layout \"bag-select.json\" could not be loaded");
        return false;
    }
    gui::ListView* list = dynamic_cast<gui::ListView*>(seekWidgetByName("equip_list").get());
    if (list) list->setDirection(gui::SCROLLVIEW_DIR_VERTICAL);
    if (gui::Widget* tip = seekWidgetByName("lab_lvtip").get()) tip->setVisible(true);

    gui::Widget* head = seekWidgetByName("pnl_head").get();
    if (head) head->removeAllChildren();
    // Only the hero inventory and the mercenary inventory are looked up; any other package leaves
    // worn empty, and no header cell is made.
    if (uniqueId != 0 && head) {
        ItemPtr worn;
        if (package == pgs::PACKAGE_TYPE_MERCINVENTORY) worn = DPlayerData::GetInstance()->GetMercenaryEquipment(uniqueId);
        else if (package == pgs::PACKAGE_TYPE_INVENTORY) worn = DPlayerData::GetInstance()->GetEquipment(uniqueId);
        gui::Widget* cell = worn ? UIItemImageView::createDetail(worn, kTipsNull, package) : nullptr;
        if (cell) {
            cell->setPosition(CCPoint(7, 7));
            head->addChild(cell);
            const CCSize headSize = head->getSize();
            const float cellHeight = cell->getSize().height;
            if (cellHeight > headSize.height) {
                // The header grows downwards to hold the cell; the list below
                // gives up the same height.
                const float d = cellHeight + 16 - headSize.height;
                head->setSize(CCSize(headSize.width, cellHeight + 16));
                head->setPositionY(head->getPositionY() - d);
                for (const char* name : {"pnl_body", "equip_list"}) {
                    if (gui::Widget* w = seekWidgetByName(name).get()) {
                        const CCSize s = w->getSize();
                        w->setSize(CCSize(s.width, s.height - d));
                    }
                }
            }
        }
    }

    if (list) {
        list->removeAllItems();
        for (const ItemPtr& item : ItemManager::GetInstance()->GetAllEquipForEquip(type)) {
            if (!item) continue;
            const ItemDataStruct* row = TemplateData::Instance()->GetItemData(item->templateId);
            // Items with no template row are kept. For race 1, a piece requiring race 3 or race 1
            // is listed, and one requiring race 2 is skipped.
            if (row && (row->equipType != type || (row->requireRace != kAnyRace && row->requireRace != race))) continue;
            if (gui::Widget* cell = UIItemImageView::createDetail(item, kTipsEquipSelect, package))
                list->pushBackCustomItem(cell);
        }
        // The empty-list message is visible only when no cell was pushed.
        if (gui::Widget* empty = seekWidgetByName("lbl_message").get())
            empty->setVisible(list->getItems()->count() == 0);
    }

    // Opening the picker answers the slot's better-equipment mark.
    if (type < pgs::EQUIPMENT_TYPE_MAX_SIZE) DPlayerData::GetInstance()->setBetterEquip(type, 0);

    addButtonHandler("btn_close", static_cast<SEL_WidgetHandler>(&ReplaceEquipment::Onbtn_close));
    OutClickClose();
    return true;
}

void ReplaceEquipment::OnSelfClicked(CCObject*, gui::TouchEventType event)
{
    // Only the end of a touch closes the picker; touch began and touch moved are ignored.
    if (event == gui::TOUCH_EVENT_ENDED) close(false, false);
}

void ReplaceEquipment::Onbtn_close(gui::Widget*)
{
    close(false, false);
}
