#pragma once

// Reading the parts of a component's scene-file entry that the components
// share: its class and name, and the local file it names.

#include <string>

#include "extensions/studio/Json/DictionaryHelper.h"

namespace engine {

class CCComponent;

namespace extension {

// The entry's "classname"; the component takes the entry's "name" (else the
// class name) as its name. Null, leaving the name alone, when there is no
// class name.
const char* readComponentClass(CCComponent* component, const JsonValue& entry);

// The full path of the file in the entry's "fileData" when that is a local
// file (a "path" of resource type 0); false when there is none.
bool readComponentLocalFile(const JsonValue& entry, std::string& fullPath);

} // namespace extension
} // namespace engine
