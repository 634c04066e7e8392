// Feeds random bodies to every server-to-client message class of the account,
// item and fight families (see ProtocolFuzzSupport.h for the round trip and
// AccountItemFightMessages.h for the classes).
#include <cstddef>
#include <cstdint>

#include "fuzz/AccountItemFightMessages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return protofuzz::fuzzMessages(protofuzz::AccountItemFightMessages{}, data, size);
}
