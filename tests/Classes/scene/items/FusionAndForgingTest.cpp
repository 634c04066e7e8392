// Artifact fusion and honour-point forging in the running main scene: the
// slots and pickers of the fusion with its price and refusals, the request
// and the reset on the server's answer; the forging list from the server's
// offers (malformed ones left out), its refusals, the request, and the
// points it shows; and that neither sends anything when it closes.
#include <gtest/gtest.h>

#include <vector>

#include "Classes/item/ItemManager.h"
#include "Classes/scene/PlayerBaseData.h"
#include "Classes/scene/items/CreditMakeEquipment.h"
#include "Classes/scene/items/EquipmentEntryPoints.h"
#include "Classes/scene/items/SQCombinEquipment.h"
#include "Classes/scene/items/WorkshopSupport.h"
#include "Classes/scene/hoverlayer/UIUtility.h"
#include "extensions/studio/GUI/UIWidgets/ScrollWidget/UIListView.h"
#include "tests/Classes/scene/items/WorkshopTestSupport.h"

namespace fusion_and_forging_test {

using namespace workshoptest;
using tables::sample::equipmentId;

namespace {

class FusionAndForgingTest : public WorkshopTest {
protected:
    void giveArtifact(uint64_t uid, uint32_t type, uint32_t level, uint32_t first, uint32_t second)
    {
        auto e = chartest::equipment(uid, equipmentId(type, 0, level));
        e->m_specialProperty = first;
        e->m_2specialProperty = second;
        fromServer(itemSync(pgs::PACKAGE_TYPE_BACKPACK, uid, e));
        ASSERT_TRUE(waitUntil([&] { return ItemManager::GetInstance()->GetItem(uid) != nullptr; })) << uid;
    }
    // Sends the notice, then a marker notice, and waits until the marker
    // has been applied: the client reads the link on a thread of its own,
    // so only a notice sent after it (not a message of the client's that
    // came back) shows that the notice has been handled.
    void json(const std::string& text)
    {
        pgs::S2C_JsonMsg m;
        m.json = text;
        fromServer(m);
        const uint32_t mark = ++m_marks;
        m.json = R"({"ptype":"pointexall","data":[{"type":"belitenum","value":)" + std::to_string(mark) + "}]}";
        fromServer(m);
        ASSERT_TRUE(waitUntil([mark] { return DPlayerData::GetInstance()->elitebuynum == mark; })) << text;
        advance(0.2f);
    }
    std::vector<std::pair<uint64_t, bool>> cells(artifact::Picker* picker)
    {
        std::vector<std::pair<uint64_t, bool>> out;
        engine::CCArray* items = picker->list()->getItems();
        for (unsigned int i = 0; items && i < items->count(); ++i) {
            auto* cell = static_cast<engine::gui::Widget*>(items->objectAtIndex(i));
            auto* icon = dynamic_cast<UIItemImageView*>(
                engine::gui::UIHelper::seekWidgetByName(cell, "item_img")->getChildByName("itemView"));
            auto* box = dynamic_cast<engine::gui::CheckBox*>(engine::gui::UIHelper::seekWidgetByName(cell, "chk_box"));
            out.push_back({icon ? icon->getUniqueId() : 0, box && box->isEnabled()});
        }
        return out;
    }
    // Ticks the first cell of the picker and closes it.
    void takeFirst(artifact::Picker* picker)
    {
        director->mainLoop();
        auto* box = dynamic_cast<engine::gui::CheckBox*>(
            engine::gui::UIHelper::seekWidgetByName(picker->list()->getItem(0), "chk_box"));
        ASSERT_NE(box, nullptr);
        SetCheckBoxStateAndRiseEvent(box, !box->getSelectedState());
        press(in(picker, "btn_close"));
        advance(0.4f);
    }

private:
    uint32_t m_marks = 1000;
};

} // namespace

TEST_F(FusionAndForgingTest, FusionPairsOneArtifactOfEachKindChargesAndResetsOnTheAnswer)
{
    startMainScene();
    giveArtifact(9501, 0, 20, 3, 0);
    giveArtifact(9502, 0, 10, 0, 3);
    giveArtifact(9503, 2, 10, 0, 3); // another type
    giveArtifact(9504, 0, 10, 3, 0); // the same kind as the first
    ShowSQCombinEquipment(owner(), 9501);
    auto* fusion = top<SQCombinEquipment>();
    ASSERT_NE(fusion, nullptr);
    EXPECT_EQ(fusion->getFirstUid(), 9501u);
    EXPECT_EQ(fusion->getSecondPickerKind(), static_cast<unsigned int>(pgs::EST_SQ_CRIDET));
    EXPECT_EQ(fusion->getSecondPickerType(), 0u);
    EXPECT_FALSE(visible(in(fusion, "lab_ssqsx")));

    press(in(fusion, "btn_queren"));
    EXPECT_EQ(messageBox(), nullptr) << "one slot empty: nothing happens";

    press(in(fusion, "equip_icon"));
    auto* picker = top<SelectEquipmentForCombin>();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(cells(picker), (std::vector<std::pair<uint64_t, bool>>{{9502, true}}));
    takeFirst(picker);
    EXPECT_EQ(fusion->getSecondUid(), 9502u);
    EXPECT_TRUE(visible(in(fusion, "lab_ssqsx")));
    // 100000 gold a level of the higher template (20).
    EXPECT_EQ(fusion->getPrice(), 2000000u);
    EXPECT_EQ(textOf(in(fusion, "lab_money")), "Gold 2000000 (you have 5000)");

    // With both slots filled a picker lets only its own piece go.
    press(in(fusion, "equip_icon_sw"));
    picker = top<SelectEquipmentForCombin>();
    ASSERT_NE(picker, nullptr);
    const auto offered = cells(picker);
    ASSERT_FALSE(offered.empty());
    EXPECT_EQ(offered.front(), std::make_pair(uint64_t(9501), true)) << "the current piece first, ticked";
    for (size_t i = 1; i < offered.size(); ++i) EXPECT_FALSE(offered[i].second) << offered[i].first;
    press(in(picker, "btn_close"));
    advance(0.4f);
    EXPECT_EQ(fusion->getFirstUid(), 9501u);

    // Refusals: too little gold, then too little honour.
    press(in(fusion, "btn_queren"));
    ASSERT_NE(messageBox(), nullptr);
    EXPECT_EQ(messageText(messageBox()), "Not enough gold to fuse");
    messageBox()->close(true, false);
    fromServer(propSync(pgs::SYNC_PROP_TYPE_money, 3000000));
    ASSERT_TRUE(waitUntil([] { return playerBaseData().money == 3000000; }));
    DPlayerData::GetInstance()->credit = 1999;
    press(in(fusion, "btn_queren"));
    ASSERT_NE(messageBox(), nullptr);
    EXPECT_EQ(messageText(messageBox()), "Not enough honour to fuse");
    messageBox()->close(true, false);
    DPlayerData::GetInstance()->credit = 2000;
    press(in(fusion, "btn_queren"));
    ASSERT_NE(messageBox(), nullptr);
    EXPECT_EQ(messageText(messageBox()), "Fuse for 2000000 gold and 2000 honour?");
    answerMessage(true);
    std::string request;
    ASSERT_TRUE(jsonToServer("sqcombin", request));
    EXPECT_EQ(request, R"({"ptype":"sqcombin","fid":"9501","toid":"9502"})");

    json(R"({"ptype":"sqcombin","data":{}})");
    EXPECT_EQ(fusion->getFirstUid(), 0u);
    EXPECT_EQ(fusion->getSecondUid(), 0u);
    EXPECT_FALSE(visible(in(fusion, "lab_ssqsx")));
    EXPECT_EQ(fusion->getPrice(), 0u);

    // Closing sends nothing.
    flush();
    const size_t frames = server->received().size();
    fusion->close(false, false);
    advance(0.5f);
    flush();
    EXPECT_EQ(server->received().size(), frames + 1) << "only the marker";
}

TEST_F(FusionAndForgingTest, ForgingListsTheServersOffersRefusesWithoutPointsAndSendsTheChoice)
{
    startMainScene();
    DPlayerData::GetInstance()->credit = 100;
    playerBaseData().remakeValue = 50;
    ShowCreditMake(owner());
    auto* forge = top<CreditMakeEquipment>();
    ASSERT_NE(forge, nullptr);
    std::string request;
    ASSERT_TRUE(jsonToServer("cremklist", request));
    EXPECT_EQ(request, R"({"ptype":"cremklist"})");
    EXPECT_EQ(textOf(in(forge, "Lab_shengwang")), "100");
    EXPECT_EQ(textOf(in(forge, "Lab_ronglianzhi")), "50");

    const uint32_t sword = equipmentId(0, 0, 10), ring = equipmentId(6, 0, 1);
    json(R"({"ptype":"cremklist","data":[{"itemid":)" + std::to_string(sword) +
         R"(,"credit":100,"remark":50},{"itemid":999999,"credit":1,"remark":1},)"
         R"({"itemid":2001,"credit":1,"remark":1},{"itemid":"x","credit":1,"remark":1},{"itemid":)" +
         std::to_string(ring) + R"(,"credit":-5,"remark":1},7,{"itemid":)" + std::to_string(ring) +
         R"(,"credit":30,"remark":60}]})");
    auto* list = dynamic_cast<engine::gui::ListView*>(in(forge, "pvp_list"));
    ASSERT_EQ(list->getItems()->count(), 2u) << "a missing template, a potion and malformed offers are left out";
    EXPECT_EQ(forge->getOffers().size(), 2u);
    engine::gui::Widget* row = list->getItem(0);
    EXPECT_EQ(row->getTag(), static_cast<int>(sword));
    const std::string level = textOf(engine::gui::UIHelper::seekWidgetByName(row, "Lab_equip_lv"));
    EXPECT_EQ(level.rfind("Lv.10 ", 0), 0u) << level;
    const std::string attributes = textOf(engine::gui::UIHelper::seekWidgetByName(row, "Lab_equipjibenshuxing"));
    EXPECT_EQ(attributes.rfind("Damage 30 - 50\n", 0), 0u) << attributes;

    // A list that is not a list changes nothing.
    json(R"({"ptype":"cremklist","data":{"itemid":1}})");
    EXPECT_EQ(list->getItems()->count(), 2u);

    // Exactly enough points send the request; one point less is refused.
    auto forgeRow = [&](int index) {
        press(engine::gui::UIHelper::seekWidgetByName(list->getItem(index), "btn_dazao"));
        ASSERT_NE(messageBox(), nullptr);
    };
    ASSERT_NO_FATAL_FAILURE(forgeRow(0));
    EXPECT_EQ(messageText(messageBox()), "Forge for 100 honour and 50 smelting points?");
    answerMessage(true);
    ASSERT_TRUE(jsonToServer("cremake", request));
    EXPECT_EQ(request, R"({"ptype":"cremake","data":")" + std::to_string(sword) + R"("})");
    EXPECT_EQ(top<CreditMakeEquipment>(), forge) << "the dialog stays open";
    const struct {
        uint32_t credit, remake;
        const char* refusal;
    } refusals[] = {{99, 50, "Not enough honour"}, {100, 49, "Not enough smelting points"}};
    for (const auto& r : refusals) {
        DPlayerData::GetInstance()->credit = r.credit;
        playerBaseData().remakeValue = r.remake;
        ASSERT_NO_FATAL_FAILURE(forgeRow(0));
        answerMessage(true);
        ASSERT_NE(messageBox(), nullptr) << r.refusal;
        EXPECT_EQ(messageText(messageBox()), r.refusal);
        messageBox()->close(true, false);
        advance(0.4f);
        EXPECT_FALSE(jsonSentSince("cremake"));
    }

    // The points shown follow the honour notice and the smelting points.
    DPlayerData::GetInstance()->credit = 40;
    json(R"({"ptype":"pointex","data":{"type":"elitenum","value":3}})");
    EXPECT_EQ(textOf(in(forge, "Lab_shengwang")), "100") << "another kind of points changes nothing";
    json(R"({"ptype":"pointex","data":{"type":"credit","value":40}})");
    EXPECT_EQ(textOf(in(forge, "Lab_shengwang")), "40");
    fromServer(propSync(pgs::SYNC_PROP_TYPE_remakeValue, 20));
    ASSERT_TRUE(waitUntil([&] { return textOf(in(forge, "Lab_ronglianzhi")) == "20"; }));

    // Closing sends nothing.
    flush();
    const size_t frames = server->received().size();
    forge->close(false, false);
    advance(0.5f);
    flush();
    EXPECT_EQ(server->received().size(), frames + 1) << "only the marker";
}

} // namespace fusion_and_forging_test
