// Process entry of the client. Until the application layer exists this shows
// the engine core at work: it logs through the engine and exits.
#include "engine/platform/CCCommon.h"
#include "engine/platform/CCTime.h"

int main()
{
    engine::cc_timeval start{}, end{};
    engine::CCTime::gettimeofdayCC(&start, nullptr);
    engine::CCLog("rpgclient: engine core started");
    engine::CCTime::gettimeofdayCC(&end, nullptr);
    engine::CCLog("rpgclient: done in %.3f ms", engine::CCTime::timersubCC(&start, &end));
    return 0;
}
