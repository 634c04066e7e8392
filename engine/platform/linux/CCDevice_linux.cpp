#include "engine/platform/CCDevice.h"

#include <SDL.h>

#include <cstdlib>

#include "engine/platform/CCCommon.h"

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

bool CCDevice::openURL(const char* url)
{
    if (!url || !*url) {
        CCLog("CCDevice::openURL: no address to open");
        return false;
    }
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!x11 || !*x11) && (!wayland || !*wayland)) {
        CCLog("CCDevice::openURL: no display to show \"%s\" on", url);
        return false;
    }
    if (SDL_OpenURL(url) != 0) {
        CCLog("CCDevice::openURL: the browser could not be asked to open \"%s\" (%s)", url, SDL_GetError());
        return false;
    }
    CCLog("CCDevice::openURL: opening \"%s\" in the browser", url);
    return true;
}

std::string CCDevice::getClipboardText()
{
    if (!SDL_WasInit(SDL_INIT_VIDEO) || !SDL_HasClipboardText()) {
        return std::string();
    }
    char* text = SDL_GetClipboardText();
    std::string out = text ? text : "";
    SDL_free(text);
    return out;
}

} // namespace engine
