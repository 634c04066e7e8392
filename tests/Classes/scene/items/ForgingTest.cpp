// The forge dialog and the better-equipment list, both opened from the
// smelting dialog: the waiting piece the server sends opens or refreshes
// the forge; refreshes free and confirmed; builds with points or with
// crystals for the missing points; the build result; and the list of
// better pieces offered after a smelting result.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Classes/item/ItemManager.h"
#include "Classes/protocol/MercenaryMessages.h"
#include "Classes/scene/PlayerBaseData.h"
#include "Classes/scene/items/ChangeGoodEquipment.h"
#include "Classes/scene/items/MakeEquipment.h"
#include "Classes/scene/items/RemakeEquipment.h"
#include "Classes/scene/items/WorkshopSupport.h"
#include "extensions/studio/GUI/System/UIHelper.h"
#include "extensions/studio/GUI/UIWidgets/ScrollWidget/UIListView.h"
#include "tests/Classes/scene/items/WorkshopTestSupport.h"

namespace forging_test {

using namespace workshoptest;
using chartest::kBagHelm;
using chartest::kBagWeapon;
using tables::sample::equipmentId;

namespace {

// A waiting piece of that colour index (5: a special property).
pgs::ItemPtr waitingPiece(uint64_t uid, uint32_t colour)
{
    // Colour maps to the number of random properties. Below 5 it is that count: colour 3 gives
    // three, each set to 1. Colour 5 is capped at four and also gets the special property. A
    // colour above 5 would also get four but no special property.
    auto e = chartest::equipment(uid, equipmentId(1, 0, 20));
    e->m_randomPropertyCount = colour < 5 ? colour : 4;
    for (uint32_t i = 0; i < e->m_randomPropertyCount; ++i) e->m_randomProperty[i] = 1;
    if (colour == 5) e->m_specialProperty = 1;
    return e;
}

// Builds on WorkshopTest. These helpers read the forge from the popup stack and pair each server
// message with a wait, so checks run only after the client has handled what the server sent.
class ForgingTest : public WorkshopTest {
protected:
    // Null whenever top<> finds no MakeEquipment on top. The tests use that null both for a forge
    // that never opened and for one covered by another popup.
    MakeEquipment* forge() { return top<MakeEquipment>(); }
    pgs::S2C_RefreshWaitBuildEquip waitingMessage(pgs::ItemPtr item)
    {
        pgs::S2C_RefreshWaitBuildEquip m;
        m.item = item;
        return m;
    }
    // The next C2S_BuildEquip's mode (-1 when none came).
    int nextBuildMode()
    {
        // toServer fills the next captured C2S_BuildEquip. As these tests expect, mode 0 asks for
        // the waiting piece, 1 refreshes it, 2 builds with points and 3 builds with crystals.
        pgs::C2S_BuildEquip build;
        return toServer(build) ? static_cast<int>(build.mode) : -1;
    }
    // Waits until everything the server sent before has been handled: a
    // status sync sent after it has been applied.
    void drain()
    {
        // Each call takes a new value, starting at 1001, so the wait cannot be met by the gemExp
        // an earlier drain left behind.
        const uint32_t mark = ++m_marks;
        fromServer(propSync(pgs::SYNC_PROP_TYPE_gemExp, mark));
        ASSERT_TRUE(waitUntil([mark] { return playerBaseData().gemExp == mark; }));
    }
    bool textArrived(const char* path, const std::string& text)
    {
        // forge() is looked up again on every poll, so a forge that closes or is replaced while
        // waiting is seen. The wait fails if no forge is on top.
        return waitUntil([&] { return forge() && textOf(in(forge(), path)) == text; });
    }

private:
    uint32_t m_marks = 1000;
};

} // namespace

// Every expectation streams the case's shortfall and scaling, so a failure names its case.
TEST(ForgeCristals, TheShortfallIsPaidInWholeCrystalsAndAScalingOfZeroHasNoPrice)
{
    // The cases apply shortfall / scaling rounded up. 1/10 = 0.1 gives 1, 21/10 = 2.1 gives 3, and
    // 3/2.5 = 1.2 gives 2. A zero, negative or NaN scaling is unpriced. So is 4000000000/1e-6 =
    // 4e15, which does not fit in 32 bits.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        uint32_t shortfall;
        float scaling;
        bool priced;
        uint32_t cristals;
    } cases[] = {
        {1, 10, true, 1},     {20, 10, true, 2},  {21, 10, true, 3}, {3, 2.5f, true, 2},
        {0, 10, true, 0},     {1, 0, false, 0},   {1, -2, false, 0}, {1, nan, false, 0},
        {4000000000u, 1e-6f, false, 0},  // beyond 32 bits
    };
    for (const auto& c : cases) {
        uint32_t cristals = 0;
        EXPECT_EQ(MakeEquipment::CristalsFor(c.shortfall, c.scaling, &cristals), c.priced) << c.shortfall << "/" << c.scaling;
        // The crystal count is compared only for priced cases, since an unpriced result leaves it
        // unchecked.
        if (c.priced) {
            EXPECT_EQ(cristals, c.cristals) << c.shortfall << "/" << c.scaling;
        }
    }
}

TEST_F(ForgingTest, TheSmeltingDialogAsksForTheWaitingPieceWhichOpensOrRefreshesTheForge)
{
    startMainScene();
    RemakeEquipment::Show(owner());
    RemakeEquipment* smelting = top<RemakeEquipment>();
    ASSERT_NE(smelting, nullptr);
    press(in(smelting, "btn_newequip"));
    // Pressing btn_newequip only asks the server, with mode 0. The forge opens later, from the
    // server's answer.
    EXPECT_EQ(nextBuildMode(), 0);

    // A message without a piece opens nothing.
    fromServer(waitingMessage(pgs::ItemPtr()));
    // Drained first, so the check below cannot pass just because the empty message had not been
    // handled yet.
    drain();
    EXPECT_EQ(owner()->GetPopupStack(), smelting);

    // Colour 4 is the piece whose build costs 1500 points.
    fromServer(waitingMessage(waitingPiece(7001, 4)));
    ASSERT_TRUE(waitUntil([&] { return forge() != nullptr; }));
    MakeEquipment* opened = forge();
    EXPECT_EQ(opened->GetParent(), smelting);
    EXPECT_EQ(opened->getWaitUid(), 7001u);
    EXPECT_EQ(in(opened, "btn_help")->getTag(), 12);
    // No remakeValue sync has come yet, so the player's points read 0. Two free refreshes are
    // shown at the start.
    EXPECT_EQ(textOf(in(opened, "lbl_ronglian")), "Building costs 1500 points (you have 0)");
    EXPECT_EQ(textOf(in(opened, "lbl_times")), "Free refreshes left today: 2");

    // The next piece replaces the forge's content while it is on top.
    fromServer(waitingMessage(waitingPiece(7002, 5)));
    // The wait is on the uid, not on forge() existing, because the forge from 7001 is already on
    // top.
    ASSERT_TRUE(waitUntil([&] { return forge() && forge()->getWaitUid() == 7002u; }));
    // The same dialog is refilled rather than a second one pushed. Colour 5 raises the cost to
    // 5000.
    EXPECT_EQ(forge(), opened);
    EXPECT_EQ(textOf(in(opened, "lbl_ronglian")), "Building costs 5000 points (you have 0)");

    // With another popup on top, a piece opens and refreshes nothing.
    press(in(opened, "btn_close"));
    advance(0.5f);
    ASSERT_EQ(owner()->GetPopupStack(), smelting);
    press(in(smelting, "item_img_1:item"));  // empties the slot
    press(in(smelting, "item_img_1:item"));  // opens the picker
    ASSERT_NE(top<SelectEquipmentForRemake>(), nullptr);
    // The picker stays on top, and the forge neither opens nor refreshes.
    fromServer(waitingMessage(waitingPiece(7003, 1)));
    drain();
    EXPECT_NE(top<SelectEquipmentForRemake>(), nullptr);
    EXPECT_EQ(forge(), nullptr);
}

TEST_F(ForgingTest, TheCostLineFollowsThePiecesColourAndThePlayersPoints)
{
    startMainScene();
    // Colours 3 and 1 share the 500 cost but differ in tint. This shows the tint follows the
    // colour, not the cost.
    const struct {
        uint32_t colour;
        unsigned cost;
        engine::ccColor3B tint;
    } cases[] = {
        {5, 5000, {255, 0, 0}}, {4, 1500, {255, 127, 0}}, {3, 500, {235, 139, 4}}, {1, 500, {0, 160, 0}},
    };
    for (const auto& c : cases) {
        MakeEquipment::Show(owner(), waitingPiece(7100 + c.colour, c.colour));
        ASSERT_NE(forge(), nullptr) << c.colour;
        EXPECT_EQ(forge()->getColorIdx(), c.colour);
        engine::gui::Widget* cost = in(forge(), "lbl_ronglian");
        EXPECT_EQ(textOf(cost), "Building costs " + std::to_string(c.cost) + " points (you have 0)") << c.colour;
        const engine::ccColor3B tint = cost->getColor();
        EXPECT_TRUE(tint.r == c.tint.r && tint.g == c.tint.g && tint.b == c.tint.b) << c.colour;
        // The short advance lets the closed forge leave the stack before the next Show, so forge()
        // finds the new one.
        forge()->close(true, false);
        advance(0.1f);
    }
    // The points come from the server's status sync.
    MakeEquipment::Show(owner(), waitingPiece(7101, 1));
    // The cost line stays at "you have 0" until this sync is applied, hence textArrived.
    fromServer(propSync(pgs::SYNC_PROP_TYPE_remakeValue, 345));
    EXPECT_TRUE(textArrived("lbl_ronglian", "Building costs 500 points (you have 345)"));
}

TEST_F(ForgingTest, TheDetailStaysInItsPanelAndScrollsWhenTallerThanIt)
{
    startMainScene();
    MakeEquipment::Show(owner(), waitingPiece(7001, 0));
    ASSERT_NE(forge(), nullptr);
    // Measured after the opening, so the panel size is the final one.
    advance(0.5f);  // the popup's opening has ended
    engine::gui::Widget* panel = in(forge(), "pnl_equip_props");
    ASSERT_NE(panel, nullptr);
    // Taken once, so each case is held to the panel's original room. Growth left over by an
    // earlier, taller piece would then fail the check.
    const engine::CCSize room = panel->getSize();

    // Every piece of the sample is taller than the panel. Taller, shorter,
    // taller again: each refresh measures from the panel's own room.
    const struct {
        const char* what;
        pgs::ItemPtr piece;
    } cases[] = {
        {"weapon with a special property", waitingPiece(7101, 5)},
        {"plain level 1 piece", chartest::equipment(7102, equipmentId(1, 0, 1))},
        {"level 40 piece", chartest::equipment(7103, equipmentId(2, 0, 40))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        forge()->UpdateItemDetail(c.piece);
        bool scrolls = false;
        expectDetailInPanel(forge(), panel, room,
                            {"lbl_ronglian", "lbl_times", "equip_img", "lbl_type", "btn_refresh", "btn_dazao"},
                            &scrolls);
        EXPECT_TRUE(scrolls);
    }
}

TEST_F(ForgingTest, RefreshesAreFreeTwiceThenConfirmedWithTheirPrice)
{
    startMainScene();
    MakeEquipment::Show(owner(), waitingPiece(7001, 1));
    ASSERT_NE(forge(), nullptr);
    const struct {
        uint32_t used;
        const char* left;
        bool asks;
    } cases[] = {{0, "2", false}, {1, "1", false}, {2, "0", true}, {3, "0", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.used);
        fromServer(propSync(pgs::SYNC_PROP_TYPE_remakeRefreshTimes, c.used));
        ASSERT_TRUE(textArrived("lbl_times", std::string("Free refreshes left today: ") + c.left));
        press(in(forge(), "btn_refresh"));
        if (c.asks) {
            ASSERT_NE(messageBox(), nullptr);
            EXPECT_EQ(messageText(messageBox()), "Refresh for 20 diamonds?");
            // Nothing is sent while the question is open. The test then expects the mode 1 request
            // to follow Onbtn_close on the box.
            EXPECT_FALSE(sentSince<pgs::C2S_BuildEquip>());
            messageBox()->Onbtn_close(nullptr);
        }
        EXPECT_EQ(nextBuildMode(), 1);
    }
}

TEST_F(ForgingTest, BuildingPaysWithPointsOrAsksForTheCrystalsThatAreMissing)
{
    startMainScene();
    MakeEquipment::Show(owner(), waitingPiece(7001, 1));
    ASSERT_NE(forge(), nullptr);
    // With a scaling of 10, the missing points of a 500 cost are priced rounding up. 499 leaves 1
    // missing, giving 1; 480 leaves 20, giving 2; 479 leaves 21, giving 3. Owning 500 or 501
    // builds straight away.
    DPlayerData::GetInstance()->CristalScaling = 10;
    const struct {
        int points;
        const char* asks;  // null: built with points
    } cases[] = {
        {500, nullptr},
        {501, nullptr},
        {499, "Pay the missing points with 1 diamonds?"},
        {480, "Pay the missing points with 2 diamonds?"},
        {479, "Pay the missing points with 3 diamonds?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.points);
        fromServer(propSync(pgs::SYNC_PROP_TYPE_remakeValue, c.points));
        ASSERT_TRUE(textArrived("lbl_ronglian", "Building costs 500 points (you have " + std::to_string(c.points) + ")"));
        press(in(forge(), "btn_dazao"));
        if (c.asks) {
            ASSERT_NE(messageBox(), nullptr);
            EXPECT_EQ(messageText(messageBox()), c.asks);
            EXPECT_FALSE(sentSince<pgs::C2S_BuildEquip>());
            messageBox()->Onbtn_close(nullptr);
            // The paid build goes out as mode 3 once the question is answered. A build with enough
            // points is mode 2 and asks nothing.
            EXPECT_EQ(nextBuildMode(), 3);
        } else {
            EXPECT_EQ(nextBuildMode(), 2);
        }
    }

    // Without a crystal price nothing is offered or sent, and the log says
    // why.
    DPlayerData::GetInstance()->CristalScaling = 0;
    press(in(forge(), "btn_dazao"));
    EXPECT_EQ(messageBox(), nullptr);
    EXPECT_FALSE(sentSince<pgs::C2S_BuildEquip>());
    EXPECT_TRUE(log->contains("have no crystal price"));
    EXPECT_NE(forge(), nullptr);
}

TEST_F(ForgingTest, TheBuiltPieceArrivingInTheBagIsAnnounced)
{
    startMainScene();
    MakeEquipment::Show(owner(), waitingPiece(7001, 1));
    ASSERT_NE(forge(), nullptr);
    // Another piece, or the waiting piece elsewhere than the bag, says
    // nothing.
    fromServer(itemSync(pgs::PACKAGE_TYPE_BACKPACK, 7005, waitingPiece(7005, 1)));
    // The waiting uid arriving as a warehouse stack, not in the bag, must not be taken as the
    // built piece.
    fromServer(itemSync(pgs::PACKAGE_TYPE_WAREHOUSE, 7001, chartest::stack(7001, tables::sample::kMiscBase + 1, 1, true)));
    // This later sync works as a marker. Once its points show, the two item syncs before it have
    // been handled.
    fromServer(propSync(pgs::SYNC_PROP_TYPE_remakeValue, 1));
    ASSERT_TRUE(textArrived("lbl_ronglian", "Building costs 500 points (you have 1)"));
    EXPECT_EQ(messageBox(), nullptr);
    // The warehouse entry for 7001 is cleared before the piece arrives in the bag.
    fromServer(itemSync(pgs::PACKAGE_TYPE_WAREHOUSE, 7001, pgs::ItemPtr()));

    // Only the waiting uid landing in the bag shows the success message, and the forge stays open
    // under it.
    fromServer(itemSync(pgs::PACKAGE_TYPE_BACKPACK, 7001, waitingPiece(7001, 1)));
    ASSERT_TRUE(waitUntil([] { return messageBox() != nullptr; }));
    EXPECT_EQ(messageText(messageBox()), "build new equipment success");
    EXPECT_NE(forge(), nullptr) << "the forge stays open";
}

TEST_F(ForgingTest, ASmeltingResultOffersTheBetterPiecesOnceUntilTheListIsLeft)
{
    startMainScene();
    // The sample bag's weapon and helm are marked better than the worn
    // ones; a mark whose piece is gone gives no row.
    DPlayerData* player = DPlayerData::GetInstance();
    ASSERT_EQ(player->haveBetterEquip(0), kBagWeapon);
    ASSERT_EQ(player->haveBetterEquip(2), kBagHelm);
    // Slot 4 is marked with a uid the bag does not hold. The list below must then show two rows,
    // not three.
    player->setBetterEquip(4, 99999);
    RemakeEquipment::Show(owner());
    RemakeEquipment* smelting = top<RemakeEquipment>();
    ASSERT_NE(smelting, nullptr);

    // A result that does not ask for the list opens none.
    server->sendJson(R"({"ptype":"remake_changeequips","data":{"maxColor":0,"isNeedchangeequips":false}})");
    drain();
    EXPECT_EQ(owner()->GetPopupStack(), smelting);

    server->sendJson(R"({"ptype":"remake_changeequips","data":{"maxColor":0,"isNeedchangeequips":true}})");
    ASSERT_TRUE(waitUntil([&] { return top<ChangeGoodEquipment>() != nullptr; }));
    ChangeGoodEquipment* list = top<ChangeGoodEquipment>();
    // The smelting dialog keeps this flag while the list is open. It is what stops a second result
    // from opening another list.
    EXPECT_TRUE(smelting->isBetterListShown());
    auto* rows = dynamic_cast<engine::gui::ListView*>(in(list, "listzb"));
    ASSERT_NE(rows, nullptr);
    ASSERT_EQ(rows->getItems()->count(), 2u);
    auto* props = engine::gui::UIHelper::seekWidgetByName(rows->getItem(0), "pnl_equip_props");
    ASSERT_NE(props, nullptr);
    // The row's text is taken as the last child of its property panel.
    auto* text = dynamic_cast<UIStaticRichText*>(props->getChildren()->lastObject());
    ASSERT_NE(text, nullptr);
    const std::string shown = text->getStringValue();
    EXPECT_NE(shown.find("Lv20 "), std::string::npos) << shown;
    EXPECT_NE(shown.find("Score "), std::string::npos) << shown;

    // A second result opens no second list while the first is open.
    server->sendJson(R"({"ptype":"remake_changeequips","data":{"maxColor":0,"isNeedchangeequips":true}})");
    drain();
    // The later result leaves the same list on top, still a child of the smelting dialog.
    EXPECT_EQ(top<ChangeGoodEquipment>(), list);
    EXPECT_EQ(list->GetParent(), smelting);

    // Leaving it puts nothing on and lets the next result open it again.
    press(in(list, "btn_refresh"));
    advance(0.5f);
    EXPECT_EQ(owner()->GetPopupStack(), smelting);
    EXPECT_FALSE(smelting->isBetterListShown());
    EXPECT_FALSE(sentSince<pgs::C2S_PutOnEquipment>());

    server->sendJson(R"({"ptype":"remake_changeequips","data":{"maxColor":0,"isNeedchangeequips":true}})");
    ASSERT_TRUE(waitUntil([&] { return top<ChangeGoodEquipment>() != nullptr; }));
    // btn_dazao sends one C2S_PutOnEquipment per row, in row order: the weapon, then the helm.
    // Then it closes the list.
    press(in(top<ChangeGoodEquipment>(), "btn_dazao"));
    pgs::C2S_PutOnEquipment put;
    ASSERT_TRUE(toServer(put));
    EXPECT_EQ(put.uniqueId, kBagWeapon);
    ASSERT_TRUE(toServer(put));
    EXPECT_EQ(put.uniqueId, kBagHelm);
    advance(0.5f);
    EXPECT_EQ(owner()->GetPopupStack(), smelting);
    EXPECT_FALSE(smelting->isBetterListShown());
}

TEST_F(ForgingTest, AMarkedPieceThatIsNotEquipmentKeepsTheListShut)
{
    startMainScene();
    // A supplement stack, not equipment, is added to the bag and marked as the better piece for
    // slot 5.
    pgs::ItemPtr potion = chartest::stack(9901, tables::sample::kSupplementBase + 1, 1, false);
    ASSERT_TRUE(ItemManager::GetInstance()->AddItem(potion));
    DPlayerData::GetInstance()->setBetterEquip(5, 9901);
    // Show pushes nothing and logs the reason, so a non-equipment mark keeps the list from opening
    // at all.
    ChangeGoodEquipment::Show(owner(), nullptr);
    EXPECT_EQ(top<ChangeGoodEquipment>(), nullptr);
    EXPECT_TRUE(log->contains("is not equipment"));
}

} // namespace forging_test
