/*
 * Shows the battle-power ranking for one of three races; the tab number is always one more than
 * the race it asks for. init marks the player's race tab. onEnter registers for the JSON channel
 * (message 99) and asks for that tab, and each tab button asks again through selectTab. Every
 * reply passes through ApplyReply. It ignores anything but a parsed "bpranklist" object, empties
 * the list, and redraws the player's own line from local data plus the reply's title and rank.
 * Then it adds one cloned row per listed player, in array order. Titles and heads carry fixed
 * tags, so each reply replaces what the last one drew rather than stacking on it.
 */
#include "Classes/scene/social/DlgBattlePowerRank.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>

#include <rapidjson/document.h>

#include "Classes/CPSprite.h"
#include "Classes/DPlayerData.h"
#include "Classes/SpriteBuilders.h"
#include "Classes/TemplateData.h"
#include "Classes/scene/battle/BattleDialogSupport.h"
#include "Classes/network/ServerLink.h"
#include "Classes/protocol/AccountMessages.h"
#include "Classes/scene/main/JsonFields.h"
#include "Classes/scene/social/MercenaryArenaHelpers.h"
#include "Classes/scene/TaggedNodes.h"
#include "Classes/scene/hoverlayer/FuncAssemble.h"
#include "Classes/ui_custom/CCStaticRichText.h"
#include "Classes/utility/TextFormat.h"
#include "engine/platform/CCCommon.h"
#include "extensions/studio/GUI/System/UIHelper.h"
#include "extensions/studio/GUI/UIWidgets/ScrollWidget/UIListView.h"
#include "extensions/studio/GUI/UIWidgets/UIButton.h"
#include "extensions/studio/Json/JsonTextParser.h"

using namespace engine;
namespace pgs = protocol::game_server;

namespace {

// Index i of kTabButtons is tab i+1, which asks for race i.
const unsigned int kTabs = 3;
const char* const kTabButtons[kTabs] = {"btn_pvp", "btn_rank", "btn_rank_0"};
// The first three rows get these medals, in this order.
const char* const kMedals[3] = {"img_mingci", "Image_yin", "Image_tong"};

// An integer member held to the range of int, as the texts show it.
int heldInt(const rapidjson::Value& object, const char* name)
{
    // The 64-bit member is clamped to int rather than wrapped: 3000000000 becomes 2147483647 and
    // -3000000000 becomes -2147483648.
    return static_cast<int>(std::max<int64_t>(INT_MIN, std::min<int64_t>(INT_MAX, battleui::jsonInt(object, name))));
}

// A rich text shows at least a blank.
std::string orBlank(const std::string& text)
{
    return text.empty() ? std::string(" ") : text;
}

// The title rich text under the parent, replacing the one an earlier reply
// put there.
void putTitle(gui::Widget* parent, const std::string& text, const CCPoint& position)
{
    if (!parent) return;
    // The earlier title is found by kTagTitle and removed first, so repeated replies leave exactly
    // one title.
    tagged::remove(parent, DlgBattlePowerRank::kTagTitle);
    UIStaticRichText* title = UIStaticRichText::createWithString(orBlank(text).c_str(), 0, 0);
    if (!title) return;
    // Anchored at its right-middle, so the position marks where the title ends.
    title->setAnchorPoint(CCPoint(1.0f, 0.5f));
    title->setPosition(position);
    parent->addChild(title, 999, DlgBattlePowerRank::kTagTitle);
}

// The head picture of a race and sex at the centre of the widget,
// replacing an earlier one.
void putHead(gui::Widget* holder, int race, int sex)
{
    if (!holder) return;
    // The holder is shown even when no head sprite can be made; it is then left empty after the
    // old head is removed.
    holder->setVisible(true);
    tagged::remove(holder, DlgBattlePowerRank::kTagHead);
    if (CPSprite* head = MakeHeroHeadIcon(race, sex)) {
        const CCSize size = holder->getSize();
        head->setPosition(CCPoint(size.width / 2, size.height / 2));
        tagged::add(holder, head, 0, DlgBattlePowerRank::kTagHead);
    }
}

std::string rankLevelAndName(int level, const std::string& name)
{
    // An empty name becomes a single blank through orBlank, so the text always has something after
    // the level.
    return safeFormat("Lv.%d %s", {level, orBlank(name)});
}

} // namespace

void DlgBattlePowerRank::Show(UILayerEx* owner)
{
    DlgBattlePowerRank* dialog = new DlgBattlePowerRank();
    // On a failed init the object is deleted directly and nothing is shown.
    if (!dialog->init()) {
        delete dialog;
        return;
    }
    dialog->doModle(owner);
    dialog->release();
}

bool DlgBattlePowerRank::init()
{
    if (!UIPopupLayer::init() || !initRootWidget("fighting.json", true)) return false;
    // The tab marked is the race the opening request asks for: the
    // player's own.
    const unsigned int race = DPlayerData::GetInstance()->m_PlayerData.playerFullData.playerBaseData.race;
    // Races 0 to 2 mark tabs 1 to 3; for example, race 2 marks tab 3 (btn_rank_0). A race of 3 or
    // above falls back to tab 1, and the opening request then asks for race 0.
    changeBtnStatus(race < kTabs ? race + 1 : 1);
    typedef SEL_WidgetHandler H;
    addButtonHandler("Button_60_0", static_cast<H>(&DlgBattlePowerRank::Onbtn_close));
    addButtonHandler("btn_pvp", static_cast<H>(&DlgBattlePowerRank::Onbtn_warrior));
    addButtonHandler("btn_rank", static_cast<H>(&DlgBattlePowerRank::Onbtn_mage));
    addButtonHandler("btn_rank_0", static_cast<H>(&DlgBattlePowerRank::Onbtn_hunter));
    return true;
}

void DlgBattlePowerRank::onEnter()
{
    UIPopupLayer::onEnter();
    // The delegate is registered before the request goes out, and each entry sends the request for
    // the marked tab again.
    if (MsgDispatcher* d = GetMsgDispatcher())
        d->RegMsgDelegate(99, this, msgdispatch_selector(DlgBattlePowerRank::OnRecvJsonMsg));
    sendRequest(m_tab - 1);
}

void DlgBattlePowerRank::onShow()
{
    changeBtnStatus(m_tab);
}

void DlgBattlePowerRank::onExit()
{
    if (MsgDispatcher* d = GetMsgDispatcher()) d->UnregAllMsgDelegate(this);
    UIPopupLayer::onExit();
}

void DlgBattlePowerRank::sendRequest(unsigned int race)
{
    char text[64];
    // The race is sent as a quoted string: race 1 gives {"ptype":"bpranklist", "race":"1"}. An
    // unsigned value has at most ten digits, so the text fits in 64 bytes.
    std::snprintf(text, sizeof text, "{\"ptype\":\"bpranklist\", \"race\":\"%u\"}", race);
    pgs::C2S_JsonMsg msg;
    msg.json = text;
    g_SendMsg(&msg);
}

void DlgBattlePowerRank::changeBtnStatus(unsigned int tab)
{
    // Tab 0 or a tab above 3 is ignored and m_tab keeps its value; a button missing from the
    // layout is skipped.
    if (tab < 1 || tab > kTabs) return;
    m_tab = tab;
    for (unsigned int i = 0; i < kTabs; ++i) {
        gui::Button* button = dynamic_cast<gui::Button*>(seekWidgetByName(kTabButtons[i]).get());
        if (!button) continue;
        // For example, tab 2 matches index 1, so btn_rank is the dimmed, untouchable one.
        const bool selected = i + 1 == tab;
        button->setTouchEnabled(!selected);
        button->setBright(!selected);
    }
}

void DlgBattlePowerRank::selectTab(unsigned int tab)
{
    // Clicking the marked tab sends nothing. Nothing guards against pending requests, so each
    // switch sends its own request and each reply redraws.
    if (tab == m_tab) return;
    changeBtnStatus(tab);
    sendRequest(tab - 1);
}

void DlgBattlePowerRank::Onbtn_warrior(gui::Widget*)
{
    selectTab(1);
}

void DlgBattlePowerRank::Onbtn_mage(gui::Widget*)
{
    selectTab(2);
}

void DlgBattlePowerRank::Onbtn_hunter(gui::Widget*)
{
    selectTab(3);
}

void DlgBattlePowerRank::Onbtn_close(gui::Widget*)
{
    close(false, false);
}

void DlgBattlePowerRank::OnRecvJsonMsg(MsgData& msg)
{
    // Message 99 carries any JSON notice; ApplyReply decides whether it is a ranking.
    pgs::S2C_JsonMsg json;
    msg.GetMsg(json);
    ApplyReply(json.json);
}

void DlgBattlePowerRank::ApplyReply(const std::string& text)
{
    rapidjson::Document reply;
    // A parse failure, a non-object or another ptype leaves the popup untouched.
    if (!engine::extension::parseJsonText(reply, text, "server notice") || !reply.IsObject() ||
        battleui::jsonString(reply, "ptype") != "bpranklist")
        return;
    const rapidjson::Value* found = jsonfield::member(reply, "data");
    // A missing or non-object data member is replaced by a static Null value, so the lookups below
    // never read through a null pointer.
    static const rapidjson::Value kNone;
    const rapidjson::Value& data = found && found->IsObject() ? *found : kNone;

    gui::Widget* root = GetRootWidget();
    if (!root) return;
    // The list is emptied first: its rows carry names the own line uses too.
    gui::ListView* list = dynamic_cast<gui::ListView*>(petarena::findQuiet(root, "pvp_list"));
    if (list) list->removeAllItems();

    // The own line comes from the local player record, apart from the title and rank, which come
    // from the reply.
    DPlayerData* player = DPlayerData::GetInstance();
    const pgs::SPlayerBaseData& b = player->m_PlayerData.playerFullData.playerBaseData;
    putHead(petarena::findQuiet(root, "Panel_13"), static_cast<int>(b.race), static_cast<int>(b.sex));
    petarena::setText(petarena::findQuiet(root, "Label_70_0"), rankLevelAndName(static_cast<int>(b.level), b.name));
    petarena::setText(petarena::findQuiet(root, "Label_72"), " ");
    putTitle(root, battleui::jsonString(data, "title"), CCPoint(500, 750));
    petarena::setText(petarena::findQuiet(root, "Label_70_1_2_3"),
                      battleui::keyText("SD2_BattlePower",
                                        player->m_PlayerData.playerStatus.abilityData[pgs::ABILITY_TYPE_BATTLE_POWER]));
    // A rank below 1 shows the no-rank text; 1 and above shows the rank number.
    const int myRank = heldInt(data, "myrank");
    petarena::setText(petarena::findQuiet(root, "Label_70_1_3"), myRank < 1
                                                                     ? std::string(StringTableText("SD2_RankNoIdx"))
                                                                     : battleui::keyText("SD2_RankIdx", myRank));
    petarena::setText(petarena::findQuiet(root, "Label_70"), b.selfIntroduce);

    const rapidjson::Value* entries = jsonfield::member(data, "list");
    // Without the list widget or a list array, the own line stays drawn and no rows are added.
    if (!list || !entries || !entries->IsArray()) return;
    // The row layout is loaded on every reply, and each row is a clone of it.
    gui::Widget* model = FuncAssemble::singleton()->LoadWidgetFromJsonFile("fighting_item.json");
    if (!model) {
        CCLog("DlgBattlePowerRank: the row layout \"fighting_item.json\" cannot be loaded; the ranking is not listed");
        return;
    }
    const FuncAssemble::SEL_Touch view = static_cast<FuncAssemble::SEL_Touch>(&DlgBattlePowerRank::OnClickViewPlayer);
    for (rapidjson::SizeType i = 0; i < entries->Size(); ++i) {
        const rapidjson::Value& entry = (*entries)[i];
        gui::Widget* row = model->clone();
        // A failed clone skips that player but keeps its index, so later rows still show their
        // array position as rank.
        if (!row) continue;
        if (gui::Widget* head = petarena::find(row, "Image_16")) {
            putHead(head, heldInt(entry, "race"), heldInt(entry, "sex"));
            head->setTouchEnabled(true);
            FuncAssemble::singleton()->RegTouchEvent(head, this, view);
            // The player id rides on the head as its user object, for OnClickViewPlayer.
            head->setUserObject(
                CCUint64::create(static_cast<unsigned long long>(battleui::jsonId(entry, "playerId"))));
        }
        petarena::setText(petarena::find(row, "lab_merbp"),
                          battleui::keyText("SD2_MercBattlePower", heldInt(entry, "merBattlePower")));
        petarena::setText(petarena::find(row, "Label_70"),
                          rankLevelAndName(heldInt(entry, "level"), battleui::jsonString(entry, "name")));
        putTitle(row, battleui::jsonString(entry, "title"), CCPoint(400, 110));
        petarena::setText(petarena::find(row, "Label_70_1_2"),
                          battleui::keyText("SD2_BattlePower", heldInt(entry, "battlePower")));
        // The rank shown is the array position plus one, not a field of the entry, so the order of
        // the server's array is the ranking.
        petarena::setText(petarena::find(row, "Label_70_1"),
                          battleui::keyText("SD2_RankIdx", static_cast<unsigned int>(i + 1)));
        petarena::setText(petarena::find(row, "Label_70_2"), battleui::jsonString(entry, "selfIntro"));
        // Only entries 0, 1 and 2 show a medal, each its own.
        for (unsigned int m = 0; m < 3; ++m)
            if (gui::Widget* medal = petarena::find(row, kMedals[m])) medal->setVisible(i == m);
        list->pushBackCustomItem(row);
    }
}

void DlgBattlePowerRank::OnClickViewPlayer(CCObject* sender, gui::TouchEventType event)
{
    // Only a finished touch opens the view; a head without a CCUint64 user object does nothing.
    if (event != gui::TOUCH_EVENT_ENDED) return;
    gui::Widget* head = dynamic_cast<gui::Widget*>(sender);
    CCUint64* id = head ? dynamic_cast<CCUint64*>(head->getUserObject()) : nullptr;
    if (id) petarena::ShowPlayerView(GetRootLayer(), id->getValue());
}
