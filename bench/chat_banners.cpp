// Per-frame cost of the chat on the main scene: one pass of the director's
// main loop with all seven loudspeaker banner lanes showing a line (and
// long queues behind them) and the chat widget lent to a screen with a log
// of 50 world lines, beside the same frame without banners and chat (the
// floor the chat adds to). A third case rebuilds the 50-line chat log, which
// every received world line costs, beside making the rich text of the same,
// already composed, text. Offscreen 960x640 window, Mesa's
// software renderer.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include "Classes/CPObjectPool.h"
#include "Classes/DPlayerData.h"
#include "Classes/scene/main/ChatWidget.h"
#include "Classes/scene/main/LayerRoot.h"
#include "Classes/scene/main/SceneMain.h"
#include "Classes/scene/hoverlayer/UIHelperOverlayer.h"
#include "Classes/scene/hoverlayer/UILayerEx.h"
#include "Classes/ui_custom/CCStaticRichText.h"
#include "engine/CCDirector.h"
#include "engine/base/CCAutoreleasePool.h"
#include "engine/platform/CCFileUtils.h"
#include "engine/platform/CCImage.h"
#include "tools/layout/LayoutFileWriter.h"
#include "bench/BenchSupport.h"
#include "bench/MainSceneBench.h"
#include "bench/SampleLayouts.h"

using namespace engine;

namespace {

std::string chatLine(int i, int type)
{
    return "{\"whoid\":" + std::to_string(1000 + i) + ",\"type\":" + std::to_string(type) +
           ",\"who\":\"Player" + std::to_string(i) + "\",\"vip\":" + std::to_string(i % 4) +
           ",\"txt\":\"<c=ffee00>line " + std::to_string(i) + "</> of the chat, with a few more words\"}";
}

void receive(SceneMain* scene, const std::string& json)
{
    rapidjson::Document d;
    d.Parse(json.c_str());
    scene->OnRecvMsgJsonChatInfo(d);
}

// The running main scene, built once; null when something is missing.
SceneMain* setup()
{
    static SceneMain* scene = nullptr;
    static bool ready = false;
    if (ready) return scene;
    ready = true;
    if (!benchsupport::openWindow()) return nullptr;
    CCDirector* director = CCDirector::sharedDirector();
    director->setAnimationInterval(1.0 / 24);

    if (benchsupport::sampleLayoutFolder("chat",
                                         {"main_btn.txt", "main-main.txt", "main-main_H.txt", "chat_widget.txt"})
            .empty())
        return nullptr;

    protocol::game_server::S2C_CharacterData character;
    protocol::game_server::SPlayerBaseData& b = character.playerFullData.playerBaseData;
    b.name = "Bench";
    b.roleId = 42;
    b.level = 30;
    DPlayerData::GetInstance()->InitData(character);

    scene = benchsupport::runMainScene(SCREEN_TWITTERLATORLEFT);
    if (!scene || !LayerRoot::sharedLayerRoot() || !LayerRoot::sharedLayerRoot()->GetChatWidget()) scene = nullptr;
    return scene;
}

// The chat panel lent to a screen over the HUD, and the banners filled:
// every lane busy with 40 more lines waiting.
void fillChat(SceneMain* scene)
{
    static bool filled = false;
    if (filled) return;
    filled = true;
    UILayerEx* host = UILayerEx::create();
    scene->addChild(host, 5);
    LayerRoot::sharedLayerRoot()->SetChatWidgetFather(host, MSS_BATTLE);
    LayerRoot::sharedLayerRoot()->SetChatWidgetChatMode(true);
    for (int i = 0; i < 50; ++i) receive(scene, chatLine(i, 0));
    for (int round = 0; round < 41; ++round) {
        receive(scene, chatLine(round, 3));
        for (int k = 0; k < 2; ++k) receive(scene, chatLine(round * 2 + k, 2));
        for (int k = 0; k < 4; ++k) receive(scene, chatLine(round * 4 + k, 1));
    }
    // The loudspeaker lines of players joined the world list: back to 50
    // plain lines for the log.
    SceneMain::getChatInfoList().clear();
    for (int i = 0; i < 50; ++i) receive(scene, chatLine(i, 0));
}

void runFrames(benchmark::State& state)
{
    CCDirector* director = CCDirector::sharedDirector();
    for (auto _ : state) {
        director->mainLoop();
        UpdateCPObjectPool();
    }
}

void BM_HudFrameAlone(benchmark::State& state)
{
    SceneMain* scene = setup();
    if (!scene) {
        state.SkipWithError("no GL context, no layouts or no chat widget");
        return;
    }
    runFrames(state);
}
BENCHMARK(BM_HudFrameAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FrameWithSevenBannersAndChatLog(benchmark::State& state)
{
    SceneMain* scene = setup();
    if (!scene) {
        state.SkipWithError("no GL context, no layouts or no chat widget");
        return;
    }
    fillChat(scene);
    int busy = 0;
    for (int lane = 0; lane < SceneMain::kBannerLaneCount; ++lane) busy += !scene->GetBannerLane(lane).current.empty();
    state.counters["busy_lanes"] = busy;
    runFrames(state);
}
BENCHMARK(BM_FrameWithSevenBannersAndChatLog)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ChatLogRebuildOf50Lines(benchmark::State& state)
{
    SceneMain* scene = setup();
    if (!scene) {
        state.SkipWithError("no GL context, no layouts or no chat widget");
        return;
    }
    fillChat(scene);
    Chat_Widget* chat = LayerRoot::sharedLayerRoot()->GetChatWidget();
    for (auto _ : state) {
        chat->ShowChatMessage();
        CCPoolManager::sharedPoolManager()->pop();
    }
}
BENCHMARK(BM_ChatLogRebuildOf50Lines)->Unit(benchmark::kMillisecond)->UseRealTime();

// Baseline: the same text, composed once beforehand, made into the log's
// rich text directly: what the rebuild costs beyond drawing the text.
void BM_PrecomposedRichTextOf50Lines(benchmark::State& state)
{
    SceneMain* scene = setup();
    if (!scene) {
        state.SkipWithError("no GL context, no layouts or no chat widget");
        return;
    }
    fillChat(scene);
    const std::string text = Chat_Widget::BuildChatLogText(SceneMain::getChatInfoList(), false);
    for (auto _ : state) {
        UIStaticRichText* rich = UIStaticRichText::createWithString(text.c_str(), 501, 3);
        benchmark::DoNotOptimize(rich);
        CCPoolManager::sharedPoolManager()->pop();
    }
}
BENCHMARK(BM_PrecomposedRichTextOf50Lines)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
