// The HUD's notice hub, the chat store with its banners, the chat widget
// lent to a battle screen, the loudspeaker and voice popups, and the view of
// another player with the chat player list, driven through the main-scene
// harness and the fake game server.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "Classes/CPSprite.h"
#include "Classes/network/ServerLink.h"
#include "Classes/protocol/ArenaMessages.h"
#include "Classes/protocol/GuildMessages.h"
#include "Classes/protocol/ItemMessages.h"
#include "Classes/protocol/MercenaryMessages.h"
#include "Classes/scene/main/ChatWidget.h"
#include "Classes/scene/hoverlayer/ImplHelperOverlayer.h"
#include "Classes/protocol/AccountMessages.h"
#include "Classes/scene/main/DlgMailBox.h"
#include "Classes/scene/battle/DlgBattleEnd.h"
#include "Classes/scene/battle/DlgBattleFieldReady.h"
#include "Classes/scene/battle/DlgBattleList.h"
#include "Classes/scene/battle/DlgEliteFbMap.h"
#include "Classes/scene/activities/DlgGift.h"
#include "Classes/scene/battle/DlgEliteTeamers.h"
#include "Classes/scene/main/DlgViewPlayer.h"
#include "Classes/scene/main/QuickBattleInfo.h"
#include "Classes/scene/main/PopupSendSuona.h"
#include "Classes/scene/main/PopupSendVoice.h"
#include "Classes/scene/TaggedNodes.h"
#include "Classes/ui_custom/CCStaticRichText.h"
#include "Classes/utility/AudioDevice.h"
#include "Classes/utility/AudioPlayer.h"
#include "extensions/studio/GUI/UIWidgets/ScrollWidget/UIScrollView.h"
#include "extensions/studio/GUI/UIWidgets/UIButton.h"
#include "tests/Classes/utility/AudioTestSupport.h"
#include "tests/support/EnvironmentGuard.h"
#include "tests/support/MainSceneHarness.h"
#include "tools/tables/SampleTables.h"

namespace chat_screen_test {

using namespace mainscenetest;
namespace pgs = protocol::game_server;
using engine::gui::Widget;

namespace {

// A battle screen stand-in that borrows the chat widget.
class ChatHostLayer : public UILayerEx, public ChatHost {
public:
    // Follows the engine's two-step construction: a layer whose init fails is deleted and null is
    // returned, otherwise it is autoreleased and the caller must add it to a parent to keep it
    // alive, as lend does with the scene.
    static ChatHostLayer* create()
    {
        ChatHostLayer* layer = new ChatHostLayer();
        if (layer->init()) {
            layer->autorelease();
            return layer;
        }
        delete layer;
        return nullptr;
    }
    // Records the mode the chat widget asks for in chat, so a test can see which view the
    // fight-log and chat buttons chose. It then passes the mode on to the root's chat widget so
    // the widget's own panels follow; without a root only the flag changes.
    void SetChatMode(bool on) override
    {
        chat = on;
        if (LayerRoot* root = LayerRoot::sharedLayerRoot()) root->SetChatWidgetChatMode(on);
    }
    // The last mode the widget set through SetChatMode; lend sets it to true, and the widget's
    // buttons flip it.
    bool chat = false;
};

// Builds a chatmsg notice by plain concatenation with no escaping, so who and txt must already be
// valid JSON string content: the tests pass "\\r\\n" to get a real line break in the notice. The
// level is always 12, which is where the player list's "Lv12Same" comes from.
std::string chatJson(uint64_t whoid, int type, const std::string& who, const std::string& txt, int vip = 0)
{
    return "{\"ptype\":\"chatmsg\",\"data\":{\"whoid\":" + std::to_string(whoid) + ",\"type\":" + std::to_string(type) +
           ",\"who\":\"" + who + "\",\"txt\":\"" + txt + "\",\"vip\":" + std::to_string(vip) +
           ",\"level\":12,\"icon\":1,\"newb\":\"\"}}";
}

// The id the tests give to lines the player wrote. Later tests expect such a line to be filed
// under the current private partner only and to be left out of the chat player list.
const uint64_t kSelf = 0x1000000000000042ull;

} // namespace

class ChatTest : public MainSceneTest {
protected:
    // The world, guild and private chat stores belong to SceneMain and are not reset by the base
    // setup, so each test starts by emptying them. The fatal-failure check stops here when the
    // base setup failed, before the empty scene is touched. The base strings go in last so every
    // test sees the same texts.
    void SetUp() override
    {
        MainSceneTest::SetUp();
        if (HasFatalFailure()) return;
        SceneMain::getChatInfoList().clear();
        SceneMain::getClubChatInfoList().clear();
        SceneMain::getPrivateChatInfoMap().clear();
        strings(baseStrings());
    }

    // Test values for the texts the screens read, chosen so a filled-in value can be read back.
    // For example "need %u diamonds" with a price of 10 becomes "need 10 diamonds". One test
    // copies this list and edits some entries, so its keys must stay as they are.
    static std::vector<std::pair<std::string, std::string>> baseStrings()
    {
        return {{"VIP_CHAT_MESSAGE", "[%d]%s%s: %s"},
                 {"SD_CHAT_CLUB_BX", "[guild]"},
                 {"FRIENDS_SAY_NAME", " whispers"},
                 {"SD_CHAT_CLUB_ERR", "no guild"},
                 {"SD_INVALID_NAME", "bad word"},
                 {"SD_CHAT_TOO_LONG", "too long"},
                 {"SD_Barrage_Msg_Null", "empty horn"},
                 {"CRISTAL_NOT", "need %u diamonds"},
                 {"SD_LABA_FREE_TIEM", "free %u"},
                 {"SYNC_PROP_SQ2_3", "Sq2 three"},
                 {"SYNC_PROP_SQ2_1", "Sq2 one"},
                 {"SYNC_PROP_TYPE_CREDIT", "Credit"},
                 {"SD_Quick_BuyBagCapacity", "buy %d for %d"},
                 {"FRIENDS_RET_2", "friend answer two"},
                 {"SD_FACTION_NAME_VIEWP", "guild %s"},
                 {"ABILITY_TYPE_BATTLE_POWER", "Power"},
                 {"FRIENDS_BTN_APPLY", "Apply"}};
    }

    void TearDown() override
    {
        if (LayerRoot* root = LayerRoot::sharedLayerRoot()) root->SetChatWidgetFather(nullptr, 0);
        MainSceneTest::TearDown();
    }

    LayerRoot* root() { return LayerRoot::sharedLayerRoot(); }
    Chat_Widget* chat() { return root()->GetChatWidget(); }

    // Sends the notice, then a marker notice, and waits for the marker: the
    // notice has then been handled.
    void deliverJson(const std::string& json)
    {
        // The counter is static, so it keeps counting across calls and across tests and each
        // marker value is new. The first call waits for 1001, the next for 1002. The wait works
        // only because the fake server delivers frames in order and the client handles them in
        // order, so once the marker's field changes the earlier notice has been handled too.
        static uint32_t mark = 1000;
        const uint32_t expected = ++mark;
        server->sendJson(json);
        server->sendJson("{\"ptype\":\"pointexall\",\"data\":[{\"type\":\"belitenum\",\"value\":" +
                         std::to_string(expected) + "}]}");
        // Inside a void helper, ASSERT_TRUE returns only from the helper. A timed-out wait fails
        // the test and prints the notice, but the caller's later checks still run.
        ASSERT_TRUE(waitUntil([&] { return DPlayerData::GetInstance()->elitebuynum == expected; })) << json;
    }
    template <class M>
    void deliver(const M& msg)
    {
        // The binary message goes first, then a harmless prichatnew notice and the marker through
        // deliverJson. Once the marker arrives, the binary message has been handled as well.
        server->send(msg);
        deliverJson("{\"ptype\":\"prichatnew\",\"data\":0}");
    }

    // Lends the chat widget to a stand-in battle screen of that state.
    ChatHostLayer* lend(int mode)
    {
        // The host goes under the scene at z order 5 and the scene keeps it alive. The widget is
        // lent with the given screen state, then chat mode is switched on, so the chat panel
        // rather than the fight log is what the host shows. The test that lends must take the
        // widget back and remove the host.
        ChatHostLayer* host = ChatHostLayer::create();
        sceneMain()->addChild(host, 5);
        root()->SetChatWidgetFather(host, mode);
        host->SetChatMode(true);
        return host;
    }

    void pressIn(Widget* w)
    {
        // tap needs the TouchGroup that dispatches touches to the widget, so this climbs the
        // parents to the nearest one. Both asserts end only this helper when the widget or its
        // group is missing.
        ASSERT_NE(w, nullptr);
        engine::CCNode* host = w;
        while (host && !dynamic_cast<engine::gui::TouchGroup*>(host)) host = host->getParent();
        ASSERT_NE(host, nullptr);
        tap(static_cast<engine::gui::TouchGroup*>(host), w);
    }

    // The text of the message box on top of the overlay, "" without one.
    std::string boxText()
    {
        // Reads only the popup on top of the overlay. The text of every rich-text node under it is
        // joined in depth-first order, so a box with a title and a body gives both texts run
        // together.
        UILayerEx::UIPopupLayer* box = overlay->GetPopupStack();
        if (!box) return "";
        std::string text;
        // Held in a std::function so the lambda can call itself on each child.
        std::function<void(engine::CCNode*)> walk = [&](engine::CCNode* n) {
            if (UIStaticRichText* r = dynamic_cast<UIStaticRichText*>(n)) text += r->getStringValue();
            engine::CCArray* children = n->getChildren();
            for (unsigned int i = 0; children && i < children->count(); ++i)
                walk(static_cast<engine::CCNode*>(children->objectAtIndex(i)));
        };
        walk(box);
        return text;
    }
    // Characters and images the box on top draws.
    unsigned int boxUnits()
    {
        // Same walk as boxText, but it sums each rich text's drawn unit count, so a test can check
        // that escaped characters are drawn and not swallowed as markup. With no box the sum stays
        // 0.
        UILayerEx::UIPopupLayer* box = overlay->GetPopupStack();
        unsigned int units = 0;
        std::function<void(engine::CCNode*)> walk = [&](engine::CCNode* n) {
            if (UIStaticRichText* r = dynamic_cast<UIStaticRichText*>(n)) units += r->getStaticRichText()->getMaxUnitCount();
            engine::CCArray* children = n->getChildren();
            for (unsigned int i = 0; children && i < children->count(); ++i)
                walk(static_cast<engine::CCNode*>(children->objectAtIndex(i)));
        };
        if (box) walk(box);
        return units;
    }

    void closeBoxes() { overlay->ClearPopup(); }

    // Floating texts queued or on screen.
    std::string floats()
    {
        // Queued texts come first, then the labels already on the float layer, each followed by
        // "|". A check therefore matches a text at either stage, whether or not its turn to appear
        // has come.
        std::string all;
        for (const std::string& t : sceneMain()->GetFloatQueue()) all += t + "|";
        engine::CCArray* children = sceneMain()->GetFloatLayer()->getChildren();
        for (unsigned int i = 0; children && i < children->count(); ++i) {
            if (CCStaticRichText* t = dynamic_cast<CCStaticRichText*>(children->objectAtIndex(i))) all += t->getString() + "|";
        }
        return all;
    }

    std::vector<pgs::C2S_Chat> sentChats()
    {
        // Tries every frame the fake server received as a chat message, in arrival order, and
        // keeps those whose decode reports no error. Frames of other kinds are skipped, so the
        // result is all chat sends since the test began.
        std::vector<pgs::C2S_Chat> out;
        for (const testsupport::ClientFrame& f : server->received()) {
            pgs::C2S_Chat c;
            if (testsupport::decodeClientFrame(f.bytes, c).empty()) out.push_back(c);
        }
        return out;
    }
    std::vector<std::string> sentJson()
    {
        // Same as sentChats, for JSON messages, keeping only their text.
        std::vector<std::string> out;
        for (const testsupport::ClientFrame& f : server->received()) {
            pgs::C2S_JsonMsg c;
            if (testsupport::decodeClientFrame(f.bytes, c).empty()) out.push_back(c.json);
        }
        return out;
    }
    // Runs frames until the client's messages have reached the server.
    void settle()
    {
        // A fixed ten frames and no condition; the tests use it after a wait, so that messages
        // still in flight reach the server before the check.
        for (int i = 0; i < 10; ++i) frame()();
    }
    // What the collector finds once it finds at least n messages (or when
    // waiting gives up).
    template <class Collect>
    auto waitSent(Collect collect, size_t n) -> decltype(collect())
    {
        // The wait's result is ignored: on a timeout the collection is returned as it stands and
        // the caller's size checks report the shortfall. The settle that follows lets messages
        // beyond the n-th arrive too, so the caller sees everything sent, not just the first n.
        waitUntil([&] { return collect().size() >= n; });
        settle();
        return collect();
    }
};

// --- Notice hub ------------------------------------------------------------------------

// Whether the newest dialog on the current layer is a T.
template <class T>
bool onTop()
{
    // Looks at the scene's current layer, not the overlay, so message boxes on the overlay never
    // count. It is false when there is no scene or layer or the layer has no popup.
    SceneMain* scene = SceneMain::sharedSceneMain();
    UILayerEx* layer = scene ? scene->GetCurrentLayer() : nullptr;
    return layer && dynamic_cast<T*>(layer->GetPopupStack()) != nullptr;
}

TEST_F(ChatTest, EveryJsonNoticeOfTheHubReachesItsFieldOrScreen)
{
    // The mail box and quick-battle dialogs need these sample layouts, or the jsonmail and qopt
    // cases would have nothing to open.
    for (const char* file : {"mail.txt", "mail-item.txt", "mail-item_H.txt", "alert-yesnook-quickbattle.txt"})
        layoutFromSample(file);
    startMainScene();
    DPlayerData* p = DPlayerData::GetInstance();
    Widget* layout = root()->GetLayout();
    struct Case {
        const char* json;
        std::function<bool()> reached;
    };
    // Each case is a notice and a check of what it should have reached. The cases run in this
    // order and share the player data: the second pointex expects a float of "- 0" because the one
    // before it already set the credit to 110.
    const Case cases[] = {
        {R"({"ptype":"bf_cfg","data":{"bfenmax":3,"bfenffhp":4,"bfenffdam":5,"bfencost":6,"bfplimit":7,"bfsignpower":8}})",
         [&] { return p->bfenmax == 3 && p->bfenffhp == 4 && p->bfenffdam == 5 && p->bfencost == 6 && p->bfplimit == 7 && p->bfsignpower == 8; }},
        {R"({"ptype":"fix4","data":{"armor_r":1,"pdef_r":2,"mdef_r":3,"crit_r":4}})",
         [&] { return p->m_ability4Fix[0] == 1 && p->m_ability4Fix[3] == 4; }},
        {R"({"ptype":"elitecfg","data":{"buycost":11,"kickcost":12,"asvip":13}})",
         [&] { return p->elitbuycost == 11 && p->elitkickcost == 12 && p->elitasvip == 13; }},
        {R"({"ptype":"EquipRemark_Cfg","data":{"buildEquipCost0":1,"buildEquipCost1":2,"buildEquipCost2":3,"refreshEquip":4,"CristalScaling":1.5,"SqEat":5,"SqInherit":6,"SqExp":[10,20,30],"Sq2Eat":7,"Sq2Inherit":8,"Sq2Exp":[40],"Sq2evalue":[1,"x",2],"Sqrhsw":9,"Sqrhmoney":10}})",
         [&] {
             // Sq2evalue holds a non-number between 1 and 2, and the check expects {1, 2}: an
             // entry that is not a number is skipped and does not become 0.
             return p->buildEquipCost2 == 3 && p->refreshEquip == 4 && p->CristalScaling == 1.5f && p->sqinherit == 6 &&
                    p->m_sqExp == std::vector<uint32_t>({10, 20, 30}) && p->m_sq2Exp == std::vector<uint32_t>({40}) &&
                    p->m_sq2evalue == std::vector<uint32_t>({1, 2}) && p->sqrhmoney == 10;
         }},
        {R"({"ptype":"sq2abiaball","data":[1,2,3,4,5,6,7,8,9,10,11,12]})",
         [&] { return p->sq2AbilityValues[0] == 1 && p->sq2AbilityValues[9] == 10; }},
        {R"({"ptype":"pointexall","data":[{"type":"credit","value":70},{"type":"elitenum","value":3}]})",
         [&] { return p->credit == 70 && p->elitenum == 3; }},
        {R"({"ptype":"pointex","data":{"type":"credit","value":110}})",
         [&] { return p->credit == 110 && floats().find("Credit <c=00ff00>+ 40") != std::string::npos; }},
        {R"({"ptype":"pointex","data":{"type":"credit","value":110}})",
         [&] { return floats().find("Credit <c=ff0000>- 0") != std::string::npos; }},
        {R"({"ptype":"float","data":{"txt":"a float"}})", [&] { return floats().find("a float") != std::string::npos; }},
        {R"({"ptype":"sq2abi","data":{"type":3,"value":250}})",
         [&] { return p->sq2AbilityValues[3] == 250 && floats().find("Sq2 three</><c=00ff00> + 2.46%") != std::string::npos; }},
        {R"({"ptype":"sq2abi_mec","data":{"type":1,"value":-100}})",
         [&] { return floats().find("Sq2 one</><c=ff0000> - 1.00%") != std::string::npos; }},
        {R"({"ptype":"vipgift_state","data":{"vipgift_data":5}})", [&] { return p->getVipGiftState() == 5u; }},
        {R"({"ptype":"battlenew","data":{"bf":true,"gf":false}})",
         [&] { return p->GetBFNew() && tagged::find(seek(layout, "btn_pvm"), -9529); }},
        {R"({"ptype":"friendnew","data":{"apply":true}})",
         [&] { return p->GetFriendApplyNew() && tagged::find(seek(layout, "btn_haoyou"), -9530); }},
        {R"({"ptype":"chatmsg","data":{"whoid":500,"type":0,"who":"Ann","txt":"hello"}})",
         [&] { return SceneMain::getChatInfoList().size() == 1; }},
        {R"({"ptype":"offlinechat","data":{"limit":5,"ihomsg":true,"items":[{"whoid":600,"who":"Bo","txt":"psst"}]}})",
         [&] { return SceneMain::getPrivateChatLimit() == 5 && SceneMain::getPrivateChatInfoMap().count(600) == 1 && p->GetPrivateChatNew(); }},
        {R"({"ptype":"oldchat","data":[{"whoid":501,"type":0,"who":"Cy","txt":"old"}]})",
         [&] { return SceneMain::getChatInfoList().size() == 1 && SceneMain::getChatInfoList().front().who == "Cy"; }},
        {R"({"ptype":"op","data":1})", [&] { return onTop<DlgGift>(); }},
        {R"({"ptype":"bfopen_ready","data":{"time":30,"snum":4}})", [&] { return onTop<DlgBattleFieldReady>(); }},
        {R"({"ptype":"bfopen","data":"sign"})", [&] { return onTop<DlgBattleFieldSign>(); }},
        {R"({"ptype":"bfopen","data":"close"})", [&] { return onTop<DlgBattleFieldSign>(); }},
        {R"({"ptype":"bfopen","data":"fighted"})", [&] { return onTop<DlgBattleEnd>(); }},
        {R"({"ptype":"qopt","data":{"title":"Quick","tip":"no bag","bagCost":0,"bagNum":4}})",
         [&] { return onTop<QuickBattleInfo>() && LayerRoot::GetQoptBagNum() == 4; }},
        {R"({"ptype":"Activity_LoginOpen","data":{"items":["LoginActivity","Unknown","VIPPrivilegeGift"]}})",
         [&] { return log->contains("the login does not open the activity \"Unknown\""); }},
        {R"({"ptype":"friends","data":{"type_":"retmsg","ret":2,"param":"x"}})",
         [&] { return boxText() == "friend answer two"; }},
        {R"({"ptype":"jsonmail","data":[{"id":4,"text":"hello"}]})",
         [&] { return dynamic_cast<DlgMailBox*>(sceneMain()->GetCurrentLayer()->GetPopupStack()) != nullptr; }},
        {R"({"ptype":"bfopen","data":"fighting"})", [&] { return sceneMain()->GetCurrentState() == MSS_BATTLE_FIELD; }},
    };
    // Each check runs once, right after the marker proves the notice was handled, with no further
    // waiting. Boxes on the overlay and popups on the current layer are cleared afterwards so that
    // the next onTop check sees only its own dialog. The bfopen "fighting" case changes the screen
    // state, which is why it comes last.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // The credit floats show the change from the last value: pointexall sets 70, then pointex
        // with 110 floats "+ 40" in green, and a second 110 floats "- 0" in red.
        deliverJson(c.json);
        EXPECT_TRUE(c.reached());
        closeBoxes();
        sceneMain()->GetCurrentLayer()->ClearPopup();
    }
}

TEST_F(ChatTest, TheEliteEntryNoticeOpensTheMapListOrTheRoomOnTheBattleScreen)
{
    startMainScene();
    // elite_open acts only on the battle screen (see the next test), so the state is changed and
    // checked first.
    sceneMain()->ChangeState(MSS_BATTLE);
    ASSERT_EQ(sceneMain()->GetCurrentState(), MSS_BATTLE);
    deliverJson(R"({"ptype":"elite_open","data":{"status":0}})");
    EXPECT_TRUE(onTop<DlgEliteFbMap>());
    // The next entry closes what the last one opened.
    deliverJson(R"({"ptype":"elite_open","data":{"status":1}})");
    EXPECT_TRUE(onTop<DlgEliteTeamers>());
    deliverJson(R"({"ptype":"elite_open","data":{"status":7}})");
    // Status 7 opens neither dialog. The half second lets the one opened by status 1 finish
    // closing, after which the layer has no popup.
    advance(0.5f);
    EXPECT_EQ(sceneMain()->GetCurrentLayer()->GetPopupStack(), nullptr);
}

TEST_F(ChatTest, MalformedAndOutOfRangeNoticesChangeNothing)
{
    startMainScene();
    DPlayerData* p = DPlayerData::GetInstance();
    // Values that a wrongly handled notice below would overwrite: the malformed sq2abiaball must
    // not touch entry 1, and the array-shaped EquipRemark_Cfg must not touch m_sq2evalue.
    p->sq2AbilityValues[1] = 77;
    p->m_sq2evalue = {9, 9};
    // Kept to show that the offlinechat notice with a limit of -3 and a non-array items leaves the
    // private cap as it was.
    const int cap = SceneMain::getPrivateChatLimit();
    const char* const notices[] = {
        R"({"ptype":"op","data":"1"})",
        R"({"ptype":"bfopen","data":3})",
        R"({"ptype":"disconnect","data":5})",
        R"({"ptype":"sq2abiaball","data":{"0":1}})",
        R"({"ptype":"pointexall","data":"credit"})",
        R"({"ptype":"sq2abi","data":{"type":10,"value":5}})",
        R"({"ptype":"sq2abi","data":[1,2]})",
        R"({"ptype":"oldchat","data":{"whoid":1}})",
        R"({"ptype":"chatmsg","data":"hello"})",
        R"({"ptype":"offlinechat","data":{"limit":-3,"items":"x"}})",
        R"({"ptype":"EquipRemark_Cfg","data":[1]})",
        R"({"ptype":"elite_open","data":{"status":1}})",
    };
    // Each notice has data of the wrong shape or out of range. None may change a value, open a
    // screen or, in the case of disconnect with a number, drop the link, as the checks after it
    // show.
    for (const char* n : notices) deliverJson(n);
    // A number past the 64-bit range reads as 0, with one line.
    p->credit = 5;
    // -1e300 is far below the range, so the credit set to 5 just before must end at 0 and not stay
    // 5. Exactly one log line must report it.
    deliverJson(R"({"ptype":"pointexall","data":[{"type":"credit","value":-1e300}]})");
    EXPECT_EQ(p->credit, 0u);
    EXPECT_EQ(log->count("out of the 64-bit range"), 1);
    // A short array sets only the entries it has.
    deliverJson(R"({"ptype":"sq2abiaball","data":[5]})");
    EXPECT_EQ(p->sq2AbilityValues[0], 5u);
    EXPECT_EQ(p->sq2AbilityValues[1], 77u);
    EXPECT_EQ(p->m_sq2evalue, std::vector<uint32_t>({9, 9}));
    EXPECT_EQ(SceneMain::getPrivateChatLimit(), cap);
    EXPECT_TRUE(SceneMain::getChatInfoList().empty());
    EXPECT_TRUE(g_IsConnected());
    EXPECT_FALSE(log->contains("DlgEliteTeamers")) << "elite_open acts only on the battle screen";
    // bfopen with a number does not switch to the battle field, and elite_open is ignored away
    // from the battle screen, so the HUD state remains.
    EXPECT_EQ(sceneMain()->GetCurrentState(), MSS_ROOT);
}

TEST_F(ChatTest, QuickOptionAsksTwiceAndAnswersTheServer)
{
    startMainScene();
    // The first box shows the tip. After OnQoptOk, the second box fills "buy %d for %d" with
    // bagCost 20 and then bagNum 5, giving "buy 20 for 5".
    deliverJson(R"({"ptype":"qopt","data":{"title":"Quick","tip":"Bag full","bagCost":20,"bagNum":5}})");
    EXPECT_EQ(boxText(), "Bag full");
    root()->OnQoptOk();
    EXPECT_NE(boxText().find("buy 20 for 5"), std::string::npos);
    // CfmQoptOk answers "1" and OnQoptNo answers "0". The waitSent below waits for three JSON
    // frames but checks only the last two, in the order of these calls.
    root()->CfmQoptOk();
    root()->OnQoptNo();
    const std::vector<std::string> sent = waitSent([&] { return sentJson(); }, 3);
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[sent.size() - 2], R"({"ptype":"qopt","data":"1"})");
    EXPECT_EQ(sent.back(), R"({"ptype":"qopt","data":"0"})");
}

TEST_F(ChatTest, PackedNoticesSetBadgesCountersAndTheActivityTip)
{
    startMainScene();
    DPlayerData* p = DPlayerData::GetInstance();
    Widget* layout = root()->GetLayout();
    // Builds a packed counter notice with the given type and 64-bit value.
    auto counter = [](uint32_t type, uint64_t value) {
        pgs::S2C_SyncAchievementCounter c;
        c.type = type;
        c.value = value;
        return c;
    };
    struct Case {
        uint32_t type;
        std::function<bool()> reached;
    };
    // The cases run in order on shared data. Type 5 passes only if m_winRate still holds the 4
    // that type 4 set, and type 11 only if the loudspeaker counts from types 7 and 9 are
    // unchanged.
    const Case cases[] = {
        {1, [&] { return tagged::find(seek(layout, "btn_gift"), -200) != nullptr; }},
        {2, [&] { return tagged::find(seek(layout, "btn_union"), -200) != nullptr; }},
        {3, [&] { return p->m_quickBattleCost == 3u; }},
        {4, [&] { return p->m_winRate == 4u; }},
        // Away from the battle screen the guide has nowhere to open.
        {5, [&] { return p->m_winRate == 4u; }},
        {6, [&] { return tagged::find(seek(layout, "btn_feedback"), -200) != nullptr; }},
        {7, [&] { return p->m_labaMan == 7u; }},
        {8, [&] { return p->m_labaHero == 8u; }},
        {9, [&] { return p->m_labaCity == 9u; }},
        {10, [&] { return p->m_newbilityTip && tagged::find(seek(layout, "btn_userdetail"), -200) != nullptr; }},
        {11, [&] { return p->m_labaCity == 9u && p->m_labaMan == 7u; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // The low 32 bits of the value count.
        deliver(counter(c.type, (1ull << 32) + c.type));
        EXPECT_TRUE(c.reached());
    }

    Widget* mailBadge = seek(layout, "btn_mail:img_new");
    // The mail badge starts disabled, and the toolkit draws no disabled widget; a mail-info sync
    // enables it.
    EXPECT_FALSE(mailBadge->isEnabled());
    deliver(pgs::S2C_SyncMailInfo());
    EXPECT_TRUE(mailBadge->isEnabled());

    pgs::S2C_ArenaChallenge tip;
    tip.result = pgs::S2C_ArenaChallenge::kActivityTip;
    tip.text = "Double drops <c=ff0000>today";
    // The activity tip is stored with its open colour tag closed by an added "</>". The arena
    // answer with result 0 that follows must leave the label as it was.
    deliver(tip);
    UIStaticRichText* shown = dynamic_cast<UIStaticRichText*>(engine::gui::UIHelper::seekWidgetByName(layout, "lbl_activetip"));
    ASSERT_NE(shown, nullptr);
    EXPECT_STREQ(shown->getStringValue(), "Double drops <c=ff0000>today</>");
    tip.result = 0;
    tip.text = "an arena answer";
    deliver(tip);
    EXPECT_STREQ(shown->getStringValue(), "Double drops <c=ff0000>today</>");

    // A faction battle event marks the guild button with its own tagged badge, separate from the
    // -200 badge set by counter type 2.
    deliver(pgs::S2C_FactionBattleEventNotify());
    EXPECT_NE(tagged::find(seek(layout, "btn_union"), -100), nullptr);
}

// --- Chat store and banners ------------------------------------------------------------

TEST_F(ChatTest, ChatLinesAreStoredPerChannelAndPartnerWithTheirCaps)
{
    startMainScene();
    // The widget is lent so that incoming lines also reach its log. The loops below send without
    // waiting; only the last deliverJson waits, which is enough because frames are handled in
    // order.
    lend(MSS_BATTLE);
    for (int i = 0; i < 51; ++i) server->sendJson(chatJson(500 + i, 0, "P" + std::to_string(i), "line"));
    for (int i = 0; i < 52; ++i) server->sendJson(chatJson(700, 5, "G", "g" + std::to_string(i)));
    deliverJson(chatJson(800, 1, "", "system horn"));
    const ChatMsgList& world = SceneMain::getChatInfoList();
    // The world list holds 50 lines: 51 player lines plus the player's loudspeaker make 52, so the
    // two oldest, P0 and P1, are dropped and P2 is first. The 52 guild lines are trimmed the same
    // way, leaving g2 first.
    ASSERT_EQ(world.size(), 50u);
    EXPECT_EQ(world.front().who, "P2") << "51 lines and a player's loudspeaker drop the two oldest";
    ASSERT_EQ(SceneMain::getClubChatInfoList().size(), 50u);
    EXPECT_EQ(SceneMain::getClubChatInfoList().front().txt, "g2");
    EXPECT_EQ(world.back().txt, "system horn") << "a player's loudspeaker joins the world list";

    // A system loudspeaker reaches the banner but not the list, and raises no badge.
    chat()->find("btn_chat")->setEnabled(true);
    chat()->ShowNewChatTip(false);
    deliverJson(chatJson(0, 1, "", "server notice"));
    EXPECT_EQ(world.back().txt, "system horn");
    EXPECT_FALSE(chat()->find("btn_chat:img_new_chat")->isVisible());
    // The first small lane is busy with the player's loudspeaker: the last
    // idle one takes it.
    EXPECT_NE(sceneMain()->GetBannerLane(6).current.find("server notice"), std::string::npos);

    // Private lines: the partner's go under the partner (and the world list);
    // the player's own go under the current partner only. The cap trims on
    // appending.
    deliverJson(R"({"ptype":"offlinechat","data":{"limit":3,"ihomsg":false,"items":[]}})");
    root()->SetPrivateChatChat(900, "Dee", true);
    for (int i = 0; i < 4; ++i) server->sendJson(chatJson(900, 7, "Dee", "hi" + std::to_string(i)));
    deliverJson(chatJson(kSelf, 7, "me", "yes"));
    const ChatMsgList& dee = SceneMain::getPrivateChatInfoMap().at(900);
    ASSERT_EQ(dee.size(), 3u);
    EXPECT_EQ(dee.front().txt, "hi2");
    EXPECT_EQ(dee.back().txt, "yes");
    EXPECT_EQ(world.back().txt, "hi3");
    EXPECT_EQ(world.back().newb, " whispers");
    EXPECT_TRUE(DPlayerData::GetInstance()->GetPrivateChatNew());
    EXPECT_EQ(chat()->GetLastPrivateId(), 900u);
}

TEST_F(ChatTest, LoudspeakerLinesCrossTheScreenOnTheirLanes)
{
    startMainScene();
    SceneMain* s = sceneMain();
    // A type-0 line is stored but reaches no lane.
    deliverJson(chatJson(500, 0, "Ann", "plain"));
    // A plain line leaves every lane's current text empty.
    for (int lane = 0; lane < SceneMain::kBannerLaneCount; ++lane) EXPECT_TRUE(s->GetBannerLane(lane).current.empty());

    // Two middle loudspeakers in a row take both middle lanes; the large one
    // its single lane, with the lane's colour, on one line.
    server->sendJson(chatJson(501, 2, "Bo", "first"));
    // The JSON escape gives a real CR LF, which the banner removes to draw "secondline" on one
    // line. VIP 3 puts the VIP icon and the number in front of the name.
    server->sendJson(chatJson(502, 2, "Cy", "second\\r\\nline", 3));
    deliverJson(chatJson(503, 3, "Di", "big"));
    EXPECT_EQ(s->GetBannerLane(1).current, "<c=d200ff>Bo:first</>");
    EXPECT_EQ(s->GetBannerLane(2).current,
              "<img=2M_icon_txt:icon_txt2_vip.png><c=ffcc00>3</><c=d200ff>Cy:secondline</>");
    EXPECT_EQ(s->GetBannerLane(0).current, "<c=ff4500>Di:big</>");
    EXPECT_EQ(s->GetBannerLane(0).kind, 2);
    // The middle lane's height is checked as a fixed scale of 0.625.
    EXPECT_FLOAT_EQ(s->GetBannerLane(1).height, 0.625f);

    // A second large line waits until the first one's right end is 64 points
    // inside the screen; each text leaves after its 8 s.
    deliverJson(chatJson(504, 3, "Ed", "next"));
    // The second large line queues behind the one on lane 0 rather than replacing it.
    EXPECT_EQ(s->GetBannerLane(0).queue.size(), 1u);
    const float width = engine::CCDirector::sharedDirector()->getVisibleSize().width;
    // Finds the first large line's label among the scene's children by its exact markup, so its
    // position can be checked once the next line starts.
    UIStaticRichText* first = nullptr;
    engine::CCArray* children = s->getChildren();
    for (unsigned int i = 0; i < children->count(); ++i) {
        UIStaticRichText* t = dynamic_cast<UIStaticRichText*>(children->objectAtIndex(i));
        if (t && std::string(t->getStringValue()) == "<c=ff4500>Di:big</>") first = t;
    }
    ASSERT_NE(first, nullptr);
    const float w = first->getSize().width * 48 / 25.0f;
    // The next line starts once the first one's right end is 64 points inside
    // the screen (within a frame's move), and the first leaves after its 8 s.
    const std::string next = "<c=ff4500>Ed:next</>";
    // Steps of a 24th of a second, for at most the 8 s the first line lives, until lane 0 shows
    // the next line.
    float waited = 0;
    while (waited < 8 && s->GetBannerLane(0).current != next) {
        advance(1.0f / 24);
        waited += 1.0f / 24;
    }
    ASSERT_EQ(s->GetBannerLane(0).current, next);
    EXPECT_TRUE(s->GetBannerLane(0).queue.empty());
    // The tolerance is one frame's move: a text crossing width plus its own width in 8 s moves
    // (width + w) / 8 / 24 points each 24th of a second, plus one point.
    EXPECT_NEAR(first->getPositionX() + w, width - 64, (width + w) / 8 / 24 + 1);
    // The label is retained so it stays alive after it removes itself and getParent can still be
    // read, then released.
    first->retain();
    advance(8.0f);
    EXPECT_EQ(first->getParent(), nullptr) << "the text removes itself after 8 s";
    first->release();
    advance(8.0f);
    EXPECT_TRUE(s->GetBannerLane(0).current.empty()) << "the lane is idle again";
}

TEST_F(ChatTest, RollTextsRollInPriorityOrderOneAtATime)
{
    startMainScene();
    SceneMain* s = sceneMain();
    // Lower numbers roll first: "urgent" at 1 goes before "late" at 5, although it was pushed
    // last. The empty and null texts at 1 are dropped, because the second label is "late".
    s->pushRollMessage("late", 5);
    s->pushRollMessage("", 1);
    s->pushRollMessage(nullptr, 1);
    s->pushRollMessage("urgent", 1);
    s->updateRollMsg();
    ASSERT_EQ(s->GetRollLabels()->count(), 1u);
    auto text = [&](unsigned int i) {
        return std::string(static_cast<UIStaticRichText*>(s->GetRollLabels()->objectAtIndex(i))->getStringValue());
    };
    EXPECT_EQ(text(0), "urgent");
    s->updateRollMsg();
    EXPECT_EQ(s->GetRollLabels()->count(), 1u) << "the next waits until the newest has moved 30 points in";
    // Rolling 40 points a second, the first label is fully in after its width.
    advance(3.0f + static_cast<UIStaticRichText*>(s->GetRollLabels()->objectAtIndex(0))->getSize().width / 40.0f);
    EXPECT_EQ(s->GetRollLabels()->count(), 2u);
    EXPECT_EQ(text(1), "late");
}

// --- Chat widget -----------------------------------------------------------------------

TEST_F(ChatTest, ChatWidgetIsLentToABattleScreenAndReturned)
{
    startMainScene();
    Chat_Widget* w = chat();
    ASSERT_NE(w, nullptr);
    // Until it is lent the widget hangs nowhere.
    EXPECT_EQ(w->getParent(), nullptr);
    struct Case {
        int mode;
        float logHeight, buttonsY, privateBarY;
    } cases[] = {{MSS_BATTLE, 321, 642, 595}, {MSS_BATTLE_FIELD, 321, 642, 595}, {MSS_ELITE_BATTLE_FIELD, 160, 462, 435}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ChatHostLayer* host = lend(c.mode);
        EXPECT_EQ(w->GetHost(), host);
        EXPECT_EQ(w->GetHostMode(), c.mode);
        EXPECT_FLOAT_EQ(w->find("chat_log")->getSize().height, c.logHeight);
        EXPECT_FLOAT_EQ(w->find("btn_chat")->getPositionY(), c.buttonsY);
        EXPECT_FLOAT_EQ(w->find("img_parivate_bg")->getPositionY(), c.privateBarY);
        // The fight log button hands the host back its fight log, and the chat
        // button the chat.
        // The fight-log and chat buttons share one spot, where the one that
        // leads to the view not shown is drawn (the toolkit draws no
        // disabled widget): the row never shifts under the finger.
        auto rowHolds = [&](bool chatShown) {
            EXPECT_TRUE(w->find("btn_zdrz")->getPosition().equals(w->find("btn_chat")->getPosition()));
            EXPECT_EQ(w->find("btn_zdrz")->isEnabled(), chatShown);
            EXPECT_EQ(w->find("btn_chat")->isEnabled(), !chatShown);
        };
        pressIn(w->find("btn_zdrz"));
        EXPECT_FALSE(host->chat);
        EXPECT_FALSE(w->find("pan_chat")->isEnabled());
        rowHolds(false);
        pressIn(w->find("btn_chat"));
        EXPECT_TRUE(host->chat);
        rowHolds(true);
        root()->SetChatWidgetFather(nullptr, 0);
        EXPECT_EQ(w->getParent(), nullptr);
        EXPECT_EQ(w->GetHost(), nullptr);
        host->removeFromParent();
    }
    // Not lent, a touch does nothing.
    w->onClickBtn(w->find("btn_do_send"), engine::gui::TOUCH_EVENT_ENDED);

    // The HUD's chat button opens the battle screen, which borrows the panel
    // in chat mode; the fight-log button hands the screen its log back; the
    // panel comes home when the screen goes.
    press("btn_liaotian");
    ASSERT_EQ(sceneMain()->GetCurrentState(), MSS_BATTLE);
    EXPECT_EQ(w->GetHost(), sceneMain()->GetCurrentLayer());
    EXPECT_EQ(w->GetHostMode(), MSS_BATTLE);
    EXPECT_TRUE(w->find("pan_chat")->isEnabled());
    pressIn(w->find("btn_zdrz"));
    EXPECT_FALSE(w->find("pan_chat")->isEnabled());
    EXPECT_TRUE(w->find("btn_chat")->isEnabled());
    // Leaving the battle screen for the HUD gives the widget back with no parent and no host.
    sceneMain()->ChangeState(MSS_ROOT);
    EXPECT_EQ(w->getParent(), nullptr);
    EXPECT_EQ(w->GetHost(), nullptr);
}

TEST_F(ChatTest, ChatWidgetSendsWorldFactionPrivateAndGmLines)
{
    startMainScene();
    // Faction 0 makes the first faction-chat press below refuse with "no guild".
    DPlayerData::GetInstance()->m_PlayerData.factionId = 0;
    lend(MSS_BATTLE);
    Chat_Widget* w = chat();
    engine::gui::TextField* txt = dynamic_cast<engine::gui::TextField*>(w->find("txt"));
    ASSERT_NE(txt, nullptr);
    // Sets the field's text and presses send through the widget's touch group, as a player would.
    auto send = [&](const std::string& text) {
        txt->setText(text);
        pressIn(w->find("btn_do_send"));
    };
    // 49 four-byte characters and one of three bytes: 50 characters, 199 bytes.
    std::string long199;
    for (int i = 0; i < 49; ++i) long199 += "\xF0\x9F\x98\x80";
    long199 += "\xE4\xBD\xA0";
    ASSERT_EQ(long199.size(), 199u);

    send("hello world");
    send(long199);
    // The empty line sends nothing: of the sends here only four reach the server, namely hello
    // world, long199, guild hi and psst.
    send("");
    send("50% off");
    // "50% off" is refused with the bad-word box, and the text stays in the field for editing.
    EXPECT_EQ(boxText(), "bad word");
    EXPECT_EQ(std::string(txt->getStringValue()), "50% off") << "a refused bad word stays in the field";
    closeBoxes();
    // A line starting with "/" goes out as a GM command, not as chat, and also stays in the field.
    send("/additem 5");
    EXPECT_EQ(std::string(txt->getStringValue()), "/additem 5");

    // Faction chat needs a faction.
    pressIn(w->find("btn_club_chat"));
    EXPECT_EQ(boxText(), "no guild");
    EXPECT_FALSE(w->IsClubMode());
    closeBoxes();
    DPlayerData::GetInstance()->m_PlayerData.factionId = 7;
    pressIn(w->find("btn_club_chat"));
    EXPECT_TRUE(w->IsClubMode());
    send("guild hi");

    root()->SetPrivateChatChat(900, "Dee", true);
    EXPECT_TRUE(root()->IsInPrivatechat());
    EXPECT_EQ(root()->GetCurrPrivateChat(), 900u);
    send("psst");
    // The same 199-byte, 50-character line that the world channel sent above is refused in the
    // private chat, and the field is emptied.
    send(long199);
    EXPECT_EQ(boxText(), "too long");
    EXPECT_STREQ(txt->getStringValue(), "") << "a refused overlong line is emptied";
    closeBoxes();

    const std::vector<pgs::C2S_Chat> sent = waitSent([&] { return sentChats(); }, 4);
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0].content, "hello world");
    EXPECT_EQ(sent[1].content, long199);
    // Guild lines are prefixed with the kind byte 5. Private lines are prefixed with 7, then the
    // partner's id and "@".
    EXPECT_EQ(sent[2].content, std::string("\x05") + "guild hi");
    EXPECT_EQ(sent[3].content, std::string("\x07") + "900@psst");
    pgs::C2S_GMMsg gm;
    ASSERT_TRUE(toServer(gm));
    EXPECT_EQ(gm.command, "/additem 5");
    // The GM command carries the typed text whole, with type 3.
    EXPECT_EQ(gm.gmType, 3u);
}

// With the bundle's own texts: a line sent from each channel goes out with
// that channel's kind, and the line the server sends back shows in that
// channel's log. The channel button's face names where a press leads.
TEST_F(ChatTest, TheBundlesTextsShowTheLinesSentOnEachChannel)
{
    startMainScene();
    // Replaces the test strings with the sample string table, so the channel faces and log lines
    // come from the bundle's own texts.
    ASSERT_TRUE(TemplateData::Instance()->stringDefines().LoadDataFromFile(
        write("bundle-strings.plist", tables::sampleTables().at("stringdefine.plist")).c_str()));
    DPlayerData::GetInstance()->m_PlayerData.factionId = 7;
    lend(MSS_BATTLE);
    Chat_Widget* w = chat();
    auto* txt = dynamic_cast<engine::gui::TextField*>(w->find("txt"));
    auto* channel = dynamic_cast<engine::gui::Button*>(w->find("btn_club_chat"));
    ASSERT_TRUE(txt && channel);
    auto shown = [&] {
        std::string lines;
        engine::CCArray* children = w->find("chat_log")->getChildren();
        for (unsigned int i = 0; children && i < children->count(); ++i)
            if (auto* t = dynamic_cast<UIStaticRichText*>(children->objectAtIndex(i))) lines += t->getStringValue();
        return lines;
    };
    // Any text the widget looks up and does not find adds a "missing text" line; the count must
    // stay the same through all the steps.
    const int missing = log->count("missing text");
    struct Step {
        const char* what;
        std::function<void()> choose;
        const char* face; // the channel button's face after the choice
        const char* typed;
        std::string sent;
        int kind; // of the line the server sends back
    };
    // Each button face shows the channel a press would lead to, not the current one: on the world
    // channel it shows btn_ghlt.png, and after one press, in the guild channel, it shows
    // btn_sjlt.png.
    const Step steps[] = {
        {"the world channel", [] {}, "btn_ghlt.png", "hello all", "hello all", 0},
        {"the guild channel", [&] { pressIn(channel); }, "btn_sjlt.png", "guild hi", "\x05guild hi", 5},
        {"back to the world", [&] { pressIn(channel); }, "btn_ghlt.png", "world again", "world again", 0},
        {"a private partner, then the channel button", [&] {
             root()->SetPrivateChatChat(900, "Dee", true);
             EXPECT_STREQ(channel->getNormalFile(), "btn_sjlt.png") << "in a private chat the face says World";
             pressIn(channel);
         },
         "btn_ghlt.png", "to all", "to all", 0},
    };
    // The sends accumulate across steps, so each step waits for one more than the last and checks
    // only the newest.
    size_t sentBefore = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.choose();
        EXPECT_STREQ(channel->getNormalFile(), step.face);
        txt->setText(step.typed);
        pressIn(w->find("btn_do_send"));
        const std::vector<pgs::C2S_Chat> sent = waitSent([&] { return sentChats(); }, sentBefore + 1);
        ASSERT_EQ(sent.size(), sentBefore + 1);
        EXPECT_EQ(sent.back().content, step.sent);
        sentBefore = sent.size();
        // The server's echo of the player's own line, with that channel's kind.
        deliverJson(chatJson(kSelf, step.kind, "Hero", step.typed));
        const std::string lines = shown();
        // The typed text must appear in the log with "Hero" somewhere before it; rfind looks for
        // the latest occurrence, since earlier steps' lines are still there.
        const size_t line = lines.rfind(step.typed);
        EXPECT_NE(line, std::string::npos) << lines;
        EXPECT_NE(lines.rfind("Hero", line), std::string::npos) << lines;
    }
    EXPECT_EQ(log->count("missing text"), missing);
}

TEST_F(ChatTest, ChatLogDrawsMalformedMarkupAsFarAsItParses)
{
    struct Case {
        const char *in, *out;
    } cases[] = {
        {"plain", "plain"},
        {"<c=ff0000>red</> ok", "<c=ff0000>red</> ok"},
        {"<c=ff0000>open", "<c=ff0000>open</>"},
        {"cut <c=ff00>here", "cut "},
        {"stray </> close", "stray "},
        {"no end <c=ff0000", "no end "},
        {"<x>unknown", ""},
        {"<s=0>zero", ""},
        {"<s=30><ac>both", "<s=30><ac>both</></>"},
        {"<img=2M_button:chat_yy_left.png#voiceid=k1>voice", "<img=2M_button:chat_yy_left.png#voiceid=k1>voice"},
        {"%s%n%d", "%s%n%d"},
    };
    // The expected outputs show the rule: well-formed tags pass, an unclosed tag is closed, a bad
    // or unknown tag cuts the text at that point, and format signs pass untouched.
    for (const Case& c : cases) EXPECT_EQ(ChatMarkupPrefix(c.in), c.out) << c.in;

    startMainScene();
    lend(MSS_BATTLE);
    // The writer's name and these texts hold printf signs and broken markup. None may reach a
    // format call or break the log, as the checks on the first rich text show.
    for (const char* txt : {"<c=ff00>broken", "%s%s%s%n", "</></>", "<<<>>>", "fine line"})
        server->sendJson(chatJson(500, 0, "%n%s", txt));
    deliverJson(chatJson(501, 0, "Ann", "<c=00ff00>last"));
    engine::gui::ScrollView* log = dynamic_cast<engine::gui::ScrollView*>(chat()->find("chat_log"));
    ASSERT_NE(log, nullptr);
    UIStaticRichText* text = nullptr;
    engine::CCArray* children = log->getChildren();
    // Keeps the first rich-text child of the log, the one the checks read.
    for (unsigned int i = 0; children && i < children->count(); ++i)
        if (!text) text = dynamic_cast<UIStaticRichText*>(children->objectAtIndex(i));
    ASSERT_NE(text, nullptr);
    const std::string shown = text->getStringValue();
    // The name "%n%s" is shown as it stands, with no value read for it.
    EXPECT_NE(shown.find("[20]%n%s: fine line"), std::string::npos) << shown;
    EXPECT_NE(shown.find("<c=00ff00>last</>"), std::string::npos) << shown;
    EXPECT_GT(text->getStaticRichText()->getMaxUnitCount(), 0u) << "the log parses and draws";
    // One frame is run so the log is also drawn with these lines in it.
    frame()();
}

// --- Loudspeaker -----------------------------------------------------------------------

TEST_F(ChatTest, LoudspeakerChecksThePriceAndTheLength)
{
    startMainScene();
    DPlayerData* p = DPlayerData::GetInstance();
    // Nine diamonds and no free uses make the cheapest loudspeaker, at 10, unaffordable.
    p->m_PlayerData.playerFullData.playerBaseData.cristal = 9;
    p->m_labaMan = 0;
    lend(MSS_BATTLE);
    Chat_Widget* w = chat();
    engine::gui::TextField* txt = dynamic_cast<engine::gui::TextField*>(w->find("txt"));
    pressIn(w->find("btn_do_send_barrage"));
    EXPECT_EQ(boxText(), "empty horn");
    closeBoxes();

    txt->setText("hear me");
    pressIn(w->find("btn_do_send_barrage"));
    // Pressing the loudspeaker with text moves the text into the popup and empties the field.
    EXPECT_STREQ(txt->getStringValue(), "");
    PopupSendSuona* popup = dynamic_cast<PopupSendSuona*>(sceneMain()->GetCurrentLayer()->GetPopupStack());
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(labelText("labMfree"), "free 0");
    // With no free use and too few diamonds, the popup closes and the overlay's box shows the
    // price.
    popup->Onbtn1_l1(nullptr);
    EXPECT_EQ(boxText(), "need 10 diamonds");
    EXPECT_EQ(sceneMain()->GetCurrentLayer()->GetPopupStack(), nullptr) << "the popup closes";
    closeBoxes();

    // One free use makes the same choice send at once and close the popup. m_labaMan stays 1
    // afterwards, because only the server changes it.
    p->m_labaMan = 1;
    PopupSendSuona::Show("hear me");
    popup = dynamic_cast<PopupSendSuona*>(sceneMain()->GetCurrentLayer()->GetPopupStack());
    ASSERT_NE(popup, nullptr);
    popup->Onbtn1_l1(nullptr);
    EXPECT_EQ(sceneMain()->GetCurrentLayer()->GetPopupStack(), nullptr);

    p->m_PlayerData.playerFullData.playerBaseData.cristal = 50;
    const std::string t200(200, 'a');
    PopupSendSuona::Show(t200);
    popup = dynamic_cast<PopupSendSuona*>(sceneMain()->GetCurrentLayer()->GetPopupStack());
    ASSERT_NE(popup, nullptr);
    // 200 characters are refused as too long by the large loudspeaker, and the popup stays open.
    // 199 characters are sent with the kind byte 3; the first send went with kind byte 1.
    popup->Onbtn1_l3(nullptr);
    EXPECT_EQ(boxText(), "too long");
    EXPECT_EQ(sceneMain()->GetCurrentLayer()->GetPopupStack(), popup) << "the popup stays open";
    closeBoxes();
    popup->close(true, false);
    PopupSendSuona::Show(t200.substr(1));
    static_cast<PopupSendSuona*>(sceneMain()->GetCurrentLayer()->GetPopupStack())->Onbtn1_l3(nullptr);
    const std::vector<pgs::C2S_Chat> sent = waitSent([&] { return sentChats(); }, 2);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].content, "\x01hear me");
    EXPECT_EQ(sent[1].content, "\x03" + t200.substr(1));
    EXPECT_EQ(p->m_labaMan, 1u) << "only the server changes the free uses";
}

// --- Texts from tables and the server -----------------------------------------------------

TEST_F(ChatTest, TableTextsThatDoNotFitTheirValuesAreShownAsTheyStand)
{
    // An updated string table whose placeholders ask for other values than
    // the screens have: filled by printf they would read past the values.
    std::vector<std::pair<std::string, std::string>> texts = baseStrings();
    // Each edited text asks for other or more values than its screen passes, such as %s where a
    // number comes, or %n.
    for (auto& t : texts) {
        if (t.first == "VIP_CHAT_MESSAGE") t.second = "[%s]%s%s: %s %s";
        if (t.first == "SD_LABA_FREE_TIEM") t.second = "free %s";
        if (t.first == "CRISTAL_NOT") t.second = "need %n diamonds";
        if (t.first == "SD_FACTION_NAME_VIEWP") t.second = "guild %d %s";
    }
    strings(texts);
    startMainScene();
    DPlayerData* p = DPlayerData::GetInstance();
    p->m_PlayerData.playerFullData.playerBaseData.cristal = 0;
    p->m_labaMan = 0;
    lend(MSS_BATTLE);
    // Every text whose placeholders do not fit is logged once per use. The six new lines are the
    // chat line, the popup's three free-use labels, the price box and the guild name.
    const int before = log->count("does not fit its arguments");

    deliverJson(chatJson(500, 0, "Ann", "hello"));
    engine::gui::ScrollView* chatLog = dynamic_cast<engine::gui::ScrollView*>(chat()->find("chat_log"));
    ASSERT_NE(chatLog, nullptr);
    std::string lines;
    engine::CCArray* children = chatLog->getChildren();
    for (unsigned int i = 0; children && i < children->count(); ++i)
        if (auto* t = dynamic_cast<UIStaticRichText*>(children->objectAtIndex(i))) lines += t->getStringValue();
    EXPECT_NE(lines.find("[%s]%s%s: %s %s"), std::string::npos) << lines;

    PopupSendSuona::Show("hear me");
    auto* popup = dynamic_cast<PopupSendSuona*>(sceneMain()->GetCurrentLayer()->GetPopupStack());
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(labelText("labMfree"), "free %s");
    popup->Onbtn1_l1(nullptr);
    EXPECT_EQ(boxText(), "need %n diamonds");
    closeBoxes();

    DlgViewPlayer::Show(sceneMain()->GetCurrentLayer(), 777);
    auto* view = dynamic_cast<DlgViewPlayer*>(sceneMain()->GetCurrentLayer()->GetPopupStack());
    ASSERT_NE(view, nullptr);
    pgs::S2C_ArenaChallenge guild;
    guild.result = pgs::S2C_ArenaChallenge::kViewedGuildName;
    guild.text = "Knights";
    deliver(guild);
    Widget* power = seek(view->GetRootWidget(), "lbl_power");
    ASSERT_NE(power, nullptr);
    auto* guildName =
        dynamic_cast<UIStaticRichText*>(static_cast<Widget*>(power->getParent())->getChildByName("lbl_activetip"));
    ASSERT_NE(guildName, nullptr);
    EXPECT_STREQ(guildName->getStringValue(), "guild %d %s");
    // One line per text shown: the free uses stand on three labels.
    EXPECT_EQ(log->count("does not fit its arguments") - before, 6);
}

TEST_F(ChatTest, NamesInAPromptShowAsTheyStandInItsBox)
{
    // The overlay reads prompts from the link it was made with; this one
    // comes after it.
    auto* impl = dynamic_cast<ImplHelperOverlayer*>(overlay);
    ASSERT_NE(impl, nullptr);
    link->RegMsgDelegate(10, impl, msgdispatch_selector(ImplHelperOverlayer::OnRecvMsgPromptMessage));
    tabletest::TableDir dir;
    ASSERT_TRUE(TemplateData::Instance()->prompts().LoadFromFile(
        dir.table("prompt_message.txt", "$id\tkey\tmessage\tshowMode\titemId\taeffect\n"
                                        "9\tK\t<c=ffcc00>{0}</> joined\t1\t\t\n").c_str()));
    startMainScene();
    const struct {
        std::string name;
        std::string shown; // the box's markup
    } cases[] = {
        {"Ann", "<c=ffcc00>Ann</> joined"},
        {"<Ann>", "<c=ffcc00>\\<Ann></> joined"},
        {"</></>", "<c=ffcc00>\\</>\\</></> joined"},
        {"a\\nb\\", "<c=ffcc00>a\\\\nb\\\\</> joined"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        closeBoxes();
        // Message 10, prompt 9, the name as a short text, the end mark.
        const std::string body = testsupport::packedOf(pgs::S2C_SendPlayerPromptMessage{}).substr(0, 1) + "\x09" +
                                 static_cast<char>(0xA0 | c.name.size()) + c.name + "\xC0";
        server->sendFrame(testsupport::frameOfPayload(body, false));
        ASSERT_TRUE(waitUntil([&] { return !boxText().empty(); }));
        // The name is escaped before it goes into the markup: each "<" and backslash gets a
        // backslash in front, so "<Ann>" draws as text and opens no tag.
        EXPECT_EQ(boxText(), c.shown);
        // The drawn units must equal the raw name plus " joined", so no escape mark is drawn and
        // no character is lost.
        EXPECT_EQ(boxUnits(), c.name.size() + std::string(" joined").size()) << "every character is drawn";
    }
}

// --- Voice -----------------------------------------------------------------------------

class VoiceChatTest : public ChatTest {
protected:
    void SetUp() override
    {
        // Recordings come from a file of tone on SDL's disk driver; what the
        // mixer plays goes to another file.
        std::vector<int16_t> tone = audiotest::tone(11025 * 11);
        input = std::make_unique<audiotest::TempFile>(
            "voice_source", std::vector<unsigned char>(reinterpret_cast<unsigned char*>(tone.data()),
                                                       reinterpret_cast<unsigned char*>(tone.data()) + tone.size() * 2));
        // The SDL variables are set before the base setup, so the audio device opens on the disk
        // driver with these files. A delay of 1 makes recorded sound arrive almost at once.
        env.set("SDL_AUDIODRIVER", "disk");
        env.set("SDL_DISKAUDIOFILE", output.c_str());
        env.set("SDL_DISKAUDIOFILEIN", input->c_str());
        env.set("SDL_DISKAUDIODELAY", "1");
        ChatTest::SetUp();
    }
    void TearDown() override
    {
        // Base teardown first, then any recording and playback still running are stopped.
        ChatTest::TearDown();
        AC_EndRecode();
        AC_Stop();
    }

    PopupSendVoice* voicePopup() { return dynamic_cast<PopupSendVoice*>(sceneMain()->GetCurrentLayer()->GetPopupStack()); }
    // Moves the game clock on by that many seconds.
    void clockOn(double seconds) { overlayGlobals().startTime -= seconds; }

    audiotest::TempFile output{"voice_output"};
    std::unique_ptr<audiotest::TempFile> input;
    testsupport::EnvironmentGuard env;
};

TEST_F(VoiceChatTest, TenSecondsOfVoiceAreEncodedSentReceivedAndPlayed)
{
    startMainScene();
    AC_Init();
    Chat_Widget* w = lend(MSS_BATTLE) ? chat() : nullptr;
    Widget* button = w->find("btn_do_send_phonetic");
    // Recording starts on touch down and opens the voice popup. The master volume is muted while
    // it records and back at 1 once the popup closes.
    w->onClickBtn(button, engine::gui::TOUCH_EVENT_BEGAN);
    ASSERT_NE(voicePopup(), nullptr);
    EXPECT_TRUE(AC_IsRecording());
    EXPECT_EQ(g_GetMasterVolume(), 0.f);
    // The whole buffer is recorded and encoded on the capture thread.
    ASSERT_TRUE(waitUntil([&] { return log->contains("encode rec track length = 10.00s pcmSize = 220500, g729Size = 13790"); }));
    advance(0.1f);
    EXPECT_NE(voicePopup(), nullptr) << "the countdown runs on";
    // After ten seconds on the clock the recording stops by itself and sends, without the touch
    // ending.
    clockOn(10);
    advance(0.1f);
    EXPECT_FALSE(AC_IsRecording());
    EXPECT_EQ(voicePopup(), nullptr);
    EXPECT_EQ(g_GetMasterVolume(), 1.f);
    pgs::C2S_Chat sent;
    ASSERT_TRUE(toServer(sent));
    // 13791 bytes: the kind byte 4 followed by the 13790 encoded bytes.
    ASSERT_EQ(sent.content.size(), 13791u);
    EXPECT_EQ(sent.content[0], '\x04');
    EXPECT_TRUE(log->contains("send voice 13790"));
    EXPECT_EQ(VoiceEncodedLength(220500), 13790u);
    EXPECT_EQ(VoiceEncodedLength(161), 20u) << "a partial frame gets a block of its own";

    // The server plays it back on request.
    pgs::S2C_Chat back;
    // Kind 6 with the encoded voice, without its kind byte, asks the client to decode and play it.
    back.chatType = 6;
    back.content = sent.content.substr(1);
    const size_t before = audiotest::readSamples(output.path()).size();
    deliver(back);
    // The disk driver plays faster than real time: the decoded voice shows
    // as sound in what the mixer wrote after the message came.
    EXPECT_TRUE(waitUntil([&] {
        const std::vector<int16_t> played = audiotest::readSamples(output.path());
        size_t sound = 0;
        // Only samples the mixer wrote after the message count. More than 11025 non-zero samples
        // show the voice was played.
        for (size_t i = before; i < played.size(); ++i) sound += played[i] != 0;
        return sound > 11025;
    }));
}

TEST_F(VoiceChatTest, CancelledAndEmptyRecordingsSendNothing)
{
    startMainScene();
    Chat_Widget* w = lend(MSS_BATTLE) ? chat() : nullptr;
    Widget* button = w->find("btn_do_send_phonetic");
    // A cancelled touch closes the popup and stops the recording at once.
    w->onClickBtn(button, engine::gui::TOUCH_EVENT_BEGAN);
    ASSERT_NE(voicePopup(), nullptr);
    // A cancelled touch must close the popup and stop the recording at once, with nothing sent.
    w->onClickBtn(button, engine::gui::TOUCH_EVENT_CANCELED);
    EXPECT_EQ(voicePopup(), nullptr);
    EXPECT_FALSE(AC_IsRecording());
    advance(0.5f);

    // Released before any sound arrived: nothing is sent.
    env.set("SDL_DISKAUDIODELAY", "2000");
    w->onClickBtn(button, engine::gui::TOUCH_EVENT_BEGAN);
    ASSERT_NE(voicePopup(), nullptr);
    w->onClickBtn(button, engine::gui::TOUCH_EVENT_ENDED);
    advance(0.1f);
    EXPECT_EQ(voicePopup(), nullptr);
    EXPECT_TRUE(log->contains("nothing was recorded"));

    // The next recording starts clean and is sent when the touch ends.
    env.set("SDL_DISKAUDIODELAY", "1");
    w->onClickBtn(button, engine::gui::TOUCH_EVENT_BEGAN);
    // The wait for the full 220500 bytes makes sure the recording is complete before the release
    // sends it. The single send that follows shows the empty recording before it left nothing
    // behind.
    ASSERT_TRUE(waitUntil([&] { return log->contains("pcmSize = 220500"); }));
    w->onClickBtn(button, engine::gui::TOUCH_EVENT_ENDED);
    advance(0.1f);
    const std::vector<pgs::C2S_Chat> sent = waitSent([&] { return sentChats(); }, 1);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].content.size(), 13791u);
}

// --- Viewing another player ------------------------------------------------------------

TEST_F(ChatTest, ViewPlayerShowsEquipmentPropertiesAndFriendActions)
{
    startMainScene();
    UILayerEx* hud = sceneMain()->GetCurrentLayer();
    DlgViewPlayer::Show(hud, 777);
    DlgViewPlayer* dlg = dynamic_cast<DlgViewPlayer*>(hud->GetPopupStack());
    ASSERT_NE(dlg, nullptr);
    pgs::C2S_ViewPlayer ask;
    // Opening the dialog asks the server about that role id first; the friend panel stays hidden
    // until friendsview arrives.
    ASSERT_TRUE(toServer(ask));
    EXPECT_EQ(ask.roleId, 777u);
    EXPECT_FALSE(shown("pnl_friend"));

    pgs::S2C_ViewPlayer view;
    view.baseData.name = "Bob";
    view.baseData.level = 30;
    // Each ability is 100 plus its index, so every label reads back the ability it shows.
    for (int i = 0; i < pgs::ABILITY_TYPE_ABILITY_COUNT; ++i) view.status.abilityData[i] = 100 + i;
    view.equipment.push_back(chartest::equipment(1, tables::sample::equipmentId(0, 0, 10)));
    // An empty slot and a stack item sit between the two equipment pieces. Only slots 1 and 12
    // show an item, and slot 1 holds a single child.
    view.equipment.push_back(pgs::ItemPtr());
    view.equipment.push_back(chartest::stack(2, tables::sample::kSupplementBase + 1, 3, false));
    view.equipment.push_back(chartest::equipment(3, tables::sample::equipmentId(3, 0, 10)));
    deliver(view);
    EXPECT_EQ(labelText("lbl_name"), "Lv30 Bob");
    EXPECT_EQ(labelText("lbl_1"), "100");
    EXPECT_EQ(labelText("lbl_6"), "110");
    EXPECT_EQ(labelText("lbl_26"), "105");
    EXPECT_EQ(labelText("lbl_dmg"), "107 - 108");
    // The HUD has a "lbl_power" of its own.
    Widget* power = seek(dlg->GetRootWidget(), "lbl_power");
    EXPECT_EQ(std::string(dynamic_cast<engine::gui::Label*>(power)->getStringValue()), "Power: 116");
    for (int n : {1, 12}) EXPECT_TRUE(shown(("equip_" + std::to_string(n) + ":item").c_str())) << n;
    for (int n : {2, 3, 5, 6, 7, 8, 14, 10}) EXPECT_FALSE(shown(("equip_" + std::to_string(n) + ":item").c_str())) << n;
    EXPECT_EQ(widget("equip_1:item")->getChildrenCount(), 1u);
    EXPECT_FALSE(DlgViewPlayer::isKwopImage()) << "the first portrait set is not in this bundle";

    pgs::S2C_ArenaChallenge guild;
    guild.result = pgs::S2C_ArenaChallenge::kViewedGuildName;
    // The guild name holds printf signs and a "<". It must go into the text unfilled and with the
    // "<" escaped, and all its characters must be drawn.
    guild.text = "%s%n <Knights>";
    deliver(guild);
    UIStaticRichText* guildName =
        dynamic_cast<UIStaticRichText*>(static_cast<Widget*>(power->getParent())->getChildByName("lbl_activetip"));
    ASSERT_NE(guildName, nullptr);
    EXPECT_STREQ(guildName->getStringValue(), "guild %s%n \\<Knights>") << "the name's \"<\" opens no tag";
    EXPECT_EQ(guildName->getStaticRichText()->getMaxUnitCount(), std::string("guild %s%n <Knights>").size());

    deliverJson(R"({"ptype":"friendsview","data":{"online":true,"state":1}})");
    EXPECT_TRUE(shown("pnl_friend"));
    EXPECT_TRUE(dlg->IsOnline());
    // With relation 1 the apply button is disabled and btn_del removes the friend. After the
    // removal the same button turns into Apply and sends a search with apply set, giving the last
    // two JSON frames checked below.
    EXPECT_FALSE(widget("btn_apply")->isEnabled());
    press("btn_del");
    EXPECT_EQ(std::string(dynamic_cast<engine::gui::Button*>(widget("btn_del"))->getTitleText()), "Apply");
    press("btn_del");
    std::vector<std::string> sent = waitSent([&] { return sentJson(); }, 3);
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[sent.size() - 2], R"({"ptype":"friends","type_":"del","uid":"777"})");
    EXPECT_EQ(sent.back(), R"({"ptype":"friends","type_":"search","apply":"true","uid":"777"})");
    deliverJson(R"({"ptype":"friendsview","data":{"online":false,"state":2}})");
    const size_t before = sentJson().size();
    press("btn_apply");
    settle();
    // With relation 2 the apply press sends nothing new.
    EXPECT_EQ(sentJson().size(), before) << "relation 2 has no request";

    // Private chat with the viewed player: to the battle screen, in private mode.
    press("btn_privatechat");
    EXPECT_EQ(sceneMain()->GetCurrentState(), MSS_BATTLE);
    EXPECT_TRUE(root()->IsInPrivatechat());
    EXPECT_EQ(chat()->GetCurrPrivateId(), 777u);
    EXPECT_EQ(chat()->GetCurrPrivateName(), "Bob");
}

TEST_F(ChatTest, ChatPlayerListShowsEachWriterOnceInRowsOfFive)
{
    startMainScene();
    // Ten lines from one writer, a writer with an id below 100, the player's own line, ten more
    // writers and a guild line. The world list should then show Same once and P1 to P10, 11 cells
    // in all.
    for (int i = 0; i < 10; ++i) server->sendJson(chatJson(500, 0, "Same", "again"));
    server->sendJson(chatJson(50, 0, "Low", "id below 100"));
    server->sendJson(chatJson(kSelf, 0, "Me", "mine"));
    for (int i = 1; i <= 10; ++i) server->sendJson(chatJson(500 + i, 0, "P" + std::to_string(i), "hi"));
    deliverJson(chatJson(600, 5, "G", "guild"));
    sceneMain()->ShowChatPlayerList(false);
    DlgChatPlayerList* list = dynamic_cast<DlgChatPlayerList*>(sceneMain()->GetCurrentLayer()->GetPopupStack());
    ASSERT_NE(list, nullptr);
    engine::gui::ScrollView* grid = dynamic_cast<engine::gui::ScrollView*>(widget("pvp_list"));
    ASSERT_NE(grid, nullptr);
    engine::CCArray* cells = grid->getInnerContainer()->getChildren();
    ASSERT_EQ(cells->count(), 11u);
    // Five columns 110 points apart, rows 130 points apart from y 485 down. The eleventh cell,
    // index 10, starts a third row at x 20, y 225.
    const float xs[] = {20, 130, 240, 350, 460};
    for (unsigned int i = 0; i < 11; ++i) {
        Widget* cell = static_cast<Widget*>(cells->objectAtIndex(i));
        EXPECT_FLOAT_EQ(cell->getPositionX(), xs[i % 5]) << i;
        EXPECT_FLOAT_EQ(cell->getPositionY(), 485 - 130.f * (i / 5)) << i;
    }
    Widget* first = static_cast<Widget*>(cells->objectAtIndex(0));
    EXPECT_EQ(std::string(dynamic_cast<engine::gui::Label*>(seek(first, "labname"))->getStringValue()), "Lv12Same");

    // A head opens the player's view on top of the list.
    pressIn(seek(first, "img_icon"));
    pgs::C2S_ViewPlayer ask;
    ASSERT_TRUE(toServer(ask));
    EXPECT_EQ(ask.roleId, 500u);
    EXPECT_NE(dynamic_cast<DlgViewPlayer*>(sceneMain()->GetCurrentLayer()->GetPopupStack()), nullptr);
    sceneMain()->GetCurrentLayer()->ClearPopup();

    // The faction list has its own writers.
    DlgChatPlayerList::Show(sceneMain()->GetCurrentLayer(), true);
    grid = dynamic_cast<engine::gui::ScrollView*>(widget("pvp_list"));
    EXPECT_EQ(grid->getInnerContainer()->getChildrenCount(), 1u);
}

} // namespace chat_screen_test
