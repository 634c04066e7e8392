#pragma once

// The numbered notices the server asks the client to show,
// "prompt_message.txt" (columns "id", "key", "message", "showMode",
// "itemId", "aeffect").
#include <map>

#include "Classes/utility/TFReader.h"

struct TemplatePromptMessage {
    unsigned int id = 0;
    TFReader::const_ref_string key;      // "ECHO" is shown in its own way
    TFReader::const_ref_string message;  // format pattern for the server's arguments
    unsigned int showMode = 0;           // 0, 1, 2 or 101
    FixedArray<unsigned int, 10ul> itemId;
    TFReader::const_ref_string aeffect;
};

class TemplatePromptMessageManager {
public:
    // Replaces the rows by the file's. Stops with false at a row whose id is
    // missing, empty or repeated; the rows before it stay.
    bool LoadFromFile(const char* path);
    const TemplatePromptMessage* GetPromptMessage(unsigned int id) const;
    unsigned int size() const { return static_cast<unsigned int>(m_rows.size()); }

private:
    std::map<unsigned int, TemplatePromptMessage> m_rows;
};
