/*
 * Runs the training popup for the mercenary at one position of the player's list; it is rebuilt
 * from the shared player data whenever it is shown. init tells the server the dialog opened and
 * asks by JSON how many ten-times trainings were used. A training button sends a request and
 * blocks further ones until a message-78 reply. A reply carrying the mercenary's id shows the
 * rolled values against the current ones. Accepting the roll sends the mercenary's id back, and
 * message 79 then writes the new values into the shared record. The JSON reply "TenTimes_result"
 * decides whether the free ten-times badge shows and what option 0's gold price reads.
 */
#include "Classes/scene/social/PetEnforce.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "Classes/CPSprite.h"
#include "Classes/DPlayerData.h"
#include "Classes/TemplateData.h"
#include "Classes/TemplateData/GuildSkillVipTables.h"
#include "Classes/TemplateData/TemplateVIPSet.h"
#include "Classes/network/ServerLink.h"
#include "Classes/protocol/AccountMessages.h"
#include "Classes/protocol/MercenaryMessages.h"
#include "Classes/scene/social/MercenaryArenaHelpers.h"
#include "Classes/scene/TaggedNodes.h"
#include "Classes/scene/hoverlayer/MainSceneHooks.h"
#include "Classes/scene/hoverlayer/PopupMessageBox.h"
#include "engine/platform/CCCommon.h"
#include "extensions/studio/GUI/UIWidgets/UILabel.h"

using namespace engine;
namespace pgs = protocol::game_server;

namespace {

const int kTagHeader = -99;
const ccColor3B kGreen = {0, 255, 0};
const ccColor3B kRed = {255, 0, 0};

// The gold price of n trainings of an option priced cost per player level.
unsigned int goldPrice(unsigned int cost, unsigned int trainings)
{
    // Multiplied in 64 bits and capped at the largest unsigned int, so cost 50 at level 40 for 10
    // trainings gives 20000, and a huge product cannot wrap.
    const unsigned long long price = 1ull * cost * petarena::playerLevel() * trainings;
    return static_cast<unsigned int>(std::min<unsigned long long>(price, 0xFFFFFFFFull));
}

} // namespace

void PetEnforce::Show(UILayerEx* owner, int mercenaryIndex)
{
    PetEnforce* dialog = new PetEnforce();
    // A dialog whose init fails is deleted before it is ever shown.
    if (!dialog->init(mercenaryIndex)) {
        delete dialog;
        return;
    }
    dialog->doModle(owner);
    // Drops the reference the new expression gave.
    dialog->release();
}

pgs::SMercenaryData* PetEnforce::mercenary() const
{
    std::vector<pgs::SMercenaryData>& list = DPlayerData::GetInstance()->m_PlayerData.mercenaryList.mercenaries;
    if (m_index < 0 || static_cast<size_t>(m_index) >= list.size()) return nullptr;
    return &list[static_cast<size_t>(m_index)];
}

bool PetEnforce::init(int mercenaryIndex)
{
    m_index = mercenaryIndex;
    // The position is checked before any layout is built, so a bad index opens nothing and only
    // logs.
    if (!mercenary()) {
        CCLog("PetEnforce: there is no mercenary at position %d of the player's list; the training does not open",
              mercenaryIndex);
        return false;
    }
    if (!UIPopupLayer::init() || !initRootWidget("partner_enforce.json", true)) return false;
    if (gui::Widget* after = seekWidgetByName("panel_after")) after->setEnabled(false);
    // m_ready gates Onbtn_enforce; it starts true, so the first training can be sent at once.
    m_ready = true;
    m_tenTimesUsed = 0;

    typedef SEL_WidgetHandler H;
    addButtonHandler("btn_close", static_cast<H>(&PetEnforce::Onbtn_close));
    addButtonHandler("btn_cancel", static_cast<H>(&PetEnforce::Onbtn_result));
    addButtonHandler("btn_accept", static_cast<H>(&PetEnforce::Onbtn_result));
    for (const char* name : {"btn_enforce_1", "btn_enforce_2", "btn_enforce_3", "btn_enforce_4"})
        addButtonHandler(name, static_cast<H>(&PetEnforce::Onbtn_enforce));
    if (gui::CheckBox* box = tenTimesBox()) {
        box->setSelectedState(false);
        box->addEventListenerCheckBox(this, static_cast<gui::SEL_SelectedStateEvent>(&PetEnforce::OnChkClick));
    }
    // The free badge stays hidden until the server's ten-times answer arrives.
    if (gui::Widget* free = seekWidgetByName("img_free")) free->setVisible(false);

    unsigned int current = 0, next = 0, progress = 0;
    // Only the VIP level is kept; OnChkClick uses it to look up the ten-times rule.
    m_vipLevel = DPlayerData::GetInstance()->getCurrentVipLevel(current, next, progress);
    OutClickClose();
    RegJsonMsgHander("TenTimes_result", this, jsonmsg_selector(PetEnforce::OnTenTimesResult));

    pgs::C2S_MercenaryEnforceOk opened;
    // The same message type later carries the mercenary's id when a roll is accepted; here it
    // carries the dialog-opened code.
    opened.code = pgs::C2S_MercenaryEnforceOk::kDialogOpened;
    g_SendMsg(&opened);
    pgs::C2S_JsonMsg ask;
    ask.json = "{\"ptype\":\"TenTimes_ask\"}";
    g_SendMsg(&ask);
    return true;
}

void PetEnforce::onEnter()
{
    UIPopupLayer::onEnter();
    if (MsgDispatcher* d = GetMsgDispatcher()) {
        d->RegMsgDelegate(78, this, msgdispatch_selector(PetEnforce::OnRecvMsgMercenaryEnforce));
        d->RegMsgDelegate(79, this, msgdispatch_selector(PetEnforce::OnSyncMercenaryUpdateProp4));
        d->RegMsgDelegate(99, this, msgdispatch_selector(PetEnforce::OnRecvJsonMsg));
    }
}

void PetEnforce::onExit()
{
    if (MsgDispatcher* d = GetMsgDispatcher()) d->UnregAllMsgDelegate(this);
    UIPopupLayer::onExit();
}

gui::CheckBox* PetEnforce::tenTimesBox()
{
    return dynamic_cast<gui::CheckBox*>(seekWidgetByName("btn_enforce_1:checkbox").get());
}

bool PetEnforce::tenTimesSelected()
{
    gui::CheckBox* box = tenTimesBox();
    return box && box->getSelectedState();
}

void PetEnforce::showCurrentValues()
{
    const pgs::SMercenaryData* m = mercenary();
    if (!m) return;
    for (unsigned int i = 0; i < 4; ++i)
        petarena::setText(seekWidgetByName(petarena::numbered("lbl_%d", i + 1).c_str()),
                          std::to_string(m->baseData.property4[i]));
}

void PetEnforce::onShow()
{
    const pgs::SMercenaryData* m = mercenary();
    if (!m) return;
    if (gui::Widget* after = seekWidgetByName("panel_after")) after->setEnabled(false);
    if (gui::Widget* before = seekWidgetByName("panel_before")) before->setEnabled(true);
    if (gui::Widget* header = seekWidgetByName("header_img")) {
        header->setVisible(true);
        tagged::remove(header, kTagHeader);
        if (CPSprite* picture = petarena::framedMercenary(m->baseData.id, 0.6f, 1.35f)) {
            const CCSize size = header->getSize();
            picture->setPosition(CCPoint(size.width / 2, size.height / 2));
            tagged::add(header, picture, 1, kTagHeader);
        }
    }
    if (const SMercenaryCfg* row = SMercenaryManager::GetMercenaryCfg(m->baseData.id)) {
        petarena::setText(seekWidgetByName("lbl_name"),
                          petarena::format("MER_NAME_TIP2", petarena::playerLevel(), row->name.c_str()));
        petarena::setText(seekWidgetByName("lbl_job"),
                          petarena::format("SD_RACE", mainscene::getRaceStr(static_cast<int>(row->race)).c_str()));
        // Race 0 is the warrior and 1 the mage; any other race gets the priest's main-property
        // text.
        const char* mainProperty = row->race == 0   ? "SD_Warrior_MainPro"
                                   : row->race == 1 ? "SD_Mage_MainPro"
                                                    : "SD_Priest_MainPro";
        petarena::setText(seekWidgetByName("main_prop"), StringTableText(mainProperty));
    }
    showCurrentValues();
    const unsigned int trainings = tenTimesSelected() ? 10 : 1;
    for (unsigned int option = 0; option < kOptions; ++option) {
        if (gui::Widget* button = seekWidgetByName(petarena::numbered("btn_enforce_%d", option + 1).c_str()))
            button->setTag(static_cast<int>(option));
        const SMercenaryEnForceCfg* cfg = SMercenaryManager::GetMercenaryEnForceCfg(static_cast<int>(option));
        if (!cfg) continue;
        gui::Widget* label = seekWidgetByName(petarena::numbered("lbl_coin_cost%d", option + 1).c_str());
        // A non-zero money type shows the option's cost as diamonds, unscaled. Gold is scaled by
        // player level and by 10 when the ten-times box is ticked.
        if (cfg->moneytype != 0)
            petarena::setText(label, petarena::format("MERC_CRIS_TXT", cfg->cost));
        else
            petarena::setText(label, petarena::format("MERC_GOLD_TXT", goldPrice(cfg->cost, trainings)));
    }
}

void PetEnforce::Onbtn_enforce(gui::Widget* button)
{
    const pgs::SMercenaryData* m = mercenary();
    if (!m_ready || !m || !button) return;
    const int option = button->getTag();
    // A button never shown through onShow may carry any tag, so the range is checked before
    // sending.
    if (option < 0 || option >= static_cast<int>(kOptions)) {
        CCLog("PetEnforce: the training button \"%s\" carries option %d, not 0 to 3; nothing is sent",
              button->getName(), option);
        return;
    }
    pgs::C2S_MercenaryEnforce enforce;
    enforce.setTraining(m->baseData.id, static_cast<uint32_t>(option), tenTimesSelected());
    g_SendMsg(&enforce);
    // Blocks further requests until the server sends a roll or kMayTrainAgain.
    m_ready = false;
    petarena::setText(seekWidgetByName("lbl_coin_cost4"), StringTableText("YBFZ_NAME_ENFORCE_200"));
}

void PetEnforce::OnRecvMsgMercenaryEnforce(MsgData& msg)
{
    pgs::S2C_MercenaryEnforce roll;
    msg.GetMsg(roll);
    const pgs::SMercenaryData* m = mercenary();
    // The reply's code is either the mercenary's id, meaning a roll, or one of the special codes.
    // An id check comes first, so a roll for this mercenary is never read as a special code.
    if (m && roll.code == m->baseData.id) {
        m_ready = true;
        if (gui::Widget* after = seekWidgetByName("panel_after")) after->setEnabled(true);
        if (gui::Widget* before = seekWidgetByName("panel_before")) before->setEnabled(false);
        for (unsigned int i = 0; i < 4; ++i) {
            gui::Widget* label = seekWidgetByName(petarena::numbered("lbl_%d_new", i + 1).c_str());
            const uint32_t v = roll.property4[i], c = m->baseData.property4[i];
            char text[48];
            if (v > c) {
                // Shows each new value with its change against the current one: 130 over 120 reads
                // "130(+10)" in green, and 110 reads "110(-10)" in red.
                std::snprintf(text, sizeof text, "%u(+%u)", v, v - c);
                if (label) label->setColor(kGreen);
            } else if (v < c) {
                std::snprintf(text, sizeof text, "%u(-%u)", v, c - v);
                if (label) label->setColor(kRed);
            } else {
                std::snprintf(text, sizeof text, "%u", v);
                if (label) label->setColor(ccWHITE);
            }
            petarena::setText(label, text);
        }
    } else if (roll.code == pgs::S2C_MercenaryEnforce::kMayTrainAgain) {
        m_ready = true;
    } else if (roll.code == pgs::S2C_MercenaryEnforce::kNextTrainingFree) {
        petarena::setText(seekWidgetByName("lbl_coin_cost4"), StringTableText("YBFZ_NAME_ENFORCE_FREE"));
    } else if (roll.code == pgs::S2C_MercenaryEnforce::kNextTrainingCosts) {
        petarena::setText(seekWidgetByName("lbl_coin_cost4"), StringTableText("YBFZ_NAME_ENFORCE_200"));
    }
}

void PetEnforce::Onbtn_result(gui::Widget* button)
{
    if (gui::Widget* after = seekWidgetByName("panel_after")) after->setEnabled(false);
    if (gui::Widget* before = seekWidgetByName("panel_before")) before->setEnabled(true);
    const pgs::SMercenaryData* m = mercenary();
    // Both cancel and accept go back to the first panel; only accept sends anything.
    if (!button || !m || std::string(button->getName()) != "btn_accept") return;
    pgs::C2S_MercenaryEnforceOk accept;
    // The record's values change only when message 79 arrives, not here.
    accept.code = m->baseData.id;
    g_SendMsg(&accept);
}

void PetEnforce::OnSyncMercenaryUpdateProp4(MsgData& msg)
{
    pgs::S2C_MercenaryUpdateProp4 update;
    msg.GetMsg(update);
    pgs::SMercenaryData* m = mercenary();
    // Updates from other mercenaries are ignored.
    if (!m || update.mercenaryId != m->baseData.id) return;
    std::copy(update.property4, update.property4 + 4, m->baseData.property4);
    showCurrentValues();
}

void PetEnforce::OnRecvJsonMsg(MsgData& msg)
{
    pgs::S2C_JsonMsg json;
    msg.GetMsg(json);
    HandleJsonMsg(json);
}

void PetEnforce::showOptionZeroGold(unsigned int trainings)
{
    // Only option 0 is redrawn, and only when it is priced in gold.
    const SMercenaryEnForceCfg* cfg = SMercenaryManager::GetMercenaryEnForceCfg(0);
    if (!cfg || cfg->moneytype != 0) return;
    petarena::setText(seekWidgetByName("lbl_coin_cost1"),
                      petarena::format("MERC_GOLD_TXT", goldPrice(cfg->cost, trainings)));
}

void PetEnforce::OnTenTimesResult(const rapidjson::Value& data)
{
    unsigned int used = 0;
    if (data.IsObject()) {
        auto member = data.FindMember("ten_times");
        // A missing or non-integer "ten_times" counts as 0 used; other values are clamped to 0
        // through the unsigned int range.
        if (member != data.MemberEnd() && member->value.IsInt64())
            used = static_cast<unsigned int>(std::max<int64_t>(0, std::min<int64_t>(member->value.GetInt64(), 0xFFFFFFFFll)));
    }
    m_tenTimesUsed = used;
    gui::Widget* free = seekWidgetByName("img_free");
    if (used >= kFreeTenTimes) {
        if (free) free->setVisible(false);
        // With the free ones used up the box is unticked, so option 0 shows the single-training
        // price.
        if (gui::CheckBox* box = tenTimesBox()) box->setSelectedState(false);
        showOptionZeroGold(tenTimesSelected() ? 10 : 1);
    } else {
        // While free ones remain, the label shows how many are left: kFreeTenTimes less those
        // used.
        petarena::setText(seekWidgetByName("Label_20"), petarena::format("TEN_TIMES_FREE", kFreeTenTimes - used));
        if (free) free->setVisible(true);
    }
}

void PetEnforce::OnChkClick(CCObject*, gui::CheckBoxEventType event)
{
    const bool selected = event == gui::CHECKBOX_STATE_EVENT_SELECTED;
    const VIPSet* vip = TemplateVIPSet::GetVIPSet(m_vipLevel);
    // A missing VIP row does not block. A row whose ten-times allowance is 0 refuses the tick once
    // the free ones are used up.
    if (vip && vip->tenmercenaryCulture == 0 && m_tenTimesUsed >= kFreeTenTimes) {
        if (gui::Widget* free = seekWidgetByName("img_free")) free->setVisible(false);
        if (gui::CheckBox* box = tenTimesBox()) box->setSelectedState(false);
        ShowKeyMessage("SYNC_CREDIT_TEN_MERCENARY_CULTURE");
        return;
    }
    if (m_tenTimesUsed >= kFreeTenTimes)
        showOptionZeroGold(selected ? 10 : 1);
    else
        showOptionZeroGold(selected ? 0 : 1);
}

void PetEnforce::Onbtn_close(gui::Widget*)
{
    close(false, false);
}
