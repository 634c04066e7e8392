#pragma once

// Drawing tests: a node that runs a drawing function in the scene, a
// notification node that reads pixels of the frame before the swap, and a
// hook that copies the client-memory vertices of every DrawArrays call.

#include <functional>
#include <vector>

#include <algorithm>
#include <string>

#include "tests/support/AddressSanitizerBuild.h"

#include "engine/base/ccTypes.h"
#include "engine/draw_nodes/CCDrawingPrimitives.h"
#include "tests/engine/SceneTestSupport.h"
#include "tests/support/GLRecorder.h"

namespace drawtest {

// How many recorded calls read exactly `call`, e.g. "DrawArrays(0x0004, 0, 6)".
inline int countCalls(const testsupport::GLRecorder& gl, const std::string& call)
{
    return static_cast<int>(std::count(gl.calls().begin(), gl.calls().end(), call));
}

// Runs `body` as its draw().
class DrawFn : public engine::CCNode {
public:
    static DrawFn* create(std::function<void()> body)
    {
        DrawFn* node = new DrawFn();
        node->init();
        node->m_body = std::move(body);
        node->autorelease();
        return node;
    }
    void draw() override { m_body(); }

private:
    std::function<void()> m_body;
};

// Reads the given pixels of the frame being drawn, after the scene.
class Readback : public engine::CCNode {
public:
    void visit() override
    {
        pixels.clear();
        for (const engine::CCPoint& p : points) {
            pixels.push_back(scenetest::readPixel(static_cast<int>(p.x), static_cast<int>(p.y)));
        }
    }
    std::vector<engine::CCPoint> points;
    std::vector<scenetest::Pixel> pixels;
};

// While alive, every DrawArrays call with two-float positions from client
// memory leaves a copy of its vertices in `draws` (stacked on whatever the
// table holds, such as a GL recorder).
class VertexCapture {
public:
    struct Draw {
        GLenum mode;
        std::vector<engine::ccVertex2F> vertices;
    };

    VertexCapture() : m_saved(engine::g_ccGL)
    {
        s_active = this;
        engine::g_ccGL.VertexAttribPointer = [](GLuint index, GLint size, GLenum type, GLboolean norm, GLsizei stride,
                                                const void* pointer) {
            if (index == 0) {
                s_active->m_position = (size == 2 && type == GL_FLOAT && stride == 0) ? pointer : nullptr;
            }
            s_active->m_saved.VertexAttribPointer(index, size, type, norm, stride, pointer);
        };
        engine::g_ccGL.DrawArrays = [](GLenum mode, GLint first, GLsizei count) {
            Draw draw{mode, {}};
            if (s_active->m_position) {
                const engine::ccVertex2F* v = static_cast<const engine::ccVertex2F*>(s_active->m_position);
                draw.vertices.assign(v + first, v + first + count);
            }
            s_active->draws.push_back(draw);
            s_active->m_saved.DrawArrays(mode, first, count);
        };
    }
    ~VertexCapture()
    {
        engine::g_ccGL = m_saved;
        s_active = nullptr;
    }
    VertexCapture(const VertexCapture&) = delete;
    VertexCapture& operator=(const VertexCapture&) = delete;

    std::vector<Draw> draws;

private:
    static inline VertexCapture* s_active = nullptr;
    engine::CCGLFunctions m_saved;
    const void* m_position = nullptr;
};

// The director on a hidden 960x640 window; frame() draws one frame of the
// scene with the readback on top.
class DrawingTest : public scenetest::GLSceneTest {
protected:
    void SetUp() override
    {
        GLSceneTest::SetUp();
        {
            // Mesa's software renderer keeps two small blocks from the first
            // draw to the end of the process; they are the driver's, so that
            // draw happens here, out of the leak report.
#if TEST_UNDER_ASAN
            __lsan::ScopedDisabler driverAllocations;
#endif
            engine::ccDrawPoint(engine::CCPoint(-10, -10));
            CC_GL(Finish)();
        }
        scene = engine::CCScene::create();
        readback = new Readback();
        director->setNotificationNode(readback);
        readback->release();
        director->runWithScene(scene);
    }
    void frame() { director->mainLoop(); }
    // The pixel at (x, y) after one frame.
    std::vector<scenetest::Pixel> pixelsAfterFrame(std::vector<engine::CCPoint> points)
    {
        readback->points = std::move(points);
        frame();
        return readback->pixels;
    }

    engine::CCScene* scene = nullptr;
    Readback* readback = nullptr;
};

} // namespace drawtest
