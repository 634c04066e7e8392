#pragma once

// Drives the main scene in tests the way a player and the server would: the
// fake game server sends a generated character, the client builds the main
// scene from it as the login flow does, and a test then steps a virtual
// clock, presses widgets by path, types into text fields, reads labels and
// visibility, and waits for its messages to reach the server:
//
//     startMainScene([](testsupport::FakeGameServer& s) { s.send(statusSync); });
//     fromServer(anotherSync);
//     ASSERT_TRUE(waitUntil([&] { return labelText("lbm_coin") == "6500"; }));
//     press("btn_bag");
//     EXPECT_EQ(scene()->GetCurrentState(), MSS_BAG);
//     EXPECT_EQ(labelText("lbm_coin"), "6500");
//     C2S_UseItem use;
//     ASSERT_TRUE(toServer(use));
//
// Every layout of the scene is written from its description under
// tools/layout/samples, as the bundle's are. A name that a screen asks for
// and its layout lacks is logged by the layout loader; such a line fails
// the test.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "Classes/DPlayerData.h"
#include "Classes/network/ServerLink.h"
#include "Classes/protocol/AccountMessages.h"
#include "Classes/scene/battle/DlgBattleField.h"
#include "Classes/scene/battle/LayerBattle.h"
#include "Classes/scene/main/LayerRoot.h"
#include "Classes/scene/main/SceneMain.h"
#include "Classes/scene/hoverlayer/PopupMessageBox.h"
#include "Classes/ui_custom/CCStaticRichText.h"
#include "engine/sprite_nodes/CCSpriteFrameCache.h"
#include "engine/support/user_default/CCUserDefault.h"
#include "extensions/studio/GUI/UIWidgets/UIButton.h"
#include "extensions/studio/GUI/UIWidgets/UILabel.h"
#include "extensions/studio/GUI/UIWidgets/UILabelBMFont.h"
#include "extensions/studio/GUI/UIWidgets/UITextField.h"
#include "tests/Classes/CharacterDataSample.h"
#include "tests/Classes/GameDataTestSupport.h"
#include "tests/Classes/scene/hoverlayer/UIFrameworkTestSupport.h"
#include "tests/support/FakeGameServer.h"
#include "tests/support/LogCapture.h"
#include "tests/support/NetTestUtil.h"
#include "tests/support/PollUntil.h"

namespace mainscenetest {

// The layouts of the main scene, by description file.
inline const char* const kMainSceneLayouts[] = {
    "main_btn.txt", "main-main.txt", "main-main_H.txt",
    "equip_detail.txt", "bag-select.txt", "bag-select-item.txt",
    "bag.txt", "bag_H.txt", "bag-select-item-bagitem.txt",
    "bag-filter.txt", "bag-sellmul.txt", "equip.txt", "equip_H.txt",
    // Skills and the battle dialogs.
    "skill.txt", "skill_H.txt", "skill_item.txt", "skill_item_empty.txt", "skill_select.txt",
    "usercombat_list.txt", "battleground_item.txt", "battleground_notstr.txt", "battleground_ready.txt",
    "battleground_end.txt", "battleground_statistics_gr.txt", "battleground_statistics.txt",
    "battleground_rankitem.txt", "gvg.txt", "gvg-detail.txt", "gvg-item.txt", "battle-statistics.txt",
    "battle_set.txt", "tostonger.txt", "map.txt", "map_item.txt", "map_view.txt",
    // Mercenaries and arena (the skill picker's layouts are above).
    "partner.txt", "partner_enforce.txt", "pvp.txt", "pvp_item.txt", "pvp-rank.txt", "honor-shop.txt",
    "activity_yongbingfanzuan.txt",
    // The recharge dialog and the VIP details.
    "vip-charge.txt", "vip.txt",
    // Chat and the player view.
    "chat_widget.txt", "UILiaotianlaba.txt", "equipother.txt", "chat_player.txt", "chat_player_item.txt",
    "chat_player_item_H.txt",
    // The mall, the coin exchange and the battle-power ranking.
    "shop.txt", "shop_H.txt", "shop_item.txt", "shop_buycoin.txt", "shop_buycoin_H.txt", "fighting.txt",
    "fighting_item.txt",
};
// The activity dialogs' layouts.
inline const char* const kActivityLayouts[] = {"activitylist.txt", "activity_list.txt", "activity.txt",
                                               "activity_cumcharger.txt", "activity_cumconsume.txt",
                                               "activity_item.txt", "dialog-gift.txt", "dialog-gift-item.txt",
                                               "cdkey.txt"};
// The guild and friend screens' layouts.
inline const char* const kGuildAndFriendLayouts[] = {
    "club-boss-item.txt", "club-boss-item_H.txt", "club-boss.txt", "club-create.txt", "club-item.txt",
    "club-item_H.txt", "club-manage.txt", "club-member-detail.txt", "club-member-view-item.txt",
    "club-member-view-item_H.txt", "club-member-view.txt", "club-member.txt", "club-member_H.txt",
    "club-rank-item.txt", "club-rank-item_H.txt", "club-rank.txt", "club-search.txt", "club-set-announcement.txt",
    "club-set-join.txt", "club-shop.txt", "club.txt", "club_H.txt", "faction.txt", "friends_listframe.txt",
    "friends_main.txt", "friends_main_item.txt", "friends_search.txt", "friends_tuijian.txt"};
// The fight views' layouts.
inline const char* const kBattleLayouts[] = {"battle.txt", "battle_H.txt", "battleground_battle.txt",
                                             "team_battle.txt"};
// The equipment workshop popups' layouts.
inline const char* const kWorkshopLayouts[] = {"equip-xilian.txt", "equip-qianghua.txt", "gem-embed.txt",
                                               "gem-select.txt", "bag-select-item-gem.txt", "gem-up.txt",
                                               "equip-ronglian.txt", "equip-ronglian-dazao.txt",
                                               "equip-ronglian-haozb.txt", "equip-ronglian-haozb-item.txt"};
// The elite dungeon's dialogs' layouts.
inline const char* const kEliteDungeonLayouts[] = {"fb_select.txt", "jyfb_view.txt", "jyfb_item.txt",
                                                   "map_view.txt", "team_set.txt", "jyfbteam_view.txt",
                                                   "jyfbteam_item.txt", "team_view.txt", "team_item.txt"};
// The box, gem-failure and bag-full popups', the artifact popups' and the
// honour-point forge's layouts.
inline const char* const kArtifactAndBoxLayouts[] = {
    "alert-yesnook-bagfull.txt", "alert-yesnook-cannotopenbox.txt", "alert-yesnook-levelupgemfailed.txt",
    "alert-yesnook-afteropenbox.txt", "equip-tunshi.txt", "equip-chuancheng.txt", "sw-shenqironghe.txt",
    "sw-dazao.txt", "sw_item.txt"};

// The reward, information, ranking and bet activities' layouts.
inline const char* const kActivityPageLayouts[] = {
    "activity_dropegg.txt", "activity_yabao.txt", "activity_firstcharge.txt", "activity_login.txt",
    "activity_pk.txt", "activity_seven.txt", "activity_package.txt", "activity_general.txt",
    "activity_cumlogin.txt", "activity_datelogin.txt", "activity_level.txt", "activity_chargerank.txt",
    "activity_cost.txt", "activity_chargegeneral.txt"};

// Hands the character data to the player data and replaces the running
// scene with the main scene, as the login scene does.
struct LoginStandIn : engine::CCObject {
    bool switched = false;
    void OnRecvMsgCharacterData(MsgDispatcher::MsgDelegate::MsgData& msg)
    {
        DPlayerData::GetInstance()->InitData(msg);
        engine::CCScene* next = SceneMain::scene();
        ASSERT_NE(next, nullptr);
        UIHelperOverlayer::attachToScene(next);
        engine::CCDirector::sharedDirector()->replaceScene(next);
        switched = true;
    }
};

class MainSceneTest : public uifwtest::UIFrameworkTest {
protected:
    void SetUp() override
    {
        uifwtest::UIFrameworkTest::SetUp();
        if (HasFatalFailure()) return;
        // The main scene replaces the test's scene, which comes back when
        // the test ends.
        scene->retain();
        heldScene = scene;
        tabletest::SampleBundle::loadAll();
        engine::CCFileUtils::sharedFileUtils()->addSearchPath(dir.c_str());
        for (const char* name : kMainSceneLayouts) layoutFromSample(name);
        for (const char* name : kGuildAndFriendLayouts) layoutFromSample(name);
        for (const char* name : kBattleLayouts) layoutFromSample(name);
        for (const char* name : kWorkshopLayouts) layoutFromSample(name);
        for (const char* name : kEliteDungeonLayouts) layoutFromSample(name);
        for (const char* name : kArtifactAndBoxLayouts) layoutFromSample(name);
        for (const char* name : kActivityLayouts) layoutFromSample(name);
        for (const char* name : kActivityPageLayouts) layoutFromSample(name);
        overlayGlobals().currentOrientation = overlayGlobals().requestedOrientation = SCREEN_PORTRAITOP;
        log = std::make_unique<testsupport::LogCapture>();
        link = std::make_unique<ServerLink>();
        link->RegMsgDelegate(7, &login, msgdispatch_selector(LoginStandIn::OnRecvMsgCharacterData));
        // The overlay came before this link: its answer to charge queries,
        // which opens the payment, is registered here.
        if (auto* impl = dynamic_cast<ImplHelperOverlayer*>(overlay))
            link->RegMsgDelegate(protocol::game_server::S2C_QueryCharge::kMsgId, impl,
                                 msgdispatch_selector(ImplHelperOverlayer::OnRecvQueryCharge));
    }

    void TearDown() override
    {
        if (log) {
            for (const std::string& line : log->lines()) {
                if (line.find("has no widget") != std::string::npos) ADD_FAILURE() << "layout lacks a name: " << line;
            }
        }
        if (link) link->UnregAllMsgDelegate(&login);
        if (auto* impl = dynamic_cast<ImplHelperOverlayer*>(overlay); impl && link) link->UnregAllMsgDelegate(impl);
        if (overlay) overlay->ClearPopup();
        if (engine::CCScene* running = director->getRunningScene()) {
            if (running != scene) {
                running->removeAllChildren();
                director->replaceScene(scene);
                director->mainLoop();
            }
        }
        server.reset();
        link.reset();
        log.reset();
        uifwtest::UIFrameworkTest::TearDown();
        if (heldScene) heldScene->release();
    }

    void layoutFromSample(const char* file)
    {
        std::ifstream in(std::string(TEST_SOURCE_DIR) + "/tools/layout/samples/" + file);
        std::stringstream description;
        description << in.rdbuf();
        ASSERT_FALSE(description.str().empty()) << file;
        layout(description.str(), layoutgen::Generation::Newer);
    }

    // Connects to a fake server that sends the generated character, then
    // whatever the script adds at once after it, and runs frames until the
    // main scene has entered the stage.
    void startMainScene(const std::function<void(testsupport::FakeGameServer&)>& script = nullptr,
                        protocol::game_server::S2C_CharacterData character = chartest::sampleCharacter())
    {
        server = std::make_unique<testsupport::FakeGameServer>();
        server->send(character);
        if (script) script(*server);
        ASSERT_TRUE(g_Connect("127.0.0.1", server->port()));
        ASSERT_TRUE(testsupport::pollUntil(
            [&] { return server->done() && sceneMain() && sceneMain()->isEntered(); }, frame()));
        EXPECT_TRUE(server->failures().empty()) << server->failureText();
    }

    // One frame: network deliveries, the scheduler, drawing.
    std::function<void()> frame()
    {
        return [this] {
            net.step(1.0f / 24);
            director->mainLoop();
        };
    }

    // Runs the virtual clock on for that many seconds, a frame of 1/24 s at
    // a time.
    void advance(float seconds)
    {
        for (float t = 0; t < seconds; t += 1.0f / 24) {
            net.step(1.0f / 24);
            director->getScheduler()->update(1.0f / 24);
            drain();
        }
    }

    static SceneMain* sceneMain() { return SceneMain::sharedSceneMain(); }

    // The widget at the path (":" separates nested names) in the dialogs
    // open on the shown screen (the newest first), then in the shown
    // screen, then in the main bar.
    engine::gui::Widget* widget(const char* path)
    {
        SceneMain* s = sceneMain();
        if (!s) return nullptr;
        engine::gui::Widget* w = nullptr;
        if (UILayerEx* layer = s->GetCurrentLayer()) {
            // Searched without the loader's log: the path may well be the
            // screen's.
            for (UILayerEx::UIPopupLayer* p = layer->GetPopupStack(); p && !w; p = p->GetParent()) {
                w = p->GetRootWidget();
                std::stringstream parts(path);
                std::string part;
                while (w && std::getline(parts, part, ':')) w = engine::gui::UIHelper::seekWidgetByName(w, part.c_str());
            }
        }
        if (w) return w;
        if (LayerRoot* root = dynamic_cast<LayerRoot*>(s->GetCurrentLayer())) {
            if (root->GetLayout()) w = engine::gui::UIHelper::seekWidgetByName(root->GetLayout(), path);
        }
        if (!w && s->GetCurrentLayer() && s->GetCurrentLayer()->getRootWidget())
            w = UIHelperOverlayer::seekWidgetByName(s->GetCurrentLayer()->getRootWidget(), path).get();
        return w;
    }

    // A touch that begins and ends on the widget, through the layer hosting
    // it.
    void press(const char* path)
    {
        engine::gui::Widget* w = widget(path);
        ASSERT_NE(w, nullptr) << path;
        press(w);
    }

    // A touch on a widget found by the test (in a popup, in a list cell).
    void press(engine::gui::Widget* w)
    {
        ASSERT_NE(w, nullptr);
        engine::CCNode* host = w;
        while (host && !dynamic_cast<engine::gui::TouchGroup*>(host)) host = host->getParent();
        ASSERT_NE(host, nullptr) << w->getName() << " is not on a layer";
        tap(static_cast<engine::gui::TouchGroup*>(host), w);
    }

    // How many messages C the client has sent so far.
    template <class C>
    size_t sentCount()
    {
        size_t n = 0;
        for (const testsupport::ClientFrame& f : server->received()) {
            C decoded;
            if (testsupport::decodeClientFrame(f.bytes, decoded).empty()) ++n;
        }
        return n;
    }

    void type(const char* path, const std::string& text)
    {
        engine::gui::TextField* field = dynamic_cast<engine::gui::TextField*>(widget(path));
        ASSERT_NE(field, nullptr) << path;
        field->setText(text);
    }

    std::string labelText(const char* path)
    {
        engine::gui::Widget* w = widget(path);
        if (engine::gui::Label* l = dynamic_cast<engine::gui::Label*>(w)) return l->getStringValue();
        if (engine::gui::LabelBMFont* b = dynamic_cast<engine::gui::LabelBMFont*>(w)) return b->getStringValue();
        ADD_FAILURE() << path << " is not a label";
        return std::string();
    }

    // Each tab draws a picture the frame cache holds: the chosen one (not
    // bright) its own, the others the plain tab.
    void expectTabsDrawPictures(std::initializer_list<const char*> tabs)
    {
        for (const char* tab : tabs) {
            auto* button = dynamic_cast<engine::gui::Button*>(widget(tab));
            ASSERT_NE(button, nullptr) << tab;
            const std::string face = button->isBright() ? button->getNormalFile() : button->getDisabledFile();
            EXPECT_FALSE(face.empty()) << tab << " shows no picture";
            EXPECT_NE(engine::CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(face.c_str()), nullptr)
                << tab << ": " << face;
        }
    }

    // Shown: visible itself and every parent up to the scene.
    bool shown(const char* path)
    {
        engine::gui::Widget* w = widget(path);
        if (!w) return false;
        for (engine::CCNode* n = w; n; n = n->getParent())
            if (!n->isVisible()) return false;
        return true;
    }

    // The dialog at the head of the popup chain of the layer (the shown
    // screen's layer when null), or null.
    UILayerEx::UIPopupLayer* topDialog(UILayerEx* layer = nullptr)
    {
        if (!layer && sceneMain()) layer = sceneMain()->GetCurrentLayer();
        return layer ? layer->GetPopupStack() : nullptr;
    }

    // The head dialog of the shown screen's chain when it is a D.
    template <class D>
    D* dialog()
    {
        return dynamic_cast<D*>(topDialog());
    }

    // The widget at the path in a dialog's own tree.
    static engine::gui::Widget* dialogWidget(UILayerEx::UIPopupLayer* d, const char* path)
    {
        return d && d->GetRootWidget() ? UIHelperOverlayer::seekWidgetByName(d->GetRootWidget(), path).get()
                                       : nullptr;
    }

    // A widget's box on the screen.
    static engine::CCRect screenBox(engine::gui::Widget* w)
    {
        const engine::CCSize size = w->getSize();
        const engine::CCPoint a = w->getAnchorPoint();
        const engine::CCPoint lo = w->convertToWorldSpace(engine::CCPoint(-size.width * a.x, -size.height * a.y));
        const engine::CCPoint hi =
            w->convertToWorldSpace(engine::CCPoint(size.width * (1 - a.x), size.height * (1 - a.y)));
        return engine::CCRect(lo.x, lo.y, hi.x - lo.x, hi.y - lo.y);
    }
    static bool inside(const engine::CCRect& inner, const engine::CCRect& outer)
    {
        return inner.getMinX() >= outer.getMinX() && inner.getMaxX() <= outer.getMaxX() &&
               inner.getMinY() >= outer.getMinY() && inner.getMaxY() <= outer.getMaxY();
    }
    static std::string boxText(const engine::CCRect& r)
    {
        std::ostringstream s;
        s << "(" << r.getMinX() << "," << r.getMinY() << ")-(" << r.getMaxX() << "," << r.getMaxY() << ")";
        return s.str();
    }

    // A touch that begins and ends on a widget of a dialog.
    void pressIn(UILayerEx::UIPopupLayer* d, const char* path)
    {
        engine::gui::Widget* w = dialogWidget(d, path);
        ASSERT_NE(w, nullptr) << path;
        ASSERT_NE(d->GetRootLayer(), nullptr) << path << ": the dialog is not open";
        director->mainLoop(); // lists lay their items out when drawn
        tapCentre(d->GetRootLayer(), w);
    }

    // A touch on a widget that is not found by name (a list row's part),
    // through the layer that hosts it.
    void pressWidget(engine::gui::Widget* w)
    {
        ASSERT_NE(w, nullptr);
        engine::CCNode* host = w;
        while (host && !dynamic_cast<engine::gui::TouchGroup*>(host)) host = host->getParent();
        ASSERT_NE(host, nullptr) << "the widget is not on a layer";
        director->mainLoop(); // lists lay their items out when drawn
        tapCentre(static_cast<engine::gui::TouchGroup*>(host), w);
    }

    // A touch that begins and ends on the middle of the widget's box.
    void tapCentre(engine::gui::TouchGroup* group, engine::gui::Widget* w)
    {
        const engine::CCSize size = w->getSize();
        const engine::CCPoint anchor = w->getAnchorPoint();
        const engine::CCPoint p = w->getWorldPosition();
        tapAt(group, p.x + (0.5f - anchor.x) * size.width, p.y + (0.5f - anchor.y) * size.height);
    }

    // The text of a label of a dialog.
    static std::string dialogText(UILayerEx::UIPopupLayer* d, const char* path)
    {
        engine::gui::Widget* w = dialogWidget(d, path);
        if (engine::gui::Label* l = dynamic_cast<engine::gui::Label*>(w)) return l->getStringValue();
        if (engine::gui::LabelBMFont* b = dynamic_cast<engine::gui::LabelBMFont*>(w)) return b->getStringValue();
        ADD_FAILURE() << path << " is not a label of the dialog";
        return std::string();
    }

    // The message box on top of the overlay, or null.
    PopupMessageBox* messageBox()
    {
        return overlay ? dynamic_cast<PopupMessageBox*>(overlay->GetPopupStack()) : nullptr;
    }

    // The text of the message box on top, "" without one.
    std::string messageText()
    {
        PopupMessageBox* box = messageBox();
        if (!box) return std::string();
        std::vector<engine::gui::Widget*> todo{
            UIHelperOverlayer::seekWidgetByName(box->GetRootWidget(), "pnl_message").get()};
        while (!todo.empty()) {
            engine::gui::Widget* w = todo.back();
            todo.pop_back();
            if (!w) continue;
            if (auto* rich = dynamic_cast<UIStaticRichText*>(w)) return rich->getStringValue();
            engine::CCObject* obj = nullptr;
            CCARRAY_FOREACH(w->getChildren(), obj) todo.push_back(dynamic_cast<engine::gui::Widget*>(obj));
        }
        return std::string();
    }

    // Answers the message box on top with OK ("btn_close" of a one-button
    // box, else "btn_yes") or cancel, and lets its fade end.
    void answerMessage(bool ok)
    {
        PopupMessageBox* box = messageBox();
        ASSERT_NE(box, nullptr) << "no message box is open";
        const char* name = !ok ? "btn_cancel" : box->getType() == MBT_OK ? "btn_close" : "btn_yes";
        engine::gui::Widget* button = UIHelperOverlayer::seekWidgetByName(box->GetRootWidget(), name).get();
        ASSERT_NE(button, nullptr);
        tap(overlay, button);
        advance(0.5f);
    }

    // Waits until the client has sent a JSON request of that ptype that
    // the test has not taken yet, and hands over its text.
    bool jsonToServer(const std::string& ptype, std::string& text)
    {
        const std::string key = "\"ptype\":\"" + ptype + "\"";
        bool found = false;
        const bool came = testsupport::pollUntil(
            [&] {
                const std::vector<testsupport::ClientFrame> frames = server->received();
                for (size_t i = jsonTaken[ptype]; i < frames.size(); ++i) {
                    protocol::game_server::C2S_JsonMsg decoded;
                    if (testsupport::decodeClientFrame(frames[i].bytes, decoded).empty() &&
                        decoded.json.find(key) != std::string::npos) {
                        text = decoded.json;
                        jsonTaken[ptype] = i + 1;
                        found = true;
                        return true;
                    }
                }
                return false;
            },
            frame());
        return came && found;
    }

    // Whether a JSON request of that ptype came after those taken, within a
    // few frames.
    bool jsonSentSince(const std::string& ptype)
    {
        for (int i = 0; i < 6; ++i) {
            net.step(1.0f / 24);
            director->mainLoop();
        }
        const std::string key = "\"ptype\":\"" + ptype + "\"";
        const std::vector<testsupport::ClientFrame> frames = server->received();
        for (size_t i = jsonTaken[ptype]; i < frames.size(); ++i) {
            protocol::game_server::C2S_JsonMsg decoded;
            if (testsupport::decodeClientFrame(frames[i].bytes, decoded).empty() &&
                decoded.json.find(key) != std::string::npos)
                return true;
        }
        return false;
    }

    // Whether the client sent a message C after those toServer took, within
    // a few frames (for checks that something was not sent).
    template <class C>
    bool sentSince()
    {
        for (int i = 0; i < 6; ++i) {
            net.step(1.0f / 24);
            director->mainLoop();
        }
        const std::vector<testsupport::ClientFrame> frames = server->received();
        for (size_t i = taken[C::kMsgId]; i < frames.size(); ++i) {
            C decoded;
            if (testsupport::decodeClientFrame(frames[i].bytes, decoded).empty()) return true;
        }
        return false;
    }

    // Runs frames until the condition holds (a notice reached a screen, a
    // label changed); false when it does not within the poll's deadline.
    bool waitUntil(const std::function<bool()>& condition) { return testsupport::pollUntil(condition, frame()); }

    // Sends a message from the server now (the server's script carries on
    // with it after what it holds).
    template <class M>
    void fromServer(const M& msg)
    {
        server->send(msg);
    }

    // Waits until the client has sent a message C that the test has not
    // taken yet, and answers it decoded (false when none came in time).
    template <class C>
    bool toServer(C& out)
    {
        bool found = false;
        const bool came = testsupport::pollUntil(
            [&] {
                const std::vector<testsupport::ClientFrame> frames = server->received();
                for (size_t i = taken[C::kMsgId]; i < frames.size(); ++i) {
                    C decoded;
                    if (testsupport::decodeClientFrame(frames[i].bytes, decoded).empty()) {
                        out = decoded;
                        taken[C::kMsgId] = i + 1;
                        found = true;
                        return true;
                    }
                }
                return false;
            },
            frame());
        return came && found;
    }

    // The sample tables' bundle; made before SetUp, which puts the test's
    // layout folder on the search path.
    tabletest::SampleBundle bundle;
    testsupport::NetFrameLoop net;
    std::unique_ptr<testsupport::LogCapture> log;
    std::unique_ptr<ServerLink> link;
    std::unique_ptr<testsupport::FakeGameServer> server;
    LoginStandIn login;
    engine::CCScene* heldScene = nullptr;
    // Per message id, how many client messages toServer has looked past.
    std::map<unsigned int, size_t> taken;
    // Per JSON ptype, how many client messages jsonToServer has looked past.
    std::map<std::string, size_t> jsonTaken;
};

} // namespace mainscenetest
