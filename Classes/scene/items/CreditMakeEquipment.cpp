/*
 * Runs the honour-forging popup. Init fills the credit and remake-value labels and requests the
 * offer list with a "cremklist" JSON message. onShow registers OnRecvMsgJsonMsg with the
 * dispatcher, and onClose unregisters it and empties the list. GenList turns the answer into rows
 * and records each valid offer's costs in m_offers, keyed by item id. The row's forge button
 * carries that id as its tag. A tap stores the id in m_chosen and asks for confirmation. RealMake
 * then checks both balances and sends "cremake".
 */
#include "Classes/scene/items/CreditMakeEquipment.h"

#include <cstdio>
#include <limits>

#include "Classes/DPlayerData.h"
#include "Classes/TemplateData.h"
#include "Classes/TemplateData/ItemDataManager.h"
#include "Classes/item/UIItemImageView.h"
#include "Classes/protocol/AccountMessages.h"
#include "Classes/scene/JsonMessageSend.h"
#include "Classes/scene/PlayerBaseData.h"
#include "Classes/scene/items/SQCombinEquipment.h"
#include "Classes/scene/items/WorkshopSupport.h"
#include "Classes/scene/hoverlayer/FuncAssemble.h"
#include "Classes/scene/hoverlayer/PopupMessageBox.h"
#include "engine/platform/CCCommon.h"
#include "extensions/studio/GUI/System/UIHelper.h"
#include "extensions/studio/GUI/UIWidgets/ScrollWidget/UIListView.h"
#include "extensions/studio/GUI/UIWidgets/UIImageView.h"
#include "extensions/studio/Json/JsonTextParser.h"

using namespace engine;
namespace pgs = protocol::game_server;

namespace {

const char* const kCreditMakeEquipmentLayout = "sw-dazao.json";
const char* const kCreditMakeEquipmentRowLayout = "sw_item.json";
const int kCreditMakeEquipmentHelpPage = 13;
const TipsLayerType kTltActivity = 10;
// Only templates with this itemClass are listed by GenList or accepted by Onbtn_click.
const unsigned int kEquipmentClass = 0;

std::string uintText(unsigned int v)
{
    // A 32-bit unsigned value has at most 10 digits, e.g. 4294967295, so 16 chars hold it with its
    // NUL.
    char text[16];
    std::snprintf(text, sizeof text, "%u", v);
    return text;
}

// An unsigned 32-bit member; false when missing, not an integer or out of
// range.
bool readUint(const rapidjson::Value& object, const char* key, uint32_t& out)
{
    auto it = object.FindMember(key);
    // IsUint rejects negatives, fractions, strings and values above 32 bits; "credit":"50" as a
    // string fails.
    if (it == object.MemberEnd() || !it->value.IsUint()) return false;
    out = it->value.GetUint();
    return true;
}

// The base attribute lines of a template, each only when not zero.
std::string baseAttributes(const ItemDataStruct& row)
{
    std::string text;
    // The damage line appears when either bound is nonzero, e.g. 0 and 12 gives "<text> 0 - 12".
    // Each other attribute adds a line in table order; snprintf cuts any line beyond 159 chars.
    if (row.damageMin != 0 || row.damageMax != 0) {
        char line[160];
        std::snprintf(line, sizeof line, "%s %u - %u", StringTableText("SD_DAMAGE"),
                      static_cast<unsigned int>(row.damageMin), static_cast<unsigned int>(row.damageMax));
        text += line;
        text += "\n";
    }
    const struct {
        const char* key;
        unsigned int value;
    } lines[] = {{"SD_EQUIP_armor", row.armor},
                 {"SD_EQUIP_accuracy", row.accuracy},
                 {"SD_EQUIP_dodge", row.dodge},
                 {"SD_EQUIP_critical", row.critical},
                 {"SD_EQUIP_hp", row.hp},
                 {"SD_EQUIP_mp", row.mp},
                 {"SD_EQUIP_decCritical", row.decCritical},
                 {"SD_EQUIP_physicalResistance", row.physicalResistance},
                 {"SD_EQUIP_magicResistance", row.magicResistance}};
    for (const auto& l : lines) {
        if (l.value == 0) continue;
        char line[160];
        std::snprintf(line, sizeof line, "%s %u\n", StringTableText(l.key), l.value);
        text += line;
    }
    return text;
}

} // namespace

void ShowCreditMake(UILayerEx* owner)
{
    CreditMakeEquipment::Show(owner);
}

void CreditMakeEquipment::Show(UILayerEx* owner)
{
    CreditMakeEquipment* popup = new CreditMakeEquipment();
    // A failed init deletes the popup unshown; a shown one drops the reference new gave it.
    if (!popup->init()) {
        delete popup;
        return;
    }
    popup->doModle(owner);
    popup->release();
}

bool CreditMakeEquipment::init()
{
    if (!UIPopupLayer::init()) return false;
    if (!initRootWidget(kCreditMakeEquipmentLayout, false)) {
        CCLog("honour forging not shown: the layout \"%s\" could not be loaded", kCreditMakeEquipmentLayout);
        return false;
    }
    if (gui::Widget* help = seekWidgetByName("btn_help").get()) help->setTag(kCreditMakeEquipmentHelpPage);
    showPoints();
    addButtonHandler("btn_help", static_cast<SEL_WidgetHandler>(&CreditMakeEquipment::Onbtn_help));
    addButtonHandler("btn_close", static_cast<SEL_WidgetHandler>(&CreditMakeEquipment::Onbtn_close));
    addButtonHandler("btn_ronghe", static_cast<SEL_WidgetHandler>(&CreditMakeEquipment::Onbtn_ronghe));
    OutClickClose();
    // The offers arrive later as a "cremklist" notice, which OnRecvMsgJsonMsg hands to GenList.
    sendJsonMessage("{\"ptype\":\"cremklist\"}");
    return true;
}

void CreditMakeEquipment::showPoints()
{
    // Credit is read from DPlayerData and remake value from playerBaseData; each is printed as a
    // decimal number.
    workshop::setLabel(seekWidgetByName("Lab_shengwang").get(), uintText(DPlayerData::GetInstance()->credit));
    workshop::setLabel(seekWidgetByName("Lab_ronglianzhi").get(), uintText(playerBaseData().remakeValue));
}

void CreditMakeEquipment::onShow()
{
    if (MsgDispatcher* d = GetMsgDispatcher())
        d->RegMsgDelegate(99, this, msgdispatch_selector(CreditMakeEquipment::OnRecvMsgJsonMsg));
}

void CreditMakeEquipment::onClose()
{
    if (auto* list = dynamic_cast<gui::ListView*>(seekWidgetByName("pvp_list").get())) list->removeAllItems();
    // Unregistering every delegate of this popup stops notices from reaching it after it closes.
    if (MsgDispatcher* d = GetMsgDispatcher()) d->UnregAllMsgDelegate(this);
}

void CreditMakeEquipment::OnPropUpdate(pgs::SYNC_PROP_TYPE type, long long, long long)
{
    // Only remakeValue updates refresh a label here; the credit label follows the "pointex" notice
    // instead.
    if (type == pgs::SYNC_PROP_TYPE_remakeValue)
        workshop::setLabel(seekWidgetByName("Lab_ronglianzhi").get(), uintText(playerBaseData().remakeValue));
}

void CreditMakeEquipment::OnRecvMsgJsonMsg(MsgDispatcher::MsgDelegate::MsgData& msg)
{
    pgs::S2C_JsonMsg json;
    msg.GetMsg(json);
    // Every JSON notice comes here; texts carrying a script (a NUL first)
    // are not JSON.
    if (json.json.empty() || json.json[0] == '\0') return;
    rapidjson::Document doc;
    // Malformed JSON, a non-object, or a missing or non-string ptype is ignored silently.
    if (!engine::extension::parseJsonText(doc, json.json, "server notice") || !doc.IsObject()) return;
    auto ptype = doc.FindMember("ptype");
    if (ptype == doc.MemberEnd() || !ptype->value.IsString()) return;
    const std::string kind = ptype->value.GetString();
    auto data = doc.FindMember("data");
    if (kind == "pointex") {
        // The player data already holds the new amount (the HUD's notices
        // store it); the label only follows.
        if (data == doc.MemberEnd() || !data->value.IsObject()) return;
        // Only a "credit" type refreshes the credit label; other point types, or a missing type,
        // change nothing.
        auto type = data->value.FindMember("type");
        if (type != data->value.MemberEnd() && type->value.IsString() && std::string(type->value.GetString()) == "credit")
            workshop::setLabel(seekWidgetByName("Lab_shengwang").get(), uintText(DPlayerData::GetInstance()->credit));
    } else if (kind == "cremklist") {
        // A "cremklist" answer without an array keeps the previous rows and m_offers.
        if (data == doc.MemberEnd() || !data->value.IsArray()) {
            CCLog("honour forging: the \"cremklist\" answer carries no list of offers; the list stays as it was");
            return;
        }
        GenList(data->value);
    }
}

void CreditMakeEquipment::GenList(const rapidjson::Value& data)
{
    if (!data.IsArray()) return;
    gui::ListView* list = dynamic_cast<gui::ListView*>(seekWidgetByName("pvp_list").get());
    // The list and m_offers are emptied before the row layout loads, so a missing row layout
    // leaves both empty.
    if (list) list->removeAllItems();
    m_offers.clear();
    gui::Widget* model = FuncAssemble::singleton()->LoadWidgetFromJsonFile(kCreditMakeEquipmentRowLayout);
    if (!model) {
        CCLog("honour forging: the row layout \"%s\" could not be loaded; no offer is shown",
              kCreditMakeEquipmentRowLayout);
        return;
    }
    const DPlayerData* player = DPlayerData::GetInstance();
    for (rapidjson::SizeType i = 0; i < data.Size(); ++i) {
        const rapidjson::Value& offer = data[i];
        uint32_t id = 0;
        CreditMakeItem costs;
        if (!offer.IsObject() || !readUint(offer, "itemid", id) || !readUint(offer, "credit", costs.credit) ||
            !readUint(offer, "remark", costs.remark)) {
            // An offer missing any of the three numbers is skipped, and only its index is logged.
            CCLog("honour forging: offer %u lacks a whole \"itemid\", \"credit\" or \"remark\"; it is skipped", i);
            continue;
        }
        const ItemDataStruct* row = TemplateData::Instance()->GetItemData(id);
        // Unknown or non-equipment templates are skipped silently and never enter m_offers. A
        // repeated itemid overwrites the earlier costs and still adds a second row.
        if (!row || row->itemClass != kEquipmentClass) continue;
        m_offers[id] = costs;
        gui::Widget* cell = model->clone();
        if (!cell) continue;
        // The id travels in the tag; Onbtn_click reads it back as uint32_t.
        cell->setTag(static_cast<int>(id));
        if (gui::Widget* forge = gui::UIHelper::seekWidgetByName(cell, "btn_dazao")) {
            forge->setTag(static_cast<int>(id));
            forge->setTouchEnabled(true);
            forge->addTouchEventListener(this, toucheventselector(CreditMakeEquipment::Onbtn_click));
        }
        char level[256];
        // Gives e.g. "Lv.30 <name>"; the name is cut if the whole line exceeds 255 chars.
        std::snprintf(level, sizeof level, "Lv.%d %s", static_cast<int>(row->level), row->name.text());
        workshop::setLabel(gui::UIHelper::seekWidgetByName(cell, "Lab_equip_lv"), level);
        const unsigned int type = row->equipType;
        // A type beyond the table of values shows no artifact value.
        const uint32_t value = row->equipType < DPlayerData::kSlotCount ? player->sq2AbilityValues[row->equipType] : 0;
        workshop::setLabel(gui::UIHelper::seekWidgetByName(cell, "Lab_shenqishuxing"),
                           Build2SpecailDescWithValue(type, value));
        if (auto* image = dynamic_cast<gui::ImageView*>(gui::UIHelper::seekWidgetByName(cell, "img_type"))) {
            if (const char* frame = EquipTypeImage(row->equipType))
                image->loadTexture(frame, gui::UI_TEX_TYPE_PLIST);
            else
                image->setVisible(false);
        }
        workshop::setLabel(gui::UIHelper::seekWidgetByName(cell, "Lab_equipjibenshuxing"), baseAttributes(*row));
        if (gui::Widget* holder = gui::UIHelper::seekWidgetByName(cell, "img_icon")) {
            // The icon is built from the template. A fresh ItemEquipment holding only the template
            // id and m_2specialProperty 1 is then passed to UpdateUI.
            if (UIItemImageView* icon = UIItemImageView::create(row, kTltActivity, 4, 1)) {
                boost::shared_ptr<pgs::ItemEquipment> shown(new pgs::ItemEquipment);
                shown->templateId = id;
                shown->m_2specialProperty = 1;
                icon->UpdateUI(shown);
                holder->addChild(icon);
            }
        }
        if (list) list->pushBackCustomItem(cell);
    }
}

void CreditMakeEquipment::Onbtn_click(CCObject* sender, gui::TouchEventType event)
{
    // Only the end of a touch counts, so one tap opens one confirmation.
    if (event != gui::TOUCH_EVENT_ENDED) return;
    gui::Widget* button = dynamic_cast<gui::Widget*>(sender);
    if (!button) return;
    m_chosen = static_cast<uint32_t>(button->getTag());
    auto offer = m_offers.find(m_chosen);
    const ItemDataStruct* row = TemplateData::Instance()->GetItemData(m_chosen);
    // An id missing from m_offers, or one that fails the template check, opens nothing, but
    // m_chosen has already taken the new id.
    if (offer == m_offers.end() || !row || row->itemClass != kEquipmentClass) return;
    // The confirmation text is formatted with the offer's credit and remark costs.
    const std::string tip = workshop::format("SYNC_CREDIT_MAKE_TIP", {offer->second.credit, offer->second.remark});
    ShowMessage(tip.c_str(), this, callfunc_selector(CreditMakeEquipment::RealMake), MBT_OKCANCEL);
}

void CreditMakeEquipment::RealMake()
{
    // The offer is looked up again, because a new list answer may have rebuilt m_offers since the
    // tap.
    auto offer = m_offers.find(m_chosen);
    if (offer == m_offers.end()) return;
    // Credit is checked first: with costs of 100 credit and 50 remark and a balance of 80 credit,
    // only the credit tip shows, whatever the remake value.
    if (DPlayerData::GetInstance()->credit < offer->second.credit) {
        ShowKeyMessage("SYNC_CREDIT_MAKE_CTIP");
    } else if (playerBaseData().remakeValue < offer->second.remark) {
        ShowKeyMessage("SYNC_CREDIT_MAKE_RTIP");
    } else {
        char text[64];
        // The id is sent as a quoted string, e.g. {"ptype":"cremake","data":"1234"}; 64 chars hold
        // any 32-bit id.
        std::snprintf(text, sizeof text, "{\"ptype\":\"cremake\",\"data\":\"%u\"}", m_chosen);
        sendJsonMessage(text);
    }
}

void CreditMakeEquipment::Onbtn_ronghe(gui::Widget*)
{
    // The combining popup opens on the root layer.
    SQCombinEquipment::Show(GetRootLayer(), 0);
}

void CreditMakeEquipment::Onbtn_close(gui::Widget*)
{
    close(false, false);
}

void CreditMakeEquipment::Onbtn_help(gui::Widget*) {}
