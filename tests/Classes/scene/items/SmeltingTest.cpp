// The smelting dialog: opened from the HUD, its automatic choice of the
// weakest pieces with the VIP reminder, slots emptied and filled through
// the picker, the smelting request with its star confirmation, the result
// notice, the points-an-hour estimate and the item notices of its pieces.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "Classes/TemplateData.h"
#include "Classes/item/ItemManager.h"
#include "Classes/protocol/FightMessages.h"
#include "Classes/protocol/MercenaryMessages.h"
#include "Classes/scene/battle/BattelStatistics.h"
#include "Classes/scene/items/ChangeGoodEquipment.h"
#include "Classes/scene/items/RemakeEquipment.h"
#include "extensions/studio/GUI/UIWidgets/ScrollWidget/UIListView.h"
#include "extensions/studio/GUI/UIWidgets/UICheckBox.h"
#include "tests/Classes/scene/items/WorkshopTestSupport.h"
#include "extensions/studio/GUI/System/UIHelper.h"
#include "tests/support/ItemNotices.h"

namespace smelting_test {

using namespace workshoptest;
using tables::sample::equipmentId;

namespace {

boost::shared_ptr<pgs::ItemEquipment> bagPiece(uint64_t uid, uint32_t quality, uint16_t stars = 0)
{
    auto e = chartest::equipment(uid, equipmentId(5, 0, 1));
    for (uint32_t i = 0; i < quality; ++i) e->m_randomProperty[i] = 1;
    e->m_randomPropertyCount = quality;
    e->m_starNum = stars;
    ItemManager::GetInstance()->AddItem(e);
    return e;
}

class SmeltingTest : public WorkshopTest {
protected:
    // The smelting dialog on the HUD's chain, under the popups it opened.
    RemakeEquipment* dialog()
    {
        for (UILayerEx::UIPopupLayer* p = owner() ? owner()->GetPopupStack() : nullptr; p; p = p->GetParent())
            if (auto* d = dynamic_cast<RemakeEquipment*>(p)) return d;
        return nullptr;
    }
    std::vector<unsigned long long> slots()
    {
        unsigned long long uids[6];
        dialog()->GetSlotUids(uids);
        return std::vector<unsigned long long>(uids, uids + 6);
    }
};

} // namespace

TEST(SmeltingEstimate, PointsAnHourFromTheStatistics)
{
    const struct {
        uint32_t fights, seconds, drops;
        int points;
    } cases[] = {
        {10, 600, 20, 120},  // a fight a minute, two drops a fight
        {0, 60, 2, 120},     // no fights count as one
        {10, 5, 3, 1080},    // under a second a fight: 3600 fights an hour
        {4, 400, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RemakeEquipment::PointsPerHour(c.fights, c.seconds, c.drops), c.points)
            << c.fights << "/" << c.seconds << "/" << c.drops;
}

TEST_F(SmeltingTest, TheHudOpensItAndItChoosesTheWeakestPiecesWithTheVipReminder)
{
    startMainScene();
    DPlayerData::GetInstance()->bVipRemark = true;
    bagPiece(9501, 4);  // an orange piece: the reminder of the next VIP row
    press("btn_ronglian");
    ASSERT_NE(dialog(), nullptr);
    pgs::C2S_QueryStatistics query;
    ASSERT_TRUE(toServer(query));
    EXPECT_EQ(in(dialog(), "btn_help")->getTag(), 11);
    EXPECT_EQ(textOf(in(dialog(), "lbl_ronglian")), "Smelting points:  0");
    // The sample character is VIP 5: the yield row of VIP 3 and the next
    // of VIP 6.
    EXPECT_EQ(textOf(in(dialog(), "Label_20")), "VIP 3");
    EXPECT_EQ(textOf(in(dialog(), "Label_21")), "Smelting points +6%");
    EXPECT_EQ(textOf(in(dialog(), "Label_22")), "VIP 6");
    EXPECT_TRUE(visible(in(dialog(), "Image_42")));
    EXPECT_FALSE(DPlayerData::GetInstance()->bVipRemark);
    ASSERT_NE(messageBox(), nullptr);
    EXPECT_EQ(messageText(messageBox()), "VIP 6: Smelting points +12%");

    // Four plain pieces of the sample bag first, the orange one last.
    const std::vector<unsigned long long> chosen = slots();
    EXPECT_EQ(chosen[4], 9501u);
    EXPECT_EQ(chosen[5], 0u);
    EXPECT_FALSE(visible(in(dialog(), "item_img_6:item")));
    // More than six pieces fill only six slots.
    for (uint64_t uid = 9502; uid < 9506; ++uid) bagPiece(uid, 1);
    press(in(dialog(), "btn_auto_select"));
    const std::vector<unsigned long long> six = slots();
    EXPECT_EQ(std::count(six.begin(), six.end(), 0ull), 0);
    EXPECT_EQ(std::count(six.begin(), six.end(), 9501ull), 0);  // the orange piece is the strongest
}

TEST_F(SmeltingTest, ItsHelpButtonShowsHelpPageEleven)
{
    startMainScene();
    press("btn_ronglian");
    ASSERT_NE(dialog(), nullptr);
    ASSERT_EQ(messageBox(), nullptr);
    const std::string help = StringTableText("SD_HELP_11");
    ASSERT_FALSE(help.empty());
    press(in(dialog(), "btn_help"));
    ASSERT_NE(messageBox(), nullptr) << "the help button does nothing";
    EXPECT_EQ(messageText(messageBox()), help);
    EXPECT_NE(dialog(), nullptr) << "the dialog stays open under its help";
}

TEST_F(SmeltingTest, SlotsAreEmptiedOrFilledThroughThePickerAndSmeltingSendsThem)
{
    startMainScene();
    RemakeEquipment::Show(owner());
    ASSERT_NE(dialog(), nullptr);
    std::vector<unsigned long long> chosen = slots();
    ASSERT_NE(chosen[0], 0u);
    // A filled slot empties; an empty one opens the picker with the rest
    // ticked.
    press(in(dialog(), "item_img_1:item"));
    EXPECT_EQ(slots()[0], 0u);
    EXPECT_NE(dialog(), nullptr);
    press(in(dialog(), "item_img_1:item"));
    auto* picker = top<SelectEquipmentForRemake>();
    ASSERT_NE(picker, nullptr);
    auto* list = dynamic_cast<engine::gui::ListView*>(in(picker, "equip_list"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->getItems()->count(), 4u);
    unsigned int ticked = 0;
    for (unsigned int i = 0; i < 4; ++i)
        ticked += dynamic_cast<engine::gui::CheckBox*>(engine::gui::UIHelper::seekWidgetByName(list->getItem(i), "chk_box"))->getSelectedState();
    EXPECT_EQ(ticked, 3u);
    press(in(picker, "btn_close"));
    EXPECT_EQ(top<SelectEquipmentForRemake>(), nullptr);
    ASSERT_EQ(dialog(), owner()->GetPopupStack());
    // The picker's ticks, in list order, replace the choice.
    const std::vector<unsigned long long> picked = slots();
    EXPECT_EQ(std::count(picked.begin(), picked.end(), 0ull), 3);
    advance(0.5f);

    press(in(dialog(), "btn_ronglian"));
    pgs::C2S_RemakeEquip remake;
    ASSERT_TRUE(toServer(remake));
    std::vector<uint64_t> expected;
    for (unsigned long long uid : slots())
        if (uid) expected.push_back(uid);
    EXPECT_EQ(remake.itemUniqueIds, expected);

    // A piece with stars asks first.
    bagPiece(9601, 1, 2);
    press(in(dialog(), "btn_auto_select"));
    press(in(dialog(), "btn_ronglian"));
    ASSERT_NE(messageBox(), nullptr);
    flush();
    EXPECT_EQ(sentCount<pgs::C2S_RemakeEquip>(), 1u);
    messageBox()->Onbtn_close(nullptr);
    ASSERT_TRUE(toServer(remake));
    EXPECT_EQ(remake.itemUniqueIds.size(), 5u);
}

TEST_F(SmeltingTest, ResultsRefillTheSlotsAndNoticesFollowThePieces)
{
    startMainScene();
    // An earlier statistics query asked for its popup; the smelting
    // dialog's own query asks for none, so no popup follows its answer.
    BattelStatistics::NeedShow = true;
    RemakeEquipment::Show(owner());
    ASSERT_NE(dialog(), nullptr);
    EXPECT_FALSE(BattelStatistics::NeedShow);
    const std::vector<unsigned long long> before = slots();
    // A slotted piece leaving empties its slot only; other packages do
    // nothing.
    itemnotice::send(SyncCallback::SUET_REMOVE, pgs::PACKAGE_TYPE_INVENTORY, before[1], pgs::ItemPtr());
    EXPECT_EQ(slots(), before);
    pgs::ItemPtr gone = ItemManager::GetInstance()->RemoveItem(before[1]);
    itemnotice::send(SyncCallback::SUET_REMOVE, pgs::PACKAGE_TYPE_BACKPACK, before[1], pgs::ItemPtr(), gone);
    EXPECT_EQ(slots()[1], 0u);
    EXPECT_EQ(slots()[0], before[0]);

    // A result without colour refills at once; one with colour after its
    // flash.
    server->sendJson(R"({"ptype":"remake_changeequips","data":{"maxColor":0}})");
    ASSERT_TRUE(waitUntil([&] { return slots()[1] != 0; }));
    press(in(dialog(), "item_img_1:item"));
    ASSERT_EQ(slots()[0], 0u);
    server->sendJson(R"({"ptype":"remake_changeequips","data":{"maxColor":3,"isNeedchangeequips":true}})");
    ASSERT_TRUE(waitUntil([&] { return dialog()->needsChangeEquips(); }));
    EXPECT_EQ(slots()[0], 0u);
    advance(0.6f);
    EXPECT_NE(slots()[0], 0u);
    // The sample bag holds pieces marked better: the list of them is
    // offered on top.
    ASSERT_NE(top<ChangeGoodEquipment>(), nullptr);
    press(in(top<ChangeGoodEquipment>(), "btn_refresh"));
    advance(0.5f);
    ASSERT_EQ(owner()->GetPopupStack(), dialog());

    // The statistics answer and the points follow.
    pgs::S2C_AnswerStatistics stats;
    stats.statistics.fightCount = 10;
    stats.statistics.totalSeconds = 600;
    stats.statistics.equipDropCount = 20;
    fromServer(stats);
    ASSERT_TRUE(waitUntil([&] { return dialog()->getPointsPerHour() == 120; }));
    // Counts whose rate is past the int range show the most, with a line.
    stats.statistics.fightCount = 1;
    stats.statistics.totalSeconds = 1;
    stats.statistics.equipDropCount = 0xFFFFFFFFu;
    fromServer(stats);
    ASSERT_TRUE(waitUntil([&] { return dialog()->getPointsPerHour() == INT_MAX; }));
    EXPECT_EQ(log->count("beyond the int range"), 1);
    for (UILayerEx* layer : {owner(), sceneMain()->GetCurrentLayer()})
        for (UILayerEx::UIPopupLayer* p = layer ? layer->GetPopupStack() : nullptr; p; p = p->GetParent())
            EXPECT_EQ(dynamic_cast<BattelStatistics*>(p), nullptr) << "no statistics popup";
    fromServer(propSync(pgs::SYNC_PROP_TYPE_remakeValue, 345));
    ASSERT_TRUE(waitUntil([&] { return textOf(in(dialog(), "lbl_ronglian")) == "Smelting points:  345"; }));

    // Closing sends nothing.
    flush();
    const size_t sent = server->received().size();
    press(in(dialog(), "btn_close"));
    advance(0.5f);
    flush();
    EXPECT_EQ(server->received().size(), sent + 1);  // the marker only
}

} // namespace smelting_test
