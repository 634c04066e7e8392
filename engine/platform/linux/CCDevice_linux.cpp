#include "engine/platform/CCDevice.h"

namespace engine {

namespace {
int g_dpi = -1;
}

int CCDevice::getDPI()
{
    if (g_dpi != -1)
        return g_dpi;
    // A desktop answers neither the scale nor the device-class query: a scale
    // of 1 and the base density of a device that is neither phone nor tablet.
    const float scale = 1.0f;
    const int base = 160;
    g_dpi = static_cast<int>(scale * base);
    return g_dpi;
}

} // namespace engine
