// The game logic of items: names, colours, scores, special levels and gem
// summaries, over a small item table and gem table.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Classes/DPlayerData.h"
#include "Classes/TemplateData.h"
#include "Classes/TemplateData/GemTables.h"
#include "Classes/item/ItemBase.h"
#include "tests/Classes/TableTestSupport.h"

namespace item_logic_test {

using namespace protocol::game_server;

namespace {

// Template ids: kBlade and kPlain name equipment rows of item.txt, kPotion and kOre name rows of
// item classes 1 and 2, and kMissing has no row, so every lookup on it finds nothing.
constexpr uint32_t kBlade = 90001, kPlain = 90002, kPotion = 20001, kOre = 30001, kMissing = 12345;

// Writes two tab-separated tables into the scratch directory and loads them into the global
// template data: the item table and the gem level table.
void loadTables(const tabletest::TableDir& dir)
{
    // Empty fields stay empty. The blade row has damage 10 to 20, hp 95, power 50 and price 999.
    // The plain row has equipType 3, armor 7 and mp 19.
    ASSERT_TRUE(TemplateData::Instance()->itemData().LoadDataFromFile(
        dir.table("item.txt",
                  "$templateId\tname\titemClass\tequipType\tlevel\tdamageMin\tdamageMax\tarmor\thp\tmp\tpower\tprice\n"
                  "90001\t\xE9\x95\xBF\xE5\x89\x91\t0\t0\t10\t10\t20\t\t95\t\t50\t999\n"
                  "90002\tPlain\t0\t3\t1\t\t\t7\t\t19\n"
                  "20001\tPotion\t1\t0\t1\n"
                  "30001\tOre\t2\t0\t1\n")
            .c_str()));
    // Gems 400011 to 400014 have levels 2, 3, 1 and 4. The gem cases below depend on these levels.
    ASSERT_TRUE(SGemConfig::LoadFromFile(
        dir.table("gem.txt", "$id\tlevel\n400011\t2\n400012\t3\n400013\t1\n400014\t4\n").c_str()));
}

// Builds a stored equipment item whose quality is its random property count. The colour cases show
// that count choosing the colour index when there is no special property.
boost::shared_ptr<ItemEquipment> equip(uint32_t templateId, uint32_t quality, uint32_t enhanced = 0)
{
    auto e = boost::shared_ptr<ItemEquipment>(new ItemEquipment);
    e->templateId = templateId;
    e->uniqueId = 1;
    e->m_enhancedLevel = enhanced;
    // Only four slots exist, so a quality above 4 fills four of them while the count still records
    // the full quality.
    for (uint32_t i = 0; i < quality && i < 4; ++i) e->m_randomProperty[i] = i + 1;
    e->m_randomPropertyCount = quality;
    return e;
}

} // namespace

// Each case sets up one item and checks every derived value at once. Colour index, tint, markup
// name, score, special type and gem summary all come from the same template row and fields.
TEST(ItemLogic, EquipmentNamesColoursScoresAndGems)
{
    tabletest::TableDir dir;
    loadTables(dir);
    using Setup = std::function<void(ItemEquipment&)>;
    struct Case {
        const char* what;
        uint32_t templateId;
        uint32_t quality;
        uint32_t enhanced;
        Setup setup;
        uint32_t colorIdx;
        engine::ccColor3B tint;
        std::string name;
        uint32_t score;
        uint32_t sqType;
        uint32_t gemCount, gemLv;
    };
    const std::string blade = "\xE9\x95\xBF\xE5\x89\x91";
    // In the special cases, a special property forces colour index 5 and the name colour ff0000,
    // while the tint still follows quality. Quality 4 gives 255,127,0, quality 3 gives 255,0,255
    // and quality 0 gives white.
    const Case cases[] = {
        // x = 1 + 5 * 0.02 * 2 = 1.2: 36 from damage, 11 from hp (114 / 10), 10 from the properties.
        {"enhanced blue blade", kBlade, 2, 5,
         [](ItemEquipment& e) {
             e.m_randomProperty[2] = 3;  // the count stays 2: it is what the decoder counted
             e.m_randomProperty[3] = 4;
         },
         2, {100, 150, 255}, "<c=8888ff>" + blade + "</>", 57, 0, 0, 0},
        {"white blade", kBlade, 0, 9, nullptr, 0, {255, 255, 255}, "<c=888888>" + blade + "</>", 39, 0, 0, 0},
        {"green plain", kPlain, 1, 0, nullptr, 1, {140, 255, 130}, "<c=88ff88>Plain</>", 7 + 1 + 1, 0, 0, 0},
        {"orange with a special property", kBlade, 4, 0, [](ItemEquipment& e) { e.m_specialProperty = 4; }, 5,
         {255, 127, 0}, "<c=ff0000>" + blade + "</>", 30 + 9 + 10, EST_SQ_NOR, 0, 0},
        {"second special only", kPlain, 3, 0, [](ItemEquipment& e) { e.m_2specialProperty = 1; }, 5, {255, 0, 255},
         "<c=ff0000>Plain</>", 7 + 1 + 6, EST_SQ_CRIDET, 0, 0},
        {"both specials", kPlain, 0, 0,
         [](ItemEquipment& e) {
             // With both special properties set, the type is EST_SQ_GOD, which the loop below
             // checks is not a single special.
             e.m_specialProperty = 1;
             e.m_2specialProperty = 1;
         },
         5, {255, 255, 255}, "<c=ff0000>Plain</>", 8, EST_SQ_GOD, 0, 0},
        {"three gems and an empty slot", kPlain, 0, 0,
         [](ItemEquipment& e) {
             // Slot 2 is left empty: three gems are counted, and the level is 0 because not every
             // slot is filled.
             e.m_jewelProperty[0] = 400012;
             e.m_jewelProperty[1] = 400011;
             e.m_jewelProperty[3] = 400014;
         },
         0, {255, 255, 255}, "<c=888888>Plain</>", 8, 0, 3, 0},
        {"four gems", kPlain, 0, 0,
         [](ItemEquipment& e) {
             // The levels are 3, 2, 4 and 3; with all four slots filled, the expected gem level 2
             // is the lowest of them.
             e.m_jewelProperty[0] = 400012;
             e.m_jewelProperty[1] = 400011;
             e.m_jewelProperty[2] = 400014;
             e.m_jewelProperty[3] = 400012;
         },
         0, {255, 255, 255}, "<c=888888>Plain</>", 8, 0, 4, 2},
        {"an unknown gem", kPlain, 0, 0, [](ItemEquipment& e) { e.m_jewelProperty[2] = 5; }, 0, {255, 255, 255},
         "<c=888888>Plain</>", 8, 0, 0, 0},
        {"missing template", kMissing, 3, 0, nullptr, 3, {255, 0, 255}, "null", 1, 0, 0, 0},
    };
    // SCOPED_TRACE puts the case name on every failure inside one pass of the loop.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto e = equip(c.templateId, c.quality, c.enhanced);
        if (c.setup) c.setup(*e);
        EXPECT_EQ(e->getColorIdx(), c.colorIdx);
        const engine::ccColor3B tint = e->getColor();
        // The colours are compared as int vectors so that a mismatch prints numbers.
        EXPECT_EQ((std::vector<int>{tint.r, tint.g, tint.b}), (std::vector<int>{c.tint.r, c.tint.g, c.tint.b}));
        EXPECT_EQ(e->getColorName(), c.name);
        EXPECT_EQ(e->GetScore(), c.score);
        // GetScore still returns 1 for a missing template, but only scores computed from a real
        // row are cached in m_score.
        EXPECT_EQ(e->m_score, c.templateId == kMissing ? 0u : c.score) << "a score of a missing template is not kept";
        EXPECT_EQ(e->getSqType(), c.sqType);
        EXPECT_EQ(e->IsSingleSq(), c.sqType == EST_SQ_NOR || c.sqType == EST_SQ_CRIDET);
        EXPECT_EQ(e->GetGemCount(), c.gemCount);
        EXPECT_EQ(e->GetGemLv(), c.gemLv);
    }
    // An index above the quality range gets the same orange as quality 4.
    const engine::ccColor3B top = ItemEquipment::getColor(9);
    EXPECT_EQ((std::vector<int>{top.r, top.g, top.b}), (std::vector<int>{255, 127, 0}));
    auto plain = equip(kPlain, 0);
    // IsItemClass reads itemClass from the template row, so an item without a row matches no
    // class.
    EXPECT_TRUE(plain->IsItemClass(ITEM_CLASS_EQUIPMENT));
    EXPECT_FALSE(plain->IsItemClass(ITEM_CLASS_MISC));
    EXPECT_FALSE(equip(kMissing, 0)->IsItemClass(ITEM_CLASS_EQUIPMENT));
}

TEST(ItemLogic, StackNamesAndSpecialLevels)
{
    tabletest::TableDir dir;
    loadTables(dir);
    struct Case {
        ItemBase* item;
        uint32_t count;
        std::string name;
    };
    // A misc stack of 3 shows its count after the name, while a single misc item and a supplement
    // stack show the name alone.
    const Case cases[] = {
        {new ItemMisc, 1, "Ore"}, {new ItemMisc, 3, "Ore*3"}, {new ItemSupplement, 3, "Potion"},
    };
    for (const Case& c : cases) {
        // Each case holds a raw new'd item, and the shared pointer takes ownership of it exactly
        // once here.
        ItemPtr item(c.item);
        // Type id 2 marks the misc items, which get the ore row; the supplement gets the potion
        // row.
        item->templateId = item->GetTypeId() == 2 ? kOre : kPotion;
        item->stackCount = c.count;
        EXPECT_EQ(item->getColorName(), c.name);
    }
    ItemPtr missing(new ItemMisc);
    missing->templateId = kMissing;
    EXPECT_EQ(missing->getColorName(), "null");

    struct Level {
        uint32_t amount;
        uint32_t level;
        int rest;
    };
    // 5 reaches level 3 exactly, and 4 stops at level 2 with 2 left over. Level 7 is the cap: 1039
    // reaches it with nothing left, and 5000 keeps the remaining 5000 - 1039 = 3961 as rest.
    const Level levels[] = {{5, 3, 0}, {4, 2, 2}, {0, 0, 0}, {1039, 7, 0}, {5000, 7, 3961}};
    ItemEquipment e;
    for (const Level& l : levels) {
        e.m_specialProperty = l.amount;
        e.m_2specialProperty = l.amount;
        // Both rests start at -1 so that a method which never writes its out-parameter fails the
        // check.
        int rest = -1, rest2 = -1;
        EXPECT_EQ(e.GetSpecialLevel(rest), l.level) << l.amount;
        EXPECT_EQ(rest, l.rest) << l.amount;
        EXPECT_EQ(e.Get2SpecialLevel(rest2), l.level) << l.amount;
        EXPECT_EQ(rest2, l.rest) << l.amount;
    }
    // The amounts come from the player data, which the server may change.
    DPlayerData::GetInstance()->m_sq2Exp = {2, 2};
    // With the player data giving two steps of 2, an amount of 5 passes both steps (4) and has 1
    // left over. The level stops at 2, the number of steps.
    int rest = 0;
    e.m_2specialProperty = 5;
    EXPECT_EQ(e.Get2SpecialLevel(rest), 2u);
    EXPECT_EQ(rest, 1);
}

} // namespace item_logic_test
