// The walk through the screens can fail: a small walk of two runs, each
// screen with one fault planted, goes through the client's own look at each
// screen (its texts, widgets, missing names, script errors) and the walk's
// report (tools/walk/report.py, with its pictures, runs and the server's
// record), which must name every fault under its screen and widget, and
// nothing on the screen planted with none.
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <png.h>

#include "engine/CCDirector.h"
#include "engine/base_nodes/CCNode.h"
#include "engine/platform/CCEGLView.h"
#include "engine/platform/linux/CCGLWindow.h"
#include "engine/platform/CCCommon.h"
#include "extensions/studio/GUI/Layouts/UILayout.h"
#include "extensions/studio/GUI/UIWidgets/UIButton.h"
#include "extensions/studio/GUI/UIWidgets/UILabel.h"
#include "proj.linux/ScreenCheck.h"
#include "scripting/lua/engine_support/CCLuaStack.h"
#include "tests/proj.linux/WalkTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TemporaryFolders.h"

namespace walk_report_test {

namespace {

const int kWidth = 960;
const int kHeight = 640;

struct Colour {
    unsigned char r, g, b;
};
const Colour kNavy{0x1a, 0x23, 0x5a};
const Colour kForest{0x1e, 0x50, 0x28};
const Colour kWine{0x5a, 0x1e, 0x1e};
const Colour kSlate{0x40, 0x40, 0x40};
const Colour kPaleYellow{0xff, 0xfa, 0xc8};
const Colour kBlack{0, 0, 0};

// A screen's picture at the design size, rows top-down as the client
// writes them; by default four dark quarters.
class Picture {
public:
    Picture()
    {
        fill(0, 0, kWidth / 2, kHeight / 2, kNavy);
        fill(kWidth / 2, 0, kWidth / 2, kHeight / 2, kForest);
        fill(0, kHeight / 2, kWidth / 2, kHeight / 2, kWine);
        fill(kWidth / 2, kHeight / 2, kWidth / 2, kHeight / 2, kSlate);
    }
    // A rectangle in design units, y upwards from the bottom edge.
    Picture& fill(int left, int bottom, int width, int height, Colour c)
    {
        for (int y = bottom; y < bottom + height; ++y) {
            for (int x = left; x < left + width; ++x) {
                unsigned char* p = &m_rgb[((kHeight - 1 - y) * kWidth + x) * 3];
                p[0] = c.r;
                p[1] = c.g;
                p[2] = c.b;
            }
        }
        return *this;
    }
    bool write(const std::string& path) const
    {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = kWidth;
        image.height = kHeight;
        image.format = PNG_FORMAT_RGB;
        return png_image_write_to_file(&image, path.c_str(), 0, m_rgb.data(), 0, nullptr) != 0;
    }

private:
    std::vector<unsigned char> m_rgb = std::vector<unsigned char>(kWidth * kHeight * 3);
};

using walktest::addButton;

engine::gui::Label* addLabel(engine::CCNode* parent, const char* name, const char* text, float x, float y)
{
    engine::gui::Label* label = engine::gui::Label::create();
    label->setName(name);
    label->setFontSize(24);
    label->setText(text);
    label->setPosition(engine::CCPoint(x, y));
    parent->addChild(label);
    return label;
}

// The walk's folder as scripts/walk.sh leaves it for the report: the
// client's log (lines stamped as the client stamps them), the server's
// log, the pictures, the runs and their routes.
class Walk {
public:
    Walk() : m_dir(testsupport::makeTemporaryFolder("walk-report-")) {}
    ~Walk()
    {
        if (!m_dir.empty()) std::system(("rm -rf '" + m_dir + "'").c_str());
    }
    const std::string& dir() const { return m_dir; }

    void startRun(const std::string& name)
    {
        m_client << "walk.sh: run " << name << "\n";
        m_server << "walk.sh: run " << name << "\n";
    }
    // What the client logs while it does this, as its log holds it.
    void logged(const std::function<void()>& what)
    {
        testsupport::LogCapture log;
        what();
        for (const std::string& line : log.lines()) m_client << stamp(".000") << " rpgclient[7] Engine: " << line << "\n";
    }
    // The "shot" step of the walk's input script: names the screen, looks it
    // over and pictures it.
    void shoot(const std::string& name, engine::CCNode* root, const Picture* picture = nullptr)
    {
        ++m_second;
        logged([&] {
            ScreenCheck::setScreen(name);
            engine::CCLog("walk: screen %s", name.c_str());
            ScreenCheck::check(root, kWidth, kHeight);
        });
        if (picture) {
            ASSERT_TRUE(picture->write(m_dir + "/" + name + ".png"));
        }
    }
    // A line of the local server's log, half a second after the last screen.
    void served(const std::string& line) { m_server << stamp(".500").substr(11) << " " << line << "\n"; }

    void route(const std::string& name, const std::vector<std::string>& shots)
    {
        std::ofstream out(m_dir + "/" + name);
        for (const std::string& shot : shots) out << "press btn_next\nshot " << shot << "\n";
    }
    void run(const std::string& line) { m_runs << line << "\n"; }

    // Writes the logs and runs the report: its status and report.txt's
    // faults, screen by screen ("widget: reason").
    int report(std::map<std::string, std::vector<std::string>>* faults, std::string* text)
    {
        std::ofstream(m_dir + "/client.log") << m_client.str();
        std::ofstream(m_dir + "/server.log") << m_server.str();
        std::ofstream(m_dir + "/runs.txt") << m_runs.str();
        const std::string command = "python3 '" TEST_SOURCE_DIR "/tools/walk/report.py' '" + m_dir + "' '" + m_dir +
                                    "/client.log' '" + m_dir + "/server.log' '" + m_dir + "/runs.txt' 42 >/dev/null";
        const int status = std::system(command.c_str());
        std::ifstream in(m_dir + "/report.txt");
        std::stringstream whole;
        whole << in.rdbuf();
        *text = whole.str();
        std::string line, screen;
        std::istringstream lines(*text);
        while (std::getline(lines, line)) {
            if (line.rfind("  fault ", 0) == 0) {
                (*faults)[screen].push_back(line.substr(8));
            } else if (line.size() > 7 && line.compare(line.size() - 7, 7, ": fails") == 0) {
                screen = line.substr(0, line.size() - 7);
            } else if (line.size() > 8 && line.compare(line.size() - 8, 8, ": passes") == 0) {
                screen = line.substr(0, line.size() - 8);
                (*faults)[screen];
            }
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    std::string stamp(const char* fraction) const
    {
        char text[48];
        std::snprintf(text, sizeof text, "2026-12-14 10:%02d:%02d%s", m_second / 60, m_second % 60, fraction);
        return text;
    }

    std::string m_dir;
    std::ostringstream m_client, m_server, m_runs;
    int m_second = 0;
};

// Texts are measured as drawn: the director on a hidden window.
class WalkReportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(engine::CCGLWindow::create("walk report test", kWidth, kHeight, false), nullptr)
            << "no GL ES 2.0 context (offscreen driver)";
        engine::CCEGLView* view = engine::CCEGLView::sharedOpenGLView();
        view->setFrameSize(kWidth, kHeight);
        view->setDesignResolutionSize(kWidth, kHeight, engine::kResolutionShowAll);
        engine::CCDirector::sharedDirector()->setOpenGLView(view);
    }
    void TearDown() override
    {
        if (engine::CCDirector* d = engine::CCDirector::existingDirector()) d->purgeDirector();
        engine::CCGLWindow::destroy();
    }
};

TEST_F(WalkReportTest, NamesEachPlantedFaultUnderItsScreenAndWidget)
{
    Walk walk;
    ASSERT_FALSE(walk.dir().empty());
    const Picture quarters;
    auto screen = [] { return engine::CCNode::create(); };

    walk.startRun("first");
    walk.served("recv c1 C2S_Login(2) account=walker -> answered");

    // A screen with nothing wrong: a text and a titled button, readable.
    engine::CCNode* clean = screen();
    addLabel(clean, "lbl_ready", "Ready", 200, 500);
    addButton(clean, "btn_ok", 200, 200, 160, 50)->setTitleText("OK");
    // A disabled panel is not drawn, so it covers nothing.
    engine::gui::Layout* shut = engine::gui::Layout::create();
    shut->setName("pnl_shut");
    shut->setAnchorPoint(engine::CCPoint(0, 0));
    shut->setSize(engine::CCSize(kWidth, kHeight));
    shut->setBackGroundColorType(engine::gui::LAYOUT_COLOR_SOLID);
    shut->setEnabled(false);
    clean->addChild(shut);
    walk.shoot("w-clean", clean, &quarters);

    // A text key the bundle lacks, a picture it lacks.
    walk.logged([] { engine::CCLogMissing("text", "SD_GONE"); });
    walk.shoot("w-keys", screen(), &quarters);
    walk.logged([] { engine::CCLogMissing("file", "map/town.png"); });
    walk.shoot("w-map", screen(), &quarters);
    // A widget a screen binds by name that its layout lacks.
    walk.logged([] { engine::CCLog("layout \"signature\" has no widget \"btn_cancel\" (under \"signature\")"); });
    walk.shoot("w-layout", screen(), &quarters);

    // A placeholder left in a layout's label.
    engine::CCNode* items = screen();
    addLabel(items, "lbl_use", "Restores #{race_0} health", 300, 400);
    walk.shoot("w-items", items, &quarters);

    // A script error, and one the scripts' own handler catches.
    walk.logged([] {
        engine::CCLuaStack* lua = engine::CCLuaStack::create();
        lua->executeString("local shown = nil; shown.count = 1");
    });
    walk.shoot("w-script", screen(), &quarters);
    walk.logged([] {
        engine::CCLuaStack* lua = engine::CCLuaStack::create();
        lua->executeString("__G__TRACKBACK__ = function(message) return message end");
        lua->executeString("error('the caught one')");
    });
    walk.shoot("w-handled", screen(), &quarters);

    // A close button past the right edge; a button under the main bar, a
    // panel that takes touches; a title wider than its button.
    engine::CCNode* offscreen = screen();
    addButton(offscreen, "btn_close", 1000, 300, 80, 40);
    walk.shoot("w-offscreen", offscreen, &quarters);
    engine::CCNode* skill = screen();
    addButton(skill, "btn_change", 480, 40, 160, 50);
    engine::gui::Layout* bar = engine::gui::Layout::create();
    bar->setName("main_bar");
    bar->setAnchorPoint(engine::CCPoint(0, 0));
    bar->setSize(engine::CCSize(kWidth, 100));
    bar->setBackGroundColorType(engine::gui::LAYOUT_COLOR_SOLID);
    bar->setTouchEnabled(true);
    skill->addChild(bar);
    walk.shoot("w-skill", skill, &quarters);
    engine::CCNode* recharge = screen();
    engine::gui::Button* narrow = addButton(recharge, "btn_recharge", 300, 300, 60, 40);
    narrow->setTitleFontSize(24);
    narrow->setTitleText("Recharge every pack");
    walk.shoot("w-recharge", recharge, &quarters);

    // What pressing finds: a button and a Cancel that do nothing, a dialog
    // with no way to close it.
    walk.shoot("w-bag", screen(), &quarters);
    walk.logged([] { ScreenCheck::fault("bag:btn_filter", "does nothing when pressed"); });
    walk.shoot("w-settings", screen(), &quarters);
    walk.logged([] { ScreenCheck::fault("settings:btn_cancel", "does nothing when pressed"); });
    walk.shoot("w-notice", screen(), &quarters);
    walk.logged([] { ScreenCheck::fault("notice_dialog", "has no visible way to close it"); });

    // A screen black but for the main bar.
    Picture black;
    black.fill(0, 0, kWidth, kHeight, kBlack).fill(0, 0, 640, 90, kSlate);
    walk.shoot("w-shop", screen(), &black);

    // White on pale yellow above, white on navy below.
    engine::CCNode* pvp = screen();
    addLabel(pvp, "lbl_group", "Group fight", 480, 500);
    addLabel(pvp, "lbl_ready", "Ready", 480, 150);
    Picture pale;
    pale.fill(0, kHeight / 2, kWidth, kHeight / 2, kPaleYellow).fill(0, 0, kWidth, kHeight / 2, kNavy);
    walk.shoot("w-pvp", pvp, &pale);

    // After a press, a request the server refuses with its reason, one it
    // does not serve, and records whose verdict has no known form: a
    // refusal without its reason and a phrase. Each is the press's.
    walk.shoot("w-guild", screen(), &quarters);
    walk.logged([] { engine::CCLog("input script: pressed \"guild:btn_join\""); });
    walk.served("recv c1 C2S_GMMsg(113) type=1 help -> refused: You may not use game master commands");
    walk.served("recv c1 id 999 (12 bytes) -> not served: no rule of the local server takes this message");
    walk.served("recv c1 C2S_BuyTimes(110) type=1 -> refused");
    walk.served("recv c1 C2S_Bet(60) (bet refused) -> dropped");

    // A screen whose picture was never written.
    walk.shoot("w-unpictured", screen());
    walk.logged([] { engine::CCLog("input script: quit"); });

    // The second run crashes on a press on its first screen, and its
    // server left no log.
    walk.startRun("later");
    walk.shoot("w-later-main", screen(), &quarters);
    walk.logged([] { engine::CCLog("input script: pressed \"bag:btn_sell\" (on the way back to w-later-main)"); });

    // The third starts, pictures its screen, reaches its end and exits with
    // status 1.
    walk.startRun("upright");
    walk.shoot("w-upright", screen(), &quarters);
    walk.logged([] { engine::CCLog("input script: quit"); });

    walk.route("route-first.txt", {"w-clean", "w-keys", "w-map", "w-layout", "w-items", "w-script", "w-handled", "w-offscreen",
                                   "w-skill", "w-recharge", "w-bag", "w-settings", "w-notice", "w-shop", "w-never",
                                   "w-pvp", "w-guild", "w-unpictured"});
    walk.route("route-later.txt", {"w-later-main", "w-later-bag"});
    walk.run("first 0 yes " + walk.dir() + "/route-first.txt");
    walk.run("later 139 no " + walk.dir() + "/route-later.txt");
    walk.route("route-upright.txt", {"w-upright"});
    walk.run("upright 1 yes " + walk.dir() + "/route-upright.txt");

    std::map<std::string, std::vector<std::string>> faults;
    std::string report;
    EXPECT_EQ(walk.report(&faults, &report), 1) << report;

    const struct {
        const char* screen;
        const char* widget;
        const char* words; // in the reason
    } planted[] = {
        {"w-keys", "-", "the bundle lacks the text \"SD_GONE\""},
        {"w-map", "-", "the bundle lacks the file \"map/town.png\""},
        {"w-layout", "-", "layout \"signature\" has no widget \"btn_cancel\""},
        {"w-items", "lbl_use", "shows a placeholder: \"Restores #{race_0} health\""},
        {"w-script", "-", "script error: "},
        {"w-handled", "-", "the caught one (handed to __G__TRACKBACK__)"},
        {"w-offscreen", "btn_close", "lies outside the design area 960x640"},
        {"w-skill", "btn_change", "is covered by main_bar"},
        {"w-recharge", "btn_recharge", "\"Recharge every pack\" is wider than its box btn_recharge"},
        {"w-bag", "bag:btn_filter", "does nothing when pressed"},
        {"w-settings", "settings:btn_cancel", "does nothing when pressed"},
        {"w-notice", "notice_dialog", "has no visible way to close it"},
        {"w-shop", "-", "the screen is blank: 91 % of its picture is"},
        {"w-never", "-", "the route's screen never showed in the run first"},
        {"w-pvp", "lbl_group", "\"Group fight\" reads at 1.0"},
        {"w-guild", "guild:btn_join",
         "id 999 (12 bytes), sent after its press, is not served by the local server: no rule of the local server "
         "takes this message"},
        {"w-guild", "guild:btn_join", "C2S_BuyTimes(110) type=1, sent after its press, is given the verdict \"refused\""},
        {"w-guild", "guild:btn_join", "C2S_Bet(60) (bet refused), sent after its press, is given the verdict \"dropped\""},
        {"w-unpictured", "-", "its picture was not written"},
        {"w-later-main", "bag:btn_sell", "the run later ended with status 139 (a crash), after its press"},
        {"w-later-main", "-", "the run later left no server log"},
        {"w-later-bag", "-", "the route's screen never showed in the run later"},
        {"w-upright", "-", "the run upright ended with status 1"},
    };
    std::map<std::string, size_t> expected;
    for (const auto& p : planted) {
        ++expected[p.screen];
        const std::vector<std::string>& found = faults[p.screen];
        bool named = false;
        for (const std::string& f : found) {
            named = named || (f.rfind(std::string(p.widget) + ": ", 0) == 0 && f.find(p.words) != std::string::npos);
        }
        EXPECT_TRUE(named) << p.screen << " " << p.widget << ": " << p.words << "\n" << report;
    }
    // Nothing but what was planted.
    for (const auto& [name, found] : faults)
        EXPECT_EQ(found.size(), expected[name]) << name << "\n" << report;
    ASSERT_EQ(faults.count("w-clean"), 1u) << report;
    EXPECT_TRUE(faults["w-clean"].empty()) << report;
}

} // namespace

} // namespace walk_report_test
