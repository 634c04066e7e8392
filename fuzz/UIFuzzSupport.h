#pragma once

// A hidden GL window, the director and the game's shader programs, made once
// per fuzz process, for targets whose objects need textures and programs
// (sprites, rich text). Each input then runs inside an autorelease pool of
// its own, and the object pools are emptied after it.
#include <cstdlib>

#include "Classes/CPObjectPool.h"
#include "Classes/GameShaders.h"
#include "Classes/ui_custom/CCTTFTextureManager.h"
#include "engine/CCDirector.h"
#include "engine/base/CCAutoreleasePool.h"
#include "engine/platform/CCEGLView.h"
#include "engine/platform/linux/CCGLWindow.h"

namespace uifuzz {

inline void check(bool ok)
{
    if (!ok) __builtin_trap();
}

inline void setUpOnce()
{
    static bool ready = false;
    if (ready) return;
    ready = true;
    // At exit, what the game lets go of at shutdown: the glyph cache and the
    // pools (made after the cache's own block, so destroyed before it).
    static struct Shutdown {
        ~Shutdown()
        {
            CCTTFTextureManager::releaseTTFTextureManager();
            ClearCPObjectPool();
        }
    } shutdown;
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    check(engine::CCGLWindow::create("fuzz", 320, 240, false) != nullptr);
    engine::CCEGLView* view = engine::CCEGLView::sharedOpenGLView();
    view->setFrameSize(320, 240);
    view->setDesignResolutionSize(320, 240, engine::kResolutionShowAll);
    engine::CCDirector::sharedDirector()->setOpenGLView(view);
    buildGameShaders();
}

// Runs body inside its own autorelease pool, then lets the pools recycle
// and drop everything the input made.
template <class Body>
void runInput(Body body)
{
    engine::CCPoolManager::sharedPoolManager()->push();
    body();
    engine::CCPoolManager::sharedPoolManager()->pop();
    ClearCPObjectPool();
}

} // namespace uifuzz
