/*
 * Reads the two fields that component entries in a scene file share, through the shared dictionary
 * helper: the class name, which also names the component, and the full path of a local file named
 * in "fileData".
 */
#include "extensions/studio/Components/ComponentEntry.h"

#include "engine/platform/CCFileUtils.h"
#include "engine/support/component/CCComponent.h"

namespace engine {
namespace extension {

const char* readComponentClass(CCComponent* component, const JsonValue& entry)
{
    DictionaryHelper* helper = DictionaryHelper::shareHelper();
    const char* className = helper->getStringValue_json(entry, "classname");
    if (!className) {
        return nullptr;
    }
    const char* name = helper->getStringValue_json(entry, "name");
    // An entry without a name falls back to the class name, so this path never sets a null name.
    component->setName(name ? name : className);
    return className;
}

bool readComponentLocalFile(const JsonValue& entry, std::string& fullPath)
{
    DictionaryHelper* helper = DictionaryHelper::shareHelper();
    const JsonValue& fileData = helper->getSubDictionary_json(entry, "fileData");
    if (!helper->checkObjectExist_json(fileData)) {
        return false;
    }
    const char* path = helper->getStringValue_json(fileData, "path");
    // A missing resourceType reads as -1, so it is rejected like any other non-local type.
    if (!path || helper->getIntValue_json(fileData, "resourceType", -1) != 0) {
        return false;
    }
    fullPath = CCFileUtils::sharedFileUtils()->fullPathForFilename(path);
    return true;
}

} // namespace extension
} // namespace engine
