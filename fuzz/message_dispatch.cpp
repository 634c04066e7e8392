// Feeds random frames to the inbound dispatcher: any bytes must be dispatched
// or dropped, never crash or read outside the frame. Handlers for every id
// decode the message with its class (when there is one), and id 99 goes on
// to the JSON side channel. An input ending in 0xFF is queued while the
// dispatcher is paused and replayed on resume.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Classes/network/JsonMsgDispatcher.h"
#include "Classes/network/MsgDispatcher.h"
#include "Classes/network/NetServices.h"
#include "engine/base/CCObject.h"
#include "fuzz/AccountItemFightMessages.h"

using namespace protocol::game_server;
using MsgData = MsgDispatcher::MsgData;

namespace {

using protofuzz::MessageList;
using ServerMessages = protofuzz::AccountItemFightMessages;

class Receiver : public engine::CCObject {
public:
    void OnRecvMsg(MsgData& d)
    {
        if (d.GetBodyStart() > d.GetLength() || (d.GetLength() && !d.GetData()))
            std::abort();
        decode(d, ServerMessages());
    }
    void OnJson(const rapidjson::Value& data)
    {
        // Handlers type-check what they read.
        if (data.IsObject() && data.HasMember("n") && data["n"].IsInt())
            sum += data["n"].GetInt();
    }
    JsonMsgDispatcher json;
    long sum = 0;

private:
    template <class T, class... Rest>
    void decode(MsgData& d, MessageList<T, Rest...>)
    {
        if (d.GetMsgId() == T::kMsgId) {
            T msg;
            d.GetMsg(msg); // a malformed body throws; the dispatcher catches it
            if constexpr (std::is_same_v<T, S2C_JsonMsg>)
                json.HandleJsonMsg(msg);
            return;
        }
        decode(d, MessageList<Rest...>());
    }
    void decode(MsgData&, MessageList<>) {}
};

struct Setup {
    Setup()
    {
        for (unsigned id = 0; id < MsgDispatcher::kMsgSlotCount; ++id)
            dispatcher.RegMsgDelegate(id, &receiver, msgdispatch_selector(Receiver::OnRecvMsg));
        receiver.json.RegJsonMsgHander("notice", &receiver, jsonmsg_selector(Receiver::OnJson));
        netServices().scriptMsgComing = [](unsigned int id, const void* data, unsigned long length,
                                            unsigned long bodyStart) {
            if (id >= MsgDispatcher::kMsgSlotCount || bodyStart > length || (length && !data))
                std::abort();
        };
    }
    MsgDispatcher dispatcher;
    Receiver receiver;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Setup* setup = new Setup;
    const bool paused = size > 0 && data[size - 1] == 0xFF;
    char* frame = new char[size ? size : 1];
    if (size)
        std::memcpy(frame, data, size);
    if (paused)
        setup->dispatcher.Pause();
    setup->dispatcher.OnMessage(frame, size);
    if (paused)
        setup->dispatcher.Resume();
    return 0;
}
