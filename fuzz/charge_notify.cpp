// Feeds arbitrary texts to the client's reading of the JSON side channel
// (the recharge notice). Whatever the text, values of the wrong type must
// read as absent: nothing may reach the JSON library's assertions, and a
// notice that is not a recharge must be left for later handlers. Inputs go up
// to a megabyte, past the parser's nesting limit.
// fuzz-max-len: 1048576
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Classes/scene/hoverlayer/ImplHelperOverlayer.h"
#include "proj.linux/LocalPackages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const bool handled = HandleChargeNotifyText(text);
    if (!handled && !LocalAnalytics::events().empty())
        std::abort();  // something not a recharge notice was reported
    // The same text as the "data" of a recharge notice, and as its order id.
    HandleChargeNotifyText("{\"ptype\":\"ChargeNotify\",\"data\":" + text + "}");
    HandleChargeNotifyText("{\"ptype\":\"ChargeNotify\",\"data\":{\"amount\":" + text + ",\"orderId\":" + text + "}}");
    LocalAnalytics::reset();
    return 0;
}
