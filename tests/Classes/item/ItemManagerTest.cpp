// The item store: display order through adds, removes and updates (checked
// against a store that sorts its whole list after every add), counts, fake
// items and the remake and equip candidate lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <vector>

#include "Classes/DPlayerData.h"
#include "Classes/TemplateData.h"
#include "Classes/item/ItemManager.h"
#include "tests/Classes/CharacterDataSample.h"
#include "tests/Classes/GameDataTestSupport.h"

namespace item_manager_test {

using namespace protocol::game_server;
using tables::sample::equipmentId;

namespace {

// An equipment item with a fixed score (scores are cached once computed, so
// a set score is what every comparison sees) and a colour index.
boost::shared_ptr<ItemEquipment> scored(uint64_t uid, uint32_t color, uint32_t score, uint32_t templateId = 0)
{
    // The colour is set the way the item logic derives it: through the random property count for 0
    // to 4, and through a special property for 5.
    auto e = boost::shared_ptr<ItemEquipment>(new ItemEquipment);
    e->uniqueId = uid;
    e->templateId = templateId;
    e->stackCount = 1;
    if (color == 5)
        e->m_specialProperty = 1;
    else
        e->m_randomPropertyCount = color;
    e->m_score = score;
    return e;
}

// The straightforward store: append, then a stable sort of the whole list.
struct SortingModel {
    // The stored items by unique id. The comparator looks up keys here, so an updated item sorts
    // by its new key at the next add.
    std::map<uint64_t, ItemPtr> items;
    // The expected display order, compared whole with the store's equipment list.
    std::vector<uint64_t> list;
    // The sort key is colour index × 100000 + score, so a score can add up to more than one colour
    // step.
    static uint32_t key(const ItemPtr& p)
    {
        auto* e = static_cast<ItemEquipment*>(p.get());
        return e->getColorIdx() * 100000u + e->GetScore();
    }
    void add(const ItemPtr& item)
    {
        // A known id is ignored, mirroring the store's refusal of duplicates.
        if (items.count(item->uniqueId)) return;
        items[item->uniqueId] = item;
        list.push_back(item->uniqueId);
        // The sort is stable, in descending key order: items with equal keys keep their order of
        // arrival. It runs only on add, so updates and removes leave the order as it stands.
        std::stable_sort(list.begin(), list.end(),
                         [this](uint64_t a, uint64_t b) { return key(items[a]) > key(items[b]); });
    }
    void remove(uint64_t id)
    {
        // Removing an unknown id changes nothing.
        if (!items.erase(id)) return;
        list.erase(std::find(list.begin(), list.end(), id));
    }
    void update(const ItemPtr& item)
    {
        // An update replaces a stored item without moving it and never adds an unknown id.
        if (items.count(item->uniqueId)) items[item->uniqueId] = item;
    }
};

} // namespace

TEST(ItemStore, DisplayOrderFollowsColourThenScore)
{
    ItemManager store;
    ASSERT_TRUE(store.AddItem(scored(1, 3, 500)));
    ASSERT_TRUE(store.AddItem(scored(2, 4, 10)));
    ASSERT_TRUE(store.AddItem(scored(3, 3, 700)));
    ASSERT_TRUE(store.AddItem(scored(4, 3, 500)));  // equal keys: order of arrival
    ASSERT_TRUE(store.AddItem(scored(5, 2, 100800)));  // a score of 100000 and more outranks a colour step
    // The keys are 2: 400010, 5: 200000 + 100800 = 300800, 3: 300700, and 1 and 4: 300500 each.
    // Item 5 therefore ranks above every colour-3 item but below colour 4.
    EXPECT_EQ(store.GetEquipList(), (std::vector<uint64_t>{2, 5, 3, 1, 4}));
    // The duplicate is refused, and the stored item 3 still has score 700, as the check below
    // shows.
    EXPECT_FALSE(store.AddItem(scored(3, 0, 1))) << "a stored id is not added again";
    EXPECT_FALSE(store.AddItem(ItemPtr()));
    EXPECT_EQ(store.GetEquipList().size(), 5u);
    EXPECT_EQ(static_cast<ItemEquipment*>(store.GetItem(3).get())->m_score, 700u);

    // An update keeps the old position until the next add sorts again.
    ItemPtr old = store.UpdateItem(scored(1, 4, 900));
    // UpdateItem returns the item it replaced, or an empty pointer for an id it does not hold
    // (item 99 below, which is not added either).
    ASSERT_TRUE(old);
    EXPECT_EQ(static_cast<ItemEquipment*>(old.get())->m_score, 500u);
    EXPECT_EQ(store.GetEquipList(), (std::vector<uint64_t>{2, 5, 3, 1, 4}));
    EXPECT_FALSE(store.UpdateItem(scored(99, 4, 900)));
    EXPECT_FALSE(store.GetItem(99));
    ASSERT_TRUE(store.AddItem(scored(6, 0, 1)));
    // The add resorts everything: item 1 now keys 400900, above item 2's 400010, and the new item
    // 6 keys only 1.
    EXPECT_EQ(store.GetEquipList(), (std::vector<uint64_t>{1, 2, 5, 3, 4, 6}));

    // RemoveItem returns the removed item; a second remove of the same id returns empty.
    EXPECT_EQ(store.RemoveItem(3)->uniqueId, 3u);
    EXPECT_FALSE(store.RemoveItem(3));
    EXPECT_EQ(store.GetEquipList(), (std::vector<uint64_t>{1, 2, 5, 4, 6}));

    // Items that are not equipment sort after all equipment.
    ItemPtr stray(new ItemMisc);
    // A misc item given to AddItem goes into the equipment list but sorts last, even after an
    // equipment item with key 0.
    stray->uniqueId = 7;
    ASSERT_TRUE(store.AddItem(stray));
    ASSERT_TRUE(store.AddItem(scored(8, 0, 0)));
    EXPECT_EQ(store.GetEquipList().back(), 7u);
    // CompareItemEx(a, b) is true when a comes before b in display order, and false when either id
    // is unknown.
    EXPECT_TRUE(store.CompareItemEx(8, 7));
    EXPECT_FALSE(store.CompareItemEx(7, 8));
    EXPECT_FALSE(store.CompareItemEx(8, 99));
}

TEST(ItemStore, AddsRemovesAndUpdatesMatchSortingAfterEveryAdd)
{
    ItemManager store;
    SortingModel model;
    // A fixed seed makes the 3000 random steps repeat exactly on every run.
    std::mt19937 rng(7);
    for (int step = 0; step < 3000; ++step) {
        const uint64_t id = 1 + rng() % 150;
        const uint32_t color = rng() % 6, score = rng() % 40;  // many equal keys
        // Two fifths of the steps remove or update and the other three add. With only 150 ids,
        // adds often hit known ids and updates often hit unknown ones.
        switch (rng() % 5) {
        case 0:
            store.RemoveItem(id);
            model.remove(id);
            break;
        case 1: {
            auto item = scored(id, color, score + 1);
            store.UpdateItem(item);
            model.update(item);
            break;
        }
        default: {
            auto item = scored(id, color, score + 1);
            store.AddItem(item);
            model.add(item);
            break;
        }
        }
        // Comparing after every step stops at the first divergence and names that step.
        ASSERT_EQ(store.GetEquipList(), model.list) << "step " << step;
    }
}

TEST(ItemStore, MiscItemsByTemplateAndLoginRefill)
{
    ItemManager store;
    for (auto [uid, templateId] : std::vector<std::pair<uint64_t, uint32_t>>{{10, 300}, {11, 200}, {12, 300}, {13, 100}})
        ASSERT_TRUE(store.AddMiscItem(chartest::stack(uid, templateId, 2, true)));
    // The misc list is ordered by template id ascending, with ties in order of arrival: 13 (100),
    // 11 (200), then 10 and 12 (300).
    EXPECT_EQ(store.GetMiscList(), (std::vector<uint64_t>{13, 11, 10, 12}));
    // A duplicate unique id is refused even when it carries another template.
    EXPECT_FALSE(store.AddMiscItem(chartest::stack(10, 1, 1, true)));
    EXPECT_EQ(store.RemoveMiscItem(11)->templateId, 200u);
    EXPECT_TRUE(store.UpdateMiscItem(chartest::stack(12, 300, 9, true)));
    EXPECT_EQ(store.GetMiscItem(12)->stackCount, 9u);

    // The login package lists an id twice: the later item, listed once.
    SPlayerPackage package;
    package.backpack = {scored(1, 1, 10), scored(2, 2, 10), ItemPtr(), scored(1, 3, 10)};
    package.warehouse = {chartest::stack(5, 300, 1, true), chartest::stack(6, 100, 1, false),
                         chartest::stack(5, 300, 4, true)};
    // The null backpack entry is skipped. For id 1, the later colour-3 item wins, and for
    // warehouse id 5 the later stack of 4 wins.
    store.RecvOnlineData(package);
    EXPECT_EQ(store.GetEquipList(), (std::vector<uint64_t>{1, 2}));
    EXPECT_EQ(static_cast<ItemEquipment*>(store.GetItem(1).get())->getColorIdx(), 3u);
    // The warehouse items land in the misc list, ordered by template: 6 (100) before 5 (300).
    EXPECT_EQ(store.GetMiscList(), (std::vector<uint64_t>{6, 5}));
    EXPECT_EQ(store.GetMiscItem(5)->stackCount, 4u);
    // reset empties both the equipment list and the misc map.
    store.reset();
    EXPECT_TRUE(store.GetEquipList().empty());
    EXPECT_TRUE(store.GetMiscMap().empty());
}

TEST(ItemStore, CountsFakeItemsAndCandidateLists)
{
    tabletest::SampleBundle bundle;
    // Loads the sample tables, which give the equipmentId templates their rows for the counts and
    // lists below.
    tabletest::SampleBundle::loadAll();
    ItemManager store;
    const uint32_t helm1 = equipmentId(2, 0, 1), helm20 = equipmentId(2, 0, 20), blade = equipmentId(0, 0, 10);
    store.AddItem(scored(1, 1, 30, helm1));
    store.AddItem(scored(2, 3, 20, helm20));
    store.AddItem(scored(3, 5, 90, helm20));  // red: no remake material
    auto safe = scored(4, 0, 5, blade);
    safe->baseFlag = 1;  // kept from remaking
    store.AddItem(safe);
    store.AddItem(scored(5, 0, 8, blade));
    store.AddItem(scored(6, 2, 1, 777));  // no template row
    store.AddItem(scored(7, 0, 40, 10000));
    store.AddMiscItem(chartest::stack(20, 9999, 4, true));
    store.AddMiscItem(chartest::stack(21, 9999, 3, true));
    store.AddMiscItem(chartest::stack(19, 10000, 100, true));

    // The count follows the template id, not the list: below 10000 it sums misc stacks (4 + 3),
    // and from 10000 it counts equipment items (item 7 only, not misc stack 19).
    EXPECT_EQ(store.GetItemCountFromBacpackByTemplateId(9999), 7u) << "below 10000: other items";
    EXPECT_EQ(store.GetItemCountFromBacpackByTemplateId(10000), 1u) << "from 10000: equipment";
    // The warehouse lookup searches the misc items only, in list order, so 20 is found before 21.
    // It also finds 19 even though its template id is in the equipment range.
    EXPECT_EQ(store.GetItemFromWarehouseByTemplateId(9999)->uniqueId, 20u);
    EXPECT_EQ(store.GetItemFromWarehouseByTemplateId(10000)->uniqueId, 19u);
    EXPECT_FALSE(store.GetItemFromWarehouseByTemplateId(1));
    // The colour-0 items are 4, 5 and 7; the one red item is 3.
    EXPECT_EQ(store.GetEquipCountWithColor(0), 3u);
    EXPECT_EQ(store.GetEquipCountWithColor(5), 1u);
    // Type 2 is the three helms 1, 2 and 3; type 0 is the two blades 4 and 5.
    EXPECT_EQ(store.GetEquipCountWithEquipType(2), 3u);
    EXPECT_EQ(store.GetEquipCountWithEquipType(0), 2u) << "items without a row are not counted";

    auto ids = [](const std::list<ItemPtr>& items) {
        std::vector<uint64_t> out;
        for (const ItemPtr& i : items) out.push_back(i->uniqueId);
        return out;
    };
    // The display order is 3, 2, 6, 1, 7, 5, 4. The remake list is that order reversed, without
    // the red item 3 and the kept item 4.
    EXPECT_EQ(ids(store.GetAllEquipForRemake()), (std::vector<uint64_t>{5, 7, 1, 6, 2}));
    // Candidates for a slot are ordered by score, highest first: 90, 30, 20 for type 2, and 8, 5
    // for type 0.
    EXPECT_EQ(ids(store.GetAllEquipForEquip(2)), (std::vector<uint64_t>{3, 1, 2}));
    EXPECT_EQ(ids(store.GetAllEquipForEquip(0)), (std::vector<uint64_t>{5, 4})) << "safe items are candidates";

    auto& base = DPlayerData::GetInstance()->m_PlayerData.playerFullData.playerBaseData;
    base.packageCapacity = 10;
    // Space is the capacity minus the seven equipment items: 10 - 7 = 3. The misc items in the
    // warehouse do not count.
    EXPECT_EQ(store.GetBackpackSpace(), 3);
    base.packageCapacity = 4;
    EXPECT_EQ(store.GetBackpackSpace(), 0) << "never below 0";

    struct Fake {
        uint32_t templateId;
        int typeId;  // -1: none
    };
    // One template from each range gives an item of type 0, 1 or 2. A template without a row gives
    // no item.
    const Fake fakes[] = {{blade, 0}, {tables::sample::kSupplementBase + 1, 1}, {tables::sample::kMiscBase + 1, 2},
                          {4242, -1}};
    for (const Fake& f : fakes) {
        // A fake item takes the count it is given and has no unique id.
        ItemPtr item = ItemManager::MakeFakeItem(f.templateId, 3);
        if (f.typeId < 0) {
            EXPECT_FALSE(item) << f.templateId;
            continue;
        }
        ASSERT_TRUE(item) << f.templateId;
        EXPECT_EQ(item->GetTypeId(), f.typeId);
        EXPECT_EQ(item->stackCount, 3u);
        EXPECT_EQ(item->uniqueId, 0u);
    }
    auto fake = boost::static_pointer_cast<ItemEquipment>(ItemManager::MakeFakeItem(blade, 1));
    EXPECT_GT(fake->GetScore(), 1u) << "scored from its template alone";
}

} // namespace item_manager_test
