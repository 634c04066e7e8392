// The gem popups: sockets made in order, gems chosen in the picker,
// taken out and embedded all at once, the bonus text of a gem, and the
// level-up popup that follows a gem to its next level.
#include <gtest/gtest.h>

#include "Classes/item/ItemManager.h"
#include "Classes/protocol/AccountMessages.h"
#include "Classes/scene/PlayerBaseData.h"
#include "Classes/scene/items/EquipmentEntryPoints.h"
#include "Classes/scene/items/GemEmbed.h"
#include "Classes/scene/items/GemLevelup.h"
#include "Classes/scene/items/WorkshopSupport.h"
#include "extensions/studio/GUI/System/UIHelper.h"
#include "extensions/studio/GUI/UIWidgets/ScrollWidget/UIListView.h"
#include "extensions/studio/GUI/UIWidgets/UILoadingBar.h"
#include "tests/Classes/scene/items/WorkshopTestSupport.h"
#include "tests/support/ItemNotices.h"

namespace gem_popups_test {

using namespace workshoptest;
using tables::sample::gemId;

namespace {

const uint32_t kEmpty = GemEmbed::kSocketEmpty;

// A bag piece with these sockets.
boost::shared_ptr<pgs::ItemEquipment> socketed(uint64_t uid, std::initializer_list<uint32_t> sockets)
{
    auto e = chartest::equipment(uid, tables::sample::equipmentId(2, 0, 10));
    unsigned int s = 0;
    for (uint32_t v : sockets) e->m_jewelProperty[s++] = v;
    ItemManager::GetInstance()->AddItem(e);
    return e;
}

pgs::ItemPtr gem(uint64_t uid, uint32_t templateId, uint32_t count = 1)
{
    pgs::ItemPtr g = chartest::stack(uid, templateId, count, true);
    ItemManager::GetInstance()->AddMiscItem(g);
    return g;
}

} // namespace

TEST(GemBonusText, SkipsTheHeadAndStopsAtTheFirstSplitCharacter)
{
    const std::string split = ",;\xEF\xBC\x8C";  // ",", ";" and a full-width comma
    const struct {
        const char* description;
        const char* bonus;
    } cases[] = {
        {"Ruby gem:+5 power, sparkling", "+5 power"},
        {"Ruby gem:+5 power\xEF\xBC\x8C" "sparkling", "+5 power"},
        {"Ruby gem:+5 power", "+5 power"},
        // Exactly the head, or shorter: nothing is read past the end.
        {"Ruby gem:", ""},
        {"Ruby", ""},
        {"", ""},
        // A character cut by the head is left out whole.
        {"Ruby gem\xE5\x8A\x9B+3", "+3"},
    };
    for (const auto& c : cases) EXPECT_EQ(GemEmbed::GemBonusText(c.description, 9, split), c.bonus) << c.description;
}

TEST_F(WorkshopTest, SocketsAreMadeInOrderAndAnEmptyOneOpensThePicker)
{
    startMainScene();
    socketed(9100, {kEmpty, 0, 0, 0});
    ShowGemEmbed(owner(), 9100);
    GemEmbed* popup = top<GemEmbed>();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(in(popup, "btn_help")->getTag(), 5);
    // The made socket shows nothing; the others offer to be made.
    EXPECT_FALSE(visible(in(popup, "item_Panel_01:ug_name")));
    EXPECT_FALSE(visible(in(popup, "item_Panel_01:Image_noSock")));
    for (const char* panel : {"item_Panel_02", "item_Panel_03", "item_Panel_04"}) {
        EXPECT_EQ(textOf(in(popup, (std::string(panel) + ":ug_name").c_str())), "Touch to make a socket") << panel;
        EXPECT_TRUE(visible(in(popup, (std::string(panel) + ":Image_noSock").c_str()))) << panel;
    }
    EXPECT_FALSE(in(popup, "btn_do")->isEnabled());

    // Touching the last socket offers the second one, and makes it.
    press(in(popup, "item_Panel_04:item_img_0"));
    PopupMessageBox* box = messageBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(messageText(box),
              "Make the second socket for " + std::to_string(tables::sample::socketPrice(1)) + " gold?")
        << "the price is said before it is taken";
    box->Onbtn_close(nullptr);
    pgs::C2S_MakeSlotEquip make;
    ASSERT_TRUE(toServer(make));
    EXPECT_EQ(make.uniqueId, 9100u);
    EXPECT_EQ(make.slotIndex, 1u);
    // Nothing changes before the server's answer.
    EXPECT_EQ(popup->getSocket(1), 0u);
    advance(0.5f);

    // The empty socket opens the gem picker for socket 0.
    press(in(popup, "item_Panel_01:item_img_0"));
    SelectGemForEmbed* picker = top<SelectGemForEmbed>();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->getEquipmentId(), 9100u);
    EXPECT_EQ(picker->getSocket(), 0u);
}

TEST_F(WorkshopTest, ThePickerListsGemsBestFirstByColourAndSendsTheChoice)
{
    startMainScene();
    socketed(9100, {kEmpty, kEmpty, 0, 0});
    // Store order follows template ids: A (level 3), B (level 5), C (level 3).
    gem(9201, gemId(0, 3));
    gem(9202, gemId(1, 5), 2);
    gem(9203, gemId(2, 3));
    SelectGemForEmbed::Show(owner(), 9100, 1);
    SelectGemForEmbed* picker = top<SelectGemForEmbed>();
    ASSERT_NE(picker, nullptr);
    auto names = [&] {
        std::vector<std::string> out;
        auto* list = dynamic_cast<engine::gui::ListView*>(in(picker, "item_list"));
        for (unsigned int i = 0; list && i < list->getItems()->count(); ++i)
            out.push_back(textOf(UIHelperOverlayer::seekWidgetByName(list->getItem(i), "labname").get()));
        return out;
    };
    EXPECT_EQ(names(), (std::vector<std::string>{"Gem 1.5", "Gem 0.3", "Gem 2.3"}));
    EXPECT_FALSE(visible(in(picker, "lbl_message")));
    // The filters by colour; yellow is bound to "btnyrellow".
    const struct {
        const char* button;
        std::vector<std::string> names;
    } filters[] = {{"btnred", {"Gem 1.5"}}, {"btngreen", {"Gem 2.3"}}, {"btnyrellow", {}}, {"btnall", {"Gem 1.5", "Gem 0.3", "Gem 2.3"}}};
    for (const auto& f : filters) {
        press(in(picker, f.button));
        EXPECT_EQ(names(), f.names) << f.button;
    }

    // The router hands the chosen gem to SendGemEmbedMsg; a popup that is no
    // picker sends nothing.
    ShowGemEmbed(owner(), 9100);
    SendGemEmbedMsg(top<GemEmbed>(), 9202);
    top<GemEmbed>()->close(false, false);
    ASSERT_EQ(top<SelectGemForEmbed>(), picker);
    SendGemEmbedMsg(picker, 9202);
    pgs::C2S_GemEmbedEquip embed;
    ASSERT_TRUE(toServer(embed));
    EXPECT_EQ(embed.uniqueId, 9100u);
    EXPECT_EQ(embed.gemId, 9202u);
    EXPECT_EQ(embed.slotIndex, 1u);
    EXPECT_EQ(top<SelectGemForEmbed>(), nullptr);
    flush();
    EXPECT_EQ(sentCount<pgs::C2S_GemEmbedEquip>(), 1u);
}

TEST_F(WorkshopTest, GemsAreTakenOutOrEmbeddedAllAtOnceAndTheNoticeRedraws)
{
    startMainScene();
    auto piece = socketed(9100, {gemId(0, 2), gemId(1, 2), kEmpty, 0});
    ShowGemEmbed(owner(), 9100);
    GemEmbed* popup = top<GemEmbed>();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(textOf(in(popup, "item_Panel_02:ug_name")), "Gem 1.2");
    EXPECT_TRUE(visible(in(popup, "item_Panel_02:item")));
    EXPECT_TRUE(in(popup, "btn_do")->isEnabled());
    // No full set yet: the next bonus and what it needs.
    EXPECT_EQ(textOf(engine::gui::UIHelper::seekWidgetByName(popup->GetRootWidget(), "lbl_activetip")),
              "<s=20>Fill every socket with gems of level 10 or more\nNext bonus: Equipment level 10 (all gems level 10)\n</>");

    press(in(popup, "item_Panel_02:item_img_0"));
    PopupMessageBox* box = messageBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getType(), MBT_CANCELCUSTOM);
    box->Onbtn_custom(nullptr);
    pgs::C2S_GemEmbedEquip out;
    ASSERT_TRUE(toServer(out));
    EXPECT_EQ(out.uniqueId, 9100u);
    EXPECT_EQ(out.gemId, ~0ull);
    EXPECT_EQ(out.slotIndex, 1u);
    advance(0.5f);

    press(in(popup, "btn_do"));
    pgs::C2S_GemEmbedEquip all;
    ASSERT_TRUE(toServer(all));
    EXPECT_EQ(all.gemId, 0u);
    EXPECT_EQ(all.slotIndex, 0xFFFFFFFFu);
    EXPECT_TRUE(popup->isChanged());
    EXPECT_EQ(popup->getSocket(1), gemId(1, 2));

    // The server's answer redraws the sockets; the piece leaving closes.
    auto after = boost::shared_ptr<pgs::ItemEquipment>(new pgs::ItemEquipment(*piece));
    after->m_jewelProperty[1] = kEmpty;
    after->m_jewelProperty[2] = gemId(3, 4);
    itemnotice::send(SyncCallback::SUET_UPDATE, pgs::PACKAGE_TYPE_BACKPACK, 9100, after);
    EXPECT_EQ(popup->getSocket(1), kEmpty);
    EXPECT_FALSE(visible(in(popup, "item_Panel_02:ug_name")));
    EXPECT_EQ(textOf(in(popup, "item_Panel_03:ug_name")), "Gem 3.4");
    itemnotice::send(SyncCallback::SUET_REMOVE, pgs::PACKAGE_TYPE_BACKPACK, 9100, pgs::ItemPtr(), after);
    EXPECT_EQ(top<GemEmbed>(), nullptr);
}

TEST_F(WorkshopTest, GemLevelUpShowsLuckAndCostsAndFollowsTheGemUp)
{
    startMainScene();
    gem(9301, gemId(1, 2), 3);
    fromServer(propSync(pgs::SYNC_PROP_TYPE_gemExp, 40));
    ASSERT_TRUE(waitUntil([] { return playerBaseData().gemExp == 40; }));
    ShowGemLevelUp(owner(), 9301);
    GemLevelup* popup = top<GemLevelup>();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(in(popup, "btn_help")->getTag(), 10);
    // Gem 1.2: needs 80 luck, 2000 gold and two of material 2.
    EXPECT_EQ(textOf(in(popup, "Label_23")), "Gem 1.2");
    EXPECT_EQ(textOf(in(popup, "lbl_luck")), "40/80");
    EXPECT_EQ(dynamic_cast<engine::gui::LoadingBar*>(in(popup, "luck_bar"))->getPercent(), 50);
    EXPECT_EQ(textOf(in(popup, "Label_expend2")), "Gold 2000 (you have 5000)");
    EXPECT_EQ(textOf(in(popup, "Label_expend1")).rfind("Needs Material 2 x2 (you have ", 0), 0u);
    EXPECT_EQ(textOf(in(popup, "labCriTip")), "Sure level-up for 10 diamonds");
    EXPECT_EQ(textOf(in(popup, "labCriluck")), "A failure adds 2 luck");

    press(in(popup, "btn_up"));
    pgs::C2S_GemLevelup up;
    ASSERT_TRUE(toServer(up));
    EXPECT_EQ(up.uniqueId, 9301u);
    press(in(popup, "btn_luckup"));
    PopupMessageBox* box = messageBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(messageText(box), "Spend 10 diamonds on a sure level-up? (a failure adds 2 luck)");
    box->Onbtn_close(nullptr);
    flush();
    EXPECT_EQ(jsonSent("{\"ptype\":\"gem_crilv\",\"uniqueId\":\"9301\"}"), 1u);

    // Luck changes redraw the bar; the gem of the next level arriving
    // moves the popup onto it.
    fromServer(propSync(pgs::SYNC_PROP_TYPE_gemExp, 0));
    ASSERT_TRUE(waitUntil([&] { return textOf(in(popup, "lbl_luck")) == "0/80"; }));
    EXPECT_FALSE(visible(in(popup, "luck_bar")));
    pgs::ItemPtr next = gem(9310, gemId(1, 3));
    itemnotice::send(SyncCallback::SUET_ADD, pgs::PACKAGE_TYPE_WAREHOUSE, 9310, next);
    EXPECT_EQ(popup->getGemId(), 9310u);
    EXPECT_EQ(textOf(in(popup, "Label_23")), "Gem 1.3");

    // At the top level there is nothing more to gain.
    pgs::ItemPtr top5 = gem(9320, gemId(1, 5));
    popup->updateDetail(9320, top5->templateId);
    EXPECT_EQ(textOf(in(popup, "Label_expend2")), "This gem is at the top level");
    EXPECT_FALSE(visible(in(popup, "lbl_luck")));
    EXPECT_FALSE(visible(in(popup, "Label_expend1")));

    // Only a gem of the bag opens the popup.
    popup->close(false, false);
    ShowGemLevelUp(owner(), 9100);
    ShowGemLevelUp(owner(), chartest::kBagHelm);
    EXPECT_EQ(top<GemLevelup>(), nullptr);
}

} // namespace gem_popups_test
