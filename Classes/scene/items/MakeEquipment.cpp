/*
 * Builds the forge dialog around one waiting piece: Show creates and opens it, and init loads the
 * layout, draws the piece and the free-refresh and cost lines, then wires the three buttons. Every
 * server request goes out through sendBuild with a mode. A build paid partly in crystals, and any
 * refresh after the free ones, first pass through an OK/Cancel box whose callback sends the
 * request. The cost and crystal price come from the workshop values in DPlayerData, and the points
 * and refresh count from playerBaseData. The property notices redraw those lines when they change.
 */
#include "Classes/scene/items/MakeEquipment.h"

#include <cmath>
#include <string>

#include "Classes/DPlayerData.h"
#include "Classes/network/ServerLink.h"
#include "Classes/protocol/MercenaryMessages.h"
#include "Classes/scene/PlayerBaseData.h"
#include "Classes/scene/items/WorkshopSupport.h"
#include "Classes/scene/hoverlayer/PopupMessageBox.h"
#include "engine/platform/CCCommon.h"
#include "extensions/studio/GUI/UIWidgets/UIImageView.h"

using namespace engine;
namespace pgs = protocol::game_server;
using ItemPtr = boost::shared_ptr<pgs::ItemBase>;

namespace {
const char* const kMakeEquipmentLayout = "equip-ronglian-dazao.json";
const int kMakeEquipmentHelpPage = 12;
// Refreshes a player gets without charge.
const uint32_t kFreeRefreshes = 2;

void sendBuild(pgs::C2S_BuildEquip::Mode mode)
{
    pgs::C2S_BuildEquip build;
    build.mode = mode;
    g_SendMsg(&build);
}

// The colour of the cost line by the waiting piece's colour index.
ccColor3B costColour(uint32_t colorIdx)
{
    switch (colorIdx) {
    case 5: return ccColor3B{255, 0, 0};
    case 4: return ccColor3B{255, 127, 0};
    case 3: return ccColor3B{235, 139, 4};
    default: return ccColor3B{0, 160, 0};
    }
}
} // namespace

void MakeEquipment::Show(UILayerEx* owner, const ItemPtr& item)
{
    // A failed init deletes the dialog outright; on success, release() gives up the creating
    // reference after doModle.
    MakeEquipment* dialog = new MakeEquipment();
    if (!dialog->init(item)) {
        delete dialog;
        return;
    }
    dialog->doModle(owner);
    dialog->release();
}

uint32_t MakeEquipment::BuildCost(uint32_t colorIdx)
{
    // Colour indices 4 and 5 have their own costs; every other index pays buildEquipCost0,
    // including the 0 given to a piece that is not equipment.
    const DPlayerData* player = DPlayerData::GetInstance();
    switch (colorIdx) {
    case 4: return player->buildEquipCost1;
    case 5: return player->buildEquipCost2;
    default: return player->buildEquipCost0;
    }
}

bool MakeEquipment::CristalsFor(uint32_t shortfall, float scaling, uint32_t* cristals)
{
    // A scaling of 0 (an unset workshop value) or below has no price; it
    // must not divide.
    if (!(scaling > 0.0f) || !std::isfinite(scaling)) return false;
    // Adding 0.9999 and then truncating rounds up: a shortfall of 25 at 10 points a crystal gives
    // 3.4999, so 3 crystals, while 20 at 10 gives 2.9999, so exactly 2.
    const float needed = static_cast<float>(shortfall) / scaling + 0.9999f;
    // The bound is the largest float below 2^32, so the cast fits uint32_t; written as a negated
    // comparison, it also turns away NaN.
    if (!(needed < 4294967040.0f)) return false;
    *cristals = static_cast<uint32_t>(needed);
    return true;
}

bool MakeEquipment::init(const ItemPtr& item)
{
    if (!item) {
        CCLog("forge dialog not shown: no waiting equipment was given");
        return false;
    }
    // The item check comes before any layer setup; the widget updates below need the loaded
    // layout.
    if (!UIPopupLayer::init()) return false;
    if (!initRootWidget(kMakeEquipmentLayout, true)) {
        CCLog("forge dialog not shown: the layout \"%s\" could not be loaded", kMakeEquipmentLayout);
        return false;
    }
    setHelpPage(kMakeEquipmentHelpPage);
    updateTimes();
    UpdateItemDetail(item);
    addButtonHandler("btn_close", static_cast<SEL_WidgetHandler>(&MakeEquipment::Onbtn_close));
    addButtonHandler("btn_refresh", static_cast<SEL_WidgetHandler>(&MakeEquipment::Onbtn_refresh));
    addButtonHandler("btn_dazao", static_cast<SEL_WidgetHandler>(&MakeEquipment::Onbtn_dazao));
    OutClickClose();
    return true;
}

void MakeEquipment::UpdateItemDetail(const ItemPtr& item)
{
    if (!item) return;
    // The uid is kept so that OnItemUpdate can tell this very piece's arrival in the bag apart
    // from others.
    m_waitUid = item->uniqueId;
    workshop::showDetail(item, seekWidgetByName("pnl_equip_props").get(), seekWidgetByName("lbl_type").get(),
                         dynamic_cast<gui::ImageView*>(seekWidgetByName("equip_img").get()), 0, workshop::kTltBuild);
    const auto* e = dynamic_cast<const pgs::ItemEquipment*>(item.get());
    // A piece that is not equipment counts as colour index 0, which gives the default cost and the
    // green cost line.
    m_colorIdx = e ? e->getColorIdx() : 0;
    updateCost();
}

void MakeEquipment::updateTimes()
{
    gui::Widget* label = seekWidgetByName("lbl_times").get();
    const uint32_t used = playerBaseData().remakeRefreshTimes;
    // With two free refreshes, 0 used shows 2, 1 used shows 1, and 2 or more show 0; comparing
    // with kFreeRefreshes - 1 keeps the unsigned subtraction from wrapping.
    const uint32_t left = used > kFreeRefreshes - 1 ? 0 : kFreeRefreshes - used;
    workshop::setLabel(label, workshop::captionPrefix(label, 27) + std::to_string(left));
}

void MakeEquipment::updateCost()
{
    gui::Widget* label = seekWidgetByName("lbl_ronglian").get();
    workshop::setLabel(label, workshop::format("SD_Remake_Build", {BuildCost(m_colorIdx), playerBaseData().remakeValue}));
    if (label) label->setColor(costColour(m_colorIdx));
}

void MakeEquipment::OnSelfClicked(CCObject* sender, gui::TouchEventType event)
{
    UIPopupLayer::OnSelfClicked(sender, event);
}

void MakeEquipment::Onbtn_close(gui::Widget*)
{
    close(false, false);
}

void MakeEquipment::Onbtn_refresh(gui::Widget*)
{
    // Once the free refreshes are spent, the refresh goes out only after the player confirms a box
    // naming the refreshEquip price; RealRefresh is its OK callback.
    if (playerBaseData().remakeRefreshTimes >= kFreeRefreshes) {
        ShowMessage(workshop::format("SD_MAKEEQUIP_REFRESH", {DPlayerData::GetInstance()->refreshEquip}).c_str(), this,
                    static_cast<SEL_CallFunc>(&MakeEquipment::RealRefresh), MBT_OKCANCEL);
        return;
    }
    sendBuild(pgs::C2S_BuildEquip::kRefresh);
}

void MakeEquipment::RealRefresh()
{
    sendBuild(pgs::C2S_BuildEquip::kRefresh);
}

void MakeEquipment::Onbtn_dazao(gui::Widget*)
{
    const uint32_t cost = BuildCost(m_colorIdx);
    const uint32_t points = playerBaseData().remakeValue;
    // Enough points build at once; past this test points < cost, so cost - points below never
    // wraps.
    if (points >= cost) {
        sendBuild(pgs::C2S_BuildEquip::kBuild);
        return;
    }
    const float scaling = DPlayerData::GetInstance()->CristalScaling;
    uint32_t cristals = 0;
    // Without a sound crystal price the click only logs: no box is shown and no request is sent.
    if (!CristalsFor(cost - points, scaling, &cristals)) {
        CCLog("forge: the missing %u smelting points have no crystal price (%g points a crystal); the build with "
              "crystals is not offered until the workshop values give a positive scaling",
              cost - points, static_cast<double>(scaling));
        return;
    }
    ShowMessage(workshop::format("SD_Remake_Build_cristal", {cristals}).c_str(), this,
                static_cast<SEL_CallFunc>(&MakeEquipment::OnCreate_cristal), MBT_OKCANCEL);
}

void MakeEquipment::OnCreate_cristal()
{
    sendBuild(pgs::C2S_BuildEquip::kBuildCristal);
}

void MakeEquipment::OnItemUpdate(SYNC_UPDATE_EVENT_TYPE event, pgs::PACKAGE_TYPE package, unsigned long long uid,
                                 ItemPtr&, ItemPtr&)
{
    // Only the waiting piece arriving in the bag counts; a zero m_waitUid means no piece was ever
    // shown, and it must not match a uid of 0.
    if (event == SUET_ADD && package == pgs::PACKAGE_TYPE_BACKPACK && uid == m_waitUid && m_waitUid != 0)
        ShowMessage("build new equipment success");
}

void MakeEquipment::OnPropUpdate(pgs::SYNC_PROP_TYPE type, long long, long long)
{
    if (type == pgs::SYNC_PROP_TYPE_remakeRefreshTimes) updateTimes();
    if (type == pgs::SYNC_PROP_TYPE_remakeValue) updateCost();
}
