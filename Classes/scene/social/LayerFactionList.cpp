/*
 * Shows the guilds the server lists to a player and lets them ask to join one, found a guild,
 * search for one by id or open the guild ranking. The layout is built only in
 * OnChangeDeviceOrientation, which also binds every button to OnButtonClick and asks the server
 * for the list. The replies reach the handlers registered in onEnter. OnRecvMsgFactionList
 * rebuilds the rows, and each join button carries its guild id for OnClickJoin, which asks for
 * confirmation before ConfirmJoin sends the request. When a join is accepted,
 * OnRecvMsgRequestFactionJoin stores the new guild in the player data and switches the scene
 * state.
 */
#include "Classes/scene/social/LayerFactionList.h"

#include "Classes/DPlayerData.h"
#include "Classes/TemplateData.h"
#include "Classes/TemplateData/GuildSkillVipTables.h"
#include "Classes/protocol/AccountMessages.h"
#include "Classes/protocol/GuildMessages.h"
#include "Classes/scene/social/DlgFactionRank.h"
#include "Classes/scene/main/SceneMain.h"
#include "Classes/scene/social/SocialScreenUtil.h"
#include "Classes/scene/hoverlayer/FuncAssemble.h"
#include "Classes/scene/hoverlayer/PopupMessageBox.h"
#include "Classes/scene/hoverlayer/UIHelperOverlayer.h"
#include "engine/platform/CCCommon.h"
#include "extensions/studio/GUI/UIWidgets/ScrollWidget/UIListView.h"
#include "extensions/studio/GUI/UIWidgets/UIButton.h"
#include "extensions/studio/GUI/UIWidgets/UITextField.h"

using namespace engine;
namespace pgs = protocol::game_server;

// Two-phase creation: a failed init deletes the object at once, and a good one is autoreleased, so
// the caller must retain it or add it to a parent to keep it.
LayerFactionList* LayerFactionList::create()
{
    LayerFactionList* layer = new LayerFactionList();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool LayerFactionList::init()
{
    if (!UILayerEx::init()) return false;
    // The layout stays null until OnChangeDeviceOrientation loads it, so every handler that
    // touches m_root checks it first.
    m_root = nullptr;
    return true;
}

void LayerFactionList::onEnter()
{
    UILayerEx::onEnter();
    if (MsgDispatcher* d = GetMsgDispatcher()) {
        // Both handlers are removed in onExit, so the dispatcher never calls a layer that has left
        // the scene.
        d->RegMsgDelegate(45, this, msgdispatch_selector(LayerFactionList::OnRecvMsgFactionList));
        d->RegMsgDelegate(53, this, msgdispatch_selector(LayerFactionList::OnRecvMsgRequestFactionJoin));
    }
}

void LayerFactionList::onExit()
{
    if (MsgDispatcher* d = GetMsgDispatcher()) d->UnregAllMsgDelegate(this);
    UILayerEx::onExit();
}

void LayerFactionList::OnChangeDeviceOrientation(ScreenOrientation)
{
    gui::Widget* layout = m_root;
    // When no layout can be loaded, the current one stays and no list request is sent.
    if (!SceneMain::LoadNewWidgetByScreenOrientation(layout, "club") || !layout) return;
    // The old layout is taken down before the new one is added, so only one copy of the buttons is
    // live.
    if (m_root) removeWidget(m_root);
    m_root = layout;
    addWidget(m_root);
    UIHelperOverlayer::TraverseRestore(m_root);
    TraverseAll(m_root,
                BindButtons(this, static_cast<FuncAssemble::SEL_Touch>(&LayerFactionList::OnButtonClick), true));
    // Every layout load asks again for the list, with reset set; the refresh button sends
    // C2S_RequestFactionList instead.
    pgs::C2S_JsonMsg ask;
    ask.json = "{\"ptype\":\"query_fct_lst\",\"reset\":\"true\"}";
    social::send(ask);
}

void LayerFactionList::OnButtonClick(CCObject* sender, gui::TouchEventType type)
{
    // Acting only on touch end means each tap acts once, not once per touch phase.
    if (type != gui::TOUCH_EVENT_ENDED) return;
    gui::Button* button = dynamic_cast<gui::Button*>(sender);
    if (!button) return;
    const std::string name = button->getName();
    if (name == "btn_create") {
        DlgCreateFaction::Show(this);
    } else if (name == "btn_refresh") {
        pgs::C2S_RequestFactionList ask;
        social::send(ask);
    } else if (name == "btn_ghph") {
        DlgFactionRank::Show(this);
    } else if (name == "btn_search") {
        DlgFactionSearch::Show(this);
    } else if (name == "btn_close") {
        if (SceneMain* s = SceneMain::sharedSceneMain()) s->ChangeState(MSS_ROOT);
    }
}

void LayerFactionList::OnRecvMsgFactionList(MsgData& msg)
{
    pgs::S2C_FactionInfoList list;
    // The message is decoded before the layout check, so a list that arrives before any layout
    // exists is read and then dropped.
    msg.GetMsg(list);
    if (!m_root) return;
    gui::ListView* view = dynamic_cast<gui::ListView*>(m_root->getChildByName("item_list"));
    if (!view) {
        UIHelperOverlayer::logMissingWidget(m_root, "item_list");
        return;
    }
    // Rows are replaced wholesale, so an empty list leaves the view empty.
    view->removeAllItems();
    gui::Widget* tpl = nullptr;
    // The row template is loaded for each message, and each guild gets its own clone of it.
    SceneMain::LoadNewWidgetByScreenOrientation(tpl, "club-item");
    if (!tpl) {
        CCLog("LayerFactionList: the row layout \"club-item\" is missing; the guild list stays empty");
        return;
    }
    for (const pgs::SFactionInfo& guild : list.factions) {
        gui::Widget* row = tpl->clone();
        if (!row) continue;
        social::setText(row->getChildByName("lbl_lv"), social::format("Lv.%d", static_cast<int>(guild.level)));
        social::setText(row->getChildByName("lbl_name"), guild.name);
        // The member count shows only when the level table has a row for the guild's level; for
        // example, 12 members at a level allowing 30 gives "12/30". Otherwise the label keeps the
        // template text.
        if (const SFactionLevelConfig* level = SFactionLevelConfig::GetConfig(guild.level)) {
            social::setText(row->getChildByName("lbl_count"),
                            social::format("%d/%d", static_cast<int>(guild.memberCount),
                                           static_cast<int>(level->memberCount)));
        }
        gui::Widget* join = row->getChildByName("pnl_join");
        gui::Widget* nojoin = row->getChildByName("pnl_nojoin");
        // Both panels are shown, but only the join panel takes touches.
        if (join) {
            join->setVisible(true);
            join->setEnabled(true);
        }
        if (nojoin) {
            nojoin->setVisible(true);
            nojoin->setEnabled(false);
        }
        if (gui::Button* button = dynamic_cast<gui::Button*>(social::find(row, "btn_join"))) {
            // The guild id rides on the button itself, so OnClickJoin needs no row index or
            // lookup.
            button->setUserObject(CCUint64::create(guild.factionId));
            FuncAssemble::singleton()->RegTouchEvent(
                button, this, static_cast<FuncAssemble::SEL_Touch>(&LayerFactionList::OnClickJoin));
        }
        view->pushBackCustomItem(row);
    }
}

void LayerFactionList::OnClickJoin(CCObject* sender, gui::TouchEventType type)
{
    if (type != gui::TOUCH_EVENT_ENDED) return;
    gui::Widget* button = dynamic_cast<gui::Widget*>(sender);
    // A sender that is not a widget, or one without a guild id attached, is ignored.
    CCUint64* id = button ? dynamic_cast<CCUint64*>(button->getUserObject()) : nullptr;
    if (!id) return;
    // A fresh copy of the id goes to the OK/Cancel box along with ConfirmJoin as its callback.
    ShowMessage(StringTableText("SD_FACTION_JION_OK"), this,
                static_cast<SEL_CallFuncO>(&LayerFactionList::ConfirmJoin), MBT_OKCANCEL, nullptr,
                CCUint64::create(id->getValue()));
}

void LayerFactionList::ConfirmJoin(CCObject* guildId)
{
    // Any argument that is not a CCUint64 sends nothing.
    CCUint64* id = dynamic_cast<CCUint64*>(guildId);
    if (!id) return;
    pgs::C2S_RequestJoinFaction join;
    join.factionId = id->getValue();
    social::send(join);
}

void LayerFactionList::OnRecvMsgRequestFactionJoin(MsgData& msg)
{
    pgs::S2C_RequestJoinFaction joined;
    msg.GetMsg(joined);
    DPlayerData* p = DPlayerData::GetInstance();
    // The guild and a career of 0 are written before the state change, so the guild screen reads
    // the new values.
    p->m_PlayerData.factionId = joined.factionId;
    p->m_PlayerData.factionCareer = 0;
    if (SceneMain* s = SceneMain::sharedSceneMain()) s->ChangeState(MSS_FACTION);
}

// --- Founding ---------------------------------------------------------------------

void DlgCreateFaction::Show(UILayerEx* owner)
{
    DlgCreateFaction* dialog = new DlgCreateFaction();
    if (!dialog->init()) {
        delete dialog;
        return;
    }
    // release drops the reference taken by new, so the dialog stays alive only through whatever
    // reference doModle keeps.
    dialog->doModle(owner);
    dialog->release();
}

bool DlgCreateFaction::init()
{
    // Fails when the base init fails or the layout file cannot be loaded; Show then deletes the
    // dialog.
    if (!UIPopupLayer::init() || !initRootWidget("club-create.json", true)) return false;
    addButtonHandler("btn_close", static_cast<SEL_WidgetHandler>(&DlgCreateFaction::Onbtn_close));
    addButtonHandler("btn_create", static_cast<SEL_WidgetHandler>(&DlgCreateFaction::Onbtn_create));
    return true;
}

void DlgCreateFaction::Onbtn_close(gui::Widget*)
{
    close(false, false);
}

void DlgCreateFaction::Onbtn_create(gui::Widget*)
{
    // The dialog closes before the name is checked, so a rejected name shows its message with the
    // dialog already gone.
    close(false, false);
    gui::TextField* field = dynamic_cast<gui::TextField*>(social::find(GetRootWidget(), "textFactionName"));
    if (!field) return;
    // A null field value counts as an empty name, and that empty name still goes through the
    // bad-word check.
    const std::string name = field->getStringValue() ? field->getStringValue() : "";
    if (!TemplateData::Instance()->checkBadWords(name, true)) {
        ShowKeyMessage("SD_INVALID_NAME");
        return;
    }
    pgs::C2S_CreateFaction create;
    create.name = name;
    social::send(create);
}

// --- Search -------------------------------------------------------------------------

void DlgFactionSearch::Show(UILayerEx* owner)
{
    DlgFactionSearch* dialog = new DlgFactionSearch();
    if (!dialog->init()) {
        delete dialog;
        return;
    }
    dialog->doModle(owner);
    dialog->release();
}

bool DlgFactionSearch::init()
{
    if (!UIPopupLayer::init() || !initRootWidget("club-search.json", true)) return false;
    addButtonHandler("btn_close", static_cast<SEL_WidgetHandler>(&DlgFactionSearch::Onbtn_close));
    // The search button carries this name in its layout.
    addButtonHandler("btn_create", static_cast<SEL_WidgetHandler>(&DlgFactionSearch::Onbtn_search));
    return true;
}

void DlgFactionSearch::Onbtn_close(gui::Widget*)
{
    close(false, false);
}

bool DlgFactionSearch::ParseGuildId(const std::string& text, uint32_t& high, uint32_t& low)
{
    // Splits at the first "-" only: "12-345" gives 12 and 345, while "12" or "0-5" returns false.
    // On any failure, high and low are left unchanged.
    const size_t dash = text.find('-');
    if (dash == std::string::npos) return false;
    uint32_t a = 0, b = 0;
    if (!social::parseTypedU32(text.substr(0, dash), a) || !social::parseTypedU32(text.substr(dash + 1), b))
        return false;
    if (a == 0 || b == 0) return false;
    high = a;
    low = b;
    return true;
}

void DlgFactionSearch::Onbtn_search(gui::Widget*)
{
    gui::TextField* field = dynamic_cast<gui::TextField*>(social::find(GetRootWidget(), "TextField_17"));
    if (!field) return;
    const std::string text = field->getStringValue() ? field->getStringValue() : "";
    pgs::C2S_FactionSearch search;
    // The text is parsed straight into the message fields. On failure the error shows and the
    // dialog stays open so the player can type again.
    if (!ParseGuildId(text, search.idHigh, search.idLow)) {
        ShowKeyMessage("SD02_FACTION_BAD_FACTION_ID");
        return;
    }
    social::send(search);
    // The dialog closes only after a valid id has been sent.
    close(false, false);
}
