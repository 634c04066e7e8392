#pragma once

// UI framework tests: a running scene with the overlay attached, layouts
// written by the layout tool into a temporary folder that is on the search
// path (the message box's own layout from its sample description), sound
// look-ups written down instead of played, and touches through a layer.

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Classes/CPObjectPool.h"
#include "Classes/TemplateData.h"
#include "Classes/scene/hoverlayer/FuncAssemble.h"
#include "Classes/scene/hoverlayer/ImplHelperOverlayer.h"
#include "Classes/scene/hoverlayer/UIPopupLayer.h"
#include "Classes/ui_custom/CCTTFTextureManager.h"
#include "Classes/utility/AudioServices.h"
#include "engine/CCScheduler.h"
#include "engine/platform/CCFileUtils.h"
#include "scripting/lua/engine_support/CCLuaEngine.h"
#include "tests/extensions/studio/Reader/LayoutReaderTestSupport.h"

namespace uifwtest {

// Every sound key looked up, with its fallback: "key|fallback".
inline std::vector<std::string>& soundLookups()
{
    static std::vector<std::string> lookups;
    return lookups;
}

// The small dialog layout of these tests: a panel holding a button "ok",
// another "ok" outside it, a help button, a check box and a label.
inline const char* dialogDescription(const char* name = "dlg_test")
{
    static std::string text;
    text = std::string("layout ") + name +
           " design=200,120\n"
           "sheet dlg0 btn.png=40x20 box.png=16x16\n"
           "Panel root width=200 height=120\n"
           "  Panel pnl_a x=10 y=60 width=100 height=50\n"
           "    Button ok x=50 y=25 touchAble=true normal=frame:btn.png\n"
           "  Button ok x=150 y=85 touchAble=true normal=frame:btn.png\n"
           "  Button btn_help x=150 y=30 tag=7 touchAble=true normal=frame:btn.png\n"
           "  Button btnClose x=30 y=30 touchAble=true normal=frame:btn.png\n"
           "  CheckBox chk x=90 y=30 backGroundBox=frame:box.png frontCross=frame:box.png\n"
           "  Label note x=100 y=10 text=hello\n";
    return text.c_str();
}

class UIFrameworkTest : public readertest::LayoutReaderTest {
protected:
    void SetUp() override
    {
        readertest::LayoutReaderTest::SetUp();
        if (HasFatalFailure()) return;
        engine::CCFileUtils::sharedFileUtils()->addSearchPath(dir.c_str());
        soundLookups().clear();
        AudioServices audio{};
        audio.getAudioFileName = [](const std::string& key, const char*&, bool&) {
            soundLookups().push_back(key);
            return false;
        };
        audio.isSoundOn = [] { return true; };
        audio.isDisplayStats = [] { return false; };
        setAudioServices(audio);
        // The message box's layout, from the description the bundle's file
        // is made of.
        std::ifstream in(std::string(TEST_SOURCE_DIR) + "/tools/layout/samples/alert-yesnook.txt");
        std::stringstream description;
        description << in.rdbuf();
        ASSERT_FALSE(description.str().empty());
        layout(description.str(), layoutgen::Generation::Newer);

        // No rotation left over from an earlier test of this process.
        overlayGlobals().currentOrientation = overlayGlobals().requestedOrientation = SCREENT_INIT;
        overlay = UIHelperOverlayer::sharedLayerEx();
        ASSERT_NE(overlay, nullptr);
        UIHelperOverlayer::attachToScene(scene);
        director->mainLoop();
    }

    void TearDown() override
    {
        // The overlay of the test may have gone with a scene the test replaced.
        if (UIHelperOverlayer::isInitialized()) UIHelperOverlayer::sharedLayerEx()->ClearPopup();
        scene->removeAllChildren();
        drain();
        FuncAssemble::purge();
        overlayGlobals().currentOrientation = overlayGlobals().requestedOrientation = SCREENT_INIT;
        resetAudioServices();
        ClearCPObjectPool();
        CCTTFTextureManager::releaseTTFTextureManager();
        readertest::LayoutReaderTest::TearDown();
    }

    // Writes the strings of the string table's definitions.
    void strings(const std::vector<std::pair<std::string, std::string>>& entries)
    {
        std::string plist = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n";
        for (const auto& e : entries) plist += "<key>" + e.first + "</key><string>" + e.second + "</string>\n";
        plist += "</dict></plist>\n";
        ASSERT_TRUE(TemplateData::Instance()->stringDefines().LoadDataFromFile(write("strings.plist", plist).c_str()));
    }

    void drain() { engine::CCPoolManager::sharedPoolManager()->pop(); }

    // Runs the scheduler (actions) for that many seconds, in frames of
    // 0.05 s (an action's first frame counts no time).
    void step(float seconds)
    {
        for (float t = 0; t < seconds + 0.05f; t += 0.05f) director->getScheduler()->update(0.05f);
    }

    // A touch that begins and ends on the widget's anchor, through the layer
    // that hosts it.
    void tap(engine::gui::TouchGroup* group, engine::gui::Widget* widget)
    {
        const engine::CCPoint p = widget->getWorldPosition();
        tapAt(group, p.x, p.y);
    }
    void tapAt(engine::gui::TouchGroup* group, float x, float y)
    {
        if (group->ccTouchBegan(at(x, y), nullptr)) group->ccTouchEnded(at(x, y), nullptr);
    }

    static engine::gui::Widget* seek(engine::gui::Widget* root, const char* path)
    {
        return UIHelperOverlayer::seekWidgetByName(root, path).get();
    }

    UILayerEx* overlay = nullptr;
};

} // namespace uifwtest
