/*
 * Loads the prompt rows into a map keyed by id and looks them up by id. An unknown id is logged as
 * missing and gives null.
 */
#include "Classes/TemplateData/TemplatePromptMessageManager.h"

#include <string>

#include "engine/platform/CCCommon.h"

bool TemplatePromptMessageManager::LoadFromFile(const char* path)
{
    // Because of this clear, a failed load keeps only the rows read before the failing row.
    m_rows.clear();
    TFReader reader;
    reader.create(path);
    if (!reader.valid()) return false;
    const unsigned int rows = reader.GetItemCount();
    for (unsigned int row = 0; row < rows; ++row) {
        unsigned int id = 0;
        if (!reader.Read(row, "id", id)) {
            engine::CCLog("%s: row %u has no id; the rows from it on are not loaded", path, row + 1);
            return false;
        }
        // On a repeated id, emplace leaves the earlier row untouched and the load stops.
        auto inserted = m_rows.emplace(id, TemplatePromptMessage());
        if (!inserted.second) {
            engine::CCLog("%s: row %u repeats the id %u; the rows from it on are not loaded", path, row + 1, id);
            return false;
        }
        TemplatePromptMessage& prompt = inserted.first->second;
        prompt.id = id;
        // These results are not checked; only the id decides whether a row loads.
        reader.Read(row, "message", prompt.message);
        reader.Read(row, "showMode", prompt.showMode);
        reader.Read(row, "itemId", prompt.itemId);
        reader.Read(row, "key", prompt.key);
        reader.Read(row, "aeffect", prompt.aeffect);
    }
    return true;
}

const TemplatePromptMessage* TemplatePromptMessageManager::GetPromptMessage(unsigned int id) const
{
    auto it = m_rows.find(id);
    if (it == m_rows.end()) {
        engine::CCLogMissing("prompt", std::to_string(id).c_str());
        return nullptr;
    }
    // The pointer stays valid until the next LoadFromFile clears the map.
    return &it->second;
}
