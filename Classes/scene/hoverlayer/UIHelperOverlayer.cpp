/*
 * Implements the static side of UIHelperOverlayer over the OverlayGlobals block in g_overlay,
 * which is created on first access and records the game clock's zero point when it is built.
 * sharedOverlayer builds the overlay lazily and attachToScene moves it from scene to scene.
 * Texture release and restore walk a subtree with functors that act only on nodes implementing
 * CCCacheProtocol. Widget lookup splits a path with StrReader, searches each segment under the
 * previous match, and logs a miss together with the layout name when the touch hub exists.
 */
#include "Classes/scene/hoverlayer/UIHelperOverlayer.h"

#include <cstring>
#include <string>

#include "Classes/AppDelegate.h"
#include "Classes/gdefine.h"
#include "Classes/utility/StrReader.h"
#include "Classes/scene/hoverlayer/FuncAssemble.h"
#include "engine/platform/CCCommon.h"
#include "Classes/scene/hoverlayer/ImplHelperOverlayer.h"
#include "Classes/scene/hoverlayer/UIUtility.h"
#include "engine/CCDirector.h"
#include "engine/CCProtocols.h"
#include "engine/layers_scenes_transitions_nodes/CCScene.h"
#include "engine/platform/CCTime.h"
#include "extensions/studio/GUI/System/UIHelper.h"

using namespace engine;

namespace {

// created() tells whether the block exists without building it; get() builds it on first use.
gdefine<OverlayGlobals> g_overlay;

// Seconds as a double with the microseconds as a fraction: tv_sec 100 and tv_usec 250000 give
// 100.25.
double wallSeconds()
{
    cc_timeval now;
    CCTime::gettimeofdayCC(&now, nullptr);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_usec) / 1e6;
}

struct DisposeFunctor : TraverseFunctor {
    void operator()(CCCopying* node) override
    {
        // The dynamic_cast skips every node that does not implement CCCacheProtocol; the traversal
        // still visits its descendants.
        if (auto* cache = dynamic_cast<CCCacheProtocol*>(node)) cache->dispose();
    }
};

struct RestoreFunctor : TraverseFunctor {
    void operator()(CCCopying* node) override
    {
        if (auto* cache = dynamic_cast<CCCacheProtocol*>(node)) cache->restore();
    }
};

} // namespace

// The zero point is taken when the block is built, so GetGameTime counts from the block's first
// use, not from the overlay's creation.
OverlayGlobals::OverlayGlobals() : startTime(wallSeconds()) {}

OverlayGlobals& overlayGlobals()
{
    return *g_overlay.get();
}

OverlayGlobals* existingOverlayGlobals()
{
    // Never builds the block, so code that runs during teardown can ask for it without bringing it
    // back.
    return g_overlay.created() ? g_overlay.get() : nullptr;
}

// ---- UIHelperOverlayer statics ---------------------------------------------------

UIHelperOverlayer* UIHelperOverlayer::sharedOverlayer()
{
    OverlayGlobals& g = overlayGlobals();
    // While the overlay's destructor runs, g.overlay is already null; without this check a caller
    // would build a second overlay on top of the dying one.
    if (!g.overlay && g.closing) {
        CCLog("overlay: asked for while it is being destroyed; nothing is shown on it");
        return nullptr;
    }
    if (!g.overlay) {
        ImplHelperOverlayer* overlay = new ImplHelperOverlayer();
        // Stored before init, so a sharedOverlayer call made from inside init returns this overlay
        // instead of building another.
        g.overlay = overlay;
        if (!overlay->init()) {
            g.overlay = nullptr;
            // Not autoreleased yet, so a plain delete is the only release the failed overlay
            // needs.
            delete overlay;
            return nullptr;
        }
        // g.overlay holds no reference of its own; the overlay stays alive through the parent
        // attachToScene gives it.
        overlay->autorelease();
    }
    return g.overlay;
}

UILayerEx* UIHelperOverlayer::sharedLayerEx()
{
    // Called only to build the overlay if needed; the pointer comes from the block, which is null
    // when building failed.
    sharedOverlayer();
    return overlayGlobals().overlay;
}

bool UIHelperOverlayer::isInitialized()
{
    return g_overlay.created() && g_overlay->overlay;
}

void UIHelperOverlayer::attachToScene(CCScene* scene)
{
    // Reads the block only when it exists, so attaching never builds it.
    ImplHelperOverlayer* overlay = g_overlay.created() ? g_overlay->overlay : nullptr;
    if (!overlay || !scene) return;
    // The extra retain keeps the overlay alive between leaving its old parent and joining the new
    // scene; cleanup false keeps its running actions.
    overlay->retain();
    overlay->removeFromParentAndCleanup(false);
    scene->addChild(overlay, 1000);
    overlay->release();
}

bool UIHelperOverlayer::IsScreenLandscape()
{
    // Orientations 0..3: 1 and 3 count as landscape, and 2 and 3 as inverse, so 3 is both.
    return overlayGlobals().currentOrientation % 2 != 0;
}

bool UIHelperOverlayer::IsScreenInverse()
{
    return overlayGlobals().currentOrientation > 1;
}

double UIHelperOverlayer::GetGameTime()
{
    // If the block was built at wall time 100.0 and it is now 160.5, the result is 60.5.
    return wallSeconds() - overlayGlobals().startTime;
}

void UIHelperOverlayer::TraverseDispose(CCNode* node)
{
    DisposeFunctor dispose;
    TraverseAll(node, dispose);
}

void UIHelperOverlayer::TraverseRestore(CCNode* node)
{
    RestoreFunctor restore;
    TraverseAll(node, restore);
}

gui::WidgetPtr UIHelperOverlayer::seekWidgetByName(gui::Widget* root, const char* path)
{
    // A null or empty path returns an empty pointer and logs nothing.
    if (!path || !*path) return gui::WidgetPtr();
    StrReader reader(path);
    const unsigned int count = reader.SplitCount();
    gui::Widget* widget = root;
    // A single segment goes to the library lookup as a whole path, with no splitting.
    if (count <= 1) {
        widget = gui::UIHelper::seekWidgetByName(root, path);
    } else {
        std::string name;
        for (unsigned int i = 0; i < count && widget; ++i) {
            name.clear();
            // name is cleared first so each segment is read into an empty string; the loop stops
            // at the first segment that is not found.
            reader.Get(name, nullptr);
            widget = gui::UIHelper::seekWidgetByName(widget, name.c_str());
        }
    }
    // For "panel:btn_ok", panel is searched under root and btn_ok under panel; a miss at either
    // step lands here. A miss under a null root is not logged.
    if (!widget && root) logMissingWidget(root, path);
    return gui::WidgetPtr(widget);
}

void UIHelperOverlayer::logMissingWidget(gui::Widget* root, const char* path)
{
    // A name a screen asks for that its layout does not have: the layout
    // file is out of date with the screen, or the name is misspelt.
    const char* layout = FuncAssemble::existing() ? FuncAssemble::existing()->GetRootWidgetJsonameFromSubWidget(root)
                                                  : nullptr;
    // "?" stands for the layout when the touch hub does not exist or cannot name the root's
    // layout.
    CCLog("layout \"%s\" has no widget \"%s\" (under \"%s\")", layout ? layout : "?", path, root->getName());
}
