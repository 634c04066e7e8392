/*
 * Runs the guild manor battle popup from server state messages. init disables every action button
 * and then asks for the battle home state. onEnter registers for the home state (100) and for
 * battle event notices (103), and each notice just asks for the home state again.
 * OnRecvMsgFactionBattleHome resets the popup and rebuilds it from the reply. It sets the levels,
 * manor and encourage count, and by state 0 to 4 it decides which buttons are live and whether the
 * time panel shows. Button handlers only send requests; the popup changes when the next home state
 * arrives.
 */
#include "Classes/scene/social/DlgFactionBattle.h"

#include "Classes/DPlayerData.h"
#include "Classes/TemplateData.h"
#include "Classes/TemplateData/GuildSkillVipTables.h"
#include "Classes/protocol/GuildMessages.h"
#include "Classes/scene/social/LayerFaction.h"
#include "Classes/scene/social/SocialScreenUtil.h"
#include "Classes/scene/hoverlayer/UIHelperOverlayer.h"
#include "extensions/studio/GUI/System/UIHelper.h"
#include "extensions/studio/GUI/UIWidgets/UIImageView.h"

using namespace engine;
namespace pgs = protocol::game_server;

namespace {
// These are the buttons reset disables: the four level-up buttons and the four battle actions.
const char* const kAbilityButtons[] = {"btn_uppower",   "btn_upagility", "btn_upintell", "btn_upenduran",
                                       "btn_refurbish", "btn_challenge", "btn_join",     "btn_inspire"};

// The property numbers follow the handlers: 0 is power, 1 agility, 2 intellect and 3 endurance.
void levelUp(uint32_t property)
{
    pgs::C2S_FactionPropertyLevelUp up;
    up.property = property;
    social::send(up);
}

void loadFrame(gui::Widget* widget, const char* frame)
{
    // A null widget or one that is not an image view is left unchanged; the frame is loaded as a
    // plist sprite frame.
    if (gui::ImageView* image = dynamic_cast<gui::ImageView*>(widget)) image->loadTexture(frame, gui::UI_TEX_TYPE_PLIST);
}
} // namespace

void DlgFactionBattle::Show(UILayerEx* owner)
{
    DlgFactionBattle* dialog = new DlgFactionBattle();
    if (!dialog->init()) {
        delete dialog;
        return;
    }
    dialog->doModle(owner);
    dialog->release();
}

gui::Widget* DlgFactionBattle::part(const char* name)
{
    gui::Widget* root = GetRootWidget();
    if (!root) return nullptr;
    gui::Widget* w = gui::UIHelper::seekWidgetByName(root, name);
    // Every redraw looks its widgets up again; a name the layout lacks is
    // reported the first time only and then skipped.
    if (!w && m_reportedMissing.insert(name).second) UIHelperOverlayer::logMissingWidget(root, name);
    return w;
}

bool DlgFactionBattle::init()
{
    if (!UIPopupLayer::init() || !initRootWidget("faction.json", true)) return false;
    addButtonHandler("btn_uppower", static_cast<SEL_WidgetHandler>(&DlgFactionBattle::Onbtn_uppower));
    addButtonHandler("btn_upagility", static_cast<SEL_WidgetHandler>(&DlgFactionBattle::Onbtn_upagility));
    addButtonHandler("btn_upintell", static_cast<SEL_WidgetHandler>(&DlgFactionBattle::Onbtn_upintell));
    addButtonHandler("btn_upenduran", static_cast<SEL_WidgetHandler>(&DlgFactionBattle::Onbtn_upenduran));
    addButtonHandler("btn_refurbish", static_cast<SEL_WidgetHandler>(&DlgFactionBattle::Onbtn_refurbish));
    addButtonHandler("btn_challenge", static_cast<SEL_WidgetHandler>(&DlgFactionBattle::Onbtn_challenge));
    addButtonHandler("btn_join", static_cast<SEL_WidgetHandler>(&DlgFactionBattle::Onbtn_join));
    addButtonHandler("btn_inspire", static_cast<SEL_WidgetHandler>(&DlgFactionBattle::Onbtn_inspire));
    // reset runs before the first reply, so no action is possible until a home state enables it.
    OutClickClose();
    reset();
    pgs::C2S_FactionBattleHome ask;
    social::send(ask);
    return true;
}

void DlgFactionBattle::onEnter()
{
    UIPopupLayer::onEnter();
    if (MsgDispatcher* d = GetMsgDispatcher()) {
        d->RegMsgDelegate(100, this, msgdispatch_selector(DlgFactionBattle::OnRecvMsgFactionBattleHome));
        d->RegMsgDelegate(103, this, msgdispatch_selector(DlgFactionBattle::OnRecvMsgBattleBattleEventNotify));
    }
}

void DlgFactionBattle::onExit()
{
    if (MsgDispatcher* d = GetMsgDispatcher()) d->UnregAllMsgDelegate(this);
    // Leaving the popup clears LayerFaction's battle event flag.
    LayerFaction::SetBattleEventNofity(false);
    UIPopupLayer::onExit();
}

void DlgFactionBattle::reset()
{
    for (const char* name : kAbilityButtons) {
        if (gui::Widget* b = part(name)) b->setEnabled(false);
    }
    if (gui::Widget* time = part("Image_148_0")) time->setVisible(false);
}

void DlgFactionBattle::Onbtn_uppower(gui::Widget*) { levelUp(0); }
void DlgFactionBattle::Onbtn_upagility(gui::Widget*) { levelUp(1); }
void DlgFactionBattle::Onbtn_upintell(gui::Widget*) { levelUp(2); }
void DlgFactionBattle::Onbtn_upenduran(gui::Widget*) { levelUp(3); }

void DlgFactionBattle::Onbtn_refurbish(gui::Widget*)
{
    pgs::C2S_FactionBattleSearch search;
    social::send(search);
}

void DlgFactionBattle::Onbtn_challenge(gui::Widget*)
{
    pgs::C2S_FactionBattleChallenge challenge;
    social::send(challenge);
}

void DlgFactionBattle::Onbtn_join(gui::Widget*)
{
    pgs::C2S_FactionBattleJoin join;
    social::send(join);
}

void DlgFactionBattle::Onbtn_inspire(gui::Widget*)
{
    pgs::C2S_FactionBattleEncourage encourage;
    social::send(encourage);
}

void DlgFactionBattle::OnRecvMsgBattleBattleEventNotify(MsgData&)
{
    // The notice's contents are not read; a fresh home request brings the state that redraws the
    // popup.
    pgs::C2S_FactionBattleHome ask;
    social::send(ask);
}

void DlgFactionBattle::OnRecvMsgFactionBattleHome(MsgData& msg)
{
    pgs::S2C_SyncFactionBattleHome home;
    msg.GetMsg(home);
    // reset runs first, so each state enables only its own buttons, and the time panel stays
    // hidden outside states 2 to 4.
    reset();
    social::setText(part("txt_activevalue"), social::format("%u", home.activeValue));
    social::setText(part("txt_lvpower"), social::format("Lv.%u", home.powerLevel));
    social::setText(part("txt_lvagility"), social::format("Lv.%u", home.agilityLevel));
    social::setText(part("txt_lvintell"), social::format("Lv.%u", home.intellectLevel));
    social::setText(part("txt_lvenduran"), social::format("Lv.%u", home.enduranceLevel));

    // Only the president may level properties, search or challenge.
    const bool leader = DPlayerData::GetInstance()->m_PlayerData.factionCareer == pgs::FACTION_CAREER_PRESIDENT;
    auto enable = [this](const char* name) {
        if (gui::Widget* w = part(name)) w->setEnabled(true);
    };
    if (leader) {
        for (const char* name : {"btn_uppower", "btn_upagility", "btn_upintell", "btn_upenduran"}) enable(name);
    }

    gui::Widget* manorName = part("Label_21");
    // The manor shows only when the state is not 0 and its config exists. Otherwise the name is
    // hidden and the default manor.png background loads.
    const SFactionManorConfig* manor = home.state != 0 ? SFactionManorConfig::GetConfig(home.manorId) : nullptr;
    if (manor) {
        if (manorName) manorName->setVisible(true);
        social::setText(manorName, manor->name.text());
        loadFrame(part("Image_32_0"), manor->back_path.text());
    } else {
        if (manorName) manorName->setVisible(false);
        loadFrame(part("Image_32_0"), "manor.png");
    }

    // The encourage button is live in every state and its count text is set every time. The text
    // is made visible only in states 3 and 4.
    enable("btn_inspire");
    gui::Widget* inspire = part("txt_detailinspire");
    social::setText(inspire, social::keyText("SD02_FACTION_BATTLE_ENCOURAGE", home.encourageCount));

    // showTime shows the time panel with the given picture and the hours and minutes left. It
    // captures home by reference and is used only within this call.
    auto showTime = [&](const char* frame) {
        if (gui::Widget* time = part("Image_148_0")) time->setVisible(true);
        if (gui::Widget* image = part("Image_16")) {
            image->setVisible(true);
            loadFrame(image, frame);
        }
        // "txt_min" carries the hours and "txt_sec" the minutes.
        social::setText(part("txt_min"), social::format("%u", home.hoursLeft()));
        social::setText(part("txt_sec"), social::format("%u", home.minutesLeft()));
    };
    const char* opponent = home.opponentName.c_str();
    gui::Widget* stateText = part("Label_26");
    switch (home.state) {
    // State 0, no opponent: only the leader may search.
    case 0:
        if (leader) enable("btn_refurbish");
        social::setText(stateText, StringTableText("SD02_FACTION_BATTLE_NONE"));
        break;
    // State 1, opponent found: the leader may search again or challenge, and the text names the
    // opponent with its two info values.
    case 1:
        if (leader) {
            enable("btn_refurbish");
            enable("btn_challenge");
        }
        social::setText(stateText, social::keyText("SD02_FACTION_BATTLE_SEARCH", opponent, home.opponentInfoA,
                                                   home.opponentInfoB));
        break;
    // State 2 shows only the time left, with a blank state text.
    case 2:
        showTime("remaining_time.png");
        social::setText(stateText, " ");
        break;
    // States 3 and 4 let every member join and encourage. They differ only in the text key:
    // challenge for 3 and prepare for 4.
    case 3:
    case 4:
        enable("btn_join");
        enable("btn_inspire");
        if (inspire) inspire->setVisible(true);
        showTime("entertime.png");
        social::setText(stateText, social::keyText(home.state == 3 ? "SD02_FACTION_BATTLE_CHALLENGE"
                                                                   : "SD02_FACTION_BATTLE_PREPARE",
                                                   opponent, home.opponentInfoA, home.opponentInfoB));
        break;
    // Any other state keeps only the common parts drawn above, with every state button left off.
    default: break;
    }
}
