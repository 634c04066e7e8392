// The item icon (frame, picture and decorations for a table of items, its
// refresh on item notices, the corner overlays taking turns) and the item
// tip (its sections in order and the values scaled by enhancement).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "Classes/CPObjectPool.h"
#include "Classes/CPSprite.h"
#include "Classes/ui_custom/CCTTFTextureManager.h"
#include "Classes/DPlayerData.h"
#include "Classes/TemplateData.h"
#include "Classes/TemplateData/GemTables.h"
#include "Classes/item/ItemBase.h"
#include "Classes/item/UIItemImageView.h"
#include "Classes/scene/hoverlayer/MainSceneHooks.h"
#include "Classes/ui_custom/CCStaticRichText.h"
#include "engine/label_nodes/CCLabelAtlas.h"
#include "extensions/studio/GUI/Layouts/UILayout.h"
#include "engine/platform/CCFileUtils.h"
#include "engine/sprite_nodes/CCSprite.h"
#include "engine/sprite_nodes/CCSpriteFrame.h"
#include "engine/sprite_nodes/CCSpriteFrameCache.h"
#include "engine/textures/CCTextureCache.h"
#include "tests/Classes/GameDataTestSupport.h"
#include "tests/extensions/studio/gui/LeafWidgetTestSupport.h"
#include "tests/support/LogCapture.h"

namespace ui_item_image_view_test {

using namespace engine;
using protocol::game_server::ItemBase;
using protocol::game_server::ItemEquipment;
using protocol::game_server::ItemMisc;
using ItemPtr = boost::shared_ptr<ItemBase>;
using tables::sample::equipmentId;
using tables::sample::gemId;

namespace {

// The interface texts by key; writeStrings puts each pair into the string table. Values are
// written without escaping, so none of them may contain '<' or '&'.
const char* const kStrings[][2] = {
    {"SD_LOCK_TEXT", "Locked"},        {"SD_Warrior", "Warrior"},
    {"SD_Mage", "Mage"},               {"SD_Priest", "Priest"},
    {"SD_RACE_REQUER", "Needs %s"},    {"SD_EQUIP_SCORE", "Score "},
    {"SD_DAMAGE", "Damage "},          {"SD_EQUIP_armor", "Armor"},
    {"SD_EQUIP_accuracy", "Accuracy"}, {"SD_EQUIP_dodge", "Dodge"},
    {"SD_EQUIP_critical", "Critical"}, {"SD_EQUIP_hp", "HP"},
    {"SD_EQUIP_mp", "MP"},             {"SD_EQUIP_decCritical", "Tenacity"},
    {"SD_EQUIP_physicalResistance", "PhysRes"},
    {"SD_EQUIP_magicResistance", "MagRes"},
    {"SD_EQUIP_STR", "Str"},           {"SD_EQUIP_DEX", "Dex"},
    {"SD_EQUIP_INT", "Int"},           {"SD_EQUIP_STA", "Sta"},
    {"ST_STAR_ATTR_NAME", "Star: %s"}, {"ST_STAR_ATTR_UNKNOWN", "Star: ?"},
    {"ST_STAR_ATTR_DAMAGE", "damage +%.1f%%"},
    {"SD_EquipBuyInfo", "Buy quality %u\n"},
    {"ST_SPECIAL_NAME", "Special %u (%d)"},
    {"ST_SPECIAL_HEAD", "helm power %.1f"},
    {"ST_SPECIAL_BOOTS", "%s %s %n %d"},  // a hostile text: only one value is given
    {"SQ_ACTIVATED", " active"},      {"SQ_NOT_ACTIVATED_1", " at %u"},
    {"SQ_NOT_ACTIVATED_0", " next %u"},
    {"SD_GEM_EQUIP", "Set: %s"},       {"SD_GEM_EQUIPNEXT", "Next: %s at %u"},
};

// Writes a plist of one dict with a key and string element per text, which the string table loader
// reads.
void writeStrings(const std::string& path)
{
    std::ofstream out(path);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
    for (const auto& kv : kStrings)
        out << "\t<key>" << kv[0] << "</key>\n\t<string>" << kv[1] << "</string>\n";
    out << "</dict>\n</plist>\n";
}

// Equipment with the unique id 5000 + template id, so items of different templates never share an
// id and the notice test can name another item by adding 1.
boost::shared_ptr<ItemEquipment> equipment(unsigned int templateId)
{
    boost::shared_ptr<ItemEquipment> e(new ItemEquipment);
    e->templateId = templateId;
    e->uniqueId = 5000 + templateId;
    e->stackCount = 1;
    return e;
}

// Loads the sample tables and the interface texts of these tests.
class ItemTablesScope {
public:
    // The members are constructed before this body runs, so the scratch directory exists when the
    // plist is written there.
    ItemTablesScope()
    {
        tabletest::SampleBundle::loadAll();
        const std::string path = m_dir.path() + "stringdefine.plist";
        writeStrings(path);
        TemplateData::Instance()->stringDefines().LoadDataFromFile(path.c_str());
    }
    // Purges all template data, so that no table or text reaches the next test. The members are
    // destroyed after this runs.
    ~ItemTablesScope() { TemplateData::purge(); }

private:
    tabletest::SampleBundle m_bundle;
    tabletest::TableDir m_dir;
};

// --- The icon ------------------------------------------------------------------------

class ItemIconTest : public widgettest::LeafWidgetTest {
protected:
    // A fatal failure in the base setup returns at once, before any table or texture is loaded.
    void SetUp() override
    {
        widgettest::LeafWidgetTest::SetUp();
        if (HasFatalFailure()) return;
        tables.reset(new ItemTablesScope);
        // Every frame below is a rectangle cut from this one red texture: the frame and background
        // at full size, and pictures and small marks at their own sizes.
        const std::string pic = images.solid("pic.png", 104, 104, widgettest::kRedRGBA);
        CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(pic.c_str());
        ASSERT_NE(texture, nullptr);
        CCSpriteFrameCache* frames = CCSpriteFrameCache::sharedSpriteFrameCache();
        auto frame = [&](const std::string& name, float w, float h) {
            frames->addSpriteFrame(CCSpriteFrame::createWithTexture(texture, CCRect(0, 0, w, h)), name.c_str());
        };
        frame("equip_frame_01.png", 104, 104);
        frame("img_bg_011.png", 90, 90);
        frame("star.png", 10, 10);
        frame("bind_fang.png", 12, 12);
        for (const char* name : {"equip_2_0.png", "equip_2_1.png", "potion.png", "item_gem.png", "misc.png"})
            frame(name, 60, 60);
        for (const char* name : {"sq_001.png", "k_001.png"})
            frame(name, 20, 20);
        const std::string digits = images.solid("num_goods1.png", 170, 32, widgettest::kGreenRGBA);
        images.solid("num_lv.png", 140, 17, widgettest::kGreenRGBA);
        images.solid("icon_28.png", 8, 8, widgettest::kBlueRGBA);
        images.solid("icon_29.png", 8, 8, widgettest::kBlueRGBA);
        // The search path is the directory of the digit image, so the label atlas images and
        // corner icons written beside it are found by bare name.
        CCFileUtils::sharedFileUtils()->addSearchPath(digits.substr(0, digits.rfind('/') + 1).c_str());
    }
    // The caches and the object pool are emptied and the tables released before the base teardown,
    // so that no frame, text texture or pooled sprite outlives the test.
    void TearDown() override
    {
        CCSpriteFrameCache::purgeSharedSpriteFrameCache();
        CCTTFTextureManager::releaseTTFTextureManager();
        ClearCPObjectPool();
        tables.reset();
        widgettest::LeafWidgetTest::TearDown();
    }

    // What the icon shows, in one line.
    static std::string describe(UIItemImageView* view)
    {
        std::string out;
        CCNode* frame = view->getIconHolder()->getNodeByTag(UIItemImageView::TAGID_frame);
        if (frame) {
            const ccColor3B c = static_cast<CCSprite*>(frame)->getColor();
            char buf[48];
            std::snprintf(buf, sizeof buf, "frame(%d,%d,%d)", c.r, c.g, c.b);
            out += buf;
        } else {
            out += "no frame";
        }
        int anims = 0;
        std::vector<CCNode*> children;
        CCObject* obj = nullptr;
        // Decorations can hang off either the widget's children or its node list, so both are
        // searched.
        CCARRAY_FOREACH(view->getChildren(), obj) children.push_back(static_cast<CCNode*>(obj));
        CCARRAY_FOREACH(view->getNodes(), obj) children.push_back(static_cast<CCNode*>(obj));
        for (CCNode* node : children) {
            char buf[64];
            // Among decorations, rich texts are captions with their positions, CPSprites are
            // animations that are only counted, and anything else is a gem picture at its x
            // position.
            if (node->getTag() == UIItemImageView::TAGID_decoration) {
                if (auto* rich = dynamic_cast<UIStaticRichText*>(node)) {
                    std::snprintf(buf, sizeof buf, " '%s'@%g,%g", rich->getStringValue(), node->getPositionX(),
                                  node->getPositionY());
                    out += buf;
                } else if (dynamic_cast<CPSprite*>(node)) {
                    ++anims;
                } else {
                    std::snprintf(buf, sizeof buf, " gem@%g", node->getPositionX());
                    out += buf;
                }
            } else if (node->getTag() == UIItemImageView::TAGID_star) {
                std::snprintf(buf, sizeof buf, " star@%g", node->getPositionX());
                out += buf;
            } else if (node->getTag() == UIItemImageView::TAGID_icon_dropsafe) {
                out += " safe";
            }
        }
        if (anims)
            out += " anims=" + std::to_string(anims);
        // The enhance label is shown only when visible, while the count label is shown whenever it
        // exists.
        if (CCLabelAtlas* enh = view->getEnhanceLabel(); enh && enh->isVisible())
            out += std::string(" +") + enh->getString();
        if (CCLabelAtlas* count = view->getCountLabel())
            out += std::string(" x") + count->getString();
        for (int tag : view->getOverlayTags())
            out += " [" + std::to_string(tag) + "]";
        return out;
    }

    std::unique_ptr<ItemTablesScope> tables;
};

TEST_F(ItemIconTest, ShowsEachItemsDecorations)
{
    const unsigned int helm = equipmentId(2, 0, 10), mageHelm = equipmentId(2, 1, 10);
    // The race name comes from the string table written above, so the captions below contain
    // "Warrior" and "Mage".
    const std::string warrior = mainscene::getRaceStr(0);
    ASSERT_EQ(warrior, "Warrior");
    auto e = [&](unsigned int id) { return equipment(id); };

    struct Case {
        const char* what;
        ItemPtr item;
        TipsLayerType kind;
        unsigned int value;
        std::string expected;
    };
    std::vector<Case> cases;
    {
        auto plain = e(helm);
        // Kind 0 with value 4 gives the caption with level and race, centred under the icon at y
        // -52.
        cases.push_back({"plain white helm", plain, 0, 4, "frame(255,255,255) 'Lv10(Warrior)'@0,-52"});
    }
    {
        auto blue = e(mageHelm);
        blue->m_randomPropertyCount = 2;
        blue->m_enhancedLevel = 3;
        blue->m_starNum = 3;
        blue->baseFlag = 1;  // locked
        cases.push_back({"blue, enhanced, three stars, locked", blue, 0, 4,
                         "frame(100,150,255) 'Lv10(Mage)'@0,-52 'Locked'@-30,32 star@-18 star@0 star@18 +3"});
    }
    {
        auto both = e(helm);
        both->m_specialProperty = 1;
        both->m_2specialProperty = 1;
        // Value 1 leaves out the race, and each special property adds one animation.
        cases.push_back({"both special properties, race left out", both, 0, 1, "frame(255,255,255) 'Lv10'@0,-52 anims=2"});
        auto one = e(helm);
        one->m_2specialProperty = 1;
        // Kind 10 leaves out the level caption; a single special property gives one animation.
        cases.push_back({"second special property only, no level label", one, 10, 4, "frame(255,255,255) anims=1"});
    }
    {
        auto gems = e(helm);
        gems->m_jewelProperty[0] = 0xFFFFFFFFu;
        gems->m_jewelProperty[1] = gemId(1, 2);
        gems->m_jewelProperty[2] = 0;
        gems->m_jewelProperty[3] = gemId(0, 1);
        // The case names an open slot, a gem, and 0 as the end of the slots, so the gem in slot 3
        // is not drawn; only slot 1's gem appears, at x -9.
        cases.push_back({"open slot, gem, end of slots", gems, 10, 4, "frame(255,255,255) gem@-9"});
    }
    {
        ItemPtr potion(new protocol::game_server::ItemSupplement);
        potion->templateId = tables::sample::kSupplementBase + 2;
        potion->stackCount = 5;
        potion->baseFlag = 2;  // drop-safe
        // A drop-safe stack takes two corner overlays: tag -7 for the safe mark and tag -8 for the
        // count.
        cases.push_back({"drop-safe stack of five", potion, 10, 4, "frame(255,255,255) safe x5 [-7] [-8]"});
        ItemPtr single(new ItemMisc);
        single->templateId = tables::sample::kMiscBase + 1;
        single->stackCount = 1;
        // A count of 1 gives no count label and no overlay.
        cases.push_back({"single piece shows no count", single, 10, 4, "frame(255,255,255)"});
        ItemPtr gem(new ItemMisc);
        gem->templateId = gemId(0, 3);
        gem->stackCount = 2;
        // A gem item shows its level as a caption at the top left, plus its count.
        cases.push_back({"a gem shows its level", gem, 10, 4, "frame(255,255,255) 'Lv3'@-27,-30 x2 [-8]"});
    }
    // Each view must be created and must report the unique id of the item it shows.
    for (const Case& c : cases) {
        UIItemImageView* view = UIItemImageView::create(c.item, c.kind, c.value);
        ASSERT_NE(view, nullptr) << c.what;
        EXPECT_EQ(describe(view), c.expected) << c.what;
        EXPECT_EQ(view->getUniqueId(), c.item->uniqueId) << c.what;
    }
}

// The caption may be as wide as the icon, or as wide as the slot measured in the view's own units.
// For example, slot 48 at scale 0.5 gives 96 units, so the room is the smaller of 96 and the icon
// width.
TEST_F(ItemIconTest, TheLevelCaptionFitsTheIconAndTheSlotItStandsIn)
{
    // Lists put icons, often scaled down, into slots narrower than the
    // icon; the caption under it must not run into the next slot.
    struct Case {
        float slot, scale;
    } cases[] = {{300, 1}, {48, 1}, {48, 0.5f}, {80, 0.75f}};
    for (const Case& c : cases) {
        const std::string what = "slot " + std::to_string(static_cast<int>(c.slot)) + " at scale " +
                                 std::to_string(c.scale);
        // Each slot is a fresh layout under the test's root, removed at the end of the pass, so
        // the captions of different cases never share a parent.
        gui::Layout* slot = place(gui::Layout::create(), 100, 100);
        slot->setSize(CCSize(c.slot, c.slot));
        UIItemImageView* view = UIItemImageView::create(equipment(equipmentId(2, 0, 10)), 0, 4);
        ASSERT_NE(view, nullptr) << what;
        view->setScale(c.scale);
        slot->addChild(view);
        UIStaticRichText* caption = nullptr;
        CCObject* obj = nullptr;
        CCARRAY_FOREACH(view->getChildren(), obj)
        {
            auto* rich = dynamic_cast<UIStaticRichText*>(obj);
            if (rich && rich->getTag() == UIItemImageView::TAGID_decoration) caption = rich;
        }
        ASSERT_NE(caption, nullptr) << what;
        EXPECT_STREQ("Lv10(Warrior)", caption->getStringValue()) << what;
        const float natural = caption->getSize().width;
        const float icon = view->getIconHolder()->getSize().width;
        ASSERT_GT(natural, 0) << what;
        // Both bounds allow 0.5 for rounding. The caption is never drawn wider than the room, and
        // not narrower than its natural width unless the room forces it to shrink.
        const float room = std::min(icon, c.slot / c.scale);
        const float drawn = natural * caption->getScaleX();
        EXPECT_LE(drawn, room + 0.5f) << what;
        // Shrunk only as far as it must be.
        EXPECT_GE(drawn, std::min(natural, room) - 0.5f) << what;
        slot->removeFromParent();
    }
}

TEST_F(ItemIconTest, CreatorsRefuseUnknownItemsAndMissingPicturesLeaveTheHolderEmpty)
{
    // The log capture lets the test check the message of the refused template id.
    testsupport::LogCapture log;
    EXPECT_EQ(UIItemImageView::create(ItemPtr(), 0, 4), nullptr);
    // Creating from a template id with no row returns null and logs the id.
    EXPECT_EQ(UIItemImageView::create(424242u, 0, 4, 1), nullptr);
    EXPECT_TRUE(log.contains("no item 424242"));

    // An equipment book icon holds its book index, has no unique id, and is as wide as the
    // 104-pixel frame.
    UIItemImageView* book = UIItemImageView::createForEquipBook(equipmentId(2, 0, 10), 7);
    ASSERT_NE(book, nullptr);
    EXPECT_EQ(book->getHandbookIndex(), 7);
    EXPECT_EQ(book->getUniqueId(), 0u);
    EXPECT_EQ(book->getContentSize().width, 104);

    // Boots have no picture frame registered here.
    UIItemImageView* noPicture = UIItemImageView::create(equipmentId(9, 0, 1), 10, 4, 1);
    ASSERT_NE(noPicture, nullptr);
    // Without a picture frame the view is still created, but its holder has no frame node.
    EXPECT_EQ(describe(noPicture), "no frame");
}

TEST_F(ItemIconTest, FollowsNoticesOfItsItem)
{
    auto item = equipment(equipmentId(2, 0, 10));
    UIItemImageView* view = place(UIItemImageView::create(item, 10, 4), 100, 100);
    ASSERT_NE(view, nullptr);

    auto changed = equipment(item->templateId);
    changed->m_enhancedLevel = 7;
    ItemPtr first = changed, none;
    // The notice names id + 1, so this view ignores it.
    view->OnItemUpdate(SyncCallback::SUET_UPDATE, protocol::game_server::PACKAGE_TYPE(0), item->uniqueId + 1, first,
                       none);
    EXPECT_EQ(describe(view), "frame(255,255,255)") << "another item's notice";
    // A removal with the view's own id does not change the display either.
    view->OnItemUpdate(SyncCallback::SUET_REMOVE, protocol::game_server::PACKAGE_TYPE(0), item->uniqueId, first, none);
    EXPECT_EQ(describe(view), "frame(255,255,255)") << "a removal";
    // An update with the view's own id replaces the view's item and redraws it; the enhance label
    // now shows +7.
    view->OnItemUpdate(SyncCallback::SUET_UPDATE, protocol::game_server::PACKAGE_TYPE(0), item->uniqueId, first, none);
    EXPECT_EQ(describe(view), "frame(255,255,255) +7");
    EXPECT_EQ(view->getItem(), first);
}

TEST_F(ItemIconTest, CornerOverlaysTakeTurnsEverySecond)
{
    ItemPtr potion(new protocol::game_server::ItemSupplement);
    potion->templateId = tables::sample::kSupplementBase + 2;
    potion->stackCount = 5;
    potion->baseFlag = 2;
    UIItemImageView* view = place(UIItemImageView::create(potion, 10, 4), 100, 100);
    ASSERT_NE(view, nullptr);
    CCNode* safe = view->getNodeByTag(UIItemImageView::TAGID_icon_dropsafe);
    CCNode* count = view->getCountLabel();
    ASSERT_TRUE(safe && count);

    // Index 0 starts the turns. Until the first turn, both overlays stay as they were built, which
    // is the "SC" of the first step.
    view->setOverlayIndex(0);
    std::string seen;
    // The elapsed times add up to 0.5, 1.1, 1.5, 2.2 and 3.2 s. A turn falls at 1.1, 2.2 (1.1 s
    // later) and 3.2 (1.0 s later), but not at 1.5, only 0.4 s after a turn; the turns alternate
    // between the safe mark and the count.
    for (float dt : {0.5f, 0.6f, 0.4f, 0.7f, 1.0f}) {
        view->update(dt);
        seen += std::string(safe->isVisible() ? "S" : "-") + (count->isVisible() ? "C" : "-") + " ";
    }
    EXPECT_EQ(seen, "SC S- S- -C S- ") << "a turn at 1.1 s, 2.2 s and 3.2 s";

    // A refresh puts both overlays back in the list, the count included.
    view->UpdateUI(potion);
    // The refresh rebuilds the overlay list from the item and sets the index back to -1, the state
    // before setOverlayIndex started the turns.
    EXPECT_EQ(view->getOverlayTags(), (std::vector<int>{-7, -8}));
    EXPECT_EQ(view->getOverlayIndex(), -1);
}

// --- The tip -------------------------------------------------------------------------

class ItemTipTest : public ::testing::Test {
protected:
    // Each tip test loads and purges its own tables and texts.
    ItemTablesScope tables;
};

// The positions of the texts in the markup, or -1 for a missing one.
std::vector<long> positions(const std::string& markup, const std::vector<std::string>& texts)
{
    // Only the first occurrence of each text is found, so every expected text must be unique
    // enough to mark its own section.
    std::vector<long> out;
    for (const std::string& t : texts) {
        const size_t at = markup.find(t);
        out.push_back(at == std::string::npos ? -1 : static_cast<long>(at));
    }
    return out;
}

TEST_F(ItemTipTest, ListsTheSectionsInOrder)
{
    auto e = equipment(equipmentId(2, 0, 10));  // helm: armor 20, accuracy 10, ...
    const ItemDataStruct& row = *TemplateData::Instance()->GetItemData(e->templateId);
    e->m_randomPropertyCount = 2;
    e->m_enhancedLevel = 5;
    e->m_randomProperty[0] = 7;
    e->m_randomProperty[3] = 9;
    e->m_specialProperty = 1;
    e->m_starNum = 0;
    e->m_jewelProperty[0] = gemId(1, 2);
    e->m_jewelProperty[1] = 0xFFFFFFFFu;
    // A skip of 0 and kind 0 ask for every section of the full tip.
    const std::string m = UIItemImageView::BuildItemDetailText(*e, row, 0, 0);
    const std::vector<std::string> order = {
        "<c=ffcc88><s=30>Lv10 ", "+5</></>\n", "<c=44ff44><s=20>Needs Warrior</></>\n", "Score ",
        "Armor 24\n",  // 20 x (1 + 0.02 x 5 x 2)
        "Accuracy 12\n", "Dodge 6\n", "Critical 2\n", "HP 120\n", "MP 48\n", "Tenacity 1\n", "PhysRes 12\n",
        "MagRes 12\n", "<s=20>Star: damage +0.0%</>\n", "<c=ffdd00><s=20>Str +7</></>\n",
        "<c=ffdd00><s=20>Sta +9</></>\n", "<c=ff0000><s=20>Special ", "helm power", "<s=20>Next: ",
        "<c=ff00ff><s=20>Gem 1.2 ", "<img=btn_34.png,item:item_gem.png::0.56> ", "<img=btn_34.png> "};
    // Each text must appear, and at a later position than the text before it, so the sections
    // follow one another in this order.
    const std::vector<long> at = positions(m, order);
    for (size_t i = 0; i < order.size(); ++i) {
        EXPECT_NE(at[i], -1) << "missing: " << order[i] << "\nin:\n" << m;
        if (i > 0) {
            EXPECT_GT(at[i], at[i - 1]) << order[i] << " out of order in:\n" << m;
        }
    }
    // A line is written only for a stat the helm's row has, so no damage line appears.
    EXPECT_EQ(m.find("Damage"), std::string::npos) << "a helm has no damage";
}

TEST_F(ItemTipTest, KindAndSkipChooseTheSections)
{
    auto base = [] {
        // A mage's helm, with its dex property, special property, two stars, a gem, and open slots
        // around a 0 in slot 2.
        auto e = equipment(equipmentId(2, 1, 10));  // a mage's helm
        e->m_randomProperty[1] = 4;
        e->m_specialProperty = 1;
        e->m_starNum = 2;
        e->m_jewelProperty[0] = gemId(0, 1);
        e->m_jewelProperty[1] = 0xFFFFFFFFu;
        e->m_jewelProperty[2] = 0;
        e->m_jewelProperty[3] = 0xFFFFFFFFu;
        return e;
    };
    struct Case {
        const char* what;
        int skip;
        TipsLayerType kind;
        std::vector<std::string> present, absent;
    };
    // Kind 9 shows a buy quality line and the unknown star text but no random properties, and kind
    // 0 shows neither of the first two. A skip of 3 drops the special, gem and gem power sections,
    // and a skip of 1 drops only the special.
    const Case cases[] = {
        {"everything", 0, 0,
         {"<c=ff4444>", "Lv10 ", "<img=2M_icon_img_hd:star.png><img=2M_icon_img_hd:star.png><s=20>Star:", "Dex +4",
          "Special ", "<c=ff00ff><s=20>", "<img=btn_34.png,item:item_gem.png::0.56> <img=btn_34.png> <img=btn_34.png> "},
         {"Buy quality", "+0</></>"}},
        {"shop view", 0, 9, {"Star: ?", "Buy quality 0\n"}, {"Dex +4", "damage +"}},
        {"skip 3", 3, 0, {"Dex +4"}, {"Special ", "btn_34", "<c=ff00ff><s=20>#{gem_power}"}},
        {"skip 1 keeps gems", 1, 0, {"btn_34"}, {"Special "}},
    };
    for (const Case& c : cases) {
        auto e = base();
        const ItemDataStruct& row = *TemplateData::Instance()->GetItemData(e->templateId);
        const std::string m = UIItemImageView::BuildItemDetailText(*e, row, c.skip, c.kind);
        // The item is rebuilt for each case, so the cases share no changes.
        for (const std::string& t : c.present) EXPECT_NE(m.find(t), std::string::npos) << c.what << ": " << t << "\n" << m;
        for (const std::string& t : c.absent) EXPECT_EQ(m.find(t), std::string::npos) << c.what << ": " << t << "\n" << m;
    }
}

TEST_F(ItemTipTest, TypesOutsideTheTablesGiveNoTextAndFormatsTakeOnlyTheirValues)
{
    testsupport::LogCapture log;
    // An equipment type at 10 or above (10 and 65535 here) and an unknown star attribute type give
    // an empty text and a log line. The counts check one line per refused call.
    EXPECT_EQ(BuildSpecailDesc(nullptr, 10, 3), "");
    EXPECT_EQ(Build2SpecailDescWithValue(12, 300), "");
    EXPECT_EQ(BuildSpecailDesc(nullptr, 65535, 3), "");
    EXPECT_EQ(BuildStarDesc(2, 500), "");
    EXPECT_EQ(log.count("outside the ten equipment types"), 3);
    EXPECT_EQ(log.count("attribute type 2"), 1);

    // The value is divided by ten for this format: 3 becomes 0.3 under "%.1f".
    EXPECT_EQ(BuildSpecailDesc(nullptr, 2, 3), "helm power 0.3");
    // A wrapper format takes the whole description as its one string.
    EXPECT_EQ(BuildSpecailDesc("[%s]", 2, 3), "[helm power 0.3]");
    // "%s %s %n %d" does not fit its one value: shown as it stands.
    EXPECT_EQ(BuildSpecailDesc(nullptr, 9, 2), "%s %s %n %d");
    // The star value is divided by a hundred: 1234 gives 12.34, printed as 12.3 by "%.1f".
    EXPECT_EQ(BuildStarDesc(0, 1234), "damage +12.3%");
}

} // namespace

} // namespace ui_item_image_view_test
