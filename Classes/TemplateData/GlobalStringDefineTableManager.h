#pragma once

// The string table "string_table.txt" (columns "id" and "text"), which is
// also the language pack: a text written as "#{id}" anywhere in a table or a
// UI layout is replaced by the table's text for that id.
//
// The table's text stays loaded while anything holds it: every text the
// language pack hands out keeps the table it points into alive, so such
// texts stay valid when the file is loaded again.
#include <map>

#include "Classes/utility/TFReader.h"

class GlobalStringDefineTableManager {
public:
    // Replaces the loaded texts by the file's. False when the file could not
    // be read as a table (the texts are then empty and the language pack
    // hook stays as it was).
    static bool LoadDataFromFile(const char* path);

    // The text of id, or null when the table lacks it.
    static const char* GetText(const char* id);
    static unsigned int GetCount();
};

// The language-pack lookup: when text is "#{id}" (4 to 200 bytes; the last
// byte is dropped whatever it is) and id is in the string table, out points
// at the table's text and keeps the table alive, and the result is 1.
// Otherwise out points at text itself (owner unchanged) and the result is 0.
int MyApplyLanguagePack(char* text, TFReader::const_ref_string* out);
