// Cost of one status sync (id 13) that changes 200 bag items while 20
// SyncCallback objects are registered, from the received frame to the last
// notice: the dispatcher decodes the message and the main scene applies it
// (each item looked up in the hero's slots, then replaced in the bag store),
// handing every change to each registered object in registry order, then
// completing once under the scene.
//
// The baseline does the same work by the shortest road: the same frame
// decoded through the same dispatcher, each item replaced in the bag store
// directly, and the notices made as direct virtual calls on a plain array
// of the 20 objects. Items per second = item changes applied per second.
#include <cstring>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "Classes/DPlayerData.h"
#include "Classes/item/ItemManager.h"
#include "Classes/network/MsgDispatcher.h"
#include "Classes/protocol/AccountMessages.h"
#include "Classes/scene/main/SceneMain.h"
#include "engine/base/CCObject.h"

using namespace protocol::game_server;

namespace {

constexpr int kItems = 200;
constexpr int kCallbacks = 20;

// A screen that counts what it hears.
class Listener : public SyncCallback {
public:
    void OnItemUpdate(SYNC_UPDATE_EVENT_TYPE event, PACKAGE_TYPE, unsigned long long uid, ItemPtr& item,
                      ItemPtr&) override
    {
        total += uid + static_cast<unsigned>(event) + (item ? item->stackCount : 0);
    }
    void OnSyncComplete(unsigned int, unsigned int items, unsigned int, unsigned int) override { total += items; }
    unsigned long long total = 0;
};

ItemPtr bagItem(uint64_t uid, uint32_t enhanced)
{
    auto e = boost::shared_ptr<ItemEquipment>(new ItemEquipment);
    e->uniqueId = uid;
    e->templateId = 100000 + static_cast<uint32_t>(uid % 10) * 1000 + 10;
    e->stackCount = 1;
    e->m_enhancedLevel = enhanced;
    return e;
}

// The bag's 200 items, stored once.
void fillBag()
{
    ItemManager* store = ItemManager::GetInstance();
    store->reset();
    DPlayerData::GetInstance()->m_PlayerData.playerFullData.playerBaseData.packageCapacity = 1000;
    for (uint64_t uid = 1; uid <= kItems; ++uid) store->AddItem(bagItem(uid, 0));
}

// The frame of a status sync that replaces every bag item.
std::string syncFrame()
{
    S2C_SyncPlayerStatus m;
    for (uint64_t uid = 1; uid <= kItems; ++uid) {
        ItemModify c;
        c.packageType = PACKAGE_TYPE_BACKPACK;
        c.uniqueId = uid;
        c.item = bagItem(uid, 3);
        m.items.push_back(c);
    }
    mp_packer* p = mp_init();
    m.Pack(p);
    const char* data = nullptr;
    uint32_t len = 0;
    mp_get_buffer(p, &data, &len);
    std::string frame = std::string(1, '\0') + std::string(data, len);
    mp_free(&p);
    return frame;
}

void deliver(MsgDispatcher& dispatcher, const std::string& frame)
{
    char* copy = new char[frame.size()];
    std::memcpy(copy, frame.data(), frame.size());
    dispatcher.OnMessage(copy, frame.size());
}

void BM_StatusSyncThroughTheMainScene(benchmark::State& state)
{
    fillBag();
    const std::string frame = syncFrame();
    std::vector<Listener> listeners(kCallbacks);
    SceneMain* scene = new SceneMain();
    MsgDispatcher dispatcher;
    dispatcher.RegMsgDelegate(S2C_SyncPlayerStatus::kMsgId, scene, msgdispatch_selector(SceneMain::OnSyncPlayerStatus));
    for (auto _ : state) deliver(dispatcher, frame);
    unsigned long long total = 0;
    for (const Listener& l : listeners) total += l.total;
    benchmark::DoNotOptimize(total);
    dispatcher.UnregAllMsgDelegate(scene);
    scene->release();
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_StatusSyncThroughTheMainScene);

// The baseline's receiver: decodes, replaces, calls.
class DirectApply : public engine::CCObject {
public:
    explicit DirectApply(std::vector<Listener>& listeners) : m_listeners(listeners) {}
    void OnSync(MsgDispatcher::MsgDelegate::MsgData& d)
    {
        S2C_SyncPlayerStatus m;
        d.GetMsg(m);
        ItemManager* store = ItemManager::GetInstance();
        for (ItemModify& c : m.items) {
            ItemPtr old = store->UpdateItem(c.item);
            for (Listener& l : m_listeners)
                l.OnItemUpdate(SyncCallback::SUET_UPDATE, PACKAGE_TYPE_BACKPACK, c.uniqueId, c.item, old);
        }
        for (Listener& l : m_listeners) l.OnSyncComplete(0, static_cast<unsigned int>(m.items.size()), 0, 0);
    }

private:
    std::vector<Listener>& m_listeners;
};

void BM_StatusSyncBaselineDirectCalls(benchmark::State& state)
{
    fillBag();
    const std::string frame = syncFrame();
    std::vector<Listener> listeners(kCallbacks);
    DirectApply apply(listeners);
    MsgDispatcher dispatcher;
    dispatcher.RegMsgDelegate(S2C_SyncPlayerStatus::kMsgId, &apply, msgdispatch_selector(DirectApply::OnSync));
    for (auto _ : state) deliver(dispatcher, frame);
    unsigned long long total = 0;
    for (const Listener& l : listeners) total += l.total;
    benchmark::DoNotOptimize(total);
    dispatcher.UnregAllMsgDelegate(&apply);
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_StatusSyncBaselineDirectCalls);

} // namespace

BENCHMARK_MAIN();
