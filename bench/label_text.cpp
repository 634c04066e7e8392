// Labels per frame, on a hidden 960x640 window (Mesa; glFinish ends every
// frame so the GPU's share counts the same way everywhere):
//  - a 200-character bitmap-font label whose text changes every frame
//    (layout of 200 glyph sprites, their quads, one draw call), beside the
//    same label drawn without a change (the baseline): "change_per_still";
//  - a system-font label that does not change, beside a plain sprite
//    showing the same texture (the baseline): "label_per_sprite", which
//    should stay near 1, since an unchanged label renders nothing.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/CCDirector.h"
#include "engine/base/CCAutoreleasePool.h"
#include "engine/label_nodes/CCLabelBMFont.h"
#include "engine/label_nodes/CCLabelTTF.h"
#include "engine/platform/CCGL.h"
#include "engine/platform/CCImage.h"
#include "engine/sprite_nodes/CCSprite.h"
#include "bench/BenchSupport.h"

using namespace engine;

namespace {

bool setUp()
{
    // The window is opened once, on the first call; every later call returns that first result, so
    // a failed open is never retried.
    static bool ready = benchsupport::openWindow();
    return ready;
}

// A font of the ten digits, 8 x 12 cells on a 128 x 16 page, written once
// to a temporary folder.
const std::string& digitFont()
{
    // The lambda runs once, on the first call. An empty path means the temporary folder could not
    // be made, and both callers test for that before use.
    static std::string path = [] {
        char folder[] = "/tmp/label-bench-XXXXXX";
        if (!mkdtemp(folder)) {
            return std::string();
        }
        const std::string dir = folder;
        std::vector<unsigned char> pixels(128 * 16 * 4, 0xff);
        CCImage* image = new CCImage();
        // The page is 128 x 16 pixels with four bytes each, every byte 0xff, at 8 bits per
        // component.
        image->initWithImageData(pixels.data(), static_cast<int>(pixels.size()), CCImage::kFmtRawData, 128, 16, 8);
        image->saveToFile((dir + "/digits.png").c_str(), false);
        image->release();
        // Each character line below puts digit d at x = d * 12, so the last digit, 9, spans x 108
        // to 116, inside the 128-wide page.
        std::string fnt = "info face=\"Digits\" size=12 padding=0,0,0,0\n"
                          "common lineHeight=14 base=12 scaleW=128 scaleH=16 pages=1\n"
                          "page id=0 file=\"digits.png\"\nchars count=10\n";
        for (int d = 0; d < 10; ++d) {
            char line[160];
            std::snprintf(line, sizeof line,
                          "char id=%d x=%d y=0 width=8 height=12 xoffset=0 yoffset=1 xadvance=9 page=0\n", '0' + d,
                          d * 12);
            fnt += line;
        }
        FILE* out = std::fopen((dir + "/digits.fnt").c_str(), "w");
        if (out) {
            std::fwrite(fnt.data(), 1, fnt.size(), out);
            std::fclose(out);
        }
        return dir + "/digits.fnt";
    }();
    return path;
}

// Two 200-digit texts in turns.
std::string digits(int frame)
{
    std::string text;
    for (int i = 0; i < 200; ++i) {
        // Each position holds (i * 7 + frame) % 10, so texts for two consecutive frames differ at
        // every position: at i = 0, frame 1 gives '1' and frame 2 gives '2'.
        text += static_cast<char>('0' + (i * 7 + frame) % 10);
    }
    return text;
}

CCLabelBMFont* makeFontLabel()
{
    // 900 is the label's line width, which is wide enough for 200 glyphs of advance 9 to lay out
    // as 1,800 points across two lines.
    CCLabelBMFont* label = CCLabelBMFont::create(digits(0).c_str(), digitFont().c_str(), 900, kCCTextAlignmentLeft);
    label->retain();
    label->setPosition(CCPoint(480, 320));
    // The retain keeps the label alive when the pool is popped, which drops the autorelease from
    // create. The caller owns the label and must release it.
    CCPoolManager::sharedPoolManager()->pop();
    return label;
}

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

void BM_BMFontLabelChangeVsStill(benchmark::State& state)
{
    if (!setUp() || digitFont().empty()) {
        state.SkipWithError("no GL window or font");
        return;
    }
    CCLabelBMFont* changing = makeFontLabel();
    CCLabelBMFont* still = makeFontLabel();
    // Both texts are built before the loop, so building strings is not part of the timed frames.
    const std::string texts[2] = {digits(1), digits(2)};
    double changeSeconds = 0, stillSeconds = 0;
    int frame = 0;
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        still->visit();
        // glFinish waits for the GPU, so each interval holds that label's drawing and not work
        // queued from earlier.
        CC_GL(Finish)();
        const Clock::time_point t1 = Clock::now();
        // frame goes 1, 2, 3…, so the index alternates 1, 0, 1. Each call therefore swaps in a
        // text different from the current one.
        changing->setString(texts[++frame % 2].c_str());
        changing->visit();
        CC_GL(Finish)();
        const Clock::time_point t2 = Clock::now();
        stillSeconds += seconds(t0, t1);
        changeSeconds += seconds(t1, t2);
    }
    const double frames = static_cast<double>(state.iterations());
    // Without any timed still frames the ratio would divide by zero, so no counter is set.
    if (stillSeconds > 0) {
        state.counters["still_us"] = stillSeconds / frames * 1e6;
        state.counters["change_us"] = changeSeconds / frames * 1e6;
        state.counters["change_per_still"] = changeSeconds / stillSeconds;
    }
    changing->release();
    still->release();
}
BENCHMARK(BM_BMFontLabelChangeVsStill)->Unit(benchmark::kMicrosecond);

void BM_StillTTFLabelVsSprite(benchmark::State& state)
{
    if (!setUp()) {
        state.SkipWithError("no GL window");
        return;
    }
    CCLabelTTF* label = CCLabelTTF::create("Statistics 123 \xe4\xb8\xad\xe6\x96\x87", "simhei", 24);
    label->retain();
    label->setPosition(CCPoint(480, 320));
    // The sprite draws the label's own texture, so both draw the same pixels and any gap between
    // them is the label's own overhead.
    CCSprite* sprite = CCSprite::createWithTexture(label->getTexture());
    sprite->retain();
    sprite->setPosition(CCPoint(480, 320));
    CCPoolManager::sharedPoolManager()->pop();
    // This count is taken before the loop, so the "renders" counter reports only renders caused by
    // the timed frames.
    const unsigned int renders = label->getRenderCount();
    double labelSeconds = 0, spriteSeconds = 0;
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        sprite->visit();
        CC_GL(Finish)();
        const Clock::time_point t1 = Clock::now();
        label->setString("Statistics 123 \xe4\xb8\xad\xe6\x96\x87");  // the same text: nothing to do
        label->visit();
        CC_GL(Finish)();
        const Clock::time_point t2 = Clock::now();
        spriteSeconds += seconds(t0, t1);
        labelSeconds += seconds(t1, t2);
    }
    const double frames = static_cast<double>(state.iterations());
    if (spriteSeconds > 0) {
        state.counters["sprite_us"] = spriteSeconds / frames * 1e6;
        state.counters["label_us"] = labelSeconds / frames * 1e6;
        state.counters["label_per_sprite"] = labelSeconds / spriteSeconds;
        state.counters["renders"] = static_cast<double>(label->getRenderCount() - renders);
    }
    label->release();
    sprite->release();
}
BENCHMARK(BM_StillTTFLabelVsSprite)->Unit(benchmark::kMicrosecond);

void BM_TTFLabelRenderEachFrame(benchmark::State& state)
{
    if (!setUp()) {
        state.SkipWithError("no GL window");
        return;
    }
    // This case changes the text every frame (1, 2, 3…), so each visit pays for a new render of
    // the label.
    CCLabelTTF* label = CCLabelTTF::create("0", "simhei", 24);
    label->retain();
    int frame = 0;
    for (auto _ : state) {
        label->setString(std::to_string(++frame).c_str());
        label->visit();
        CC_GL(Finish)();
    }
    label->release();
}
BENCHMARK(BM_TTFLabelRenderEachFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
