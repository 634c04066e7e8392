#include "Classes/utility/LanguagePackHook.h"

namespace {
LanguagePackHook g_hook = nullptr;
}

void setLanguagePack(LanguagePackHook hook)
{
    g_hook = hook;
}

LanguagePackHook getLanguagePack()
{
    return g_hook;
}

bool applyLanguagePack(char* text, TFReader::const_ref_string& out)
{
    if (!g_hook || !text) return false;
    TFReader::const_ref_string translated;
    if (g_hook(text, &translated) != 1) return false;
    out = translated;
    return true;
}
