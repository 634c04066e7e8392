#include "engine/platform/CCDevice.h"

#include <SDL.h>

#include <cctype>
#include <cstdlib>
#include <string>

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

namespace {

// "http://" or "https://" (in any case) followed by a host, and no blank
// or control character anywhere.
bool isWebAddress(const char* url)
{
    const std::string text(url);
    for (const unsigned char c : text)
        if (c <= ' ' || c == 0x7f) return false;
    std::string lower;
    for (size_t i = 0; i < text.size() && i < 8; ++i)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
    size_t rest = 0;
    if (lower.compare(0, 7, "http://") == 0) rest = 7;
    else if (lower.compare(0, 8, "https://") == 0) rest = 8;
    else return false;
    return text.size() > rest && text[rest] != '/';
}

} // namespace

bool CCDevice::openURL(const char* url)
{
    if (!url || !*url) {
        CCLog("CCDevice::openURL: no address to open");
        return false;
    }
    // Addresses come from the game server: only web pages are opened, never
    // local files or another program's scheme.
    if (!isWebAddress(url)) {
        CCLog("CCDevice::openURL: \"%.200s\" is not an http or https address: not opened", url);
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
