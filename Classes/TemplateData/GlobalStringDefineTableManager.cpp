#include "Classes/TemplateData/GlobalStringDefineTableManager.h"

#include <cstring>

#include "Classes/gdefine.h"
#include "Classes/utility/LanguagePackHook.h"
#include "engine/platform/CCCommon.h"

namespace {

struct StringTableState {
    // Keeps the text of the last load alive for the map below.
    TFReader reader;
    std::map<const_string, const_string> texts;
};

gdefine<StringTableState> g_state;

} // namespace

bool GlobalStringDefineTableManager::LoadDataFromFile(const char* path)
{
    StringTableState* state = g_state.get();
    state->texts.clear();
    // The previous table goes from here unless a text taken from it still
    // holds it.
    state->reader.create(path);
    if (!state->reader.valid()) return false;

    const TFReader& reader = state->reader;
    const unsigned int rows = reader.GetItemCount();
    for (unsigned int row = 0; row < rows; ++row) {
        // Fresh per row: a row with a missing cell must not take the
        // previous row's id or text.
        TFReader::const_ref_string id;
        TFReader::const_ref_string text;
        reader.Read(row, "id", id);
        reader.Read(row, "text", text);
        if (!id.c_str() || !*id.c_str()) {
            engine::CCLog("%s: row %u has no id and is skipped", path, row + 1);
            continue;
        }
        if (!text.c_str()) {
            engine::CCLog("%s: row %u (id \"%s\") has no text and is skipped", path, row + 1, id.c_str());
            continue;
        }
        // A text taken from an earlier row points into the same table, which
        // the reader keeps; the first row of an id wins.
        state->texts.emplace(const_string(id.c_str()), const_string(text.c_str()));
    }
    setLanguagePack(MyApplyLanguagePack);
    return true;
}

const char* GlobalStringDefineTableManager::GetText(const char* id)
{
    if (!id) return nullptr;
    StringTableState* state = g_state.get();
    auto it = state->texts.find(const_string(id));
    if (it == state->texts.end()) {
        engine::CCLogMissing("text", id);
        return nullptr;
    }
    return it->second.str;
}

unsigned int GlobalStringDefineTableManager::GetCount()
{
    return static_cast<unsigned int>(g_state->texts.size());
}

int MyApplyLanguagePack(char* text, TFReader::const_ref_string* out)
{
    if (!out) return 0;
    if (text && text[0] == '#' && text[1] == '{') {
        const size_t length = std::strlen(text);
        if (length >= 4 && length <= 200) {
            char id[200];
            std::memcpy(id, text + 2, length - 3);
            id[length - 3] = '\0';
            StringTableState* state = g_state.get();
            auto it = state->texts.find(const_string(id));
            if (it != state->texts.end()) {
                out->assign(it->second.str, it->second.len, state->reader.table());
                return 1;
            }
            engine::CCLogMissing("text", id);
        }
    }
    out->assign(text, -1, out->owner());
    return 0;
}
