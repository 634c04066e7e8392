// Decode and dispatch of small inbound frames, without the network: each
// iteration hands one frame (copied into a fresh buffer, as the WebSocket
// delivers it) to the dispatcher, whose handler decodes the message. Plain
// frames and snappy-compressed ones; items per second = frames per second.
#include <cstring>
#include <string>

#include <benchmark/benchmark.h>
#include <snappy-c.h>

#include "Classes/network/MsgDispatcher.h"
#include "Classes/protocol/AccountMessages.h"
#include "engine/base/CCObject.h"

using namespace protocol::game_server;

namespace {

class Receiver : public engine::CCObject {
public:
    void OnRecvMsgCurrency(MsgDispatcher::MsgData& d)
    {
        S2C_OnCurrencyChange m;
        d.GetMsg(m);
        total += m.amount;
    }
    uint64_t total = 0;
};

std::string smallFrame(bool snappy)
{
    S2C_OnCurrencyChange m;
    m.changeType = 1;
    m.amount = 1250;
    m.reason = "quest reward";
    mp_packer* p = mp_init();
    m.Pack(p);
    const char* data = nullptr;
    uint32_t len = 0;
    mp_get_buffer(p, &data, &len);
    std::string payload(data, len);
    mp_free(&p);
    if (!snappy)
        return std::string(1, '\0') + payload;
    size_t max = snappy_max_compressed_length(payload.size());
    std::string out(1 + max, '\0');
    out[0] = 1;
    snappy_compress(payload.data(), payload.size(), &out[1], &max);
    out.resize(1 + max);
    return out;
}

void BM_DispatchSmallFrame(benchmark::State& state)
{
    const std::string frame = smallFrame(state.range(0) != 0);
    MsgDispatcher dispatcher;
    Receiver receiver;
    dispatcher.RegMsgDelegate(S2C_OnCurrencyChange::kMsgId, &receiver,
                              msgdispatch_selector(Receiver::OnRecvMsgCurrency));
    for (auto _ : state) {
        char* copy = new char[frame.size()];
        std::memcpy(copy, frame.data(), frame.size());
        dispatcher.OnMessage(copy, frame.size());
    }
    benchmark::DoNotOptimize(receiver.total);
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(state.range(0) ? "snappy" : "plain");
}
BENCHMARK(BM_DispatchSmallFrame)->Arg(0)->Arg(1);

} // namespace

BENCHMARK_MAIN();
