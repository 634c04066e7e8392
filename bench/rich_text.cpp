// Cost of a 2,000-character rich text of the kind item tips and chat show:
// Chinese and Latin mixed, with colour, size and centring tags and line
// feeds, wrapped at 600 points, at 25 points in the shared glyph cache, on a
// hidden 960x640 window (Mesa's software renderer draws).
//
//   Layout/warm   setString of the text again: the characters are in the
//                 cache already, so parsing, measuring and placing only.
//   Layout/cold   setString of texts whose Chinese characters the cache
//                 does not hold (two texts of disjoint characters in turn):
//                 every distinct one is rasterised into the atlases, as when
//                 a dialog opens with a text of new characters.
//   Draw          one frame of a scene showing the text (the node's own
//                 draw calls, one per atlas it uses).
//   LayoutAndDraw a new text set and drawn in the same frame.
#include <cstdlib>
#include <string>

#include <benchmark/benchmark.h>

#include "Classes/CPObjectPool.h"
#include "Classes/GameShaders.h"
#include "Classes/ui_custom/CCStaticRichText.h"
#include "engine/CCDirector.h"
#include "engine/base/CCAutoreleasePool.h"
#include "engine/layers_scenes_transitions_nodes/CCScene.h"
#include "bench/BenchSupport.h"

using namespace engine;

namespace {

const int kCharacters = 2000;

std::string utf8(unsigned int cp)
{
    std::string s;
    if (cp < 0x80) {
        s += char(cp);
    } else {
        s += char(0xE0 | (cp >> 12));
        s += char(0x80 | ((cp >> 6) & 0x3F));
        s += char(0x80 | (cp & 0x3F));
    }
    return s;
}

// 2,000 visible characters: runs of 20 Chinese characters (from 300
// distinct ones) and Latin words, with a tag every few runs and a line feed
// now and then.
std::string makeText(int* visible, unsigned int firstCharacter = 0x4E00)
{
    static const char* const words[] = {"Sword", "of", "the", "Ancients", "+12", "damage", "x100", "gold"};
    std::string text;
    int count = 0, run = 0;
    unsigned int next = 0;
    while (count < kCharacters) {
        switch (run % 6) {
        case 0: text += "<c=ffcc00>"; break;
        case 2: text += "<s=30>"; break;
        case 4: text += "<ac>"; break;
        default: break;
        }
        for (int i = 0; i < 20 && count < kCharacters; ++i, ++count) text += utf8(firstCharacter + (next++ * 37) % 300 * 7);
        for (const char* w : words) {
            if (count >= kCharacters) break;
            for (const char* c = w; *c && count < kCharacters; ++c, ++count) text += *c;
            if (count < kCharacters) {
                text += ' ';
                ++count;
            }
        }
        if (run % 6 == 0 || run % 6 == 2 || run % 6 == 4) text += "</>";
        if (run % 5 == 4) text += "\\n";
        ++run;
    }
    *visible = count;
    return text;
}

bool setUp()
{
    static bool ready = false;
    if (!ready) {
        if (!benchsupport::openWindow()) return false;
        buildGameShaders();
        ready = true;
    }
    return true;
}

CCStaticRichText* makeNode(const std::string& text)
{
    CCStaticRichText* node = CCStaticRichText::createWithString("", "simhei", 25);
    node->setMaxLineWidth(600);
    node->setString(text);
    node->retain();
    return node;
}

void BM_RichTextLayout(benchmark::State& state)
{
    if (!setUp()) {
        state.SkipWithError("no GL window");
        return;
    }
    const bool warm = state.range(0) != 0;
    int visible = 0;
    const std::string texts[2] = {makeText(&visible), makeText(&visible, 0x6E00)};
    CCPoolManager::sharedPoolManager()->push();
    CCStaticRichText* node = makeNode(texts[0]);
    unsigned int turn = 0;
    for (auto _ : state) {
        if (!warm) ++turn;
        benchmark::DoNotOptimize(node->setString(texts[turn % 2]));
    }
    state.SetLabel(warm ? "warm" : "cold");
    state.counters["characters"] = visible;
    state.counters["atlases"] = static_cast<double>(node->texGroups().size());
    state.SetItemsProcessed(state.iterations() * visible);
    node->release();
    CCPoolManager::sharedPoolManager()->pop();
    ClearCPObjectPool();
}
BENCHMARK(BM_RichTextLayout)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void runScene(benchmark::State& state, bool relayout)
{
    if (!setUp()) {
        state.SkipWithError("no GL window");
        return;
    }
    int visible = 0;
    const std::string text = makeText(&visible);
    CCPoolManager::sharedPoolManager()->push();
    CCScene* scene = CCScene::create();
    CCStaticRichText* node = makeNode(text);
    node->setAnchorPoint(CCPoint(0, 1));
    node->setPosition(CCPoint(20, 620));
    scene->addChild(node);
    CCDirector* director = CCDirector::sharedDirector();
    if (director->getRunningScene()) director->replaceScene(scene);
    else director->runWithScene(scene);
    director->drawScene();
    for (auto _ : state) {
        if (relayout) node->setString(text);
        director->drawScene();
    }
    state.counters["characters"] = visible;
    state.SetItemsProcessed(state.iterations() * visible);
    node->release();
    CCPoolManager::sharedPoolManager()->pop();
}

void BM_RichTextDraw(benchmark::State& state)
{
    runScene(state, false);
}
BENCHMARK(BM_RichTextDraw)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_RichTextLayoutAndDraw(benchmark::State& state)
{
    runScene(state, true);
}
BENCHMARK(BM_RichTextLayoutAndDraw)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
