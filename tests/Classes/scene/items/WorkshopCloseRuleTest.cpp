// The close rule of the equipment workshop popups, popup by popup: which
// popups ask the server to recompute the attributes when they close, for
// which places of the piece, and after which events.
#include <gtest/gtest.h>

#include <functional>

#include "Classes/item/ItemManager.h"
#include "Classes/scene/items/EnhanceEquip.h"
#include "Classes/scene/items/EquipmentEntryPoints.h"
#include "Classes/scene/items/GemEmbed.h"
#include "Classes/scene/items/GemLevelup.h"
#include "Classes/scene/items/RefreshEquip.h"
#include "Classes/scene/items/RemakeEquipment.h"
#include "tests/Classes/scene/items/WorkshopTestSupport.h"
#include "tests/support/ItemNotices.h"

namespace workshop_close_rule_test {

using namespace workshoptest;
using chartest::kBagHelm;
using chartest::kMercWeapon;
using chartest::kWornWeapon;

// All cases share one main scene, so each case's counts are differences from counts taken just
// before it.
TEST_F(WorkshopTest, EachPopupSendsTheAttributeRefreshOnCloseOnlyAsItsRuleSays)
{
    startMainScene();
    // The worn weapon carries a gem, so that its socket popup can embed.
    auto* weapon = dynamic_cast<pgs::ItemEquipment*>(DPlayerData::GetInstance()->GetEquipment(kWornWeapon).get());
    ASSERT_NE(weapon, nullptr);
    // The first socket holds a level-1 gem and the second is empty, giving the embed cases a free
    // socket.
    weapon->m_jewelProperty[0] = tables::sample::gemId(0, 1);
    weapon->m_jewelProperty[1] = GemEmbed::kSocketEmpty;
    // Uid 9401 is the bag gem that the gem picker and level-up cases also name.
    pgs::ItemPtr gem = chartest::stack(9401, tables::sample::gemId(0, 2), 1, true);
    ItemManager::GetInstance()->AddMiscItem(gem);

    using Popup = UILayerEx::UIPopupLayer;
    // Yields an action that presses the named widget inside whichever popup the case opened.
    auto pressIn = [this](const char* name) { return [this, name](Popup* p) { press(in(p, name)); }; };
    // Sends an update notice carrying the item unchanged, so the popup sees a change event without
    // any request being made.
    auto changeNotice = [](uint64_t uid, pgs::PACKAGE_TYPE package) {
        return [uid, package](Popup*) {
            pgs::ItemPtr now = DPlayerData::GetInstance()->GetItem(uid);
            itemnotice::send(SyncCallback::SUET_UPDATE, package, uid, now);
        };
    };
    // Opening and closing alone must send no refresh.
    auto nothing = [](Popup*) {};
    const struct Case {
        const char* name;
        std::function<void()> open;
        std::function<void(Popup*)> act;
        // Counted as C2S_RefreshEquipProperty with unique id 0; the mercenary count uses
        // C2S_UseItemByTemplate.
        size_t heroRefreshes;
        size_t mercenaryRefreshes;
    } cases[] = {
        {"refresh, worn by the hero, rerolled", [&] { ShowRefreshEquip(owner(), kWornWeapon); }, pressIn("btn_enforce"), 1, 0},
        {"refresh, worn by the hero, rerolled with diamonds", [&] { ShowRefreshEquip(owner(), kWornWeapon); },
         pressIn("btn_enforce_yb"), 1, 0},
        {"refresh, worn by the hero, untouched", [&] { ShowRefreshEquip(owner(), kWornWeapon); }, nothing, 0, 0},
        {"refresh, worn by a mercenary, rerolled", [&] { ShowRefreshEquip(owner(), kMercWeapon); }, pressIn("btn_enforce"), 0, 1},
        {"refresh, in the bag, rerolled", [&] { ShowRefreshEquip(owner(), kBagHelm); }, pressIn("btn_enforce"), 0, 0},
        {"enhance, worn by the hero, enhanced", [&] { ShowEnhanceEquip(owner(), kWornWeapon); }, pressIn("btn_enforce"), 1, 0},
        {"enhance, worn by the hero, changed by a notice", [&] { ShowEnhanceEquip(owner(), kWornWeapon); },
         changeNotice(kWornWeapon, pgs::PACKAGE_TYPE_INVENTORY), 1, 0},
        {"enhance, worn by the hero, untouched", [&] { ShowEnhanceEquip(owner(), kWornWeapon); }, nothing, 0, 0},
        {"enhance, worn by a mercenary, enhanced", [&] { ShowEnhanceEquip(owner(), kMercWeapon); }, pressIn("btn_enforce"), 0, 0},
        {"enhance, in the bag, enhanced", [&] { ShowEnhanceEquip(owner(), kBagHelm); }, pressIn("btn_enforce"), 0, 0},
        {"gems, worn by the hero, embed all", [&] { ShowGemEmbed(owner(), kWornWeapon); }, pressIn("btn_do"), 1, 0},
        {"gems, worn by the hero, a gem taken out", [&] { ShowGemEmbed(owner(), kWornWeapon); },
         [&](Popup* p) {
             // Pressing the gem in the first socket opens a message box, answered with its custom
             // button; the case still expects no refresh.
             press(in(p, "item_Panel_01:item_img_0"));
             ASSERT_NE(messageBox(), nullptr);
             messageBox()->Onbtn_custom(nullptr);
         },
         0, 0},
        {"gems, worn by the hero, a socket made", [&] { ShowGemEmbed(owner(), kWornWeapon); },
         [&](Popup* p) {
             // The third panel's image opens a message box, dismissed with its close button.
             press(in(p, "item_Panel_03:item_img_0"));
             ASSERT_NE(messageBox(), nullptr);
             messageBox()->Onbtn_close(nullptr);
         },
         0, 0},
        {"gems, worn by the hero, changed by a notice", [&] { ShowGemEmbed(owner(), kWornWeapon); },
         changeNotice(kWornWeapon, pgs::PACKAGE_TYPE_INVENTORY), 0, 0},
        {"gems, in the bag, embed all", [&] { ShowGemEmbed(owner(), kBagHelm); }, [](Popup* p) {
             // Calls the handler directly rather than pressing a widget.
             static_cast<GemEmbed*>(p)->Onbtn_do(nullptr);
         }, 0, 0},
        {"gem picker, a gem chosen", [&] { SelectGemForEmbed::Show(owner(), kWornWeapon, 1); },
         [](Popup* p) { SendGemEmbedMsg(p, 9401); }, 0, 0},
        {"gem level-up, levelled", [&] { ShowGemLevelUp(owner(), 9401); }, pressIn("btn_up"), 0, 0},
        {"smelting, pieces smelted", [&] { RemakeEquipment::Show(owner()); }, pressIn("btn_ronglian"), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Makes sure sends from earlier cases have arrived before the baselines are read.
        flush();
        const size_t heroBefore = heroRefreshes();
        const size_t mercenaryBefore = sentCount<pgs::C2S_UseItemByTemplate>();
        c.open();
        // The popup just opened is on top of the HUD's stack.
        Popup* popup = owner()->GetPopupStack();
        ASSERT_NE(popup, nullptr);
        c.act(popup);
        advance(0.5f);
        // Only popups that the action left open are closed here.
        if (owner()->GetPopupStack() == popup) popup->close(false, false);
        advance(0.5f);
        // An empty stack makes the next case's popup the top one.
        ASSERT_EQ(owner()->GetPopupStack(), nullptr);
        // Close-time sends must reach the server before they are counted.
        flush();
        EXPECT_EQ(heroRefreshes() - heroBefore, c.heroRefreshes);
        EXPECT_EQ(sentCount<pgs::C2S_UseItemByTemplate>() - mercenaryBefore, c.mercenaryRefreshes);
    }
    // The mercenary's refresh names the mercenary that wears the piece.
    pgs::C2S_UseItemByTemplate special;
    // Fetches the mercenary refresh request, which only the mercenary reroll case expects, and
    // checks its two values.
    ASSERT_TRUE(toServer(special));
    EXPECT_EQ(special.firstValue, 1u);
    EXPECT_EQ(special.secondValue, 2u);
}

} // namespace workshop_close_rule_test
