/*
 * Implements two bag popups: a filter chooser and a dialog that sells by colour. Each popup is
 * built by a static Show, which deletes it when init fails and otherwise hands it to doModle and
 * then drops the reference taken by new. BagFilter labels each choice button with the count of
 * matching equipment and stores the chosen filter in m_chosen. It applies that filter to the bag
 * screen only in onClose, so every way of closing passes through it. SellMulti tags its colour
 * buttons with their colour index, shows the count for each colour, and sends one sell request for
 * the tapped colour before closing.
 */
#include "Classes/scene/items/BagPopups.h"

#include <cstdio>
#include <string>

#include "Classes/item/ItemManager.h"
#include "Classes/network/ServerLink.h"
#include "Classes/protocol/ItemMessages.h"
#include "Classes/scene/items/LayerBag.h"
#include "engine/platform/CCCommon.h"
#include "extensions/studio/GUI/UIWidgets/UIButton.h"
#include "extensions/studio/GUI/UIWidgets/UILabel.h"

using namespace engine;
namespace pgs = protocol::game_server;

namespace {

// A member-function pointer type that matches the choice handlers, so kChoices can store them and
// init can register each one.
typedef void (BagFilter::*FilterHandler)(gui::Widget*);

// A choice button of the filter: its widget, its handler, the filter it
// stores, and what its count counts (an equipment type or a colour index).
struct FilterChoice {
    const char* name;
    FilterHandler handler;
    int filter;
};

// init walks this table to register every handler and label every button. The filter value here
// must equal the one its handler passes to choose, because the count shown and the filter applied
// come from these two separate places.
const FilterChoice kChoices[] = {
    {"btn_type_1", &BagFilter::Onbtn_type_1, 100},   {"btn_type_2", &BagFilter::Onbtn_type_2, 101},
    {"btn_type_3", &BagFilter::Onbtn_type_3, 102},   {"btn_type_5", &BagFilter::Onbtn_type_5, 103},
    {"btn_type_7", &BagFilter::Onbtn_type_7, 104},   {"btn_type_10", &BagFilter::Onbtn_type_10, 105},
    {"btn_type_14", &BagFilter::Onbtn_type_14, 106}, {"btn_type_12", &BagFilter::Onbtn_type_12, 107},
    {"btn_type_6", &BagFilter::Onbtn_type_6, 108},   {"btn_type_8", &BagFilter::Onbtn_type_8, 109},
    {"btn_star_0", &BagFilter::Onbtn_star_0, 200},   {"btn_star_1", &BagFilter::Onbtn_star_1, 201},
    {"btn_star_2", &BagFilter::Onbtn_star_2, 202},   {"btn_star_3", &BagFilter::Onbtn_star_3, 203},
    {"btn_star_4", &BagFilter::Onbtn_star_4, 204},   {"btn_ismain", &BagFilter::Onbtn_ismain, 205},
};

unsigned int choiceCount(int filter)
{
    ItemManager* store = ItemManager::GetInstance();
    // Values at or above kFilterColour count by colour index (filter - kFilterColour); all other
    // values count by equipment type (filter - kFilterType).
    return filter >= LayerBag::kFilterColour
               ? store->GetEquipCountWithColor(static_cast<unsigned int>(filter - LayerBag::kFilterColour))
               : store->GetEquipCountWithEquipType(static_cast<unsigned int>(filter - LayerBag::kFilterType));
}

// The number of colours the multi-sell offers.
const int kSellColours = 4;

} // namespace

// --- Filter ---------------------------------------------------------------------------------

void BagFilter::Show(UILayerEx* owner, int filter)
{
    BagFilter* popup = new BagFilter();
    // On failure the popup was never shown, so it is deleted directly instead of released.
    if (!popup->init(filter)) {
        delete popup;
        return;
    }
    popup->doModle(owner);
    // Balances the reference from new once doModle has been given the popup.
    popup->release();
}

bool BagFilter::init(int filter)
{
    if (!UIPopupLayer::init()) return false;
    if (!initRootWidget("bag-filter.json", true)) {
        CCLog("bag filter not shown: the layout \"bag-filter.json\" could not be loaded");
        return false;
    }
    // Starting from the current filter means that closing without a choice applies that same
    // filter again in onClose.
    m_chosen = filter;
    for (const FilterChoice& c : kChoices) {
        addButtonHandler(c.name, static_cast<SEL_WidgetHandler>(c.handler));
        if (gui::Button* button = dynamic_cast<gui::Button*>(seekWidgetByName(c.name).get())) {
            const char* title = button->getTitleText();
            char text[256];
            // The count is appended to the layout's title: for example, a title "Sword" with 3
            // matches becomes "Sword*3", and a null title gives just "*3". Text longer than 255
            // characters is cut.
            std::snprintf(text, sizeof text, "%s*%u", title ? title : "", choiceCount(c.filter));
            button->setTitleText(text);
        }
    }
    addButtonHandler("btn_all", static_cast<SEL_WidgetHandler>(&BagFilter::Onbtn_all));
    addButtonHandler("btn_close", static_cast<SEL_WidgetHandler>(&BagFilter::Onbtn_close));
    OutClickClose();
    return true;
}

void BagFilter::choose(int filter)
{
    m_chosen = filter;
    // The filter is not applied here. close leads to onClose, which passes m_chosen to the bag.
    close(false, false);
}

void BagFilter::Onbtn_type_1(gui::Widget*) { choose(100); }
void BagFilter::Onbtn_type_2(gui::Widget*) { choose(101); }
void BagFilter::Onbtn_type_3(gui::Widget*) { choose(102); }
void BagFilter::Onbtn_type_5(gui::Widget*) { choose(103); }
void BagFilter::Onbtn_type_7(gui::Widget*) { choose(104); }
void BagFilter::Onbtn_type_10(gui::Widget*) { choose(105); }
void BagFilter::Onbtn_type_14(gui::Widget*) { choose(106); }
void BagFilter::Onbtn_type_12(gui::Widget*) { choose(107); }
void BagFilter::Onbtn_type_6(gui::Widget*) { choose(108); }
void BagFilter::Onbtn_type_8(gui::Widget*) { choose(109); }
void BagFilter::Onbtn_star_0(gui::Widget*) { choose(200); }
void BagFilter::Onbtn_star_1(gui::Widget*) { choose(201); }
void BagFilter::Onbtn_star_2(gui::Widget*) { choose(202); }
void BagFilter::Onbtn_star_3(gui::Widget*) { choose(203); }
void BagFilter::Onbtn_star_4(gui::Widget*) { choose(204); }
void BagFilter::Onbtn_ismain(gui::Widget*) { choose(205); }
void BagFilter::Onbtn_all(gui::Widget*) { choose(LayerBag::kFilterAll); }

void BagFilter::Onbtn_close(gui::Widget*)
{
    close(false, false);
}

void BagFilter::OnSelfClicked(CCObject*, gui::TouchEventType event)
{
    if (event == gui::TOUCH_EVENT_ENDED) close(false, false);
}

void BagFilter::onClose()
{
    // Only a filter opened over the bag screen can apply its choice; from anywhere else the choice
    // is logged and lost.
    if (LayerBag* bag = dynamic_cast<LayerBag*>(GetRootLayer())) {
        bag->setFilter(m_chosen);
    } else {
        CCLog("bag filter: it was not opened on the bag screen; the filter %d is not applied", m_chosen);
    }
}

// --- Multi-sell -----------------------------------------------------------------------------

void SellMulti::Show(UILayerEx* owner)
{
    SellMulti* popup = new SellMulti();
    if (!popup->init()) {
        delete popup;
        return;
    }
    popup->doModle(owner);
    popup->release();
}

bool SellMulti::init()
{
    if (!UIPopupLayer::init()) return false;
    if (!initRootWidget("bag-sellmul.json", true)) {
        CCLog("multi-sell not shown: the layout \"bag-sellmul.json\" could not be loaded");
        return false;
    }
    char name[32];
    for (int k = 0; k < kSellColours; ++k) {
        std::snprintf(name, sizeof name, "btn_star_%d", k);
        // The tag carries the colour index that OnBtnSell reads back; a button that is not found
        // is skipped.
        if (gui::Widget* button = seekWidgetByName(name).get()) button->setTag(k);
    }
    updateDetails();
    addButtonHandler("btn_close", static_cast<SEL_WidgetHandler>(&SellMulti::Onbtn_close));
    for (const char* button : {"btn_star_0", "btn_star_1", "btn_star_2", "btn_star_3"})
        addButtonHandler(button, static_cast<SEL_WidgetHandler>(&SellMulti::OnBtnSell));
    OutClickClose();
    return true;
}

void SellMulti::updateDetails()
{
    char name[32];
    char text[32];
    for (int k = 0; k < kSellColours; ++k) {
        std::snprintf(name, sizeof name, "lbl_stat_%d", k);
        std::snprintf(text, sizeof text, "* %u", ItemManager::GetInstance()->GetEquipCountWithColor(static_cast<unsigned int>(k)));
        if (gui::Label* label = dynamic_cast<gui::Label*>(seekWidgetByName(name).get())) label->setText(text);
    }
}

void SellMulti::OnBtnSell(gui::Widget* button)
{
    if (!button) return;
    const int colour = button->getTag();
    // Rejects a button whose tag is not a colour index from 0 to kSellColours - 1; nothing is sent
    // for it.
    if (colour < 0 || colour >= kSellColours) {
        CCLog("multi-sell: button %s carries the colour %d, which is not sold; nothing is sent", button->getName(), colour);
        return;
    }
    pgs::C2S_ShopSellItem sell;
    // No single item is named: uniqueId is 0, and the colour goes in sellMode.
    sell.uniqueId = 0;
    sell.sellMode = static_cast<uint32_t>(colour);
    g_SendMsg(&sell);
    // The popup closes right after sending, without waiting for any reply.
    close(false, false);
}

void SellMulti::Onbtn_close(gui::Widget*)
{
    close(false, false);
}

void SellMulti::OnSelfClicked(CCObject*, gui::TouchEventType event)
{
    // Only the end of a touch closes the popup, so a touch that begins on the dim area and is
    // still held keeps it open.
    if (event == gui::TOUCH_EVENT_ENDED) close(false, false);
}
