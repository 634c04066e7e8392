#include "Classes/utility/LanguagePackHook.h"

#include <string>

#include "extensions/studio/Reader/GUIReader.h"

namespace {
LanguagePackHook g_hook = nullptr;

// The layout reader's side of the hook: it hands the game's hook a text
// and takes a plain pointer back, which must outlive the call. The text is
// copied here, so a table reloaded later can not pull it away.
int layoutLanguagePack(const char* text, engine::extension::LanguagePackText* out)
{
    static std::string s_last;
    if (!g_hook || !out) return 0;
    TFReader::const_ref_string translated;
    if (g_hook(const_cast<char*>(text), &translated) != 1 || !translated.c_str()) return 0;
    s_last = translated.c_str();
    out->text = s_last.c_str();
    out->length = static_cast<unsigned int>(s_last.size());
    return 1;
}
}

void setLanguagePack(LanguagePackHook hook)
{
    g_hook = hook;
    engine::extension::setLanguagePack(hook ? &layoutLanguagePack : nullptr);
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
