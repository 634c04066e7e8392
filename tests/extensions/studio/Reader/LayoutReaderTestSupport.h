#pragma once

// Layout reader tests: a running scene, a temporary folder that holds the
// layouts written by the layout tool (with their sprite sheets) beside the
// images, character map and bitmap font of the widget tests, and the
// loaded roots kept alive until the test ends.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/base/CCAutoreleasePool.h"
#include "engine/platform/CCImage.h"
#include "extensions/studio/Action/UIActionManager.h"
#include "extensions/studio/GUI/System/UIHelper.h"
#include "extensions/studio/Json/DictionaryHelper.h"
#include "extensions/studio/Reader/GUIReader.h"
#include "tests/extensions/studio/gui/WidgetImages.h"
#include "tests/extensions/studio/gui/WidgetTestSupport.h"
#include "tools/layout/LayoutFileWriter.h"

namespace readertest {

class LayoutReaderTest : public widgettest::WidgetSceneTest {
protected:
    void SetUp() override
    {
        widgettest::WidgetSceneTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        red = images.solid("red.png", 8, 4, 0xFF0000FF);
        dir = red.substr(0, red.find_last_of('/') + 1);
        images.charMap();
        images.blockFont();
    }
    void TearDown() override
    {
        for (engine::CCObject* root : roots) {
            root->release();
        }
        engine::extension::GUIReader::purge();
        engine::extension::ActionManager::purge();
        engine::extension::setLanguagePack(nullptr);
        engine::extension::DictionaryHelper::purgeDictionaryHelper();
        for (const std::string& file : written) {
            std::remove(file.c_str());
        }
        widgettest::WidgetSceneTest::TearDown();
    }

    // Writes a file into the test folder; answers its path.
    std::string write(const std::string& name, const std::string& bytes)
    {
        const std::string path = dir + name;
        std::ofstream out(path, std::ios::binary);
        out << bytes;
        written.push_back(path);
        return path;
    }

    // Writes the layout of a description in one generation, with its
    // sheets; answers its path (<name>.json or <name>_old.json).
    std::string layout(const std::string& description, layoutgen::Generation g)
    {
        const layoutgen::Description d = layoutgen::parseDescription(description);
        for (const layoutgen::Sheet& sheet : d.sheets) {
            write(sheet.name + ".plist", layoutgen::writeSheetPlist(sheet, sheet.name + ".png"));
            const std::vector<unsigned char> pixels = layoutgen::sheetPixels(sheet.layout);
            images.png(sheet.name + ".png", std::max(1, sheet.layout.width), std::max(1, sheet.layout.height),
                       [&](int x, int y) {
                           const unsigned char* p = &pixels[(static_cast<size_t>(y) * sheet.layout.width + x) * 4];
                           return (unsigned(p[0]) << 24) | (unsigned(p[1]) << 16) | (unsigned(p[2]) << 8) | p[3];
                       });
        }
        const bool older = g == layoutgen::Generation::Older;
        return write(d.name + (older ? "_old.json" : ".json"), layoutgen::writeLayout(d, g));
    }

    // Reads a layout; the root (or null) stays alive until the test ends.
    engine::gui::Widget* load(const std::string& path)
    {
        engine::gui::Widget* root = engine::extension::GUIReader::shareReader()->widgetFromJsonFile(path.c_str());
        if (root) {
            root->retain();
            roots.push_back(root);
        }
        return root;
    }

    static engine::gui::Widget* find(engine::gui::Widget* root, const char* name)
    {
        return root ? engine::gui::UIHelper::seekWidgetByName(root, name) : nullptr;
    }

    widgettest::WidgetImages images;
    std::string red;
    std::string dir;
    std::vector<std::string> written;
    std::vector<engine::CCObject*> roots;
};

} // namespace readertest
