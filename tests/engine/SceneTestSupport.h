#pragma once

// Scenes for tests: a fixture with a hidden 960x640 GL window, the GL view
// at a 960x640 show-all design and the director drawing into it; nodes that
// write what happens to them into one trace; a node that fills its box with
// a colour; and pixel read-back.

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/AddressSanitizerBuild.h"
#include "tests/support/SteppedClock.h"

#include "engine/CCDirector.h"
#include "engine/base/CCAutoreleasePool.h"
#include "engine/base_nodes/CCNode.h"
#include "engine/layers_scenes_transitions_nodes/CCScene.h"
#include "engine/platform/CCEGLView.h"
#include "engine/platform/CCGL.h"
#include "engine/platform/linux/CCGLWindow.h"
#include "engine/script_support/CCScriptSupport.h"
#include "engine/shaders/CCGLProgram.h"
#include "engine/shaders/CCShaderCache.h"
#include "engine/shaders/ccGLStateCache.h"

namespace scenetest {

// What the trace nodes report, in order.
inline std::vector<std::string>& trace()
{
    static std::vector<std::string> lines;
    return lines;
}

inline std::vector<std::string> takeTrace()
{
    std::vector<std::string> out;
    out.swap(trace());
    return out;
}

// A node that reports its drawing, life-cycle calls and destruction.
template <class Base>
class Traced : public Base {
public:
    explicit Traced(std::string name) : m_name(std::move(name)) {}
    ~Traced() override { trace().push_back(m_name + " destroyed"); }

    void draw() override
    {
        trace().push_back(m_name + " draw");
        Base::draw();
    }
    void onEnter() override
    {
        trace().push_back(m_name + " onEnter");
        Base::onEnter();
        if (onEnterHook) {
            onEnterHook();
        }
    }
    void onEnterTransitionDidFinish() override
    {
        trace().push_back(m_name + " onEnterTransitionDidFinish");
        Base::onEnterTransitionDidFinish();
    }
    void onExitTransitionDidStart() override
    {
        trace().push_back(m_name + " onExitTransitionDidStart");
        Base::onExitTransitionDidStart();
    }
    void onExit() override
    {
        trace().push_back(m_name + " onExit");
        Base::onExit();
    }
    void cleanup() override
    {
        trace().push_back(m_name + " cleanup");
        Base::cleanup();
    }

    const std::string& name() const { return m_name; }
    std::function<void()> onEnterHook;

private:
    std::string m_name;
};

typedef Traced<engine::CCNode> TraceNode;

class TraceScene : public Traced<engine::CCScene> {
public:
    explicit TraceScene(std::string name) : Traced<engine::CCScene>(std::move(name)) { init(); }
    // Autoreleased, like every create().
    static TraceScene* create(const std::string& name)
    {
        TraceScene* scene = new TraceScene(name);
        scene->autorelease();
        return scene;
    }
};

inline TraceNode* traceNode(const std::string& name)
{
    TraceNode* node = new TraceNode(name);
    node->autorelease();
    return node;
}

// Fills its box (0, 0, width, height) with one colour, through the
// position-colour program and the GL state cache.
class ColorQuad : public engine::CCNodeRGBA {
public:
    static ColorQuad* create(engine::ccColor3B color, float width, float height)
    {
        ColorQuad* quad = new ColorQuad();
        quad->init();
        quad->setColor(color);
        quad->setContentSize(engine::CCSize(width, height));
        quad->setShaderProgram(engine::CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionColor));
        quad->autorelease();
        return quad;
    }

    void draw() override
    {
        ++draws;
#if TEST_UNDER_ASAN
        // Mesa's software renderer keeps two small blocks from the first draw
        // with a program to the end of the process; they are the driver's.
        __lsan::ScopedDisabler driverAllocations;
#endif
        const engine::CCSize& s = getContentSize();
        const GLfloat vertices[8] = {0, 0, s.width, 0, 0, s.height, s.width, s.height};
        GLfloat colors[16];
        const engine::ccColor3B& c = getDisplayedColor();
        for (int i = 0; i < 4; ++i) {
            colors[i * 4 + 0] = c.r / 255.0f;
            colors[i * 4 + 1] = c.g / 255.0f;
            colors[i * 4 + 2] = c.b / 255.0f;
            colors[i * 4 + 3] = getDisplayedOpacity() / 255.0f;
        }
        engine::CCGLProgram* program = getShaderProgram();
        program->use();
        program->setUniformsForBuiltins();
        engine::ccGLBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        engine::ccGLEnableVertexAttribs(engine::kCCVertexAttribFlag_Position | engine::kCCVertexAttribFlag_Color);
        CC_GL(VertexAttribPointer)(engine::kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, vertices);
        CC_GL(VertexAttribPointer)(engine::kCCVertexAttrib_Color, 4, GL_FLOAT, GL_FALSE, 0, colors);
        CC_GL(DrawArrays)(GL_TRIANGLE_STRIP, 0, 4);
        CC_INCREMENT_GL_DRAWS(1);
    }

    int draws = 0;
};

using testsupport::setTimeval;

struct Pixel {
    int r, g, b;
    bool operator==(const Pixel& o) const { return r == o.r && g == o.g && b == o.b; }
};

inline void PrintTo(const Pixel& p, std::ostream* os)
{
    *os << "(" << p.r << ", " << p.g << ", " << p.b << ")";
}

// The colour at (x, y) of the frame being drawn, in pixels from the bottom
// left. RGB565 frames keep 5 or 6 bits per channel, so the values are
// rounded to the nearest of 0, 128 and 255 (the colours the tests use).
inline Pixel readPixel(int x, int y)
{
    unsigned char rgba[4] = {0, 0, 0, 0};
    CC_GL(ReadPixels)(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    auto snap = [](int v) { return v < 64 ? 0 : (v < 192 ? 128 : 255); };
    return Pixel{snap(rgba[0]), snap(rgba[1]), snap(rgba[2])};
}

const Pixel kRed{255, 0, 0};
const Pixel kGreen{0, 255, 0};
const Pixel kBlue{0, 0, 255};
const Pixel kBlack{0, 0, 0};

// The director on a hidden window with a 960x640 show-all design.
class GLSceneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = engine::CCGLWindow::create("scene test", 960, 640, false);
        ASSERT_NE(window, nullptr) << "no GL ES 2.0 context (offscreen driver)";
        view = engine::CCEGLView::sharedOpenGLView();
        view->setFrameSize(960, 640);
        view->setDesignResolutionSize(960, 640, engine::kResolutionShowAll);
        director = engine::CCDirector::sharedDirector();
        director->setOpenGLView(view);
        trace().clear();
    }

    void TearDown() override
    {
        if (engine::CCDirector* d = engine::CCDirector::existingDirector()) {
            d->purgeDirector();
        }
        engine::CCGLWindow::destroy();
        trace().clear();
    }

    engine::CCGLWindow* window = nullptr;
    engine::CCEGLView* view = nullptr;
    engine::CCDirector* director = nullptr;
};

// The director running an empty scene, which the test fills; the script
// engine manager goes with the director at the end.
class RunningSceneTest : public GLSceneTest {
protected:
    void SetUp() override
    {
        GLSceneTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        scene = engine::CCScene::create();
        director->runWithScene(scene);
        director->mainLoop();
    }
    void TearDown() override
    {
        GLSceneTest::TearDown();
        engine::CCScriptEngineManager::purgeSharedManager();
    }

    engine::CCScene* scene = nullptr;
};

} // namespace scenetest
