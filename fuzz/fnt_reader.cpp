// Bitmap-font ".fnt" reader: any text must either be taken whole (a line
// height of 1 or more, a page image, every glyph with a size of 0 or more)
// or refused with exactly one log line.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/label_nodes/CCBMFontConfiguration.h"
#include "engine/platform/CCCommon.h"

using namespace engine;

namespace {

int g_logs = 0;
void countLog(const char*)
{
    ++g_logs;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    CCLogHook previous = CCLogSetHook(countLog);
    g_logs = 0;
    CCBMFontConfiguration* config = new CCBMFontConfiguration();
    const bool taken = config->parseConfigText(text, "fuzz/font.fnt");
    if (taken != (g_logs == 0) || (!taken && g_logs != 1)) {
        __builtin_trap();
    }
    if (taken) {
        if (config->m_nCommonHeight < 1 || config->m_sAtlasName.empty()) {
            __builtin_trap();
        }
        for (unsigned int code : *config->getCharacterSet()) {
            const ccBMFontDef* def = config->fontDefForChar(code);
            if (def == nullptr || def->rect.size.width < 0 || def->rect.size.height < 0) {
                __builtin_trap();
            }
        }
    } else if (config->m_nCommonHeight != 0 || !config->getCharacterSet()->empty()) {
        __builtin_trap();  // a refused file leaves nothing behind
    }
    config->release();
    CCLogSetHook(previous);
    return 0;
}
