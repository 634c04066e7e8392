#pragma once

// The text-translation hook of the UI layout reader. The string table
// installs its lookup here once it has loaded; the layout reader calls the
// installed hook for every text property it reads and uses out's text when
// the hook answers 1, the text as written otherwise.
#include "Classes/utility/TFReader.h"

using LanguagePackHook = int (*)(char* text, TFReader::const_ref_string* out);

void setLanguagePack(LanguagePackHook hook);
// The installed hook, or null.
LanguagePackHook getLanguagePack();

// Translates text through the installed hook; false (out unchanged) when no
// hook is installed or the hook found no text.
bool applyLanguagePack(char* text, TFReader::const_ref_string& out);
