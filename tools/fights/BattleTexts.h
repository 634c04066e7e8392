#pragma once

// The battle texts a fight replay looks up, loaded into the game's string
// table: every key with the same format, through a temporary plist file.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "Classes/TemplateData.h"

namespace fights {

inline void loadBattleTexts(const std::vector<const char*>& keys, const std::string& format)
{
    std::string plist = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n";
    for (const char* k : keys) plist += std::string("<key>") + k + "</key><string>" + format + "</string>\n";
    plist += "</dict></plist>\n";
    char path[] = "/tmp/fight_texts_XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return;
    FILE* f = fdopen(fd, "w");
    fwrite(plist.data(), 1, plist.size(), f);
    fclose(f);
    TemplateData::Instance()->stringDefines().LoadDataFromFile(path);
    unlink(path);
}

} // namespace fights
