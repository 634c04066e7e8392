// The layout file reader: any bytes, and mutations of real layouts of both
// generations, give a widget tree or a refusal with a log line, never a
// crash; a tree that comes back is whole (its widgets are widgets, nested
// no deeper than the reader accepts) and goes with its autorelease pool.
// The layouts read from a folder that holds a real sprite sheet, so that
// mutated layouts still find frames and images.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "engine/CCDirector.h"
#include "engine/base/CCAutoreleasePool.h"
#include "engine/platform/CCEGLView.h"
#include "engine/platform/CCImage.h"
#include "engine/platform/linux/CCGLWindow.h"
#include "extensions/studio/Action/UIActionManager.h"
#include "extensions/studio/Reader/GUIReader.h"
#include "tools/layout/LayoutFileWriter.h"

namespace {

void check(bool ok)
{
    if (!ok) {
        __builtin_trap();
    }
}

// The folder the layouts are read from, with the sample sheet in it.
const std::string& folder()
{
    static std::string dir;
    if (!dir.empty()) {
        return dir;
    }
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    engine::CCGLWindow* window = engine::CCGLWindow::create("layout fuzz", 480, 320, false);
    check(window != nullptr);
    engine::CCEGLView* view = engine::CCEGLView::sharedOpenGLView();
    view->setFrameSize(480, 320);
    view->setDesignResolutionSize(480, 320, engine::kResolutionShowAll);
    engine::CCDirector::sharedDirector()->setOpenGLView(view);

    char pattern[] = "/tmp/fuzz-layout-XXXXXX";
    check(mkdtemp(pattern) != nullptr);
    dir = std::string(pattern) + "/";
    const layoutgen::Description d = layoutgen::parseDescription(
        "layout sample\nsheet showcase0 btn_normal.png=48x20 btn_pressed.png=48x20 icon.png=16x16 bar.png=64x8 "
        "ball.png=12x12\nPanel root\n");
    const layoutgen::Sheet& sheet = d.sheets.front();
    std::ofstream(dir + "showcase0.plist") << layoutgen::writeSheetPlist(sheet, "showcase0.png");
    std::vector<unsigned char> pixels = layoutgen::sheetPixels(sheet.layout);
    engine::CCImage* image = new engine::CCImage();
    check(image->initWithImageData(pixels.data(), static_cast<int>(pixels.size()), engine::CCImage::kFmtRawData,
                                   sheet.layout.width, sheet.layout.height, 8) &&
          image->saveToFile((dir + "showcase0.png").c_str(), false) &&
          image->saveToFile((dir + "red.png").c_str(), false));
    image->release();
    return dir;
}

int depthOf(engine::gui::Widget* widget)
{
    int deepest = 0;
    engine::CCObject* child = nullptr;
    CCARRAY_FOREACH(widget->getChildren(), child)
    {
        engine::gui::Widget* w = dynamic_cast<engine::gui::Widget*>(child);
        check(w != nullptr);
        check(w->getParent() != nullptr);
        const int d = depthOf(w);
        deepest = d > deepest ? d : deepest;
    }
    return deepest + 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = folder() + "input.json";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    engine::gui::Widget* root = engine::extension::GUIReader::shareReader()->widgetFromJsonFile(path.c_str());
    if (root) {
        check(root->getParent() == nullptr);
        // Scroll views hold their children one level down, in their inner
        // container.
        check(depthOf(root) <= 2 * engine::extension::WidgetPropertiesReader::kMaxDepth + 1);
    }
    engine::extension::ActionManager::purge();
    engine::CCPoolManager::sharedPoolManager()->pop();
    return 0;
}
