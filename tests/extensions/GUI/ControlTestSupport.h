#pragma once

// Shared by the control tests: a running scene on the hidden test window,
// touches injected through the GL view (as the platform layer sends them), a
// stepped clock, solid-colour sprites, and a target that writes every
// control event it receives into one trace.

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/CCScheduler.h"
#include "engine/base/CCAutoreleasePool.h"
#include "engine/layers_scenes_transitions_nodes/CCScene.h"
#include "engine/script_support/CCScriptSupport.h"
#include "engine/sprite_nodes/CCSprite.h"
#include "engine/sprite_nodes/CCSpriteFrameCache.h"
#include "engine/textures/CCTexture2D.h"
#include "engine/textures/CCTextureCache.h"
#include "extensions/GUI/CCControlExtension/CCControl.h"
#include "tests/engine/SceneTestSupport.h"

namespace controltest {

// The event names as the trace writes them.
inline std::string eventName(unsigned int event)
{
    static const char* names[] = {"down", "dragInside", "dragOutside", "dragEnter", "dragExit",
                                  "upInside", "upOutside", "cancel", "valueChanged"};
    for (int i = 0; i < engine::extension::kControlEventTotalNumber; ++i) {
        if (event == (1u << i)) {
            return names[i];
        }
    }
    return "mask" + std::to_string(event);
}

// Writes "<name> <event>" for each event it is sent.
class EventTrace : public engine::CCObject {
public:
    // With a sink, lines go there (several targets share one trace).
    explicit EventTrace(std::string name = "target", std::vector<std::string>* sink = nullptr)
        : m_name(std::move(name)), m_sink(sink ? sink : &lines)
    {
    }
    void onEvent(engine::CCObject* sender, unsigned int event)
    {
        senders.push_back(sender);
        m_sink->push_back(m_name + " " + eventName(event));
    }
    // Listens to every event of the control.
    void listenTo(engine::extension::CCControl* control, unsigned int events = 0x1FF)
    {
        control->addTargetWithActionForControlEvents(this, cccontrol_selector(EventTrace::onEvent), events);
    }
    std::vector<std::string> take()
    {
        std::vector<std::string> out;
        out.swap(lines);
        return out;
    }
    std::vector<std::string> lines;
    std::vector<engine::CCObject*> senders;

private:
    std::string m_name;
    std::vector<std::string>* m_sink;
};

// A w x h sprite of one colour (0xRRGGBBAA).
inline engine::CCSprite* solidSprite(int w, int h, unsigned int colour = 0xFFFFFFFF)
{
    std::vector<unsigned char> pixels(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = static_cast<unsigned char>(colour >> 24);
        pixels[i + 1] = static_cast<unsigned char>(colour >> 16);
        pixels[i + 2] = static_cast<unsigned char>(colour >> 8);
        pixels[i + 3] = static_cast<unsigned char>(colour);
    }
    engine::CCTexture2D* texture = new engine::CCTexture2D();
    texture->initWithData(pixels.data(), engine::kCCTexture2DPixelFormat_RGBA8888, w, h,
                          engine::CCSize(static_cast<float>(w), static_cast<float>(h)));
    engine::CCSprite* sprite = engine::CCSprite::createWithTexture(texture);
    texture->release();
    return sprite;
}

class ControlSceneTest : public scenetest::GLSceneTest {
protected:
    void SetUp() override
    {
        GLSceneTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        // A flat projection: touch points map to exact design points.
        director->setProjection(engine::kCCDirectorProjection2D);
        scene = engine::CCScene::create();
        director->runWithScene(scene);
        director->mainLoop();
    }
    void TearDown() override
    {
        GLSceneTest::TearDown();
        engine::CCSpriteFrameCache::purgeSharedSpriteFrameCache();
        engine::CCScriptEngineManager::purgeSharedManager();
    }

    // Touch events in GL coordinates (y up); the view takes y down.
    void down(float x, float y) { send(&engine::CCEGLViewProtocol::handleTouchesBegin, x, y); }
    void move(float x, float y) { send(&engine::CCEGLViewProtocol::handleTouchesMove, x, y); }
    void up(float x, float y) { send(&engine::CCEGLViewProtocol::handleTouchesEnd, x, y); }
    void cancel(float x, float y) { send(&engine::CCEGLViewProtocol::handleTouchesCancel, x, y); }
    void tap(float x, float y)
    {
        down(x, y);
        up(x, y);
    }
    void send(void (engine::CCEGLViewProtocol::*event)(int, const int[], const float[], const float[]), float x,
              float y)
    {
        const int id = 0;
        const float vy = 640 - y;
        std::invoke(event, view, 1, &id, &x, &vy);
    }

    // Runs the scheduler (timers and actions) for `seconds` in steps of dt.
    void advance(float seconds, float dt = 0.05f)
    {
        for (float t = 0; t < seconds - dt / 2; t += dt) {
            director->getScheduler()->update(dt);
        }
    }

    // Puts the control on the running scene at (x, y).
    template <class T>
    T* place(T* control, float x, float y)
    {
        control->setPosition(engine::CCPoint(x, y));
        scene->addChild(control);
        return control;
    }

    engine::CCScene* scene = nullptr;
};

} // namespace controltest
