// The achievement gifts and the gift code: the HUD's gift button opens the
// list, rows follow the server's lists, claims and award notices, the
// gift-code button waits for the server's word, and a code goes out as
// typed.
#include <gtest/gtest.h>

#include "engine/text_input_node/CCIMEDispatcher.h"

#include <string>

#include "Classes/item/UIItemImageView.h"
#include "Classes/protocol/MercenaryMessages.h"
#include "Classes/scene/activities/DlgGift.h"
#include "Classes/scene/TaggedNodes.h"
#include "extensions/studio/GUI/UIWidgets/ScrollWidget/UIListView.h"
#include "tests/support/MainSceneHarness.h"
#include "tools/tables/SampleTables.h"

namespace gift_dialog_test {

using namespace mainscenetest;
using namespace protocol::game_server;
namespace gui = engine::gui;

namespace {

class GiftDialogTest : public MainSceneTest {
protected:
    static gui::ListView* rows(UILayerEx::UIPopupLayer* d)
    {
        return dynamic_cast<gui::ListView*>(dialogWidget(d, "scv_list"));
    }
    static unsigned int rowCount(UILayerEx::UIPopupLayer* d)
    {
        gui::ListView* view = rows(d);
        return view && view->getItems() ? view->getItems()->count() : 0;
    }
    static gui::Widget* in(gui::Widget* row, const char* path)
    {
        return UIHelperOverlayer::seekWidgetByName(row, path).get();
    }
    static gui::Widget* giftButton()
    {
        return gui::UIHelper::seekWidgetByName(LayerRoot::sharedLayerRoot()->GetLayout(), "btn_gift");
    }
    static bool on(gui::Widget* w) { return w && w->isEnabled() && w->isVisible(); }

    static SAchievementItem gift(uint32_t id, uint32_t icon, bool canTake, const char* goal)
    {
        SAchievementItem g;
        g.achievementId = id;
        g.itemTemplateId = icon;
        g.canTake = canTake;
        g.description = goal;
        g.awardText = "award " + std::to_string(id);
        return g;
    }
};

TEST_F(GiftDialogTest, GiftsAreListedClaimedAndTakenAwayByTheServer)
{
    startMainScene();
    LayerRoot::sharedLayerRoot()->SetVisbleAchievementCounter(true);
    ASSERT_NE(tagged::find(giftButton(), -200), nullptr);
    press("btn_gift");
    DlgGift* d = dialog<DlgGift>();
    ASSERT_NE(d, nullptr);
    C2S_RequestAchievementList ask;
    ASSERT_TRUE(toServer(ask));
    EXPECT_FALSE(on(dialogWidget(d, "btn_cdk")));

    // Three gifts, the second claimable; the third's icon has no table row
    // and is left out.
    S2C_SyncSAchievementItem list;
    list.items = {gift(1, tables::sample::kSupplementBase + 1, false, "Level 10"),
                  gift(2, 0, true, "Level 20"), gift(3, 999999, false, "Level 30")};
    fromServer(list);
    ASSERT_TRUE(waitUntil([&] { return rowCount(d) == 3; }));
    const struct {
        uint32_t id;
        bool claimable;
        unsigned int icons;
    } expected[] = {{1, false, 1}, {2, true, 0}, {3, false, 0}};
    for (unsigned int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        gui::Widget* row = rows(d)->getItem(i);
        EXPECT_EQ(row->getTag(), static_cast<int>(expected[i].id));
        EXPECT_EQ(dynamic_cast<gui::Label*>(in(row, "pnl_info2:txt"))->getStringValue(),
                  "award " + std::to_string(expected[i].id));
        EXPECT_EQ(on(in(row, "btn_get")), expected[i].claimable);
        EXPECT_EQ(in(row, "lbl_notok")->isVisible(), !expected[i].claimable);
        gui::Widget* icon = in(row, "img_icon");
        unsigned int icons = 0;
        engine::CCObject* child = nullptr;
        CCARRAY_FOREACH(icon->getChildren(), child)
        {
            EXPECT_NE(child, nullptr);
            if (dynamic_cast<UIItemImageView*>(child)) ++icons;
        }
        EXPECT_EQ(icons, expected[i].icons);
    }

    // A second list is appended.
    fromServer(list);
    ASSERT_TRUE(waitUntil([&] { return rowCount(d) == 6; }));

    pressWidget(in(rows(d)->getItem(1), "btn_get"));
    C2S_RequestAchievementAward claim;
    ASSERT_TRUE(toServer(claim));
    EXPECT_EQ(claim.achievementId, 2u);
    EXPECT_EQ(rowCount(d), 6u);

    // The award takes the first row of that gift only, and the HUD badge.
    S2C_SyncAchievementAward award;
    award.achievementId = 2;
    fromServer(award);
    ASSERT_TRUE(waitUntil([&] { return rowCount(d) == 5; }));
    EXPECT_EQ(rows(d)->getItem(1)->getTag(), 3);
    EXPECT_EQ(rows(d)->getItem(3)->getTag(), 2);
    EXPECT_EQ(tagged::find(giftButton(), -200), nullptr);
    award.achievementId = 77;
    fromServer(award);
    advance(0.2f);
    EXPECT_EQ(rowCount(d), 5u);
}

TEST_F(GiftDialogTest, TheGiftCodeGoesOutAsTyped)
{
    startMainScene();
    DlgGift::Show(sceneMain()->GetCurrentLayer());
    DlgGift* d = dialog<DlgGift>();
    ASSERT_NE(d, nullptr);
    // The gift-code button is inert until the server takes codes.
    server->sendJson(R"({"ptype":"other","data":{}})");
    advance(0.2f);
    EXPECT_FALSE(on(dialogWidget(d, "btn_cdk")));
    server->sendJson(R"({"ptype":"DlgGift_showcdk","data":{}})");
    ASSERT_TRUE(waitUntil([&] { return on(dialogWidget(d, "btn_cdk")); }));

    for (const char* code : {"LOCALGIFT", ""}) {
        SCOPED_TRACE(code);
        pressIn(dialog<DlgGift>(), "btn_cdk");
        DlgCDKey* key = dialog<DlgCDKey>();
        ASSERT_NE(key, nullptr);
        auto* field = dynamic_cast<gui::TextField*>(dialogWidget(key, "txt_cdk"));
        ASSERT_NE(field, nullptr);
        // The headless pasteboard holds no text: the field empties.
        field->setText("old");
        pressIn(key, "btn_paste");
        EXPECT_STREQ(field->getStringValue(), "");
        field->setText(code);
        pressIn(key, "btn_yes");
        C2S_UseCard card;
        ASSERT_TRUE(toServer(card));
        EXPECT_EQ(card.code, code);
        advance(0.5f);
        EXPECT_EQ(topDialog(), d) << "the code dialog closed, the gifts stay";
    }
}

// The code as a player gives it: a touch on the field, then the keyboard.
TEST_F(GiftDialogTest, TheGiftCodeFieldTakesTheKeyboard)
{
    startMainScene();
    DlgGift::Show(sceneMain()->GetCurrentLayer());
    server->sendJson(R"({"ptype":"DlgGift_showcdk","data":{}})");
    ASSERT_TRUE(waitUntil([&] { return on(dialogWidget(dialog<DlgGift>(), "btn_cdk")); }));
    pressIn(dialog<DlgGift>(), "btn_cdk");
    DlgCDKey* key = dialog<DlgCDKey>();
    ASSERT_NE(key, nullptr);
    advance(0.2f);
    // A touch near the right end of the field's frame, far from the short
    // placeholder in its middle.
    gui::Widget* frame = dialogWidget(key, "img_field");
    ASSERT_NE(frame, nullptr);
    director->mainLoop();
    const engine::CCPoint centre = frame->getWorldPosition();
    tapAt(key->GetRootLayer(), centre.x + frame->getSize().width / 2 - 12, centre.y);
    advance(0.2f);
    engine::CCIMEDispatcher::sharedDispatcher()->dispatchInsertText("TYPED7", 6);
    advance(0.2f);
    pressIn(key, "btn_yes");
    C2S_UseCard card;
    ASSERT_TRUE(toServer(card));
    EXPECT_EQ(card.code, "TYPED7");
}

TEST_F(GiftDialogTest, TheCodeFieldAndItsPlaceholderSitInsideTheFieldFrame)
{
    startMainScene();
    DlgCDKey::Show(sceneMain()->GetCurrentLayer());
    DlgCDKey* key = dialog<DlgCDKey>();
    ASSERT_NE(key, nullptr);
    advance(0.5f);  // the popup's opening has ended
    gui::Widget* frame = dialogWidget(key, "img_field");
    auto* field = dynamic_cast<gui::TextField*>(dialogWidget(key, "txt_cdk"));
    ASSERT_TRUE(frame && field);
    // Empty, the field shows its placeholder; typed, the code.
    for (const char* code : {"", "LOCALGIFT"}) {
        field->setText(code);
        const engine::CCRect box = screenBox(field);
        EXPECT_GT(box.size.width, 0) << code;
        EXPECT_TRUE(inside(box, screenBox(frame)))
            << "\"" << code << "\": " << boxText(box) << " outside " << boxText(screenBox(frame));
    }
}

} // namespace

} // namespace gift_dialog_test
