// The bag cell built around an item tip (layout, buttons by kind, growth
// with the tip's text) and the clickable item icon, on a scene with the
// overlay and the touch hub.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Classes/TemplateData.h"
#include "Classes/item/ItemBase.h"
#include "Classes/item/UIItemImageView.h"
#include "Classes/scene/hoverlayer/MainSceneHooks.h"
#include "extensions/studio/GUI/UIWidgets/UIButton.h"
#include "extensions/studio/GUI/UIWidgets/UICheckBox.h"
#include "tests/Classes/GameDataTestSupport.h"
#include "tests/Classes/scene/hoverlayer/UIFrameworkTestSupport.h"

namespace item_detail_cell_test {

using namespace engine;
using protocol::game_server::ItemEquipment;
using ItemPtr = boost::shared_ptr<protocol::game_server::ItemBase>;

namespace {

// The main scene's stand-in: a game layer with the handlers the cell and
// the icon bind to.
class MainStandIn : public UILayerEx {
public:
    // Follows the cocos2d two-step pattern: init after new, then autorelease, so ownership passes
    // to whatever retains it, here the scene.
    static MainStandIn* create()
    {
        MainStandIn* s = new MainStandIn();
        s->init();
        s->autorelease();
        return s;
    }
    // Only touch-end events are recorded, named after the widget so the test can tell which icon
    // fired.
    void OnItemImageViewClicked(CCObject* sender, gui::TouchEventType event)
    {
        if (event == gui::TOUCH_EVENT_ENDED) events.push_back("icon " + std::string(static_cast<gui::Widget*>(sender)->getName()));
    }
    void OnBtnEquipClick(CCObject* sender, gui::TouchEventType event)
    {
        // Records the button's tag, so the test sees the index given to createDetail.
        if (event == gui::TOUCH_EVENT_ENDED) events.push_back("sell " + std::to_string(static_cast<gui::Widget*>(sender)->getTag()));
    }
    // Records every checkbox event, whatever its type.
    void OnChkEquipClick(CCObject*, gui::CheckBoxEventType) { events.push_back("check"); }
    std::vector<std::string> events;
};

class ItemCellTest : public uifwtest::UIFrameworkTest {
protected:
    void SetUp() override
    {
        // The tables first: their bundle resets the file lookup.
        bundle.reset(new tabletest::SampleBundle);
        // Loads the sample tables before the framework setup, because loading the bundle resets
        // the file lookup.
        tabletest::SampleBundle::loadAll();
        uifwtest::UIFrameworkTest::SetUp();
        if (HasFatalFailure()) return;
        // The panel is 400x120. pnl_equip_props is 60 high at y=10, img_type sits at y=100 and
        // item_img at y=60; the growth test checks against these numbers.
        layout("layout bag-select-item design=400,120\n"
               "sheet bag0 cell.png=32x32 btn.png=40x20 box.png=16x16 slot.png=20x20\n"
               "Panel root width=400 height=120\n"
               "  ImageView Image_9 x=200 y=60 fileName=frame:cell.png scale9Enable=true scale9Width=400 "
               "scale9Height=120 ignoreSize=false width=400 height=120\n"
               "  ImageView item_img x=50 y=60 fileName=frame:slot.png\n"
               "  ImageView img_type x=120 y=100 fileName=frame:slot.png\n"
               "  Panel pnl_equip_props x=150 y=10 width=200 height=60\n"
               "  CheckBox chk_box x=370 y=90 backGroundBox=frame:box.png frontCross=frame:box.png\n"
               "  Button btn_sell x=370 y=30 touchAble=true normal=frame:btn.png\n",
               layoutgen::Generation::Newer);
        // Adding main to the scene keeps it alive; each hook returns a handler bound to it for the
        // cell and icon to use.
        main = MainStandIn::create();
        scene->addChild(main);
        mainSceneHooks().itemImageViewClicked = [this] {
            return mainscene::TouchHandler{main, toucheventselector(MainStandIn::OnItemImageViewClicked)};
        };
        mainSceneHooks().btnEquipClick = [this] {
            return mainscene::TouchHandler{main, toucheventselector(MainStandIn::OnBtnEquipClick)};
        };
        mainSceneHooks().chkEquipClick = [this] {
            return mainscene::CheckHandler{main, checkboxselectedeventselector(MainStandIn::OnChkEquipClick)};
        };
    }
    void TearDown() override
    {
        // Clears the hooks first, so nothing calls into main after the scene is gone, then undoes
        // setup in reverse order.
        mainSceneHooks().itemImageViewClicked = nullptr;
        mainSceneHooks().btnEquipClick = nullptr;
        mainSceneHooks().chkEquipClick = nullptr;
        uifwtest::UIFrameworkTest::TearDown();
        TemplateData::purge();
        bundle.reset();
    }

    // An equipment item from the sample tables, with unique id 77, a stack of 1 and three random
    // properties.
    static ItemPtr helm()
    {
        boost::shared_ptr<ItemEquipment> e(new ItemEquipment);
        e->templateId = tables::sample::equipmentId(2, 0, 10);
        e->uniqueId = 77;
        e->stackCount = 1;
        e->m_randomProperty[0] = 3;
        e->m_randomProperty[1] = 4;
        e->m_randomProperty[2] = 5;
        return e;
    }

    std::unique_ptr<tabletest::SampleBundle> bundle;
    MainStandIn* main = nullptr;
};

TEST_F(ItemCellTest, CellGrowsWithItsTipAndBindsItsButtonByKind)
{
    // Kind 5 with index 42 enables the sell button tagged 42 and disables the checkbox; kind 3
    // below does the reverse.
    gui::Widget* cell = UIItemImageView::createDetail(helm(), 5, 42);
    ASSERT_NE(cell, nullptr);
    auto* panel = seek(cell, "pnl_equip_props");
    auto* sell = dynamic_cast<gui::Button*>(seek(cell, "btn_sell"));
    auto* check = dynamic_cast<gui::CheckBox*>(seek(cell, "chk_box"));
    ASSERT_TRUE(panel && sell && check);
    EXPECT_EQ(sell->getTag(), 42);
    EXPECT_TRUE(sell->isEnabled());
    EXPECT_FALSE(check->isEnabled());
    ASSERT_NE(seek(cell, "itemView"), nullptr) << "the icon sits in item_img";

    // The tip is taller than the 60-point panel: everything grows by the
    // same amount and the widgets above move up by it.
    const float d = panel->getSize().height - 60;
    ASSERT_GT(d, 0);
    EXPECT_EQ(cell->getSize().height, 120 + d);
    EXPECT_EQ(panel->getPosition().y, 10 + d);
    EXPECT_EQ(seek(cell, "img_type")->getPosition().y, 100 + d);
    EXPECT_EQ(seek(cell, "item_img")->getPosition().y, 60 + d);
    EXPECT_EQ(seek(cell, "Image_9")->getSize().height, 120 + d);

    overlay->addWidget(cell);
    // Tapping through the overlay reaches main's handler by way of the hook, carrying the tag 42.
    tap(overlay, sell);
    EXPECT_EQ(main->events, std::vector<std::string>{"sell 42"});

    gui::Widget* checkCell = UIItemImageView::createDetail(helm(), 3, 1);
    ASSERT_NE(checkCell, nullptr);
    EXPECT_TRUE(dynamic_cast<gui::CheckBox*>(seek(checkCell, "chk_box"))->isEnabled());
    EXPECT_FALSE(dynamic_cast<gui::Button*>(seek(checkCell, "btn_sell"))->isEnabled());
}

TEST_F(ItemCellTest, IconsOfClickableKindsReportTouchesToTheMainScene)
{
    // Kind 1 reports a touch as "icon default", while kind 4 reports nothing.
    for (TipsLayerType kind : {1, 4}) {
        main->events.clear();
        UIItemImageView* view = UIItemImageView::create(helm(), kind, 4);
        ASSERT_NE(view, nullptr);
        gui::ImageView* holder = view->getIconHolder();
        holder->ignoreContentAdaptWithSize(false);
        holder->setSize(CCSize(80, 80));  // no picture here: give the holder a touch area
        view->setPosition(CCPoint(300, 300));
        overlay->addWidget(view);
        tap(overlay, holder);
        EXPECT_EQ(main->events, kind == 1 ? std::vector<std::string>{"icon default"} : std::vector<std::string>{})
            << "kind " << kind;
        view->removeFromParent();
        EXPECT_FALSE(holder->isTouchEnabled()) << "leaving the stage turns touches off";
    }
}

} // namespace

} // namespace item_detail_cell_test
