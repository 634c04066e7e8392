// The TMX reader: a map with inline and separate tile sets, plain, gzip and
// zlib layers, flipped tiles, object groups and properties reads into its
// description; attribute rules, paths, tile rectangles; and data it must
// refuse (short or undecodable tile data, unreadable tile-set files) leaves
// the rest of the map intact.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/CCArray.h"
#include "engine/base/CCAutoreleasePool.h"
#include "engine/base/CCDictionary.h"
#include "engine/base/CCString.h"
#include "engine/platform/CCFileUtils.h"
#include "engine/tilemap_parallax_nodes/CCTMXObjectGroup.h"
#include "engine/tilemap_parallax_nodes/CCTMXXMLParser.h"
#include "tests/engine/platform/FileTestSupport.h"
#include "tests/engine/tilemap_parallax_nodes/TMXTestSupport.h"
#include "tests/support/LogCapture.h"

namespace cctmxxml_parser_test {

using namespace engine;
using namespace tmxtest;

namespace {

// Short names for the three flip flags; they are or'ed into the GIDs below, so the layer data
// holds flagged tiles and rectForGID has to look past the flag bits.
const uint32_t H = kCCTMXTileHorizontalFlag, V = kCCTMXTileVerticalFlag, D = kCCTMXTileDiagonalFlag;

// Each test starts with an emptied pool and pushes a fresh one. TearDown purges the pools and the
// file utilities, then compares the live object count with the count taken at the start, so any
// object of the map description that outlives its pool counts as a leak.
class TMXMapInfoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Purging before counting keeps objects left over from earlier tests out of the baseline.
        CCPoolManager::purgePoolManager();
        liveAtStart = CCObject::liveObjectCount();
        // The parser's autoreleased objects go into this pool, and the purge in TearDown frees
        // them.
        CCPoolManager::sharedPoolManager()->push();
    }

    void TearDown() override
    {
        CCPoolManager::purgePoolManager();
        // Search paths that a test adds, as the path test does, must not carry into the next test,
        // so the file utilities are purged before the count.
        CCFileUtils::purgeFileUtils();
        EXPECT_EQ(CCObject::liveObjectCount(), liveAtStart) << "the map description leaked objects";
    }

    // Wraps body in a map element with mapText's default attributes (an orthogonal 4 x 3 map of
    // 16-pixel tiles) and parses it from memory; relative image and tile-set sources resolve
    // against resources.
    CCTMXMapInfo* readString(const std::string& body, const std::string& resources = "")
    {
        return CCTMXMapInfo::formatWithXML(mapText(body).c_str(), resources.c_str());
    }

    // Copies a layer's width x height GIDs into a vector, so a whole layer compares in one
    // expectation; a 4 x 3 layer gives 12 entries. A layer whose data was refused has no tile
    // buffer and gives an empty vector.
    std::vector<uint32_t> tilesOf(CCTMXMapInfo* info, unsigned int layer)
    {
        CCTMXLayerInfo* l = static_cast<CCTMXLayerInfo*>(info->getLayers()->objectAtIndex(layer));
        if (l->m_pTiles == nullptr) {
            return {};
        }
        // The layer size is a float CCSize, so each side is cast to size_t before the product sets
        // the end of the copy.
        return std::vector<uint32_t>(l->m_pTiles,
                                     l->m_pTiles + size_t(l->m_tLayerSize.width) * size_t(l->m_tLayerSize.height));
    }

    CCTMXLayerInfo* layerOf(CCTMXMapInfo* info, unsigned int i)
    {
        return static_cast<CCTMXLayerInfo*>(info->getLayers()->objectAtIndex(i));
    }

    CCTMXTilesetInfo* tilesetOf(CCTMXMapInfo* info, unsigned int i)
    {
        return static_cast<CCTMXTilesetInfo*>(info->getTilesets()->objectAtIndex(i));
    }

    // Holds every file a test writes; dir.path() is used as a prefix that "res" is appended to
    // directly.
    filetest::TempDir dir;
    // Live CCObject count after the first purge in SetUp; TearDown expects the same count.
    unsigned int liveAtStart = 0;
};

// Three 4 x 3 layers. The floor has empty cells (0). The walls combine the flags singly and all
// three at once on GID 20. The roof uses 21, which falls in the deco set that starts at 20.
const std::vector<uint32_t> kFloor = {1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 1, 2};
const std::vector<uint32_t> kWalls = {0, 3 | H, 0, 3 | V, 20, 0, 21 | D, 0, 0, 0, 0, 20 | H | V | D};
const std::vector<uint32_t> kRoof = {21, 21, 21, 21, 0, 0, 0, 0, 2 | H, 2, 2, 2};

} // namespace

// The map is read from a file, so its image and .tsx sources resolve against the map's folder
// maps/.
TEST_F(TMXMapInfoTest, AMapFileReadsIntoItsCompleteDescription)
{
    // The file states first GID 99; the map announces 20, which must win, so its tile id 1 becomes
    // GID 21.
    filetest::writeFile(dir.file("maps/deco.tsx"),
                        "<?xml version=\"1.0\"?>\n"
                        "<tileset name=\"deco\" firstgid=\"99\" tilewidth=\"8\" tileheight=\"8\">\n"
                        " <image source=\"deco.png\" width=\"32\" height=\"8\"/>\n"
                        " <tile id=\"1\"><properties><property name=\"glow\" value=\"yes\"/></properties></tile>\n"
                        "</tileset>\n");
    // The ground set has margin 1 and spacing 2; its tile 4 has no properties and still gets an
    // entry. Each of the three layers uses a different encoding: plain, gzip and zlib. The walls
    // layer is half opaque, hidden and offset.
    const std::string body =
        " <properties><property name=\"music\" value=\"town.ogg\"/><property name=\"level\" value=\"3\"/></properties>\n"
        " <tileset firstgid=\"1\" name=\"ground\" tilewidth=\"16\" tileheight=\"16\" spacing=\"2\" margin=\"1\">\n"
        "  <image source=\"ground.png\" width=\"64\" height=\"64\"/>\n"
        "  <tile id=\"2\"><properties><property name=\"solid\" value=\"1\"/></properties></tile>\n"
        "  <tile id=\"4\"/>\n"
        " </tileset>\n"
        " <tileset firstgid=\"20\" source=\"deco.tsx\"/>\n" +
        layerText("floor", 4, 3, kFloor) +
        layerText("walls", 4, 3, kWalls, "gzip", " opacity=\"0.5\" visible=\"0\" x=\"2\" y=\"1\"") +
        layerText("roof", 4, 3, kRoof, "zlib") +
        " <objectgroup name=\"spawns\" x=\"1\" y=\"0\">\n"
        "  <properties><property name=\"kind\" value=\"enemy\"/></properties>\n"
        "  <object name=\"boss\" type=\"orc\" x=\"10\" y=\"16\" width=\"16\" height=\"16\" gid=\"3\">\n"
        "   <properties><property name=\"hp\" value=\"90\"/></properties>\n"
        "  </object>\n"
        "  <object name=\"path\" x=\"0\" y=\"0\"><polygon points=\"0,0 10,0 10,10\"/></object>\n"
        " </objectgroup>\n"
        " <objectgroup name=\"empty\"/>\n";
    const std::string path = filetest::writeFile(dir.file("maps/town.tmx"), mapText(body));

    CCTMXMapInfo* info = CCTMXMapInfo::formatWithTMXFile(path.c_str());
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->getTMXFileName(), path);
    EXPECT_EQ(info->getOrientation(), CCTMXOrientationOrtho);
    EXPECT_TRUE(info->getMapSize().equals(CCSize(4, 3)));
    EXPECT_TRUE(info->getTileSize().equals(CCSize(16, 16)));
    // describe sorts by key, so "level" comes before "music" whatever the document order.
    EXPECT_EQ(describe(info->getProperties()), "level=3 music=town.ogg");

    ASSERT_EQ(info->getTilesets()->count(), 2u);
    CCTMXTilesetInfo* ground = tilesetOf(info, 0);
    EXPECT_EQ(ground->m_sName, "ground");
    EXPECT_EQ(ground->m_uFirstGid, 1u);
    EXPECT_EQ(ground->m_uSpacing, 2u);
    EXPECT_EQ(ground->m_uMargin, 1u);
    EXPECT_TRUE(ground->m_tTileSize.equals(CCSize(16, 16)));
    EXPECT_EQ(ground->m_sSourceImage, dir.file("maps/ground.png"));
    EXPECT_TRUE(ground->m_tImageSize.equals(CCSize(0, 0))) << "the image size comes from the loaded texture";
    CCTMXTilesetInfo* deco = tilesetOf(info, 1);
    EXPECT_EQ(deco->m_sName, "deco");
    EXPECT_EQ(deco->m_uFirstGid, 20u) << "the map's first GID overrides the file's";
    EXPECT_TRUE(deco->m_tTileSize.equals(CCSize(8, 8)));
    EXPECT_EQ(deco->m_sSourceImage, dir.file("maps/deco.png"));
    // Tile properties are keyed by first GID plus tile id: ground's 1 + 2 = 3 and 1 + 4 = 5,
    // deco's 20 + 1 = 21. The entry for 5 is an empty dictionary. The keys sort as text, so 21
    // comes before 3.
    EXPECT_EQ(describe(info->getTileProperties()), "21=glow=yes 3=solid=1 5=");

    ASSERT_EQ(info->getLayers()->count(), 3u);
    const char* names[] = {"floor", "walls", "roof"};
    const std::vector<uint32_t>* gids[] = {&kFloor, &kWalls, &kRoof};
    for (unsigned int i = 0; i < 3; ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(layerOf(info, i)->m_sName, names[i]);
        EXPECT_TRUE(layerOf(info, i)->m_tLayerSize.equals(CCSize(4, 3)));
        EXPECT_TRUE(layerOf(info, i)->m_bOwnTiles);
        EXPECT_EQ(tilesOf(info, i), *gids[i]);
    }
    EXPECT_TRUE(layerOf(info, 0)->m_bVisible);
    EXPECT_EQ(layerOf(info, 0)->m_cOpacity, 255);
    EXPECT_TRUE(layerOf(info, 0)->m_tOffset.equals(CCPoint(0, 0)));
    EXPECT_FALSE(layerOf(info, 1)->m_bVisible);
    // Half of 255 is 127.5, which reads as 127.
    EXPECT_EQ(layerOf(info, 1)->m_cOpacity, 127);
    // The layer's x and y stay in the attribute's own numbers, (2, 1), unlike the object group's
    // offset below.
    EXPECT_TRUE(layerOf(info, 1)->m_tOffset.equals(CCPoint(2, 1)));

    ASSERT_EQ(info->getObjectGroups()->count(), 2u);
    CCTMXObjectGroup* spawns = static_cast<CCTMXObjectGroup*>(info->getObjectGroups()->objectAtIndex(0));
    EXPECT_STREQ(spawns->getGroupName(), "spawns");
    // The group's x of 1 tile becomes 16 pixels, because the tiles are 16 pixels wide.
    EXPECT_TRUE(spawns->getPositionOffset().equals(CCPoint(16, 0)));
    EXPECT_EQ(describe(spawns->getProperties()), "kind=enemy");
    // x: 10 plus the group's 16; y turned bottom-up: 3 x 16 - 16 - 16.
    EXPECT_EQ(describe(spawns->objectNamed("boss")),
              "gid=3 height=16 hp=90 name=boss type=orc width=16 x=26 y=16");
    // An object without these attributes still gets empty gid, height, type and width keys. Its y
    // turns to 3 x 16 - 0 - 0 = 48. Its points only gain the group's 16 on x, and their y is not
    // turned.
    EXPECT_EQ(describe(spawns->objectNamed("path")),
              "gid= height= name=path points=[x=16 y=0|x=26 y=0|x=26 y=10] type= width= x=16 y=48");
    EXPECT_EQ(spawns->objectNamed("nobody"), nullptr);
    EXPECT_EQ(spawns->propertyNamed("kind")->compare("enemy"), 0);
    EXPECT_EQ(spawns->propertyNamed("none"), nullptr);
    // An empty objectgroup element still gives a group, with no objects.
    EXPECT_EQ(static_cast<CCTMXObjectGroup*>(info->getObjectGroups()->objectAtIndex(1))->getObjects()->count(), 0u);
}

TEST_F(TMXMapInfoTest, OrientationIsReadAndAMapWithoutOneIsOrthogonal)
{
    // Each case gives the attribute text, the expected orientation, and whether one log line names
    // the unknown value.
    struct Case {
        const char* attribute;
        int orientation;
        bool logged;
    } cases[] = {
        {"orientation=\"orthogonal\"", CCTMXOrientationOrtho, false},
        {"orientation=\"isometric\"", CCTMXOrientationIso, false},
        {"orientation=\"hexagonal\"", CCTMXOrientationHex, false},
        {"", CCTMXOrientationOrtho, false},
        {"orientation=\"staggered\"", CCTMXOrientationOrtho, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attribute);
        // The capture is made anew for each case, so the counts do not add up across cases.
        testsupport::LogCapture log;
        CCTMXMapInfo* info = CCTMXMapInfo::formatWithXML(
            mapText("", std::string(c.attribute) + " width=\"2\" height=\"2\" tilewidth=\"8\" tileheight=\"8\"").c_str(),
            "");
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->getOrientation(), c.orientation);
        EXPECT_EQ(log.count("orientation \"staggered\""), c.logged ? 1 : 0);
    }
}

TEST_F(TMXMapInfoTest, LayerVisibilityAndOpacityFollowTheirAttributes)
{
    struct Case {
        const char* attributes;
        bool visible;
        int opacity;
    } cases[] = {
        {"", true, 255},
        {" visible=\"0\"", false, 255},
        {" visible=\"false\"", true, 255},  // only the text 0 hides
        {" visible=\"1\" opacity=\"1\"", true, 255},
        {" opacity=\"0.5\"", true, 127},
        {" opacity=\"2\"", true, 254},      // 510 keeps its low 8 bits
        {" opacity=\"\"", true, 255},
        {" opacity=\"0\"", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        // A 1 x 1 layer holding GID 1, with the case's attributes on the layer element. An empty
        // opacity reads as full, and "0" reads as fully transparent.
        CCTMXMapInfo* info = readString(layerText("l", 1, 1, {1}, "", c.attributes));
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(layerOf(info, 0)->m_bVisible, c.visible);
        EXPECT_EQ(layerOf(info, 0)->m_cOpacity, c.opacity);
    }
}

TEST_F(TMXMapInfoTest, ImageAndTileSetPathsResolveAgainstTheMapOrItsResourceFolder)
{
    const std::string tsx = "<tileset name=\"t\" tilewidth=\"8\" tileheight=\"8\"><image source=\"tiles.png\"/></tileset>";
    filetest::writeFile(dir.file("res/ts.tsx"), tsx);
    const std::string body = "<tileset firstgid=\"1\" source=\"ts.tsx\"/>"
                             "<tileset firstgid=\"9\" name=\"inline\"><image source=\"inline.png\"/></tileset>";

    // A map read from a string: against the resource folder.
    CCTMXMapInfo* info = readString(body, dir.path() + "res");
    ASSERT_NE(info, nullptr);
    ASSERT_EQ(info->getTilesets()->count(), 2u);
    // The .tsx file and both image sources all resolve against res.
    EXPECT_EQ(tilesetOf(info, 0)->m_sSourceImage, dir.path() + "res/tiles.png");
    EXPECT_EQ(tilesetOf(info, 1)->m_sSourceImage, dir.path() + "res/inline.png");

    // With no resource folder both are looked up as they are, through the
    // search paths; the tile-set file is not taken from the root folder.
    CCFileUtils::sharedFileUtils()->addSearchPath(dir.file("res").c_str());
    // With an empty resource folder the tile set is still found through the search path added
    // above (its name "t" shows it was read), and both image sources stay bare.
    info = readString(body, "");
    ASSERT_NE(info, nullptr);
    ASSERT_EQ(info->getTilesets()->count(), 2u);
    EXPECT_EQ(tilesetOf(info, 0)->m_sName, "t");
    EXPECT_EQ(tilesetOf(info, 0)->m_sSourceImage, "tiles.png");
    EXPECT_EQ(tilesetOf(info, 1)->m_sSourceImage, "inline.png");
}

TEST_F(TMXMapInfoTest, ATileSetFileTakesTheFirstGidTheMapAnnounces)
{
    filetest::writeFile(dir.file("own7.tsx"), "<tileset name=\"own\" firstgid=\"7\" tilewidth=\"8\" tileheight=\"8\"/>");
    struct Case {
        const char* firstgid;
        uint32_t expected;
    } cases[] = {{"5", 5}, {"0", 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firstgid);
        CCTMXMapInfo* info =
            readString(std::string("<tileset firstgid=\"") + c.firstgid + "\" source=\"own7.tsx\"/>", dir.path());
        ASSERT_NE(info, nullptr);
        ASSERT_EQ(info->getTilesets()->count(), 1u);
        EXPECT_EQ(tilesetOf(info, 0)->m_uFirstGid, c.expected);
    }
}

TEST_F(TMXMapInfoTest, AnUnreadableTileSetFileIsLeftOutAndItsFirstGidGoesNowhere)
{
    // This tile-set file names another tile-set file in its own source attribute, so it is refused
    // with a log line, just as the missing file is.
    filetest::writeFile(dir.file("loop.tsx"), "<tileset name=\"loop\" source=\"loop.tsx\" firstgid=\"3\"/>");
    const std::string body = "<tileset firstgid=\"40\" source=\"missing.tsx\"/>"
                             "<tileset firstgid=\"50\" source=\"loop.tsx\"/>"
                             "<tileset firstgid=\"1\" name=\"inline\" tilewidth=\"8\" tileheight=\"8\"/>";
    testsupport::LogCapture log;
    CCTMXMapInfo* info = readString(body, dir.path());
    ASSERT_NE(info, nullptr);
    ASSERT_EQ(info->getTilesets()->count(), 1u);
    EXPECT_EQ(tilesetOf(info, 0)->m_sName, "inline");
    EXPECT_EQ(tilesetOf(info, 0)->m_uFirstGid, 1u) << "no stale first GID from the missing file";
    // The announced 40 and 50 are not kept as the current first GID; after the inline set it reads
    // 0.
    EXPECT_EQ(info->getCurrentFirstGID(), 0u);
    EXPECT_EQ(log.count("missing.tsx\" gave no tile set"), 1);
    EXPECT_EQ(log.count("names another tile set file \"loop.tsx\""), 1);
}

TEST_F(TMXMapInfoTest, TileDataThatCanNotBeReadLeavesOnlyThatLayerWithoutTiles)
{
    // Three GIDs make 12 bytes, while a 2 x 2 layer needs 16, so the plain data and the zlib data
    // are each one tile short.
    const std::string shortPlain = tmxwriter::base64(tmxwriter::gidBytes({1, 2, 3}));
    const std::string shortZlib = tmxwriter::base64(tmxwriter::deflated(tmxwriter::gidBytes({1, 2, 3}), 15));
    struct Case {
        const char* what;
        std::string data;
        const char* logged;
    } cases[] = {
        {"short plain", "<data encoding=\"base64\">" + shortPlain + "</data>", "holds 12 bytes of tile data"},
        {"short zlib", "<data encoding=\"base64\" compression=\"zlib\">" + shortZlib + "</data>",
         "holds 12 bytes of tile data"},
        {"not a gzip stream", "<data encoding=\"base64\" compression=\"gzip\">" + shortPlain + "</data>", "ZipUtils"},
        {"dangling base64", "<data encoding=\"base64\">QUJDR=</data>", "base64"},
        {"csv", "<data encoding=\"csv\">1,2,3,4</data>", "stores its tiles as csv"},
        {"xml", "<data><tile gid=\"1\"/><tile gid=\"2\"/></data>", "stores its tiles as XML"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::LogCapture log;
        // Each case puts a tile set whose tile 0 (GID 1) has a property, then the bad 2 x 2 layer,
        // then a good one. The bad layer must end with no tiles, and reading must go on to the
        // next layer.
        CCTMXMapInfo* info = readString(" <tileset firstgid=\"1\" name=\"t\"><tile id=\"0\"><properties>"
                                        "<property name=\"p\" value=\"v\"/></properties></tile></tileset>"
                                        " <layer name=\"bad\" width=\"2\" height=\"2\">" +
                                        c.data + "</layer>" + layerText("good", 2, 2, {4, 3, 2, 1}));
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(layerOf(info, 0)->m_pTiles, nullptr);
        EXPECT_EQ(tilesOf(info, 1), (std::vector<uint32_t>{4, 3, 2, 1}));
        EXPECT_TRUE(log.contains(c.logged)) << "log: " << ::testing::PrintToString(log.lines());
        // In the XML case the data's tile elements must not add entries to the tile properties.
        EXPECT_EQ(describe(info->getTileProperties()), "1=p=v") << "layer tiles are no tile-set tiles";
    }
}

// Plain data sits between compressed layers, so a compression setting carried over from the layer
// before would misread it.
TEST_F(TMXMapInfoTest, EachLayerSaysForItselfWhetherItsDataIsCompressed)
{
    CCTMXMapInfo* info = readString(layerText("packed", 2, 1, {7, 8}, "gzip") + layerText("plain", 2, 1, {5, 6}) +
                                    layerText("zipped", 2, 1, {3, 4}, "zlib"));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(tilesOf(info, 0), (std::vector<uint32_t>{7, 8}));
    EXPECT_EQ(tilesOf(info, 1), (std::vector<uint32_t>{5, 6}));
    EXPECT_EQ(tilesOf(info, 2), (std::vector<uint32_t>{3, 4}));
}

TEST_F(TMXMapInfoTest, ObjectsTurnTheirYAxisAndPolygonPointsKeepWhatTheyHave)
{
    // 10 tiles of 32 pixels high; the second group is 2 tiles to the right.
    const std::string body =
        "<objectgroup name=\"a\"><object name=\"box\" x=\"5\" y=\"64\" height=\"32\" width=\"12.5\"/></objectgroup>"
        "<objectgroup name=\"b\" x=\"2\" y=\"1\">"
        " <object name=\"box\" x=\"1\" y=\"0\" height=\"0\"><properties>"
        "  <property name=\"x\" value=\"over\"/><property name=\"k\" value=\"1\"/><property name=\"k\" value=\"2\"/>"
        " </properties></object>"
        " <object name=\"shape\"><polygon points=\"0,0 10,0  10,10\"/></object>"
        " <object name=\"odd\"><polygon points=\"7 ,3\"/></object>"
        "</objectgroup>";
    // The map is 10 tiles of 32 pixels high, 320 pixels in all. Box a turns to y = 320 - 64 - 32 =
    // 224, and its width keeps its text "12.5". In b the group's y of 1 tile is 32, so box b gives
    // 320 - 0 - 32 - 0 = 288.
    CCTMXMapInfo* info = CCTMXMapInfo::formatWithXML(
        mapText(body, "width=\"10\" height=\"10\" tilewidth=\"32\" tileheight=\"32\"").c_str(), "");
    ASSERT_NE(info, nullptr);
    CCTMXObjectGroup* a = static_cast<CCTMXObjectGroup*>(info->getObjectGroups()->objectAtIndex(0));
    CCTMXObjectGroup* b = static_cast<CCTMXObjectGroup*>(info->getObjectGroups()->objectAtIndex(1));
    EXPECT_EQ(describe(a->objectNamed("box")), "gid= height=32 name=box type= width=12.5 x=5 y=224");
    // A property may replace any key.
    EXPECT_EQ(describe(b->objectNamed("box")), "gid= height=0 k=2 name=box type= width= x=over y=288");
    // The points gain b's offset of (64, 32), with y not turned. The double space leaves an empty
    // point between the second and third.
    EXPECT_EQ(describe(b->objectNamed("shape")->objectForKey("points")),
              "[x=64 y=32|x=74 y=32||x=74 y=42]");
    // "7 ,3" splits at the space into "7" and ",3". Each piece is split at its comma, and a
    // missing half leaves its key out, which gives one point with only x = 7 + 64 and one with
    // only y = 3 + 32.
    EXPECT_EQ(describe(b->objectNamed("odd")->objectForKey("points")), "[x=71|y=35]");

    // Of two equal attribute names (which the XML parser would refuse in a
    // document) the first wins.
    const char* atts[] = {"name", "first", "x", "3", "name", "second", nullptr};
    // Called directly after the document has ended; the parser still has b as its current group,
    // so the object is appended to b. Its x is 3 + 64 = 67, and its y turns as box b's did to 288.
    info->startElement(nullptr, "object", atts);
    EXPECT_EQ(describe(b->getObjects()->lastObject()), "gid= height= name=first type= width= x=67 y=288");
}

TEST_F(TMXMapInfoTest, APropertyAfterATileSetsTilesBelongsToTheMap)
{
    // The properties element comes after the tileset has closed, so it goes to the map, not to
    // tile 0.
    CCTMXMapInfo* info = readString(
        "<tileset firstgid=\"1\" name=\"t\"><tile id=\"0\"><properties><property name=\"solid\" value=\"1\"/>"
        "</properties></tile></tileset>"
        "<properties><property name=\"weather\" value=\"rain\"/></properties>");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(describe(info->getProperties()), "weather=rain");
    EXPECT_EQ(describe(info->getTileProperties()), "1=solid=1");
}

TEST_F(TMXMapInfoTest, ElementsWithoutAnOwnerAreIgnored)
{
    // Image, tile, object, polygon and data appear before any parent they could belong to. The
    // imagelayer's image follows a closed tile set, and the stray property follows a closed group.
    // None of them may create a layer, a tile property or a map property, and the gp property
    // stays on the group.
    CCTMXMapInfo* info = readString("<image source=\"lost.png\"/><tile id=\"3\"/><object name=\"o\"/>"
                                    "<polygon points=\"1,1\"/><data encoding=\"base64\">AQAAAA==</data>"
                                    "<tileset firstgid=\"1\" name=\"t\"/>"
                                    "<imagelayer name=\"sky\"><image source=\"sky.png\"/></imagelayer>"
                                    "<objectgroup name=\"g\"><properties><property name=\"gp\" value=\"1\"/>"
                                    "</properties></objectgroup><property name=\"stray\" value=\"x\"/>");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->getLayers()->count(), 0u);
    ASSERT_EQ(info->getTilesets()->count(), 1u);
    EXPECT_EQ(tilesetOf(info, 0)->m_sSourceImage, "") << "an image layer's image is no tile set's";
    EXPECT_EQ(describe(info->getTileProperties()), "");
    EXPECT_EQ(describe(info->getProperties()), "");
}

TEST_F(TMXMapInfoTest, TileRectanglesFollowMarginSpacingAndFlags)
{
    struct Case {
        const char* what;
        uint32_t gid, firstGid, margin, spacing;
        float imageWidth, tileSize;
        CCRect rect;
    } cases[] = {
        {"flagged, margin and spacing", 3 | H, 1, 1, 2, 137, 32, CCRect(69, 1, 32, 32)},
        {"second row", 6, 1, 1, 2, 137, 32, CCRect(35, 35, 32, 32)},
        {"second set", 66, 65, 0, 0, 64, 16, CCRect(16, 0, 16, 16)},
        {"all flags", 5 | H | V | D, 1, 0, 0, 32, 16, CCRect(0, 32, 16, 16)},
        {"image narrower than a tile", 3, 1, 0, 0, 8, 16, CCRect(0, 32, 16, 16)},
        {"image not loaded yet", 2, 1, 0, 0, 0, 16, CCRect(0, 16, 16, 16)},
        {"tiles of no size", 2, 1, 0, 0, 64, 0, CCRect(0, 0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CCTMXTilesetInfo set;
        set.m_uFirstGid = c.firstGid;
        set.m_uMargin = c.margin;
        set.m_uSpacing = c.spacing;
        set.m_tImageSize = CCSize(c.imageWidth, 64);
        set.m_tTileSize = CCSize(c.tileSize, c.tileSize);
        const CCRect r = set.rectForGID(c.gid);
        EXPECT_TRUE(r.equals(c.rect)) << r.origin.x << "," << r.origin.y << " " << r.size.width << "x"
                                      << r.size.height;
    }
}

TEST_F(TMXMapInfoTest, UnreadableMapsGiveNoDescription)
{
    testsupport::LogCapture log;
    // The empty and the null text each log "no map text". The unclosed layer gives one XML error.
    // The missing file and the empty file each log that the XML file can not be read.
    EXPECT_EQ(CCTMXMapInfo::formatWithXML("", ""), nullptr);
    EXPECT_EQ(CCTMXMapInfo::formatWithXML(nullptr, ""), nullptr);
    EXPECT_EQ(CCTMXMapInfo::formatWithXML("<map><layer></map>", ""), nullptr);
    EXPECT_EQ(CCTMXMapInfo::formatWithTMXFile(dir.file("none.tmx").c_str()), nullptr);
    EXPECT_EQ(CCTMXMapInfo::formatWithTMXFile(filetest::writeFile(dir.file("empty.tmx"), "").c_str()), nullptr);
    EXPECT_EQ(log.count("no map text"), 2);
    EXPECT_EQ(log.count("XML error"), 1);
    EXPECT_EQ(log.count("can not read XML file"), 2);
}

} // namespace cctmxxml_parser_test
