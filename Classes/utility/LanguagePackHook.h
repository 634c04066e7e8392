#pragma once

// The text-translation hook. The string table installs its lookup here once
// it has loaded; setLanguagePack also installs it in the UI layout reader,
// which offers it the texts of buttons, labels and text fields of newer
// layouts, and table cells read as texts are offered to it too. Out's text
// is used when the hook answers 1, the text as written otherwise.
#include "Classes/utility/TFReader.h"

using LanguagePackHook = int (*)(char* text, TFReader::const_ref_string* out);

void setLanguagePack(LanguagePackHook hook);
// The installed hook, or null.
LanguagePackHook getLanguagePack();

// Translates text through the installed hook; false (out unchanged) when no
// hook is installed or the hook found no text.
bool applyLanguagePack(char* text, TFReader::const_ref_string& out);
