// The generated data bundle, read back with the client's own readers: the
// version and platform files, the fallback server address, every table (as
// the client finds them, packed), the first script, every picture and
// sheet, and the frames the screens' layouts use.
#include <dirent.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <rapidjson/document.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "Classes/utility/TFReader.h"
#include "engine/base/CCDictionary.h"
#include "engine/base/CCString.h"
#include "engine/platform/CCFileUtils.h"
#include "engine/platform/CCImage.h"
#include "engine/platform/linux/CCFileUtilsLinux.h"
#include "tests/support/ContrastRatio.h"

namespace bundle_test {

namespace {

const std::string kBundle = std::string(BUNDLE_DIR) + "/";

std::string fileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> filesIn(const std::string& folder, const std::string& suffix)
{
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
                names.push_back(name);
        }
        closedir(dir);
    }
    return names;
}

class Bundle : public ::testing::Test {
protected:
    void SetUp() override { engine::CCFileUtilsLinux::setResourceDirectory(kBundle); }
};

TEST_F(Bundle, VersionAndPlatformFilesReadAsTheClientReadsThem)
{
    // Whole-file decimal numbers; the application version is a plain word.
    for (const char* name : {"pkgVersion", "netVersion"}) {
        const std::string text = fileText(kBundle + name);
        ASSERT_FALSE(text.empty()) << name;
        EXPECT_EQ(text.find_first_not_of("0123456789"), std::string::npos) << name << ": \"" << text << "\"";
    }
    const std::string ipa = fileText(kBundle + "ipaVersion");
    EXPECT_FALSE(ipa.empty());
    EXPECT_EQ(ipa.find_first_of(" \t\r\n"), std::string::npos) << "the version mark is compared byte for byte";

    TFReader platform;
    platform.create("platform.txt");
    ASSERT_NE(platform.table(), nullptr);
    std::string url;
    bool bySdk = true;
    ASSERT_TRUE(platform.Read(0, "defaultUrl", url));
    EXPECT_EQ(url, "http://127.0.0.1:7879");
    ASSERT_TRUE(platform.Read(0, "loginBySdk", bySdk));
    EXPECT_FALSE(bySdk);

    engine::CCFileUtils* files = engine::CCFileUtils::sharedFileUtils();
    engine::CCDictionary* ip = files->createCCDictionaryWithContentsOfFile("config/ip.plist");
    ASSERT_NE(ip, nullptr);
    EXPECT_STREQ(ip->valueForKey("ip")->getCString(), "127.0.0.1");
    EXPECT_EQ(ip->valueForKey("port")->intValue(), 7878);
    ip->release();
}

TEST_F(Bundle, EveryTableIsPackedAndReadable)
{
    const std::vector<std::string> tables = filesIn(kBundle + "config", ".txt");
    ASSERT_FALSE(tables.empty());
    for (const std::string& name : tables) {
        EXPECT_EQ(fileText(kBundle + "config/" + name).compare(0, 4, std::string("tpk\0", 4)), 0) << name;
        TFReader table;
        table.create(("config/" + name).c_str());
        ASSERT_NE(table.table(), nullptr) << name;
        EXPECT_GT(table.table()->fieldCount(), 0u) << name;
    }
}

TEST_F(Bundle, TheLoginAndConnectionTextsAreThereWithTheirPlaceholders)
{
    // The message boxes of the login screen and the connection popup show
    // these texts; each needs its words and exactly its placeholders.
    engine::CCDictionary* strings =
        engine::CCFileUtils::sharedFileUtils()->createCCDictionaryWithContentsOfFile("config/stringdefine.plist");
    ASSERT_NE(strings, nullptr);
    const struct {
        const char* key;
        const char* placeholders;
    } texts[] = {
        {"SD_Acount_Null", ""},      {"SD_Acount_Invalid", ""},        {"SD_Login_Refused", ""},
        {"SD_ServerMaintain", ""},   {"NeedFullUpdate", ""},           {"BADREGINFO", ""},
        {"SD_Input_Character_Tip", ""}, {"SD_INVALID_NAME", ""},       {"SD_ConnectToServer_Error", ""},
        {"SD_Disconnected", ""},     {"SD_NetError00", "%s"},          {"SD_NetError01", ""},
        {"SD_NetError03", "%d"},     {"SD_NetError04", ""},
    };
    for (const auto& t : texts) {
        const std::string text = strings->valueForKey(t.key)->getCString();
        EXPECT_GT(text.size(), 4u) << t.key;
        std::string placeholders;
        for (size_t at = text.find('%'); at != std::string::npos && at + 1 < text.size(); at = text.find('%', at + 2))
            placeholders += text.substr(at, 2);
        EXPECT_EQ(placeholders, t.placeholders) << t.key << ": " << text;
    }
    strings->release();
}

// Every string-table key the client's code names, as the client reads the
// table: a key the bundle lacks shows the player a blank or the key itself.
// Keys are the quoted names of upper-case words joined by underscores; the
// few such names that are no keys are listed with what they are.
TEST_F(Bundle, EveryTextKeyTheClientNamesIsInTheStringTable)
{
    const std::set<std::string> notKeys = {
        "AC_Init", "AC_BeginRecode", "AC_EndRecode",  // the audio device's log lines
        "BASE_ATTR",                                  // a column of the star table
        "CC_Texture1",                                // a shader's sampler
        "MAIN_WEAPON", "SUB_WEAPON",                  // equipment kinds, keys only after "ST_SPECIAL_"
    };
    engine::CCDictionary* strings =
        engine::CCFileUtils::sharedFileUtils()->createCCDictionaryWithContentsOfFile("config/stringdefine.plist");
    ASSERT_NE(strings, nullptr);
    const std::regex quotedKey("\"([A-Z][A-Z0-9]+(_[A-Za-z0-9]+)+)\"");
    std::map<std::string, std::string> missing;  // key -> first file naming it
    size_t named = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(std::string(TEST_SOURCE_DIR) + "/Classes")) {
        const std::string path = entry.path().string();
        if (!entry.is_regular_file() || (entry.path().extension() != ".cpp" && entry.path().extension() != ".h"))
            continue;
        const std::string text = fileText(path);
        for (std::sregex_iterator it(text.begin(), text.end(), quotedKey), end; it != end; ++it) {
            const std::string key = (*it)[1];
            if (notKeys.count(key)) continue;
            ++named;
            if (!strings->objectForKey(key)) missing.emplace(key, path.substr(std::string(TEST_SOURCE_DIR).size() + 1));
        }
    }
    strings->release();
    EXPECT_GT(named, 100u) << "the scan found the client's keys";
    for (const auto& m : missing) ADD_FAILURE() << "\"" << m.first << "\" (named in " << m.second << ") is not in the bundle";
}

TEST_F(Bundle, EveryHelpPageTheClientOpensHasItsTitleAndText)
{
    // A "btn_help" shows the page of its tag: "SD_HELP_TITLE_<tag>" and
    // "SD_HELP_<tag>". The tags come from the code (a help-page constant,
    // setHelpPage, or a setTag on the button) and from the layouts.
    engine::CCDictionary* strings =
        engine::CCFileUtils::sharedFileUtils()->createCCDictionaryWithContentsOfFile("config/stringdefine.plist");
    ASSERT_NE(strings, nullptr);
    const std::regex inCode("HelpPage\\s*=\\s*(\\d+)|setHelpPage\\((\\d+)\\)|btn_help.*setTag\\((\\d+)\\)");
    const std::regex inLayout("btn_help[^\\n]*\\btag=(\\d+)");
    std::map<int, std::string> pages;  // page -> first file naming it
    auto scan = [&](const std::string& folder, const std::regex& pattern, const std::string& suffix) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
            const std::string path = entry.path().string();
            if (!entry.is_regular_file() || path.size() < suffix.size() ||
                path.compare(path.size() - suffix.size(), suffix.size(), suffix) != 0)
                continue;
            const std::string text = fileText(path);
            for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it)
                for (size_t g = 1; g < it->size(); ++g)
                    if ((*it)[g].matched)
                        pages.emplace(std::stoi((*it)[g].str()), path.substr(std::string(TEST_SOURCE_DIR).size() + 1));
        }
    };
    scan(std::string(TEST_SOURCE_DIR) + "/Classes", inCode, ".cpp");
    scan(std::string(TEST_SOURCE_DIR) + "/tools/layout/samples", inLayout, ".txt");
    EXPECT_GT(pages.size(), 10u) << "the scan found the client's help pages";
    for (const auto& page : pages) {
        for (const std::string& key : {"SD_HELP_TITLE_" + std::to_string(page.first), "SD_HELP_" + std::to_string(page.first)}) {
            const engine::CCString* text = dynamic_cast<engine::CCString*>(strings->objectForKey(key));
            EXPECT_TRUE(text && text->length() > 0) << "the help page " << page.first << " (" << page.second
                                                    << ") has no \"" << key << "\"";
        }
    }
    strings->release();
}

TEST_F(Bundle, TheFirstScriptCompilesAndEveryPictureDecodes)
{
    lua_State* L = luaL_newstate();
    EXPECT_EQ(luaL_loadfile(L, (kBundle + "script/init.lua").c_str()), 0) << lua_tostring(L, -1);
    lua_close(L);

    std::vector<std::string> pictures;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(kBundle))
        if (entry.path().extension() == ".png" || entry.path().extension() == ".jpg")
            pictures.push_back(entry.path().lexically_relative(kBundle).string());
    ASSERT_FALSE(pictures.empty());
    for (const std::string& name : pictures) {
        engine::CCImage* image = new engine::CCImage();
        EXPECT_TRUE(image->initWithImageFile(name.c_str())) << name;
        image->release();
    }
}

TEST_F(Bundle, EverySpriteSheetsFramesLieInsideItsPicture)
{
    engine::CCFileUtils* files = engine::CCFileUtils::sharedFileUtils();
    int sheets = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(kBundle)) {
        if (entry.path().extension() != ".plist" || entry.path().parent_path().filename() == "config")
            continue;
        const std::string name = entry.path().lexically_relative(kBundle).string();
        SCOPED_TRACE(name);
        engine::CCDictionary* sheet = files->createCCDictionaryWithContentsOfFile(name);
        ASSERT_NE(sheet, nullptr);
        auto* frames = dynamic_cast<engine::CCDictionary*>(sheet->objectForKey("frames"));
        auto* metadata = dynamic_cast<engine::CCDictionary*>(sheet->objectForKey("metadata"));
        if (frames && metadata) {
            ++sheets;
            const std::string picture = (entry.path().parent_path().lexically_relative(kBundle) /
                                         metadata->valueForKey("textureFileName")->getCString())
                                            .string();
            engine::CCImage* image = new engine::CCImage();
            ASSERT_TRUE(image->initWithImageFile(picture.c_str())) << picture;
            engine::CCDictElement* element = nullptr;
            CCDICT_FOREACH(frames, element)
            {
                auto* frame = dynamic_cast<engine::CCDictionary*>(element->getObject());
                ASSERT_NE(frame, nullptr) << element->getStrKey();
                int x = -1, y = -1, w = 0, h = 0;
                ASSERT_EQ(std::sscanf(frame->valueForKey("frame")->getCString(), "{{%d,%d},{%d,%d}}", &x, &y, &w, &h),
                          4);
                EXPECT_TRUE(x >= 0 && y >= 0 && w > 0 && h > 0 && x + w <= image->getWidth() &&
                            y + h <= image->getHeight())
                    << element->getStrKey();
            }
            image->release();
        }
        sheet->release();
    }
    EXPECT_GT(sheets, 0);
}

// The RGBA rows of the part of a picture at x, y of size w x h, which lies
// inside it.
std::vector<unsigned char> frameRows(engine::CCImage& image, int x, int y, int w, int h)
{
    std::vector<unsigned char> rows;
    rows.reserve(size_t(w) * h * 4);
    for (int row = y; row < y + h; ++row) {
        const unsigned char* start = image.getData() + (size_t(row) * image.getWidth() + x) * 4;
        rows.insert(rows.end(), start, start + size_t(w) * 4);
    }
    return rows;
}

TEST_F(Bundle, NoFrameNameStandsForTwoDifferentPictures)
{
    // The program keeps one frame per name, whichever sheet brought it: two
    // sheets with a frame of one name drawn differently would make a widget
    // look one way or the other depending on the screens opened before.
    engine::CCFileUtils* files = engine::CCFileUtils::sharedFileUtils();
    struct Seen {
        std::string sheet;
        std::string pixels;
    };
    std::map<std::string, Seen> first;          // frame -> where it was first seen
    std::map<std::string, std::set<std::string>> clashes; // frame -> sheets drawing it otherwise
    std::vector<std::filesystem::path> plists;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(kBundle))
        if (entry.path().extension() == ".plist" && entry.path().parent_path().filename() != "config")
            plists.push_back(entry.path());
    std::sort(plists.begin(), plists.end());
    for (const auto& path : plists) {
        const std::string name = path.lexically_relative(kBundle).string();
        engine::CCDictionary* sheet = files->createCCDictionaryWithContentsOfFile(name);
        ASSERT_NE(sheet, nullptr) << name;
        auto* frames = dynamic_cast<engine::CCDictionary*>(sheet->objectForKey("frames"));
        auto* metadata = dynamic_cast<engine::CCDictionary*>(sheet->objectForKey("metadata"));
        if (frames && metadata) {
            const std::string picture =
                (path.parent_path().lexically_relative(kBundle) / metadata->valueForKey("textureFileName")->getCString())
                    .string();
            engine::CCImage* image = new engine::CCImage();
            ASSERT_TRUE(image->initWithImageFile(picture.c_str())) << picture;
            const int width = image->getWidth(), height = image->getHeight();
            engine::CCDictElement* element = nullptr;
            CCDICT_FOREACH(frames, element)
            {
                auto* frame = dynamic_cast<engine::CCDictionary*>(element->getObject());
                int x = 0, y = 0, w = 0, h = 0;
                if (!frame ||
                    std::sscanf(frame->valueForKey("frame")->getCString(), "{{%d,%d},{%d,%d}}", &x, &y, &w, &h) != 4 ||
                    x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > width || y + h > height)
                    continue; // judged by the test of the frames' places
                // The frame's size and its rows of RGBA pixels.
                const std::vector<unsigned char> rows = frameRows(*image, x, y, w, h);
                const std::string pixels =
                    std::to_string(w) + "x" + std::to_string(h) + ":" + std::string(rows.begin(), rows.end());
                const std::string frameName = element->getStrKey();
                auto seen = first.find(frameName);
                if (seen == first.end())
                    first.emplace(frameName, Seen{name, pixels});
                else if (seen->second.pixels != pixels)
                    clashes[frameName].insert({seen->second.sheet, name});
            }
            image->release();
        }
        sheet->release();
    }
    EXPECT_FALSE(first.empty());
    for (const auto& clash : clashes) {
        std::string sheets;
        for (const std::string& s : clash.second)
            sheets += " " + s;
        ADD_FAILURE() << "the frame " << clash.first << " is drawn differently in" << sheets;
    }
}

// A frame of a sheet as rows of RGBA pixels, with its size; empty when the
// sheet or the frame is not there.
struct FramePixels {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
};

FramePixels framePixels(const std::string& plist, const std::string& frameName)
{
    FramePixels out;
    engine::CCDictionary* sheet = engine::CCFileUtils::sharedFileUtils()->createCCDictionaryWithContentsOfFile(plist);
    if (!sheet)
        return out;
    auto* frames = dynamic_cast<engine::CCDictionary*>(sheet->objectForKey("frames"));
    auto* metadata = dynamic_cast<engine::CCDictionary*>(sheet->objectForKey("metadata"));
    auto* frame = frames ? dynamic_cast<engine::CCDictionary*>(frames->objectForKey(frameName)) : nullptr;
    int x = 0, y = 0, w = 0, h = 0;
    if (frame && metadata &&
        std::sscanf(frame->valueForKey("frame")->getCString(), "{{%d,%d},{%d,%d}}", &x, &y, &w, &h) == 4) {
        const std::string picture = (std::filesystem::path(plist).parent_path() /
                                     metadata->valueForKey("textureFileName")->getCString())
                                        .string();
        engine::CCImage* image = new engine::CCImage();
        if (image->initWithImageFile(picture.c_str()) && x >= 0 && y >= 0 && w > 0 && h > 0 &&
            x + w <= image->getWidth() && y + h <= image->getHeight()) {
            out.width = w;
            out.height = h;
            out.rgba = frameRows(*image, x, y, w, h);
        }
        image->release();
    }
    sheet->release();
    return out;
}

TEST_F(Bundle, ThePicturesAPlayerTellsApartAreDrawnEachItsOwn)
{
    // The fighters' portraits and monsters, the HUD's class marks and money
    // marks (with their glinting animations), the skill icons, the skill
    // rows' padlock and order numbers, the "new" badge and the hero screen's
    // slot pictures and set-effect glow: each is drawn (more than a flat
    // block with an edge) and differs from every other of its group.
    const struct {
        const char* sheet;
        std::vector<std::string> frames;
    } groups[] = {
        {"newgui/battle0.plist",
         {"img_bg_053.png", "img_bg_057.png", "img_bg_054.png", "img_bg_056.png", "img_bg_055.png", "img_bg_058.png",
          "mon_(0).png", "mon_(1).png", "mon_(2).png", "mon_(3).png", "mon_(5).png", "boss.png", "dead.png"}},
        {"newgui/main_main0.plist", {"img_bg_061.png", "img_bg_059.png", "img_bg_060.png", "job.png", "coin.png",
                                     "gem.png"}},
        {"newgui/partner_skills.plist",
         {"skill_0_1.png", "skill_0_2.png", "skill_0_3.png", "skill_0_4.png", "skill_1_1.png", "skill_1_2.png",
          "skill_1_3.png", "skill_1_4.png", "skill_2_1.png", "skill_2_2.png", "skill_2_3.png", "skill_2_4.png"}},
        {"newgui/skill_item0.plist",
         {"lock.png", "num.png", "icon_txt_1.png", "icon_txt_2.png", "icon_txt_3.png", "icon_txt_4.png"}},
        {"newgui/main_btn0.plist", {"icon_img_N.png"}},
        {"newgui/e_mainben.plist", {"e_diamond_01.png", "e_main_gold_01.png", "e_guide_shou_01.png"}},
        {"newgui/equip_h0.plist", {"slot_item.png", "portrait.png", "effect.png"}},
        {"newgui/equip0.plist", {"slot_item.png", "portrait.png", "effect.png"}},
        {"newgui/main_effect_1.plist", {"equip_effects_01.png"}},
    };
    for (const auto& group : groups) {
        std::vector<FramePixels> drawn;
        for (const std::string& name : group.frames) {
            SCOPED_TRACE(std::string(group.sheet) + " " + name);
            drawn.push_back(framePixels(group.sheet, name));
            const FramePixels& f = drawn.back();
            ASSERT_FALSE(f.rgba.empty()) << "not in the sheet";
            std::set<uint32_t> colours;
            for (size_t i = 0; i + 3 < f.rgba.size(); i += 4)
                colours.insert(uint32_t(f.rgba[i]) << 24 | f.rgba[i + 1] << 16 | f.rgba[i + 2] << 8 | f.rgba[i + 3]);
            EXPECT_GT(colours.size(), 3u) << "a flat block";
        }
        for (size_t a = 0; a < drawn.size(); ++a) {
            for (size_t b = a + 1; b < drawn.size(); ++b) {
                if (drawn[a].width != drawn[b].width || drawn[a].height != drawn[b].height)
                    continue;
                size_t differing = 0;
                for (size_t i = 0; i + 3 < drawn[a].rgba.size(); i += 4)
                    differing += !std::equal(&drawn[a].rgba[i], &drawn[a].rgba[i] + 4, &drawn[b].rgba[i]);
                EXPECT_GT(differing * 20, drawn[a].rgba.size() / 4)
                    << group.sheet << ": " << group.frames[a] << " and " << group.frames[b] << " look alike";
            }
        }
    }
}

// The looping effects the screens play frame by frame (the glow under the
// main bar's selected button, the cloud over the main screen, the hero's
// set-effect glow, the HUD's money glints): every frame is there and drawn,
// and one frame's colour follows the last one's, so that a loop reads as
// light moving, not as a picture changing colour several times a second.
TEST_F(Bundle, EveryLoopingEffectIsDrawnFrameByFrameInOneColour)
{
    const struct {
        const char* sheet;
        const char* pattern;
        unsigned int frames;
    } loops[] = {
        {"newgui/main_effect_0.plist", "main_btn_main_effect_%02u.png", 20},
        {"newgui/main_effect_0.plist", "main_btn_battle_effect_%02u.png", 20},
        {"newgui/main_effect_0.plist", "main_btn_equip_effect_%02u.png", 20},
        {"newgui/main_effect_0.plist", "main_btn_bag_effect_%02u.png", 20},
        {"newgui/main_effect_0.plist", "main_btn_skill_effect_%02u.png", 20},
        {"newgui/main_effect_0.plist", "main_btn_hire_effect_%02u.png", 20},
        {"newgui/cloud_effect.plist", "main_btn_cloud_effect_%02u.png", 20},
        {"newgui/main_effect_1.plist", "equip_effects_%02u.png", 20},
        {"newgui/e_mainben.plist", "e_diamond_%02u.png", 10},
        {"newgui/e_mainben.plist", "e_main_gold_%02u.png", 10},
    };
    // The frame's colour: its pixels' average, each weighed by its cover.
    auto colourOf = [](const FramePixels& f) {
        double sum[3] = {}, cover = 0;
        for (size_t i = 0; i + 3 < f.rgba.size(); i += 4) {
            const double a = f.rgba[i + 3] / 255.0;
            for (int c = 0; c < 3; ++c) sum[c] += f.rgba[i + c] * a;
            cover += a;
        }
        std::vector<double> colour(3, 0.0);
        for (int c = 0; c < 3 && cover > 0; ++c) colour[c] = sum[c] / cover;
        return colour;
    };
    for (const auto& loop : loops) {
        std::vector<double> last;
        for (unsigned int k = 1; k <= loop.frames; ++k) {
            char name[64];
            std::snprintf(name, sizeof name, loop.pattern, k);
            SCOPED_TRACE(std::string(loop.sheet) + " " + name);
            const FramePixels f = framePixels(loop.sheet, name);
            ASSERT_FALSE(f.rgba.empty()) << "not in the sheet";
            std::set<uint32_t> colours;
            for (size_t i = 0; i + 3 < f.rgba.size(); i += 4)
                colours.insert(uint32_t(f.rgba[i]) << 24 | f.rgba[i + 1] << 16 | f.rgba[i + 2] << 8 | f.rgba[i + 3]);
            EXPECT_GT(colours.size(), 3u) << "a flat block";
            const std::vector<double> colour = colourOf(f);
            if (!last.empty()) {
                const double step =
                    std::abs(colour[0] - last[0]) + std::abs(colour[1] - last[1]) + std::abs(colour[2] - last[2]);
                EXPECT_LT(step, 30.0) << "the colour jumps from the frame before (" << last[0] << "," << last[1]
                                      << "," << last[2] << " to " << colour[0] << "," << colour[1] << ","
                                      << colour[2] << ")";
            }
            last = colour;
        }
    }
}

// The sample class 2 is the priest (its string key is "SD_Priest"): its
// skills, as the skill table names and describes them (the skill screen,
// the mercenary panel and the fight log show these), read as a priest's and
// none as a hunter's.
TEST_F(Bundle, ThePriestsSkillsReadAsAPriests)
{
    TFReader skills;
    skills.create("config/skills.txt");
    ASSERT_NE(skills.table(), nullptr);
    int priestSkills = 0;
    for (unsigned int row = 0; row < skills.table()->rowCount(); ++row) {
        int race = -1;
        std::string name, effect, icon;
        ASSERT_TRUE(skills.Read(row, "race", race) && skills.Read(row, "name", name) &&
                    skills.Read(row, "effect", effect) && skills.Read(row, "icon", icon));
        if (race != 2)
            continue;
        ++priestSkills;
        std::string words = name + " " + effect;
        std::transform(words.begin(), words.end(), words.begin(), [](unsigned char c) { return std::tolower(c); });
        for (const char* hunters : {"shot", "arrow", "bow", "volley", "venom", "trap", "hunt"})
            EXPECT_EQ(words.find(hunters), std::string::npos) << name << ": " << effect;
        EXPECT_EQ(icon.compare(0, 8, "skill_2_"), 0) << name << " has the icon " << icon;
        EXPECT_FALSE(framePixels("newgui/partner_skills.plist", icon).rgba.empty()) << icon;
    }
    EXPECT_EQ(priestSkills, 4);
}

// The resource paths a layout's widgets name with the resource type: 1 for
// sprite-frame names, 0 for files, which the reader finds beside the layout
// (a bitmap font's page picture lies beside the font).
void resourceNames(const rapidjson::Value& value, int type, std::set<std::string>* names)
{
    if (value.IsObject()) {
        if (value.HasMember("resourceType") && value["resourceType"].IsInt() &&
            value["resourceType"].GetInt() == type && value.HasMember("path") && value["path"].IsString() &&
            value["path"].GetStringLength() > 0)
            names->insert(value["path"].GetString());
        for (auto it = value.MemberBegin(); it != value.MemberEnd(); ++it)
            resourceNames(it->value, type, names);
    } else if (value.IsArray()) {
        for (const auto& item : value.GetArray())
            resourceNames(item, type, names);
    }
}

// The frame name of an image option of a layout widget ("resourceType" 1),
// or "" for a file, none, or a missing option.
std::string optionFrame(const rapidjson::Value& options, const char* key)
{
    if (!options.HasMember(key) || !options[key].IsObject()) return "";
    const rapidjson::Value& image = options[key];
    if (!image.HasMember("resourceType") || !image["resourceType"].IsInt() || image["resourceType"].GetInt() != 1 ||
        !image.HasMember("path") || !image["path"].IsString())
        return "";
    return image["path"].GetString();
}

// Each text widget of a layout tree with the background frame it is drawn
// on: the frame of the closest panel above it that draws one, when nothing
// else that draws (a picture, a button, a coloured panel) lies between.
void textsOnFrames(const rapidjson::Value& widget, const std::string& ground, const std::string& path,
                   std::vector<std::pair<std::string, std::string>>* out, std::vector<const rapidjson::Value*>* widgets)
{
    if (!widget.IsObject() || !widget.HasMember("options") || !widget["options"].IsObject()) return;
    const rapidjson::Value& options = widget["options"];
    const std::string kind = widget.HasMember("classname") && widget["classname"].IsString()
                                 ? widget["classname"].GetString() : "";
    const std::string name = options.HasMember("name") && options["name"].IsString() ? options["name"].GetString() : "?";
    const std::string here = path.empty() ? name : path + ":" + name;
    std::string under = ground;
    if (kind == "Label" || kind == "TextField") {
        if (!ground.empty()) {
            out->emplace_back(here, ground);
            widgets->push_back(&options);
        }
        return;
    }
    const std::string background = optionFrame(options, "backGroundImageData");
    const bool coloured = options.HasMember("colorType") && options["colorType"].IsInt() &&
                          options["colorType"].GetInt() != 0;
    if (!background.empty())
        under = background;
    else if (coloured || (kind != "Panel" && kind != "Layout" && kind != "ScrollView" && kind != "ListView" &&
                          kind != "PageView" && kind != "Widget"))
        under.clear();  // something else is drawn under the texts below
    if (widget.HasMember("children") && widget["children"].IsArray())
        for (const auto& child : widget["children"].GetArray())
            textsOnFrames(child, under, here, out, widgets);
}

// The layouts of the bundle's newer generation (the "_old" ones aside) that
// read as layouts, each with its name and folder in the bundle.
struct BundleLayout {
    std::string name;
    std::filesystem::path folder;
    std::unique_ptr<rapidjson::Document> document;
};

std::vector<BundleLayout> bundleLayouts()
{
    std::vector<BundleLayout> layouts;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(kBundle)) {
        const std::string stem = entry.path().stem().string();
        if (entry.path().extension() != ".json" || (stem.size() > 4 && stem.compare(stem.size() - 4, 4, "_old") == 0))
            continue;
        auto layout = std::make_unique<rapidjson::Document>();
        layout->Parse(fileText(entry.path().string()).c_str());
        if (layout->HasParseError() || !layout->IsObject() || !layout->HasMember("widgetTree")) continue;
        layouts.push_back({entry.path().lexically_relative(kBundle).string(),
                           entry.path().parent_path().lexically_relative(kBundle), std::move(layout)});
    }
    return layouts;
}

TEST_F(Bundle, EveryTextReadsOnTheFrameItIsWrittenOn)
{
    // A label's colour (white unless the layout gives one) against the
    // colour of the opaque frame of the panel it stands on, at least 3:1:
    // white on the cream dialog frame reads at 1.35:1.
    int judged = 0;
    for (const BundleLayout& found : bundleLayouts()) {
        const rapidjson::Document& layout = *found.document;
        const std::string& name = found.name;
        std::vector<std::pair<std::string, std::string>> texts;
        std::vector<const rapidjson::Value*> options;
        textsOnFrames(layout["widgetTree"], "", "", &texts, &options);
        std::map<std::string, std::vector<unsigned char>> grounds;  // frame -> its centre's RGBA
        for (size_t i = 0; i < texts.size(); ++i) {
            const std::string& frame = texts[i].second;
            if (!grounds.count(frame)) {
                std::vector<unsigned char> centre;
                if (layout.HasMember("textures") && layout["textures"].IsArray())
                    for (const auto& texture : layout["textures"].GetArray()) {
                        const FramePixels p = framePixels(
                            (found.folder / texture.GetString()).string(),
                            frame);
                        if (p.rgba.empty()) continue;
                        const size_t at = (size_t(p.height / 2) * p.width + p.width / 2) * 4;
                        centre.assign(p.rgba.begin() + at, p.rgba.begin() + at + 4);
                        break;
                    }
                grounds[frame] = centre;
            }
            const std::vector<unsigned char>& ground = grounds[frame];
            if (ground.size() != 4 || ground[3] != 255) continue;  // a veil: what shows through is not known here
            const rapidjson::Value& o = *options[i];
            auto channel = [&o](const char* key) {
                return static_cast<unsigned char>(o.HasMember(key) && o[key].IsInt() ? o[key].GetInt() : 255);
            };
            const unsigned char colour[3] = {channel("colorR"), channel("colorG"), channel("colorB")};
            const double ratio = testsupport::contrastRatio(colour, ground.data());
            ++judged;
            if (ratio < 3.0) {
                char line[160];
                std::snprintf(line, sizeof line, "reads at %.2f:1 (#%02x%02x%02x on the frame %s, #%02x%02x%02x)",
                              ratio, colour[0], colour[1], colour[2], frame.c_str(), ground[0], ground[1], ground[2]);
                ADD_FAILURE() << name << ": the text " << texts[i].first << " " << line;
            }
        }
    }
    EXPECT_GT(judged, 50) << "texts on opaque frames were found";
}

TEST_F(Bundle, EveryFrameALayoutUsesIsInASheetItLists)
{
    // Drawn sheets replace the layouts' own placeholder sheets: a frame the
    // drawing leaves out would leave its widget blank.
    engine::CCFileUtils* files = engine::CCFileUtils::sharedFileUtils();
    int layouts = 0;
    for (const BundleLayout& found : bundleLayouts()) {
        const rapidjson::Document& layout = *found.document;
        ++layouts;
        const std::string& name = found.name;
        SCOPED_TRACE(name);
        std::set<std::string> available;
        if (layout.HasMember("textures") && layout["textures"].IsArray()) {
            for (const auto& texture : layout["textures"].GetArray()) {
                const std::string plist =
                    (found.folder / texture.GetString()).string();
                engine::CCDictionary* sheet = files->createCCDictionaryWithContentsOfFile(plist);
                ASSERT_NE(sheet, nullptr) << plist;
                if (auto* frames = dynamic_cast<engine::CCDictionary*>(sheet->objectForKey("frames"))) {
                    engine::CCDictElement* element = nullptr;
                    CCDICT_FOREACH(frames, element) { available.insert(element->getStrKey()); }
                }
                sheet->release();
            }
        }
        std::set<std::string> used;
        resourceNames(layout["widgetTree"], 1, &used);
        for (const std::string& frame : used)
            EXPECT_EQ(available.count(frame), 1u) << "the frame " << frame << " is in none of the layout's sheets";
    }
    EXPECT_GT(layouts, 0);
}

// Where what a layout draws lies, in its root's coordinates: the boxes of
// the shown widgets that draw (a panel only with its picture or colour), a
// widget without a size of its own (a label, a button at its picture's size)
// taken at its point. A panel's children stand on its lower left corner,
// any other widget's around its own point.
struct Extent {
    double left = 0, bottom = 0, right = 0, top = 0;
    bool any = false;
    std::string lowest, highest;  // the widgets at the edges, for the message
    void add(double l, double b, double r, double t, const std::string& name)
    {
        if (!any || b < bottom) lowest = name;
        if (!any || t > top) highest = name;
        left = any ? std::min(left, l) : l;
        bottom = any ? std::min(bottom, b) : b;
        right = any ? std::max(right, r) : r;
        top = any ? std::max(top, t) : t;
        any = true;
    }
};

void drawnExtent(const rapidjson::Value& widget, double originX, double originY, bool root, Extent* out)
{
    if (!widget.IsObject() || !widget.HasMember("options") || !widget["options"].IsObject()) return;
    const rapidjson::Value& o = widget["options"];
    auto number = [&o](const char* key, double otherwise) {
        return o.HasMember(key) && o[key].IsNumber() ? o[key].GetDouble() : otherwise;
    };
    auto flag = [&o](const char* key) { return o.HasMember(key) && o[key].IsBool() && o[key].GetBool(); };
    if (o.HasMember("visible") && o["visible"].IsBool() && !o["visible"].GetBool()) return;
    const std::string kind = widget.HasMember("classname") && widget["classname"].IsString()
                                 ? widget["classname"].GetString() : "";
    const bool panel = kind == "Panel" || kind == "Layout" || kind == "ScrollView" || kind == "ListView" ||
                       kind == "PageView" || kind == "DragPanel";
    double width = 0, height = 0;
    if (panel || (kind == "ImageView" && o.HasMember("ignoreSize") && !flag("ignoreSize"))) {
        width = number("width", 0);
        height = number("height", 0);
    } else if (flag("scale9Enable")) {
        width = number("scale9Width", 0);
        height = number("scale9Height", 0);
    }
    const double x = root ? 0 : originX + number("x", 0), y = root ? 0 : originY + number("y", 0);
    const double left = x - number("anchorPointX", panel ? 0 : 0.5) * width;
    const double bottom = y - number("anchorPointY", panel ? 0 : 0.5) * height;
    const bool draws = !panel || !optionFrame(o, "backGroundImageData").empty() || number("colorType", 0) != 0;
    const std::string name = o.HasMember("name") && o["name"].IsString() ? o["name"].GetString() : kind;
    if (draws) out->add(left, bottom, left + width, bottom + height, name);
    if (widget.HasMember("children") && widget["children"].IsArray())
        for (const auto& child : widget["children"].GetArray())
            drawnExtent(child, panel ? left : x, panel ? bottom : y, false, out);
}

TEST_F(Bundle, EveryDialogFitsAWindowOfEitherOrientation)
{
    // A dialog is centred on the window, whichever way the device is held:
    // what it draws must lie within 320 points of its root's middle every
    // way, or a 640-high landscape window (a 640-wide upright one) cuts it.
    // Screens are laid out at a window's own size, one for each way (NAME
    // upright, NAME_H lying); the fight fields have an upright one only.
    const double kReach = 320 + 1;  // a point for a half-point edge
    const std::set<std::string> uprightOnly = {"newgui/battleground_battle.json", "newgui/team_battle.json"};
    // Left as they are for now: the tiered activities' lists, whose rows the
    // activity's own test presses where a shorter list would scroll them away.
    const std::set<std::string> tallForNow = {"newgui/activity.json", "newgui/activity_cumcharger.json",
                                              "newgui/activity_cumconsume.json"};
    const std::vector<BundleLayout> layouts = bundleLayouts();
    std::set<std::string> names;
    for (const BundleLayout& found : layouts) names.insert(found.name);
    auto twin = [&names](const std::string& name) {
        const std::string stem = name.substr(0, name.size() - 5);  // without ".json"
        const bool lying = stem.size() > 2 && stem.compare(stem.size() - 2, 2, "_H") == 0;
        return names.count(lying ? stem.substr(0, stem.size() - 2) + ".json" : stem + "_H.json") > 0;
    };
    int judged = 0;
    for (const BundleLayout& found : layouts) {
        const rapidjson::Document& layout = *found.document;
        const rapidjson::Value& tree = layout["widgetTree"];
        if (!tree.IsObject() || !tree.HasMember("options") || !tree["options"].IsObject()) continue;
        const rapidjson::Value& o = tree["options"];
        const double width = o.HasMember("width") && o["width"].IsNumber() ? o["width"].GetDouble() : 0;
        const double height = o.HasMember("height") && o["height"].IsNumber() ? o["height"].GetDouble() : 0;
        if (((width == 640 && height == 960) || (width == 960 && height == 640)) &&
            (twin(found.name) || uprightOnly.count(found.name)))
            continue;
        Extent drawn;
        drawnExtent(tree, 0, 0, true, &drawn);
        if (!drawn.any || tallForNow.count(found.name)) continue;
        ++judged;
        const double middleX = width / 2, middleY = height / 2;
        if (drawn.bottom < middleY - kReach || drawn.top > middleY + kReach)
            ADD_FAILURE() << found.name << " (" << width << "x" << height << ") draws from " << drawn.bottom
                          << " (" << drawn.lowest << ") to " << drawn.top << " (" << drawn.highest
                          << ") high: more than a 640-high window shows round its middle " << middleY;
        if (drawn.left < middleX - kReach || drawn.right > middleX + kReach)
            ADD_FAILURE() << found.name << " (" << width << "x" << height << ") draws from " << drawn.left
                          << " to " << drawn.right << " across: more than a 640-wide window shows round its middle "
                          << middleX;
    }
    EXPECT_GT(judged, 100) << "dialog layouts were found";
}

TEST_F(Bundle, EveryPictureTheClientsRichTextsNameIsAFrameOfTheBundle)
{
    // An inline picture ("<img=SHEET:FRAME>" or "<img=FRAME>") is found by
    // its frame name; one no sheet carries leaves a gap in the text, seen
    // only on the screen that writes it (an item's empty gem socket).
    std::set<std::string> frames;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(kBundle)) {
        if (entry.path().extension() != ".plist") continue;
        engine::CCDictionary* sheet =
            engine::CCFileUtils::sharedFileUtils()->createCCDictionaryWithContentsOfFile(entry.path().string());
        if (!sheet) continue;
        if (auto* listed = dynamic_cast<engine::CCDictionary*>(sheet->objectForKey("frames"))) {
            engine::CCDictElement* element = nullptr;
            CCDICT_FOREACH(listed, element) { frames.insert(element->getStrKey()); }
        }
        sheet->release();
    }
    const std::regex picture("<img=([A-Za-z0-9_]+:)?([A-Za-z0-9_()]+\\.(png|jpg))");
    size_t named = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(std::string(TEST_SOURCE_DIR) + "/Classes")) {
        if (!entry.is_regular_file() || (entry.path().extension() != ".cpp" && entry.path().extension() != ".h"))
            continue;
        const std::string text = fileText(entry.path().string());
        for (std::sregex_iterator it(text.begin(), text.end(), picture), end; it != end; ++it) {
            ++named;
            EXPECT_EQ(frames.count((*it)[2]), 1u)
                << entry.path().filename() << " writes " << (*it)[0] << ", a frame no sheet of the bundle carries";
        }
    }
    EXPECT_GT(named, 3u) << "the scan found the client's inline pictures";
}

TEST_F(Bundle, EveryPictureFileTheClientNamesByItsFolderIsThere)
{
    // A picture the code loads by its path ("2Mmaps/...") that the bundle
    // lacks shows nothing where it should show (smelting's flash).
    const std::set<std::string> notNeeded = {
        // The alternative hero portraits, used only when the bundle's own
        // are not of the size the hero screen expects.
        "CQmaps/img_maps_014.png", "CQmaps/img_maps_015.png", "CQmaps/img_maps_016.png",
        "CQmaps/img_maps_017.png", "CQmaps/img_maps_018.png", "CQmaps/img_maps_019.png",
    };
    const std::regex path("\"([A-Za-z0-9_]+/[A-Za-z0-9_.()/]+\\.(png|jpg))\"");
    size_t named = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(std::string(TEST_SOURCE_DIR) + "/Classes")) {
        if (!entry.is_regular_file() || (entry.path().extension() != ".cpp" && entry.path().extension() != ".h"))
            continue;
        const std::string text = fileText(entry.path().string());
        for (std::sregex_iterator it(text.begin(), text.end(), path), end; it != end; ++it) {
            if (notNeeded.count((*it)[1])) continue;
            ++named;
            EXPECT_TRUE(std::filesystem::is_regular_file(kBundle + (*it)[1].str()))
                << entry.path().filename() << " loads " << (*it)[1] << ", which the bundle lacks";
        }
    }
    EXPECT_GT(named, 3u) << "the scan found the client's picture paths";
}

TEST_F(Bundle, EveryFileALayoutNamesIsThere)
{
    // A font a layout names and the bundle lacks leaves its label out of
    // the screen; the client only notes it in its log.
    for (const BundleLayout& found : bundleLayouts()) {
        SCOPED_TRACE(found.name);
        std::set<std::string> named;
        resourceNames((*found.document)["widgetTree"], 0, &named);
        for (const std::string& file : named) {
            const std::filesystem::path path = std::filesystem::path(kBundle) / found.folder / file;
            EXPECT_TRUE(std::filesystem::is_regular_file(path)) << "the layout names " << file << ", which is not there";
            if (path.extension() != ".fnt" || !std::filesystem::is_regular_file(path)) continue;
            std::smatch page;
            const std::string text = fileText(path.string());
            ASSERT_TRUE(std::regex_search(text, page, std::regex("page id=0 file=\"([^\"]+)\""))) << file;
            EXPECT_TRUE(std::filesystem::is_regular_file(path.parent_path() / page[1].str()))
                << file << " draws its glyphs from " << page[1] << ", which is not there";
        }
    }
}

} // namespace

} // namespace bundle_test
