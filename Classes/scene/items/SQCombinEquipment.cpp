/*
 * Runs the artifact fusion popup and its slot picker. SQCombinEquipment keeps two slot uids.
 * SetSqCombinEquip redraws a slot through updateDetail, then recomputes the combined text, the
 * gold price and, for each slot, the equipment type and special kind its picker may offer, so a
 * filled slot narrows what the other slot can take. The slot icons open SelectEquipmentForCombin
 * with those limits, and the picker's handOver returns the chosen uid through the free
 * SetSqCombinEquip. Confirming checks gold and honour points, asks for consent and sends the
 * sqcombin JSON; the matching server notice, received while the popup is shown, clears both slots.
 */
#include "Classes/scene/items/SQCombinEquipment.h"

#include <algorithm>
#include <cstdio>

#include <rapidjson/document.h>

#include "Classes/DPlayerData.h"
#include "Classes/TemplateData.h"
#include "Classes/item/ItemManager.h"
#include "Classes/protocol/AccountMessages.h"
#include "Classes/scene/JsonMessageSend.h"
#include "Classes/scene/PlayerBaseData.h"
#include "Classes/scene/WidgetShown.h"
#include "Classes/scene/items/EquipmentEntryPoints.h"
#include "Classes/scene/items/WorkshopSupport.h"
#include "Classes/scene/hoverlayer/PopupMessageBox.h"
#include "engine/platform/CCCommon.h"
#include "extensions/studio/GUI/UIWidgets/UIImageView.h"
#include "extensions/studio/Json/JsonTextParser.h"

using namespace engine;
namespace pgs = protocol::game_server;
using pgs::ItemPtr;

namespace {

const char* const kSQCombinEquipmentLayout = "sw-shenqironghe.json";
const int kSQCombinEquipmentHelpPage = 14;
// Picker type meaning no equipment-type limit; updateDetail falls back to it whenever a slot is
// empty or its item has no config row.
const unsigned int kAnyType = 10;
// Picker kind meaning either single kind: the picker's filter already rejects every kind other
// than EST_SQ_NOR and EST_SQ_CRIDET, and then accepts both when m_kind equals this value.
const unsigned int kEitherKind = pgs::EST_SQ_GOD;

// Stores the looked-up item in *item even when it is not equipment, so callers can still read its
// config. A uid of 0 skips the lookup and yields an empty pointer.
pgs::ItemEquipment* equipmentOf(unsigned long long uid, ItemPtr* item)
{
    *item = uid != 0 ? DPlayerData::GetInstance()->GetItem(uid) : ItemPtr();
    return artifact::asEquipment(*item);
}

// The kind the partner of a single-kind artifact must have.
unsigned int otherKind(const pgs::ItemEquipment& e)
{
    // Maps EST_SQ_NOR to EST_SQ_CRIDET and every other kind, EST_SQ_CRIDET included, to
    // EST_SQ_NOR.
    return e.getSqType() == pgs::EST_SQ_NOR ? pgs::EST_SQ_CRIDET : pgs::EST_SQ_NOR;
}

} // namespace

void ShowSQCombinEquipment(UILayerEx* owner, unsigned long long uniqueId)
{
    SQCombinEquipment::Show(owner, uniqueId);
}

void SetSqCombinEquip(UILayerEx::UIPopupLayer* popup, int index, unsigned long long uid)
{
    if (SQCombinEquipment* fusion = dynamic_cast<SQCombinEquipment*>(popup)) fusion->SetSqCombinEquip(index, uid);
}

// The popup is deleted directly only when init fails, before doModle has received it; otherwise
// release balances the reference taken by new.
void SQCombinEquipment::Show(UILayerEx* owner, unsigned long long uid)
{
    SQCombinEquipment* popup = new SQCombinEquipment();
    if (!popup->init(uid)) {
        delete popup;
        return;
    }
    popup->doModle(owner);
    popup->release();
}

bool SQCombinEquipment::init(unsigned long long uid)
{
    if (!UIPopupLayer::init()) return false;
    if (!initRootWidget(kSQCombinEquipmentLayout, true)) {
        CCLog("fusion popup not shown: the layout \"%s\" could not be loaded", kSQCombinEquipmentLayout);
        return false;
    }
    // The help button carries its help page as its tag.
    if (gui::Widget* help = seekWidgetByName("btn_help").get()) help->setTag(kSQCombinEquipmentHelpPage);
    // The three property labels stay hidden until the slots they describe hold items.
    for (const char* name : {"lab_abi_src", "lab_abi", "lab_ssqsx"}) showTouchable(seekWidgetByName(name).get(), false);
    const pgs::SPlayerBaseData& p = playerBaseData();
    const DPlayerData* player = DPlayerData::GetInstance();
    // The gold line starts with a price of 0 against the player's money. The honour-point line is
    // fixed: the per-fusion cost sqrhsw against the player's credit.
    workshop::setLabel(seekWidgetByName("lab_money").get(), workshop::format("SD_MONEY_NEED", {0u, p.money}));
    workshop::setLabel(seekWidgetByName("lab_credit").get(),
                       workshop::format("SD_CREDIT_NEED", {player->sqrhsw, player->credit}));
    addButtonHandler("equip_icon_sw", static_cast<SEL_WidgetHandler>(&SQCombinEquipment::Onequip_icon_sw));
    addButtonHandler("equip_icon", static_cast<SEL_WidgetHandler>(&SQCombinEquipment::Onequip_icon));
    addButtonHandler("btn_help", static_cast<SEL_WidgetHandler>(&SQCombinEquipment::Onbtn_help));
    addButtonHandler("btn_close", static_cast<SEL_WidgetHandler>(&SQCombinEquipment::Onbtn_close));
    addButtonHandler("btn_queren", static_cast<SEL_WidgetHandler>(&SQCombinEquipment::Onbtn_queren));
    // The state is reset before the optional pre-fill, so the pre-fill computes the other slot's
    // limits from a clean start.
    m_firstUid = m_secondUid = 0;
    m_firstPickType = m_secondPickType = kAnyType;
    m_firstPickKind = m_secondPickKind = kEitherKind;
    m_price = 0;
    OutClickClose();
    // The pre-filled piece goes through the same path as a picker choice, so slot B's picker type
    // and kind follow from it.
    if (uid != 0) SetSqCombinEquip(0, uid);
    return true;
}

void SQCombinEquipment::onShow()
{
    // The notice handler exists only while the popup is shown, and onClose removes every
    // registration of this delegate, so a fusion answer that arrives after closing is not
    // delivered here.
    if (MsgDispatcher* d = GetMsgDispatcher())
        d->RegMsgDelegate(99, this, msgdispatch_selector(SQCombinEquipment::OnRecvMsgJsonMsg));
}

void SQCombinEquipment::onClose()
{
    if (MsgDispatcher* d = GetMsgDispatcher()) d->UnregAllMsgDelegate(this);
}

// The second special property takes precedence: its shown value is the per-type value times its
// level, e.g. 5 per level at level 3 gives 15. Otherwise the first level goes to BuildSpecailDesc,
// and with neither the result is "".
std::string SQCombinEquipment::GetSqStrDesc(const ItemPtr& item)
{
    pgs::ItemEquipment* e = artifact::asEquipment(item);
    const ItemDataStruct* row = item ? item->GetConfig() : nullptr;
    if (!e || !row) return std::string();
    int rest = 0;
    // Each level call writes rest; its value is not used here.
    const uint32_t second = e->Get2SpecialLevel(rest);
    const uint32_t first = e->GetSpecialLevel(rest);
    const unsigned int type = row->equipType;
    if (second != 0) {
        // A type beyond the table of values has no value.
        const DPlayerData* player = DPlayerData::GetInstance();
        const uint32_t perLevel = row->equipType < DPlayerData::kSlotCount ? player->sq2AbilityValues[row->equipType] : 0;
        return Build2SpecailDescWithValue(type, artifact::shownPrice(artifact::mulSat(perLevel, second)));
    }
    if (first != 0) return BuildSpecailDesc(nullptr, type, static_cast<int>(first));
    return std::string();
}

// The partner's type is reset first, so an empty slot, an item that is not equipment or a missing
// config row lifts the partner's type limit. The label stays visible for any nonzero uid, even one
// that is not equipment.
void SQCombinEquipment::updateDetail(const char* iconName, unsigned long long uid, unsigned int* pickerType,
                                     const char* labelName)
{
    *pickerType = kAnyType;
    gui::Widget* label = seekWidgetByName(labelName).get();
    gui::ImageView* icon = dynamic_cast<gui::ImageView*>(seekWidgetByName(iconName).get());
    if (!label || !icon) return;
    icon->removeAllChildren();
    showTouchable(label, uid != 0);
    ItemPtr item;
    pgs::ItemEquipment* e = equipmentOf(uid, &item);
    const ItemDataStruct* row = item ? item->GetConfig() : nullptr;
    if (!e) return;
    if (UIItemImageView* view = UIItemImageView::create(item, 0, 0)) icon->addChild(view);
    if (row) *pickerType = row->equipType;
    workshop::setLabel(label, GetSqStrDesc(item));
}

void SQCombinEquipment::SetSqCombinEquip(int index, unsigned long long uid)
{
    // Each slot writes the other slot's picker type, so slot A's equipment type limits what slot B
    // can take, and the other way round.
    if (index == 0) {
        m_firstUid = uid;
        updateDetail("equip_icon_sw", m_firstUid, &m_secondPickType, "lab_abi_src");
    } else if (index == 1) {
        m_secondUid = uid;
        updateDetail("equip_icon", m_secondUid, &m_firstPickType, "lab_abi");
    } else {
        // After a fusion: what is left of the two pieces, then both slots
        // empty.
        updateDetail("equip_icon_sw", m_firstUid, &m_secondPickType, "lab_abi_src");
        updateDetail("equip_icon", m_secondUid, &m_firstPickType, "lab_abi");
        // The redraw above used the old uids, so the icons still show whatever remains of both
        // pieces. The code below then computes with empty slots: a price of 0, both kinds either,
        // and the combined label hidden.
        m_firstUid = m_secondUid = 0;
    }
    ItemPtr first, second;
    pgs::ItemEquipment* a = equipmentOf(m_firstUid, &first);
    pgs::ItemEquipment* b = equipmentOf(m_secondUid, &second);
    // Non-equipment items are dropped so that GetSqStrDesc returns "" for them.
    if (!a) first.reset();
    if (!b) second.reset();

    gui::Widget* both = seekWidgetByName("lab_ssqsx").get();
    showTouchable(both, m_firstUid != 0 && m_secondUid != 0);
    workshop::setLabel(both, GetSqStrDesc(first) + " " + GetSqStrDesc(second));

    m_price = 0;
    if (a && b) {
        const ItemDataStruct* ra = first->GetConfig();
        const ItemDataStruct* rb = second->GetConfig();
        // The price is sqrhmoney times the higher template level; a missing row counts as 0. For
        // example, 100 with levels 30 and 40 gives 4000.
        const uint32_t level = std::max(ra ? ra->level : 0u, rb ? rb->level : 0u);
        m_price = artifact::mulSat(DPlayerData::GetInstance()->sqrhmoney, level);
    }
    workshop::setLabel(seekWidgetByName("lab_money").get(),
                       workshop::format("SD_MONEY_NEED", {artifact::shownPrice(m_price), playerBaseData().money}));

    // With both slots filled, each picker keeps its slot's current kind, so a re-pick cannot
    // change it. With one slot filled, the empty slot's picker asks for the other single kind: if
    // B is EST_SQ_NOR, A's picker lists only EST_SQ_CRIDET pieces.
    if (a && b) {
        m_firstPickKind = a->getSqType();
        m_secondPickKind = b->getSqType();
    } else if (b) {
        m_firstPickKind = otherKind(*b);
        m_secondPickKind = kEitherKind;
    } else if (a) {
        m_secondPickKind = otherKind(*a);
        m_firstPickKind = kEitherKind;
    } else {
        m_firstPickKind = m_secondPickKind = kEitherKind;
    }
}

void SQCombinEquipment::Onequip_icon_sw(gui::Widget*)
{
    // The slot's current uid is passed so the picker lists it ticked and leaves it out of the
    // other cells.
    SelectEquipmentForCombin::Show(GetRootLayer(), m_firstPickKind, m_firstPickType, m_firstUid, 0);
}

void SQCombinEquipment::Onequip_icon(gui::Widget*)
{
    SelectEquipmentForCombin::Show(GetRootLayer(), m_secondPickKind, m_secondPickType, m_secondUid, 1);
}

void SQCombinEquipment::Onbtn_help(gui::Widget*) {}

void SQCombinEquipment::Onbtn_close(gui::Widget*)
{
    close(false, false);
}

void SQCombinEquipment::Onbtn_queren(gui::Widget*)
{
    // Nothing happens until both slots are filled. Gold is checked before honour points, and only
    // the first shortfall is reported.
    if (m_firstUid == 0 || m_secondUid == 0) return;
    const DPlayerData* player = DPlayerData::GetInstance();
    if (playerBaseData().money < m_price) {
        ShowKeyMessage("SYNC_SQ_COMBIN_MONEY");
    } else if (player->credit < player->sqrhsw) {
        ShowKeyMessage("SYNC_SQ_COMBIN_CREDIT");
    } else {
        const std::string tip =
            workshop::format("SYNC_SQ_COMBIN_TIP", {artifact::shownPrice(m_price), player->sqrhsw});
        // OnCombin runs only when the player chooses OK.
        ShowMessage(tip.c_str(), this, callfuncO_selector(SQCombinEquipment::OnCombin), MBT_OKCANCEL, nullptr, this);
    }
}

void SQCombinEquipment::OnCombin(CCObject*)
{
    // The buffer fits the request: about 39 fixed characters plus at most 20 digits for each uid,
    // about 79 in all. The uids travel as strings.
    char text[128];
    std::snprintf(text, sizeof text, "{\"ptype\":\"sqcombin\",\"fid\":\"%llu\",\"toid\":\"%llu\"}", m_firstUid,
                  m_secondUid);
    sendJsonMessage(text);
}

void SQCombinEquipment::OnRecvMsgJsonMsg(MsgDispatcher::MsgDelegate::MsgData& msg)
{
    pgs::S2C_JsonMsg json;
    msg.GetMsg(json);
    // Every JSON notice comes here; texts carrying a script (a NUL first)
    // are not JSON.
    if (json.json.empty() || json.json[0] == '\0') return;
    rapidjson::Document doc;
    // Text that fails to parse, or whose root is not an object, is ignored.
    if (!engine::extension::parseJsonText(doc, json.json, "server notice") || !doc.IsObject()) return;
    auto ptype = doc.FindMember("ptype");
    if (ptype == doc.MemberEnd() || !ptype->value.IsString() || std::string(ptype->value.GetString()) != "sqcombin")
        return;
    // Any index other than 0 or 1 takes the after-fusion path: the leftovers are shown and both
    // slots are emptied.
    SetSqCombinEquip(10, 0);
}

// --- Picker ---------------------------------------------------------------------------------

void SelectEquipmentForCombin::Show(UILayerEx* owner, unsigned int kind, unsigned int type,
                                    unsigned long long currentUid, int index)
{
    SelectEquipmentForCombin* picker = new SelectEquipmentForCombin();
    if (!picker->init(kind, type, currentUid, index)) {
        delete picker;
        return;
    }
    picker->doModle(owner);
    picker->release();
}

bool SelectEquipmentForCombin::init(unsigned int kind, unsigned int type, unsigned long long currentUid, int index)
{
    // The current item is searched for in the bag, then among the hero's equipment, then among the
    // mercenaries' equipment.
    if (!initPicker()) return false;
    m_kind = kind;
    m_type = type;
    m_index = index;
    dropHeader();
    DPlayerData* player = DPlayerData::GetInstance();
    ItemPtr current;
    if (currentUid != 0) {
        current = ItemManager::GetInstance()->GetItem(currentUid);
        if (!current) current = player->GetEquipment(currentUid);
        if (!current) current = player->GetMercenaryEquipment(currentUid);
    }
    // The current item is left out here and added last, ticked. Only the two single kinds pass.
    // checkType is false for worn pieces because the slot loop already filters them by type.
    auto fits = [&](const ItemPtr& item, bool checkType) {
        pgs::ItemEquipment* e = artifact::asEquipment(item);
        if (!e || item->uniqueId == currentUid) return false;
        const uint32_t k = e->getSqType();
        if (k != pgs::EST_SQ_NOR && k != pgs::EST_SQ_CRIDET) return false;
        if (checkType && m_type != kAnyType) {
            const ItemDataStruct* row = item->GetConfig();
            if (!row || row->equipType != m_type) return false;
        }
        return m_kind == kEitherKind || m_kind == k;
    };
    auto add = [&](const ItemPtr& item) {
        if (gui::CheckBox* box = addCell(item, workshop::kTltInheritSelect)) {
            box->setSelectedState(false);
            // While the slot holds an item, every other cell is disabled; only the current item's
            // cell, added ticked at the end, stays enabled.
            box->setEnabled(!current);
        }
    };
    // Worn pieces come first, then the bag, then each mercenary's inventory, where uid 0 entries
    // are skipped.
    for (unsigned int slot = 0; slot < DPlayerData::kSlotCount; ++slot) {
        if (m_type != kAnyType && slot != m_type) continue;
        ItemPtr worn = player->GetEquipmentData(slot);
        if (fits(worn, false)) add(worn);
    }
    ItemManager* store = ItemManager::GetInstance();
    for (uint64_t uid : store->GetEquipList()) {
        ItemPtr item = store->GetItem(uid);
        if (fits(item, true)) add(item);
    }
    for (const pgs::SMercenaryData& m : player->m_PlayerData.mercenaryList.mercenaries)
        for (uint64_t uid : m.baseData.inventory) {
            ItemPtr item = uid != 0 ? player->GetMercenaryEquipment(uid) : ItemPtr();
            if (fits(item, true)) add(item);
        }
    if (current)
        if (gui::CheckBox* box = addCell(current, workshop::kTltInheritSelect, true)) {
            box->setSelectedState(true);
            box->setEnabled(true);
        }
    if (gui::Widget* empty = seekWidgetByName("lbl_message").get())
        empty->setVisible(!list() || !list()->getItems() || list()->getItems()->count() == 0);
    return true;
}

void SelectEquipmentForCombin::handOver(const std::vector<uint64_t>& ticked)
{
    // The first ticked uid goes to the parent's slot; no tick passes 0, which empties that slot.
    SetSqCombinEquip(GetParent(), m_index, ticked.empty() ? 0 : ticked.front());
}
