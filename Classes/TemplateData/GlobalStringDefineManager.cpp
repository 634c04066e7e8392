/*
 * Holds the interface-text dictionary, retained while it is loaded, and serves keys from it.
 */
#include "Classes/TemplateData/GlobalStringDefineManager.h"

#include "engine/base/CCDictionary.h"
#include "engine/base/CCString.h"
#include "engine/platform/CCCommon.h"

using engine::CCDictionary;
using engine::CCLog;
using engine::CCLogMissing;
using engine::CCString;

GlobalStringDefineManager::~GlobalStringDefineManager()
{
    if (m_dict) m_dict->release();
}

bool GlobalStringDefineManager::LoadDataFromFile(const char* path)
{
    // The old dictionary is released first. The new one is retained because it comes back
    // autoreleased. The warning flag is reset so that a failed reload logs again.
    if (m_dict) m_dict->release();
    m_dict = CCDictionary::createWithContentsOfFile(path);
    if (m_dict) m_dict->retain();
    m_warnedUnloaded = false;
    return m_dict != nullptr;
}

CCString* GlobalStringDefineManager::GetString(const char* key)
{
    if (!m_dict) {
        if (!m_warnedUnloaded) {
            m_warnedUnloaded = true;
            CCLog("string definitions are not loaded: interface texts are empty (check stringdefine.plist)");
        }
        return CCString::create("");
    }
    // This lookup only logs a missing key; the value returned comes from valueForKey.
    if (!m_dict->objectForKey(key ? key : "")) CCLogMissing("text", key ? key : "");
    const CCString* value = m_dict->valueForKey(key ? key : "");
    return const_cast<CCString*>(value);
}
