// The bag screen with 500 pieces of equipment and 40 other items: opening
// it (layout, grid of 500 icons, items list) and applying one item change
// to it (the notice of one changed piece), each beside the fastest
// baseline doing the same work:
//
// - open: BM_BagOpen against BM_BagOpenBaseline_IconsOnly, which only makes
//   the 500 icons and the 40 cells (icon in a cloned cell), with no layout,
//   no containers, no ordering and no placing;
// - one change: BM_BagOneItemChange (the notice through the screen, which
//   finds the icon among 500 and redraws it) against
//   BM_BagOneItemChangeBaseline_DirectRedraw (the redraw of an icon already
//   in hand) and BM_BagOneItemChangeAsFullRebuild (what the change would
//   cost if the screen rebuilt its tabs for it).
//
// A drawn frame with the bag open (BM_BagFrame) is timed beside them.
//
// Offscreen 960x640 window, Mesa's software renderer, sample tables and the
// bag's layouts written at start-up from their descriptions.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "Classes/CPObjectPool.h"
#include "Classes/DPlayerData.h"
#include "Classes/TemplateData.h"
#include "Classes/item/ItemManager.h"
#include "Classes/item/UIItemImageView.h"
#include "Classes/scene/items/LayerBag.h"
#include "Classes/scene/hoverlayer/FuncAssemble.h"
#include "Classes/scene/hoverlayer/UIHelperOverlayer.h"
#include "engine/CCDirector.h"
#include "engine/base/CCAutoreleasePool.h"
#include "engine/layers_scenes_transitions_nodes/CCScene.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/CCFileUtils.h"
#include "engine/platform/CCImage.h"
#include "engine/platform/linux/CCFileUtilsLinux.h"
#include "extensions/studio/GUI/UIWidgets/ScrollWidget/UIScrollView.h"
#include "tools/layout/LayoutFileWriter.h"
#include "tools/tables/SampleTables.h"
#include "bench/BenchSupport.h"
#include "bench/SampleLayouts.h"

using namespace engine;
using namespace protocol::game_server;

namespace {

constexpr int kEquipment = 500;
constexpr int kOthers = 40;
const char* const kLayouts[] = {"bag.txt", "bag_H.txt", "bag-select-item-bagitem.txt"};

void quietLog(const char*) {}

// The icon's frame sheet and enhancement digits, which the sample bundle
// does not draw: without them every icon would look for the files again.
bool writeIconArt(const std::string& dir)
{
    if (!benchsupport::writeDescription("layout bench_icons design=8,8\n"
                          "sheet widgets equip_frame_01.png=104x104\n"
                          "Panel root width=8 height=8\n",
                          dir))
        return false;
    std::vector<unsigned char> digits(17 * 10 * 32 * 4, 0xFF);
    CCImage* image = new CCImage();
    const bool ok = image->initWithImageData(digits.data(), static_cast<int>(digits.size()), CCImage::kFmtRawData,
                                             17 * 10, 32, 8) &&
                    image->saveToFile((dir + "num_goods1.png").c_str(), false);
    image->release();
    return ok;
}

// The running scene with the tables, layouts and bag loaded; null when
// something is missing.
CCScene* setup()
{
    static CCScene* scene = nullptr;
    static bool ready = false;
    if (ready) return scene;
    ready = true;
    if (!benchsupport::openWindow()) return nullptr;
    const std::string folder = benchsupport::temporaryFolder("bag");
    if (folder.empty()) return nullptr;
    tables::writeSampleTables(folder + "bundle/config", tables::SampleOptions(), false);
    CCFileUtilsLinux::setResourceDirectory(folder + "bundle");
    CCFileUtilsLinux::setDataDirectory(folder + "data");
    // The loaders and the icons log as they go; keep the standard error
    // quiet so that the figures are not the terminal's.
    FILE* quiet = std::freopen("/dev/null", "w", stderr);
    (void)quiet;
    engine::CCLogSetHook(quietLog);
    {
        ConfigSearchPathScope paths;
        TemplateData::Instance()->LoadTemplateDatas();
    }
    for (const char* name : kLayouts)
        if (!benchsupport::writeSampleLayout(name, folder)) return nullptr;
    if (!writeIconArt(folder)) return nullptr;
    CCFileUtils::sharedFileUtils()->addSearchPath(folder.c_str());

    S2C_CharacterData character;
    character.playerFullData.playerBaseData.packageCapacity = 600;
    for (int i = 0; i < kEquipment; ++i) {
        auto e = boost::shared_ptr<ItemEquipment>(new ItemEquipment);
        e->uniqueId = 1000 + static_cast<uint64_t>(i);
        e->templateId = tables::sample::equipmentId(i % 10, i % 3, tables::sample::kEquipLevels[i % 5]);
        e->stackCount = 1;
        e->m_randomPropertyCount = static_cast<uint32_t>(i % 5);
        character.playerPackage.backpack.push_back(e);
    }
    for (int i = 0; i < kOthers; ++i) {
        ItemPtr s(new ItemMisc);
        s->uniqueId = 5000 + static_cast<uint64_t>(i);
        s->templateId = i % 2 ? tables::sample::kMiscBase + 1 + i % 10 : tables::sample::gemId(i % 4, 1 + i % 5);
        s->stackCount = 3;
        character.playerPackage.warehouse.push_back(s);
    }
    DPlayerData::GetInstance()->InitData(character);
    if (ItemManager::GetInstance()->GetEquipList().size() != static_cast<size_t>(kEquipment)) return nullptr;

    UIHelperOverlayer::sharedLayerEx();
    overlayGlobals().currentOrientation = overlayGlobals().requestedOrientation = SCREEN_TWITTERLATORLEFT;
    scene = CCScene::create();
    scene->retain();
    UIHelperOverlayer::attachToScene(scene);
    CCDirector::sharedDirector()->runWithScene(scene);
    CCDirector::sharedDirector()->mainLoop();
    return scene;
}

// An open bag kept for the change benchmarks. The bag's layout is one
// cached widget that a single screen holds at a time, so the open benchmark
// closes the kept bag first (closeBag) and the next change benchmark opens
// it again, whatever order the benchmarks run in.
LayerBag*& keptBag()
{
    static LayerBag* bag = nullptr;
    return bag;
}

LayerBag* openBag(CCScene* scene)
{
    LayerBag*& bag = keptBag();
    if (!bag) {
        bag = LayerBag::create();
        if (!bag) return nullptr;
        bag->retain();
        scene->addChild(bag);
    }
    return bag;
}

void closeBag(CCScene* scene)
{
    LayerBag*& bag = keptBag();
    if (!bag) return;
    scene->removeChild(bag, true);
    bag->release();
    bag = nullptr;
    CCPoolManager::sharedPoolManager()->pop();
    UpdateCPObjectPool();
}

void BM_BagOpen(benchmark::State& state)
{
    CCScene* scene = setup();
    if (!scene) {
        state.SkipWithError("no GL context, tables or layouts");
        return;
    }
    closeBag(scene);
    for (auto _ : state) {
        LayerBag* bag = LayerBag::create();
        scene->addChild(bag);
        if (!bag->getLayout()) {
            state.SkipWithError("the bag layout did not load");
            return;
        }
        scene->removeChild(bag, true);
        CCPoolManager::sharedPoolManager()->pop();
        UpdateCPObjectPool();
    }
    state.counters["icons"] = kEquipment;
}
BENCHMARK(BM_BagOpen)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BagOpenBaseline_IconsOnly(benchmark::State& state)
{
    CCScene* scene = setup();
    if (!scene) {
        state.SkipWithError("no GL context, tables or layouts");
        return;
    }
    ItemManager* store = ItemManager::GetInstance();
    gui::Widget* cellModel = FuncAssemble::singleton()->LoadWidgetFromJsonFile("bag-select-item-bagitem.json");
    if (!cellModel) {
        state.SkipWithError("the cell layout did not load");
        return;
    }
    for (auto _ : state) {
        for (uint64_t id : store->GetEquipList())
            benchmark::DoNotOptimize(UIItemImageView::create(store->GetItem(id), 1, 0));
        for (uint64_t id : store->GetMiscList()) {
            gui::Widget* cell = cellModel->clone();
            cell->addChild(UIItemImageView::create(store->GetMiscItem(id), 1, 0));
            benchmark::DoNotOptimize(cell);
        }
        CCPoolManager::sharedPoolManager()->pop();
    }
}
BENCHMARK(BM_BagOpenBaseline_IconsOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

// The bag opened on a fresh scene; none, with the benchmark marked as
// skipped, when it could not be opened.
LayerBag* openBagOrSkip(benchmark::State& state)
{
    CCScene* scene = setup();
    LayerBag* bag = scene ? openBag(scene) : nullptr;
    if (!bag || !bag->getLayout()) {
        state.SkipWithError("no bag");
        return nullptr;
    }
    return bag;
}

// The change: the 250th piece of the grid gets an enhancement level.
ItemPtr changedPiece(unsigned int level)
{
    const ItemManager::IdList& list = ItemManager::GetInstance()->GetEquipList();
    ItemPtr item = ItemManager::GetInstance()->GetItem(list[list.size() / 2]);
    auto e = boost::shared_ptr<ItemEquipment>(new ItemEquipment(*boost::dynamic_pointer_cast<ItemEquipment>(item)));
    e->m_enhancedLevel = level;
    return e;
}

void BM_BagOneItemChange(benchmark::State& state)
{
    LayerBag* bag = openBagOrSkip(state);
    if (!bag)
        return;
    ItemPtr before = changedPiece(0);
    unsigned int level = 0;
    for (auto _ : state) {
        ItemPtr now = changedPiece(++level % 10);
        bag->OnItemUpdate(SyncCallback::SUET_UPDATE, PACKAGE_TYPE_BACKPACK, now->uniqueId, now, before);
    }
}
BENCHMARK(BM_BagOneItemChange)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_BagOneItemChangeBaseline_DirectRedraw(benchmark::State& state)
{
    CCScene* scene = setup();
    LayerBag* bag = scene ? openBag(scene) : nullptr;
    gui::ScrollView* grid = bag ? dynamic_cast<gui::ScrollView*>(UIHelperOverlayer::seekWidgetByName(bag->getLayout(), "scv_equipList").get()) : nullptr;
    if (!grid || grid->getChildrenCount() != static_cast<unsigned int>(kEquipment)) {
        state.SkipWithError("no bag grid");
        return;
    }
    UIItemImageView* icon = dynamic_cast<UIItemImageView*>(static_cast<CCObject*>(grid->getChildren()->objectAtIndex(kEquipment / 2)));
    unsigned int level = 0;
    for (auto _ : state) icon->UpdateUI(changedPiece(++level % 10));
}
BENCHMARK(BM_BagOneItemChangeBaseline_DirectRedraw)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_BagOneItemChangeAsFullRebuild(benchmark::State& state)
{
    LayerBag* bag = openBagOrSkip(state);
    if (!bag)
        return;
    for (auto _ : state) {
        bag->setFilter(1);
        bag->setFilter(0);
        CCPoolManager::sharedPoolManager()->pop();
    }
    state.counters["rebuilds_per_iteration"] = 2;
}
BENCHMARK(BM_BagOneItemChangeAsFullRebuild)->Unit(benchmark::kMillisecond)->UseRealTime();

// A drawn frame of the director with the open bag on the scene: the grid
// of 500 icons (most of them scrolled out of its window) and the items
// list, drawn on the software renderer and finished at the swap.
void BM_BagFrame(benchmark::State& state)
{
    LayerBag* bag = openBagOrSkip(state);
    if (!bag)
        return;
    CCDirector* director = CCDirector::sharedDirector();
    for (auto _ : state) {
        director->mainLoop();
        UpdateCPObjectPool();
    }
}
BENCHMARK(BM_BagFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
