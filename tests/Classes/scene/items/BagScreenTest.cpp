// The bag screen and its popups: the grid and the list in the store's
// orders, the filter and the multi-sell choices, the capacity purchase,
// and the item notices that change one icon or one cell in place.
#include <gtest/gtest.h>

#include "Classes/item/ItemManager.h"
#include "Classes/protocol/ItemMessages.h"
#include "Classes/scene/items/BagPopups.h"
#include "Classes/scene/items/LayerBag.h"
#include "Classes/scene/hoverlayer/MainSceneHooks.h"
#include "Classes/scene/hoverlayer/PopupMessageBox.h"
#include "extensions/studio/GUI/UIWidgets/ScrollWidget/UIListView.h"
#include "extensions/studio/GUI/UIWidgets/UIButton.h"
#include "tests/support/ItemNotices.h"
#include "tests/support/MainSceneHarness.h"

namespace bag_screen_test {

using namespace mainscenetest;
using namespace protocol::game_server;
using chartest::equipment;
using tables::sample::equipmentId;

namespace {

// Other items with the template ids that head the items list (and carry
// badges), added to the sample item table.
const unsigned int kRanked[] = {2, 6, 50, 51, 52, 59, 60};

std::string itemTableWithRankedTemplates()
{
    std::string table = tables::sampleTables()["item.txt"];
    for (unsigned int id : kRanked) {
        table += std::to_string(id) + "\tRanked " + std::to_string(id) + "\tA ranked item\tmisc.png\t2\t0\t1\t0";
        for (int i = 0; i < 16; ++i) table += "\t";
        table += "\t1\n";
    }
    return table;
}

// An equipment piece of a type, race 0, and a colour (quality 0 to 4, 5
// with a special property).
boost::shared_ptr<ItemEquipment> piece(uint64_t uid, unsigned int type, unsigned int colour)
{
    auto e = equipment(uid, equipmentId(type, 0, 10));
    // The colour (quality) is the number of random properties, as the
    // message reader counts them.
    if (colour == 5) e->m_specialProperty = 10;
    for (unsigned int k = 0; k < colour && k < 4; ++k) e->m_randomProperty[k] = 1 + k;
    e->m_randomPropertyCount = colour < 5 ? colour : 0;
    return e;
}

class BagScreenTest : public MainSceneTest {
protected:
    void SetUp() override
    {
        MainSceneTest::SetUp();
        if (HasFatalFailure()) return;
        bundle.table("item.txt", itemTableWithRankedTemplates());
        tabletest::SampleBundle::loadAll();
        strings({{"SD02_GEM_NOW_HAVE", "Owned %d"}});
    }

    // The main scene with a character whose bag holds exactly these.
    void startWith(const std::vector<ItemPtr>& equipmentItems, const std::vector<ItemPtr>& others)
    {
        auto character = chartest::sampleCharacter();
        character.playerPackage.backpack = equipmentItems;
        character.playerPackage.warehouse = others;
        startMainScene(nullptr, character);
    }

    LayerBag* openBag()
    {
        press("btn_bag");
        return dynamic_cast<LayerBag*>(sceneMain()->GetCurrentLayer());
    }

    engine::gui::ScrollView* grid() { return dynamic_cast<engine::gui::ScrollView*>(widget("scv_equipList")); }
    engine::gui::ListView* list() { return dynamic_cast<engine::gui::ListView*>(widget("scv_itemList")); }

    std::vector<UIItemImageView*> gridIcons()
    {
        std::vector<UIItemImageView*> out;
        engine::CCArray* children = grid()->getChildren();
        for (unsigned int i = 0; children && i < children->count(); ++i)
            out.push_back(dynamic_cast<UIItemImageView*>(static_cast<engine::CCObject*>(children->objectAtIndex(i))));
        return out;
    }
    std::vector<uint64_t> gridIds()
    {
        std::vector<uint64_t> ids;
        for (UIItemImageView* icon : gridIcons()) ids.push_back(icon ? icon->getUniqueId() : 0);
        return ids;
    }
    engine::gui::Widget* cell(unsigned int i) { return list()->getItem(static_cast<int>(i)); }
    UIItemImageView* cellIcon(unsigned int i)
    {
        return dynamic_cast<UIItemImageView*>(
            engine::gui::UIHelper::seekWidgetByName(cell(i), "item_img")->getChildByName("itemView"));
    }
    std::vector<unsigned int> listTemplates()
    {
        std::vector<unsigned int> out;
        for (unsigned int i = 0; i < list()->getItems()->count(); ++i) out.push_back(cellIcon(i)->getTemplateId());
        return out;
    }
    std::string cellText(unsigned int i, const char* name)
    {
        auto* label = dynamic_cast<engine::gui::Label*>(engine::gui::UIHelper::seekWidgetByName(cell(i), name));
        return label ? label->getStringValue() : std::string();
    }
    bool cellBadge(unsigned int i)
    {
        return engine::gui::UIHelper::seekWidgetByName(cell(i), "item_img")->getChildByName("imgN") != nullptr;
    }
    template <class P>
    P* top()
    {
        return dynamic_cast<P*>(sceneMain()->GetCurrentLayer()->GetPopupStack());
    }
};

TEST_F(BagScreenTest, AnEmptyBagShowsItsCapacityAndAnInnerContainerOfTheViewsSize)
{
    startWith({}, {});
    ASSERT_NE(openBag(), nullptr);
    EXPECT_EQ(grid()->getChildrenCount(), 0u);
    EXPECT_EQ(grid()->getInnerContainerSize().height, grid()->getSize().height);
    EXPECT_EQ(labelText("bag_capacity"), "0/60");
    EXPECT_EQ(list()->getItems()->count(), 0u);
}

TEST_F(BagScreenTest, TheGridIsLaidOutFiveToARowInTheStoresOrder)
{
    // Colour first, then score: the purple piece leads, the white ones
    // follow by score.
    std::vector<ItemPtr> bag;
    for (unsigned int i = 0; i < 14; ++i) bag.push_back(piece(100 + i, i % 10, i == 5 ? 3 : 0));
    startWith(bag, {});
    ASSERT_NE(openBag(), nullptr);
    const std::vector<uint64_t> ids = gridIds();
    ASSERT_EQ(ids.size(), 14u);
    EXPECT_EQ(ids.front(), 105u);
    const ItemManager::IdList& order = ItemManager::GetInstance()->GetEquipList();
    EXPECT_EQ(ids, std::vector<uint64_t>(order.begin(), order.end()));
    // Three rows: the inner container grows to 3 x 108 + 24 when the view
    // is lower, and the sixth icon opens the second row.
    const float height = std::max(grid()->getSize().height, 3 * 108.f + 24);
    EXPECT_EQ(grid()->getInnerContainerSize().height, height);
    const std::vector<UIItemImageView*> icons = gridIcons();
    EXPECT_TRUE(icons[0]->getPosition().equals(engine::CCPoint(66, height - 66)));
    EXPECT_TRUE(icons[4]->getPosition().equals(engine::CCPoint(66 + 4 * 108, height - 66)));
    EXPECT_TRUE(icons[5]->getPosition().equals(engine::CCPoint(66, height - 66 - 108)));
    EXPECT_TRUE(icons[13]->getPosition().equals(engine::CCPoint(66 + 3 * 108, height - 66 - 216)));
    EXPECT_EQ(labelText("bag_capacity"), "14/60");
}

TEST_F(BagScreenTest, TheItemsListLeadsWithRankedTemplatesThenGemsByLevel)
{
    using tables::sample::gemId;
    using tables::sample::kMiscBase;
    const std::vector<ItemPtr> others = {
        chartest::stack(1, kMiscBase + 3, 1, true), chartest::stack(2, 2, 1, true),
        chartest::stack(3, gemId(1, 2), 1, true),   chartest::stack(4, 50, 1, true),
        chartest::stack(5, 6, 4, true),             chartest::stack(6, gemId(0, 5), 1, true),
        chartest::stack(7, 59, 1, true),            chartest::stack(8, kMiscBase + 1, 2, true),
        chartest::stack(9, 6, 5, true),             chartest::stack(10, 52, 1, true),
        chartest::stack(11, 51, 1, true),           chartest::stack(12, 99999, 1, true), // no template row
    };
    startWith({}, others);
    ASSERT_NE(openBag(), nullptr);
    const std::vector<unsigned int> expected = {6, 6, 59, 52, 51, 50, 2, gemId(0, 5), gemId(1, 2), kMiscBase + 1, kMiscBase + 3};
    EXPECT_EQ(listTemplates(), expected);
    // Two stacks of one template each show the bag's total; with 9 of
    // template 6 there is no badge, template 2 always has one.
    EXPECT_EQ(cellText(0, "labnum"), cellText(1, "labnum"));
    EXPECT_NE(cellText(0, "labnum").find('9'), std::string::npos);
    EXPECT_FALSE(cellBadge(0));
    EXPECT_TRUE(cellBadge(6));
    EXPECT_FALSE(cellBadge(2));
    EXPECT_EQ(cellText(7, "labname"), "Gem 0.5");
    // Every row of the sample set says what its stack holds (the count is
    // looked up among the stacked items, where those templates are).
    const struct {
        unsigned int row;
        char held;
    } held[] = {{7, '1'}, {8, '1'}, {9, '2'}, {10, '1'}};
    for (const auto& h : held) {
        const std::string text = cellText(h.row, "labnum");
        ASSERT_FALSE(text.empty()) << h.row;
        EXPECT_EQ(text.back(), h.held) << h.row << ": " << text;
    }
    // The rebuild leaves the list disabled and the grid enabled.
    EXPECT_FALSE(list()->isEnabled());
    EXPECT_TRUE(grid()->isEnabled());
}

TEST_F(BagScreenTest, NoticesChangeOneIconOrOneCellInPlace)
{
    std::vector<ItemPtr> bag = {piece(100, 0, 2), piece(101, 1, 3), piece(102, 1, 3)};
    startWith(bag, {chartest::stack(1, 6, 10, true), chartest::stack(2, tables::sample::kMiscBase + 1, 2, true)});
    LayerBag* layer = openBag();
    ASSERT_NE(layer, nullptr);
    ASSERT_TRUE(cellBadge(0)); // ten of template 6

    // The filter shows the purple pieces; an addition of another colour is
    // left out, one of the colour is appended at the end.
    layer->setFilter(203);
    EXPECT_EQ(gridIds(), (std::vector<uint64_t>{101, 102}));
    EXPECT_EQ(labelText("bag_capacity"), "2/60");
    UIItemImageView* kept = gridIcons()[0];
    auto green = piece(103, 4, 1);
    auto purple = piece(104, 5, 3);
    for (auto& e : {green, purple}) {
        ItemManager::GetInstance()->AddItem(e);
        itemnotice::send(SyncCallback::SUET_ADD, PACKAGE_TYPE_BACKPACK, e->uniqueId, e);
    }
    EXPECT_EQ(gridIds(), (std::vector<uint64_t>{101, 102, 104}));
    EXPECT_EQ(gridIcons()[0], kept);
    // A change that takes an icon out of the filter refreshes it in place.
    auto repainted = piece(101, 1, 0);
    repainted->m_enhancedLevel = 7;
    itemnotice::send(SyncCallback::SUET_UPDATE, PACKAGE_TYPE_BACKPACK, 101, repainted);
    EXPECT_EQ(gridIds(), (std::vector<uint64_t>{101, 102, 104}));
    EXPECT_EQ(gridIcons()[0], kept);
    EXPECT_EQ(kept->getItem(), repainted);
    // A removal takes the icon out and the grid closes up.
    itemnotice::send(SyncCallback::SUET_REMOVE, PACKAGE_TYPE_BACKPACK, 102, ItemPtr());
    EXPECT_EQ(gridIds(), (std::vector<uint64_t>{101, 104}));
    EXPECT_EQ(gridIcons()[1]->getPositionX(), 66 + 108);
    EXPECT_EQ(labelText("bag_capacity"), "2/60");
    // Notices without their item (a null item on the wire) change nothing.
    itemnotice::send(SyncCallback::SUET_ADD, PACKAGE_TYPE_BACKPACK, 105, ItemPtr());
    itemnotice::send(SyncCallback::SUET_UPDATE, PACKAGE_TYPE_BACKPACK, 104, ItemPtr());
    itemnotice::send(SyncCallback::SUET_ADD, PACKAGE_TYPE_WAREHOUSE, 106, ItemPtr());
    EXPECT_EQ(gridIds(), (std::vector<uint64_t>{101, 104}));

    // The items list: the count follows a change, the badge of template 6
    // goes below ten, a removal takes the cell, an addition is appended.
    ASSERT_EQ(list()->getItems()->count(), 2u);
    auto six = boost::dynamic_pointer_cast<ItemMisc>(ItemManager::GetInstance()->GetMiscItem(1));
    ASSERT_TRUE(six);
    six->stackCount = 9;
    itemnotice::send(SyncCallback::SUET_UPDATE, PACKAGE_TYPE_WAREHOUSE, 1, six);
    EXPECT_FALSE(cellBadge(0));
    EXPECT_NE(cellText(0, "labnum").find('9'), std::string::npos);
    six->stackCount = 12;
    itemnotice::send(SyncCallback::SUET_UPDATE, PACKAGE_TYPE_WAREHOUSE, 1, six);
    EXPECT_FALSE(cellBadge(0)) << "a notice does not add the badge back";
    auto potion = chartest::stack(3, tables::sample::kSupplementBase + 1, 1, false);
    ItemManager::GetInstance()->AddMiscItem(potion);
    itemnotice::send(SyncCallback::SUET_ADD, PACKAGE_TYPE_WAREHOUSE, 3, potion);
    itemnotice::send(SyncCallback::SUET_REMOVE, PACKAGE_TYPE_WAREHOUSE, 2, ItemPtr());
    EXPECT_EQ(listTemplates(), (std::vector<unsigned int>{6, tables::sample::kSupplementBase + 1}));
    // A piece the hero puts on is equipment: it is not listed among the
    // other items.
    auto worn = piece(107, 2, 1);
    itemnotice::send(SyncCallback::SUET_ADD, PACKAGE_TYPE_INVENTORY, 107, worn);
    EXPECT_EQ(list()->getItems()->count(), 2u);
}

TEST_F(BagScreenTest, FilterChoicesAndSellColoursGiveTheirSelections)
{
    // Two rings, one of them orange; a red artifact; a white helm.
    std::vector<ItemPtr> bag = {piece(100, EQUIPMENT_TYPE_RING, 0), piece(101, EQUIPMENT_TYPE_RING, 4),
                                piece(102, EQUIPMENT_TYPE_BODY, 5), piece(103, EQUIPMENT_TYPE_HEAD, 0)};
    startWith(bag, {});
    LayerBag* layer = openBag();
    ASSERT_NE(layer, nullptr);
    struct Case {
        const char* button;
        int filter;
        const char* title; // the layout's caption with the count
        std::vector<uint64_t> shown;
    } cases[] = {
        {"btn_type_14", 106, "Ring*2", {101, 100}},
        {"btn_type_5", 103, "Body*1", {102}},
        {"btn_type_1", 100, "Weapon*0", {}},
        {"btn_type_3", 102, "Head*1", {103}},
        {"btn_star_4", 204, "Orange*1", {101}},
        {"btn_ismain", 205, "Artifact*1", {102}},
        {"btn_star_0", 200, "White*2", {100, 103}},
        {"btn_all", 0, "All", {102, 101, 100, 103}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        press("btn_filter");
        BagFilter* filter = top<BagFilter>();
        ASSERT_NE(filter, nullptr);
        auto* button = dynamic_cast<engine::gui::Button*>(filter->seekWidgetByName(c.button).get());
        ASSERT_NE(button, nullptr);
        EXPECT_STREQ(button->getTitleText(), c.title);
        press(button);
        EXPECT_EQ(layer->getFilter(), c.filter);
        std::vector<uint64_t> sorted = gridIds();
        EXPECT_EQ(gridIds(), c.shown);
        advance(0.5f);
    }

    // Closing the filter keeps the filter and the icons as they are.
    layer->setFilter(204);
    UIItemImageView* icon = gridIcons()[0];
    press("btn_filter");
    press(top<BagFilter>()->seekWidgetByName("btn_close").get());
    EXPECT_EQ(layer->getFilter(), 204);
    EXPECT_EQ(gridIcons()[0], icon);
    advance(0.5f);

    // Multi-sell: the counts of the four colours; each button names its
    // colour to the server, whatever its count, and closes the popup.
    const struct {
        const char* button;
        uint32_t colour;
    } sells[] = {{"btn_star_2", 2}, {"btn_star_0", 0}};
    for (const auto& s : sells) {
        SCOPED_TRACE(s.button);
        press("btn_sellmul");
        SellMulti* popup = top<SellMulti>();
        ASSERT_NE(popup, nullptr);
        const char* counts[] = {"* 2", "* 0", "* 0", "* 0"};
        for (int k = 0; k < 4; ++k) {
            auto* label = dynamic_cast<engine::gui::Label*>(popup->seekWidgetByName(("lbl_stat_" + std::to_string(k)).c_str()).get());
            ASSERT_NE(label, nullptr);
            EXPECT_STREQ(label->getStringValue(), counts[k]);
        }
        press(popup->seekWidgetByName(s.button).get());
        C2S_ShopSellItem sell;
        ASSERT_TRUE(toServer(sell));
        EXPECT_EQ(sell.uniqueId, 0u);
        EXPECT_EQ(sell.sellMode, s.colour);
        EXPECT_EQ(top<SellMulti>(), nullptr);
        advance(0.5f);
    }
}

TEST_F(BagScreenTest, TabsSwitchAndAFilterShowsTheGridAgain)
{
    startWith({piece(100, 0, 0)}, {chartest::stack(1, tables::sample::kMiscBase + 1, 2, true)});
    LayerBag* layer = openBag();
    ASSERT_NE(layer, nullptr);
    press("btn_item");
    EXPECT_TRUE(list()->isEnabled());
    EXPECT_FALSE(grid()->isEnabled());
    EXPECT_FALSE(widget("btn_item")->isBright());
    layer->setFilter(200);
    EXPECT_TRUE(grid()->isEnabled());
    EXPECT_FALSE(list()->isEnabled());
    EXPECT_FALSE(widget("btn_item")->isBright());
    press("btn_equip");
    EXPECT_FALSE(widget("btn_equip")->isBright());
    EXPECT_TRUE(widget("btn_item")->isBright());
    // Both tabs draw a picture: the chosen one its own, the other the plain
    // tab.
    ASSERT_NO_FATAL_FAILURE(expectTabsDrawPictures({"btn_equip", "btn_item"}));

    // A cell hands its icon to the main scene's item router.
    struct Router : engine::CCObject {
        UIItemImageView* touched = nullptr;
        void OnItemImageViewClicked(engine::CCObject* sender, engine::gui::TouchEventType)
        {
            touched = dynamic_cast<UIItemImageView*>(sender);
        }
    } router;
    auto saved = mainSceneHooks().itemImageViewClicked;
    mainSceneHooks().itemImageViewClicked = [&] {
        return mainscene::TouchHandler{&router, toucheventselector(Router::OnItemImageViewClicked)};
    };
    layer->OnItemWidgetClick(cell(0), engine::gui::TOUCH_EVENT_ENDED);
    mainSceneHooks().itemImageViewClicked = saved;
    ASSERT_NE(router.touched, nullptr);
    EXPECT_EQ(router.touched->getUniqueId(), 1u);
}

TEST_F(BagScreenTest, BuyingCapacitySendsTheBareRequestAndTheLabelWaitsForTheServer)
{
    startWith({piece(100, 0, 0)}, {});
    ASSERT_NE(openBag(), nullptr);
    press("btn_buycap");
    auto* box = dynamic_cast<PopupMessageBox*>(overlay->GetPopupStack());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getType(), MBT_OKCANCEL);
    press(box->seekWidgetByName("btn_yes").get());
    C2S_BuyPackageCapacity buy;
    ASSERT_TRUE(toServer(buy));
    EXPECT_EQ(labelText("bag_capacity"), "1/60");
    S2C_SyncPlayerStatus sync;
    PropModify capacity;
    capacity.propType = SYNC_PROP_TYPE_packageCapacity;
    capacity.value = 65;
    sync.props.push_back(capacity);
    fromServer(sync);
    EXPECT_TRUE(waitUntil([&] { return labelText("bag_capacity") == "1/65"; }));
}

} // namespace

} // namespace bag_screen_test
