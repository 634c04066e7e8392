/*
 * Builds the refresh popup for one owned piece. init finds the piece in the bag, on the hero or on
 * a mercenary, and keeps where it was found; it then asks the price over the JSON channel and
 * draws the piece and the price line. onEnter registers the JSON delegate and the "xilian_ask"
 * handler, and onExit drops both, so the answer lands only while the popup is on screen. Either
 * reroll button marks the popup changed, and onClose then asks the server to recompute the wearer.
 * Item notices for the same uid redraw or close the popup, and money or crystal notices redraw the
 * price line.
 */
#include "Classes/scene/items/RefreshEquip.h"

#include <cstdio>

#include "Classes/DPlayerData.h"
#include "Classes/TemplateData.h"
#include "Classes/network/ServerLink.h"
#include "Classes/protocol/AccountMessages.h"
#include "Classes/protocol/ItemMessages.h"
#include "Classes/scene/JsonMessageSend.h"
#include "Classes/scene/PlayerBaseData.h"
#include "Classes/scene/items/EquipmentEntryPoints.h"
#include "Classes/scene/items/WorkshopSupport.h"
#include "engine/platform/CCCommon.h"
#include "extensions/studio/GUI/UIWidgets/UIImageView.h"

using namespace engine;
namespace pgs = protocol::game_server;
using ItemPtr = boost::shared_ptr<pgs::ItemBase>;

namespace {
const char* const kRefreshEquipLayout = "equip-xilian.json";

// An integer of the price answer; 0 when missing or not an integer that
// fits.
int plainInt(const rapidjson::Value& data, const char* key)
{
    // A non-object answer, a missing key, or a value that is a string, a float or beyond int all
    // read as 0, which the price line treats as not yet known.
    if (!data.IsObject()) return 0;
    auto it = data.FindMember(key);
    if (it == data.MemberEnd() || !it->value.IsInt()) return 0;
    return it->value.GetInt();
}
} // namespace

void ShowRefreshEquip(UILayerEx* owner, unsigned long long uniqueId)
{
    RefreshEquip::Show(owner, uniqueId);
}

void RefreshEquip::Show(UILayerEx* owner, unsigned long long uniqueId)
{
    RefreshEquip* popup = new RefreshEquip();
    if (!popup->init(uniqueId)) {
        delete popup;
        return;
    }
    popup->doModle(owner);
    popup->release();
}

bool RefreshEquip::init(unsigned long long uniqueId)
{
    if (!UIPopupLayer::init()) return false;
    if (!initRootWidget(kRefreshEquipLayout, true)) {
        CCLog("refresh popup not shown: the layout \"%s\" could not be loaded", kRefreshEquipLayout);
        return false;
    }
    if (gui::Widget* help = seekWidgetByName("btn_help").get()) help->setTag(8);
    m_mercenaryId = 0;
    m_place = workshop::kInBag;
    m_changed = false;
    m_uniqueId = uniqueId;
    workshop::Place place = workshop::kInBag;
    ItemPtr item = workshop::findOwnedItem(uniqueId, &place);
    if (!item) {
        CCLog("refresh popup not shown: item %llu is neither in the bag nor worn", uniqueId);
        return false;
    }
    m_place = place;
    // The mercenary id is looked up only for a piece worn by a mercenary; otherwise it stays 0,
    // which onClose reads as no mercenary to refresh.
    if (place == workshop::kWornByMercenary) m_mercenaryId = DPlayerData::GetInstance()->getMercIDbyEquipID(uniqueId);
    // The price is asked before the line is drawn, so the line first shows the asking text until
    // the answer arrives.
    OnAskUpdateNeed();
    updateDetail(item);
    updateMoney();
    addButtonHandler("btn_close", static_cast<SEL_WidgetHandler>(&RefreshEquip::Onbtn_close));
    addButtonHandler("btn_enforce", static_cast<SEL_WidgetHandler>(&RefreshEquip::Onbtn_enforce));
    addButtonHandler("btn_enforce_yb", static_cast<SEL_WidgetHandler>(&RefreshEquip::Onbtn_enforce_yb));
    addButtonHandler("btn_help", static_cast<SEL_WidgetHandler>(&RefreshEquip::Onbtn_help));
    OutClickClose();
    return true;
}

void RefreshEquip::onEnter()
{
    if (MsgDispatcher* d = GetMsgDispatcher())
        d->RegMsgDelegate(99, this, msgdispatch_selector(RefreshEquip::OnRecvMsgJsonMsg));
    RegJsonMsgHander("xilian_ask", this, jsonmsg_selector(RefreshEquip::JsonHandle_xilian_ask));
    UIPopupLayer::onEnter();
}

void RefreshEquip::onExit()
{
    if (MsgDispatcher* d = GetMsgDispatcher()) d->UnregAllMsgDelegate(this);
    ClearHandleMap();
    UIPopupLayer::onExit();
}

void RefreshEquip::OnSelfClicked(CCObject* sender, gui::TouchEventType event)
{
    UIPopupLayer::OnSelfClicked(sender, event);
}

void RefreshEquip::onClose()
{
    // Only a popup on which a reroll button was pressed asks for a recompute, and a piece in the
    // bag asks for none even then.
    if (!m_changed) return;
    if (m_place == workshop::kWornByHero)
        workshop::sendRefreshHeroAttributes();
    else if (m_place == workshop::kWornByMercenary && m_mercenaryId != 0)
        workshop::sendMercenaryRefresh(m_mercenaryId);
}

void RefreshEquip::OnPropUpdate(pgs::SYNC_PROP_TYPE type, long long, long long)
{
    if (type == pgs::SYNC_PROP_TYPE_cristal || type == pgs::SYNC_PROP_TYPE_money) updateMoney();
}

void RefreshEquip::OnItemUpdate(SYNC_UPDATE_EVENT_TYPE event, pgs::PACKAGE_TYPE, unsigned long long uid, ItemPtr& item,
                                ItemPtr&)
{
    // The package is not checked, so notices for the piece on the hero or on a mercenary count
    // too; a removal of the piece closes the popup.
    if (!GetRootLayer() || uid != m_uniqueId) return;
    if (event == SUET_UPDATE)
        updateDetail(item);
    else if (event == SUET_REMOVE)
        close(false, false);
}

void RefreshEquip::OnAskUpdateNeed()
{
    m_moneyNeeded = 0;
    m_cristalNeeded = 0;
    char text[96];
    // The longer of the two request texts, the one in Onbtn_enforce_yb, has a 40-character frame;
    // with at most 20 digits and the NUL it fits the 96-byte buffer.
    std::snprintf(text, sizeof text, "{\"ptype\":\"xilian_ask\",\"uniqueId\":\"%llu\"}", m_uniqueId);
    sendJsonMessage(text);
}

void RefreshEquip::updateDetail(const ItemPtr& item)
{
    if (!item) return;
    workshop::showDetail(item, seekWidgetByName("pnl_equip_props").get(), nullptr,
                         dynamic_cast<gui::ImageView*>(seekWidgetByName("item_img").get()), 2, workshop::kTltNull);
}

void RefreshEquip::updateMoney()
{
    gui::Widget* label = seekWidgetByName("lbl_xilian").get();
    // A zero price means none is known yet: either the answer has not come, or it lacked a usable
    // money figure.
    if (m_moneyNeeded == 0) {
        workshop::setLabel(label, StringTableText("XILIAN_NEED_ASK"));
        return;
    }
    const pgs::SPlayerBaseData& p = playerBaseData();
    // The line sets the money price against the money held and the crystal price against the
    // crystals held.
    workshop::setLabel(label, workshop::format("XILIAN_ALL_NEED", {m_moneyNeeded, p.money, m_cristalNeeded, p.cristal}));
}

void RefreshEquip::Onbtn_enforce(gui::Widget*)
{
    // The flag is set before the request is sent, so the popup counts as changed whatever the
    // server answers.
    m_changed = true;
    pgs::C2S_RefreshEquipProperty reroll;
    reroll.uniqueId = m_uniqueId;
    g_SendMsg(&reroll);
}

void RefreshEquip::Onbtn_enforce_yb(gui::Widget*)
{
    m_changed = true;
    char text[96];
    std::snprintf(text, sizeof text, "{\"ptype\":\"xilian_cristal\",\"uniqueId\":\"%llu\"}", m_uniqueId);
    sendJsonMessage(text);
}

void RefreshEquip::Onbtn_close(gui::Widget*)
{
    close(false, false);
}

void RefreshEquip::Onbtn_help(gui::Widget*) {}

void RefreshEquip::OnRecvMsgJsonMsg(MsgDispatcher::MsgDelegate::MsgData& msg)
{
    pgs::S2C_JsonMsg json;
    msg.GetMsg(json);
    // Every JSON notice comes here; only the price answer concerns the
    // popup. Texts carrying a script (a NUL first) are not JSON.
    if (json.json.empty() || json.json[0] == '\0') return;
    // Hands the text on to the handlers registered by name, of which this popup has only
    // "xilian_ask".
    HandleJsonMsg(json);
}

void RefreshEquip::JsonHandle_xilian_ask(const rapidjson::Value& data)
{
    m_moneyNeeded = plainInt(data, "needmoney");
    m_cristalNeeded = plainInt(data, "needcristal");
    // The line is redrawn at once; the money and crystals held come from playerBaseData.
    updateMoney();
}
