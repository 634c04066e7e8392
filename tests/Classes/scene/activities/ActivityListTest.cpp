// The event centre and the award icons: the HUD's events button opens the
// list of running activities, a row opens its activity by key (or hands an
// unknown key to the scripts), and award entries become icons with their
// captions.
#include <gtest/gtest.h>

#include <string>

#include "Classes/CPSprite.h"
#include "Classes/item/ItemBase.h"
#include "Classes/item/ItemManager.h"
#include "Classes/item/UIItemImageView.h"
#include "Classes/scene/activities/AwardImage.h"
#include "Classes/scene/activities/DlgActivityList.h"
#include "Classes/scene/activities/DlgPayActivity.h"
#include "Classes/scene/hoverlayer/FuncAssemble.h"
#include "Classes/ui_custom/CCStaticRichText.h"
#include "engine/sprite_nodes/CCSpriteFrameCache.h"
#include "extensions/studio/GUI/UIWidgets/ScrollWidget/UIListView.h"
#include "extensions/studio/GUI/UIWidgets/UIImageView.h"
#include "tests/support/MainSceneHarness.h"
#include "tools/tables/SampleTables.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace activity_list_test {

using namespace mainscenetest;
namespace gui = engine::gui;

namespace {

class ActivityListTest : public MainSceneTest {
protected:
    static lua_State* lua() { return engine::CCLuaEngine::defaultEngine()->getLuaStack()->getLuaState(); }

    static std::string luaGlobal(const char* name)
    {
        lua_getglobal(lua(), name);
        const char* text = lua_tostring(lua(), -1);
        std::string out = text ? text : "";
        lua_pop(lua(), 1);
        return out;
    }

    // The event centre opened from the HUD, with its request taken.
    DlgActivityList* openList()
    {
        startMainScene();
        press("btn_feedback");
        DlgActivityList* list = dialog<DlgActivityList>();
        EXPECT_NE(list, nullptr);
        std::string request;
        EXPECT_TRUE(jsonToServer("actlist", request));
        EXPECT_EQ(request, "{\"ptype\":\"actlist\"}");
        return list;
    }

    // The award icons a view holds (framed pictures and item icons).
    static unsigned int icons(gui::ImageView* view)
    {
        unsigned int n = 0;
        engine::CCObject* child = nullptr;
        CCARRAY_FOREACH(view->getChildren(), child)
        {
            if (dynamic_cast<UIItemImageView*>(child)) ++n;
        }
        CCARRAY_FOREACH(view->getNodes(), child)
        {
            if (dynamic_cast<CPSprite*>(child)) ++n;
        }
        return n;
    }

    static gui::ListView* rows(DlgActivityList* list)
    {
        return dynamic_cast<gui::ListView*>(dialogWidget(list, "listitem"));
    }

    static unsigned int rowCount(DlgActivityList* list)
    {
        gui::ListView* view = rows(list);
        return view && view->getItems() ? view->getItems()->count() : 0;
    }
};

TEST_F(ActivityListTest, TheEventCentreListsTheRunningActivitiesAndOpensThemByKey)
{
    DlgActivityList* list = openList();
    ASSERT_NE(list, nullptr);
    server->sendJson(R"({"ptype":"actlist","data":{"items":[)"
                     R"({"Name":"<c=ffff00>Second pay</>","Key":"PayActivityEx"},)"
                     R"({"Name":"Mystery","Key":"NoSuchActivity"},)"
                     R"({"Name":"Charge","Key":"ChargeActivity"},)"
                     R"({"Name":7,"Key":"Broken"},)"
                     R"({"Name":"Consume","Key":"ConsumeActivity"}]}})");
    ASSERT_TRUE(waitUntil([&] { return rowCount(list) == 4; }));

    // Rows carry their place and key; backgrounds cycle through the three
    // pictures; the caption is rich text added by the dialog. The entry
    // without a text name is left out.
    const char* keys[] = {"PayActivityEx", "NoSuchActivity", "ChargeActivity", "ConsumeActivity"};
    const char* backgrounds[] = {"imgs/img_hd_frame01.jpg", "imgs/img_hd_frame02.jpg", "imgs/img_hd_frame03.jpg",
                                 "imgs/img_hd_frame01.jpg"};
    for (unsigned int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        gui::Widget* row = rows(list)->getItem(i);
        EXPECT_STREQ(row->getName(), keys[i]);
        EXPECT_EQ(row->getTag(), static_cast<int>(i < 3 ? i : 4));
        auto* background = dynamic_cast<gui::ImageView*>(gui::UIHelper::seekWidgetByName(row, "img_bg"));
        ASSERT_NE(background, nullptr);
        EXPECT_STREQ(background->getTextureFile(), backgrounds[i]);
        EXPECT_NE(dynamic_cast<UIStaticRichText*>(row->getChildByTag(DlgActivityList::kCaptionTag)), nullptr);
    }

    // An unknown key goes to the scripts, once per tap.
    ASSERT_EQ(0, luaL_dostring(lua(), "shown = '' function ShowActivity(key) shown = shown .. key .. ';' end"));
    pressWidget(rows(list)->getItem(1));
    pressWidget(rows(list)->getItem(1));
    EXPECT_EQ(luaGlobal("shown"), "NoSuchActivity;NoSuchActivity;");
    // A touch that does not end on the row opens nothing.
    list->Onbtn_click(rows(list)->getItem(0), gui::TOUCH_EVENT_CANCELED);
    EXPECT_EQ(topDialog(), list);

    // A known key opens its own dialog over the HUD (the second pay
    // activity, not the first), which asks for its first page.
    pressWidget(rows(list)->getItem(0));
    ASSERT_NE(dialog<DlgPayActivityEx>(), nullptr);
    std::string page;
    EXPECT_TRUE(jsonToServer("payactex", page));
    // A reply meant for that dialog leaves the list alone.
    server->sendJson(R"({"ptype":"payactex","data":{"reset":true,"items":[]}})");
    advance(0.2f);
    EXPECT_EQ(rowCount(list), 4u);
    dialog<DlgPayActivityEx>()->close(false, false);
    advance(0.5f);
    ASSERT_EQ(topDialog(), list);
    EXPECT_EQ(luaGlobal("shown"), "NoSuchActivity;NoSuchActivity;");

    // A later list replaces the rows; the background cycle goes on.
    server->sendJson(R"({"ptype":"actlist","data":{"items":[{"Name":"Pay","Key":"PayActivity"}]}})");
    ASSERT_TRUE(waitUntil([&] { return rowCount(list) == 1; }));
    auto* background =
        dynamic_cast<gui::ImageView*>(gui::UIHelper::seekWidgetByName(rows(list)->getItem(0), "img_bg"));
    EXPECT_STREQ(background->getTextureFile(), "imgs/img_hd_frame02.jpg");

    // Closing empties the list before the fade-out.
    pressIn(list, "btn_close");
    EXPECT_EQ(rowCount(list), 0u);
}

TEST_F(ActivityListTest, AnEmptyOrMalformedListLeavesTheCentreOpenAndEmpty)
{
    DlgActivityList* list = openList();
    ASSERT_NE(list, nullptr);
    const char* replies[] = {
        R"({"ptype":"actlist","data":{"items":[{"Name":"Pay","Key":"PayActivity"}]}})",
        R"({"ptype":"actlist","data":{"items":[]}})",
        R"({"ptype":"actlist","data":{"items":[{"Name":"Pay","Key":"PayActivity"}]}})",
        R"({"ptype":"actlist"})",
        R"({"ptype":"actlist","data":{"items":[{"Name":"Pay","Key":"PayActivity"}]}})",
        R"({"ptype":"actlist","data":{"items":{"Name":"Pay"}}})",
        R"({"ptype":"actlist","data":{"items":[{"Name":"Pay","Key":"PayActivity"}]}})",
        R"({"ptype":"actlist","data":{"items":[null,3,{"Key":"x"}]}})",
    };
    for (unsigned int i = 0; i < sizeof replies / sizeof *replies; ++i) {
        SCOPED_TRACE(replies[i]);
        server->sendJson(replies[i]);
        ASSERT_TRUE(waitUntil([&] { return rowCount(list) == (i % 2 == 0 ? 1u : 0u); }));
        EXPECT_EQ(topDialog(), list);
    }
    // Texts that are not JSON objects with a text "ptype" are ignored.
    server->sendJson(R"({"ptype":"actlist","data":{"items":[{"Name":"Pay","Key":"PayActivity"}]}})");
    ASSERT_TRUE(waitUntil([&] { return rowCount(list) == 1; }));
    for (const char* text : {"not json", "[1,2]", R"({"ptype":5})", R"({"data":{"items":[]}})"}) server->sendJson(text);
    advance(0.3f);
    EXPECT_EQ(rowCount(list), 1u);
}

TEST_F(ActivityListTest, TheLoginOpensOnlyTheActivitiesItMayOpen)
{
    startMainScene();
    LayerRoot* hud = LayerRoot::sharedLayerRoot();
    ASSERT_EQ(0, luaL_dostring(lua(), "shown = '' function ShowActivity(key) shown = shown .. key .. ';' end"));
    hud->OnLoginOpen_Activity("ActivityGeneral_exp");
    hud->OnLoginOpen_Activity("NoSuchActivity");
    EXPECT_EQ(topDialog(hud), nullptr);
    EXPECT_EQ(luaGlobal("shown"), "") << "the login hands no key to the scripts";
    hud->OnLoginOpen_Activity("ConsumeActivity");
    EXPECT_NE(dynamic_cast<DlgConsumeActivity*>(topDialog(hud)), nullptr);
    std::string page;
    EXPECT_TRUE(jsonToServer("consumeact", page));
}

TEST_F(ActivityListTest, AwardEntriesBecomeIconsWithTheirCaptions)
{
    startMainScene();
    strings({{"MERC_GOLD_W_TXT", "%d0k gold"},
             {"MERC_CRIS_TXT", "%d crystals"},
             {"MERC_GOLD_W_TXT_EX", "%d/%d0k gold"},
             {"MERC_CRIS_W_TXT_EX", "%d/%d crystals"}});
    // The award pictures come with the tier row's sheet.
    ASSERT_NE(FuncAssemble::singleton()->LoadWidgetFromJsonFile("activity_item.json"), nullptr);
    engine::CCSpriteFrameCache* frames = engine::CCSpriteFrameCache::sharedSpriteFrameCache();
    const unsigned int potion = tables::sample::kSupplementBase + 2;
    const unsigned int blade = tables::sample::equipmentId(0, 0, 10);
    const std::string bladeName = TemplateData::Instance()->GetItemData(blade)->name.text();

    const struct Case {
        int type, value, parm;
        std::string caption;
        const char* picture; // the framed picture; null for an equipment icon or none
        bool icon;           // an equipment icon
        unsigned int stars, special, special2;
    } cases[] = {
        {0, 25000, 0, "20k gold", "img_bg_money.png", false, 0, 0, 0},
        {0, 9999, 0, "00k gold", "img_bg_money.png", false, 0, 0, 0},
        {1, 300, 0, "300 crystals", "img_bg_051.png", false, 0, 0, 0},
        {2, static_cast<int>(potion), 5, "Potion 2*5", "potion.png", false, 0, 0, 0},
        {3, static_cast<int>(blade), 307, bladeName, nullptr, true, 3, 1, 1},
        {2, static_cast<int>(blade), 305, bladeName, nullptr, true, 3, 1, 0},
        {2, static_cast<int>(blade), 306, bladeName, nullptr, true, 3, 0, 1},
        {2, static_cast<int>(blade), 300, bladeName, nullptr, true, 3, 0, 0},
        // No table row: nothing added, no caption.
        {2, 999999, 1, "", nullptr, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption + " / " + std::to_string(c.parm));
        gui::ImageView* view = gui::ImageView::create();
        view->retain();
        EXPECT_EQ(LoadAwardImage(c.type, c.value, c.parm, view), c.caption);
        const unsigned int expected = c.picture || c.icon ? 1u : 0u;
        ASSERT_EQ(icons(view), expected);
        if (c.picture) {
            auto* frame = dynamic_cast<CPSprite*>(view->getNodeByTag(kAwardFrameTag));
            ASSERT_NE(frame, nullptr);
            EXPECT_FLOAT_EQ(frame->getScale(), 0.8f);
            EXPECT_EQ(frame->getZOrder(), 1);
            ASSERT_EQ(frame->getChildrenCount(), 1u);
            auto* content = dynamic_cast<CPSprite*>(frame->getChildren()->objectAtIndex(0));
            ASSERT_NE(content, nullptr);
            EXPECT_TRUE(content->isFrameDisplayed(frames->spriteFrameByName(c.picture)));
        }
        if (c.icon) {
            UIItemImageView* icon = nullptr;
            engine::CCObject* child = nullptr;
            CCARRAY_FOREACH(view->getChildren(), child)
            {
                if (!icon) icon = dynamic_cast<UIItemImageView*>(child);
            }
            ASSERT_NE(icon, nullptr);
            EXPECT_FLOAT_EQ(icon->getScale(), 0.8f);
            auto* item = dynamic_cast<protocol::game_server::ItemEquipment*>(icon->getItem().get());
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(item->templateId, blade);
            EXPECT_EQ(item->m_starNum, c.stars);
            EXPECT_EQ(item->m_specialProperty, c.special);
            EXPECT_EQ(item->m_2specialProperty, c.special2);
            EXPECT_EQ(item->m_randomPropertyCount, 4u);
        }
        // A second call on the same view stacks a second icon.
        LoadAwardImage(c.type, c.value, c.parm, view);
        EXPECT_EQ(icons(view), 2 * expected);
        view->release();
    }

    // A picture missing from the sprite frames leaves the icon out; the
    // caption stays.
    frames->removeSpriteFrameByName("img_bg_051.png");
    gui::ImageView* bare = gui::ImageView::create();
    EXPECT_EQ(LoadAwardImage(1, 5, 0, bare), "5 crystals");
    EXPECT_EQ(icons(bare), 0u);

    // The owned amounts beside the needed ones.
    protocol::game_server::ItemPtr scrolls = ItemManager::MakeFakeItem(60, 3);
    scrolls->uniqueId = 777001;
    ASSERT_TRUE(ItemManager::GetInstance()->AddMiscItem(scrolls));
    const DPlayerData* player = DPlayerData::GetInstance();
    const struct {
        int type, value, parm;
        std::string caption;
        int owned; // -1: left as it was
    } owned[] = {
        {2, 60, 10, "Experience scroll3/10", 3},
        {1, 50, 0, std::to_string(player->GetCristal()) + "/50 crystals", static_cast<int>(player->GetCristal())},
        {0, 120000, 0, std::to_string(player->GetGold() / 10000) + "/120k gold", static_cast<int>(player->GetGold())},
        {2, static_cast<int>(blade), 300, bladeName, -1},
        {2, 999999, 1, "", -1},
    };
    for (const auto& c : owned) {
        SCOPED_TRACE(c.caption);
        int have = -1;
        EXPECT_EQ(LoadAwardImageEx(c.type, c.value, c.parm, gui::ImageView::create(), have), c.caption);
        EXPECT_EQ(have, c.owned);
    }
}

} // namespace

} // namespace activity_list_test
