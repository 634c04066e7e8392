// User defaults on Linux. The platform store is a property list in the data
// folder ("UserDefaults.plist"), loaded on first use and written atomically
// by flush, shortly after each change and at exit; each value keeps its kind (<true/>/<false/>, <integer>, <real>,
// <string>). The legacy "UserDefault.xml" in the Caches folder migrates into
// it key by key.
#include "engine/support/user_default/CCUserDefault.h"

#include <pthread.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include <tinyxml2.h>

#include "engine/base/CCBool.h"
#include "engine/base/CCDictionary.h"
#include "engine/base/CCDouble.h"
#include "engine/base/CCFloat.h"
#include "engine/base/CCInteger.h"
#include "engine/base/CCString.h"
#include "engine/platform/CCAtomicFile.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/CCFileUtils.h"
#include "engine/platform/linux/CCFileUtilsLinux.h"
#include "engine/platform/linux/CCPropertyList.h"

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

namespace engine {

namespace {

// The platform store: one typed value per key, kept in memory. A change
// reaches the disk by itself: a writer thread saves the store a moment after
// the last change (well within a second), and the process saves what is
// still unsaved when it ends normally (exit, or a return from main after the
// window loop ended on a close or on SIGTERM or SIGINT). Every save replaces
// the file atomically and durably. flush() saves at once.
//
// The values are engine objects, whose reference counts belong to the main
// thread: the writer thread only reads them (the property-list writer walks
// the dictionary without retaining anything), under the same lock the main
// thread takes to change them.
class PlatformStore {
public:
    static PlatformStore& standard()
    {
        // Never destroyed: values must outlive every static that may still
        // read them at exit.
        static PlatformStore* store = new PlatformStore();
        s_made = true;
        return *store;
    }

    // Whether standard() has ever been called.
    static bool made() { return s_made; }

    CCObject* objectForKey(const char* key)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        load();
        return m_values->objectForKey(std::string(key));
    }

    // Takes over the caller's reference to value. False, with one log
    // line, when the entry would pass the store's limits; the key keeps
    // what it held.
    bool setObject(CCObject* value, const char* key)
    {
        bool stored = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            load();
            const std::string name(key);
            const size_t entry = entryBytes(name, value);
            const size_t before = entryBytes(name, m_values->objectForKey(name));
            if (entry > CCUserDefault::kMaxEntryBytes) {
                CCLog("CCUserDefault: \"%.64s\" not stored: a key and its value take %zu bytes, at most %zu are kept",
                      key, entry, CCUserDefault::kMaxEntryBytes);
            } else if (m_bytes - before + entry > CCUserDefault::kMaxStoreBytes) {
                CCLog("CCUserDefault: \"%.64s\" not stored: the settings would take %zu bytes, at most %zu are kept",
                      key, m_bytes - before + entry, CCUserDefault::kMaxStoreBytes);
            } else {
                m_values->setObject(value, name);
                m_bytes = m_bytes - before + entry;
                ++m_changes;
                startWriter();
                stored = true;
            }
        }
        value->release();
        if (stored)
            m_wake.notify_one();
        return stored;
    }

    // Saves now; false when the file could not be written. With
    // createFolder, a missing data folder is made first; without, a missing
    // folder (a data folder removed under a running process) is left alone.
    bool synchronize(bool createFolder = true)
    {
        std::lock_guard<std::mutex> saving(m_saveMutex);
        if (m_closed)
            return true;
        return saveLocked(createFolder);
    }

    // Saves what is unsaved, stops the writer and waits until it has
    // stopped, then forgets the values: the next use reads them again, from
    // the data folder in use then, and a change starts a new writer.
    void reset()
    {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_writerRunning = false;
            m_wake.notify_all();
            m_writerStopped.wait(lock, [this] { return !m_writerAlive; });
        }
        std::lock_guard<std::mutex> saving(m_saveMutex);
        if (m_closed)
            return;
        if (m_values && unsaved())
            saveLocked(false);
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_values)
            m_values->release();
        m_values = nullptr;  // the next load takes the path anew
        m_changes = m_attempted = m_saved = 0;
    }

private:
    PlatformStore()
    {
        // A child made by fork has only the thread that forked: no writer,
        // and locks that the parent's other threads held. The locks are taken
        // around the fork so that both sides start with them free.
        ::pthread_atfork([] { standard().lockForFork(); }, [] { standard().unlockAfterFork(false); },
                         [] { standard().unlockAfterFork(true); });
        std::atexit([] { standard().saveAtExit(); });
    }

    void lockForFork()
    {
        m_saveMutex.lock();
        m_mutex.lock();
    }

    void unlockAfterFork(bool child)
    {
        if (child) {
            m_writerRunning = false;
            m_writerAlive = false;
        }
        m_mutex.unlock();
        m_saveMutex.unlock();
    }

    // Caller holds m_saveMutex.
    bool saveLocked(bool createFolder)
    {
        std::string text;
        std::string path;
        unsigned long long changes = 0;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            load();
            text = plist::serialize(m_values, plist::NumberMode::AsBoxed);
            path = m_path;
            changes = m_changes;
            m_attempted = changes;
        }
        const std::string folder = path.substr(0, path.rfind('/') + 1);
        if (createFolder) {
            if (!ccCreateDirectories(folder))
                return false;
        } else {
            struct stat info {};
            if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
                CCLog("user defaults: the data folder \"%s\" is gone; the settings are not saved", folder.c_str());
                return false;
            }
        }
        if (!ccWriteFileAtomically(path, text))
            return false;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_saved = changes;
        return true;
    }

    bool unsaved()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_changes != m_saved;
    }

    // Caller holds m_mutex.
    void startWriter()
    {
        if (m_writerRunning || m_closed)
            return;
        m_writerRunning = true;
        m_writerAlive = true;
        std::thread([this] { writerLoop(); }).detach();
    }

    void writerLoop()
    {
        writeUntilStopped();
        // The last the writer does: a reset waits for this.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_writerAlive = false;
        m_writerStopped.notify_all();
    }

    void writeUntilStopped()
    {
        const auto delay = std::chrono::milliseconds(250);
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_wake.wait(lock, [this] { return m_changes != m_attempted || !m_writerRunning; });
                if (!m_writerRunning)
                    return;
                // Let a burst of changes settle into one save.
                m_wake.wait_for(lock, delay, [this] { return !m_writerRunning; });
                if (!m_writerRunning)
                    return;
            }
            std::lock_guard<std::mutex> saving(m_saveMutex);
            if (m_closed || !writerRunning())
                return;
            // A failed save is logged and tried again on the next change,
            // flush or exit, not in a loop.
            if (unsaved())
                saveLocked(false);
        }
    }

    bool writerRunning()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_writerRunning;
    }

    // The last save, from exit: the writer is stopped first, so nothing
    // writes after it.
    void saveAtExit()
    {
        std::lock_guard<std::mutex> saving(m_saveMutex);
        if (m_closed)
            return;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_writerRunning = false;
        }
        m_wake.notify_all();
        if (m_values && unsaved())
            saveLocked(false);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_closed = true;
    }

    // What an entry counts against the limits: its key, and its value's
    // text or eight bytes for a number (nothing for no value).
    static size_t entryBytes(const std::string& key, CCObject* value)
    {
        if (!value)
            return 0;
        if (CCString* text = dynamic_cast<CCString*>(value))
            return key.size() + text->m_sString.size();
        return key.size() + 8;
    }

    // Caller holds m_mutex.
    void load()
    {
        if (m_values)
            return;
        m_path = CCFileUtilsLinux::getDataDirectory() + "UserDefaults.plist";
        m_bytes = 0;
        struct stat info {};
        CCObject* stored = nullptr;
        if (::stat(m_path.c_str(), &info) == 0 &&
            static_cast<unsigned long long>(info.st_size) > CCUserDefault::kMaxFileBytes) {
            // Not read: the same as an unreadable file.
            const std::string kept = m_path + ".bad";
            const bool moved = std::rename(m_path.c_str(), kept.c_str()) == 0;
            CCLog("user defaults \"%s\" take %lld bytes, more than the %zu that settings may take; starting empty, "
                  "the file %s",
                  m_path.c_str(), static_cast<long long>(info.st_size), CCUserDefault::kMaxFileBytes,
                  moved ? "kept aside as .bad" : "left in place (it could not be moved)");
            m_values = new CCDictionary();
            return;
        }
        stored = plist::readFile(m_path, plist::NumberMode::AsBoxed);
        m_values = dynamic_cast<CCDictionary*>(stored);
        if (m_values) {
            CCDictElement* element = nullptr;
            CCDICT_FOREACH(m_values, element)
            {
                m_bytes += entryBytes(element->getStrKeyString(), element->getObject());
            }
            return;
        }
        if (stored) {
            CCLog("user defaults \"%s\" hold an array, not a dictionary", m_path.c_str());
            stored->release();
        }
        m_values = new CCDictionary();
        if (::stat(m_path.c_str(), &info) == 0) {
            // Keep the unreadable file for inspection rather than overwrite
            // it with the next save.
            std::string kept = m_path + ".bad";
            if (std::rename(m_path.c_str(), kept.c_str()) == 0)
                CCLog("user defaults: starting empty; the unreadable file was kept as \"%s\"", kept.c_str());
            else
                CCLog("user defaults: starting empty; can not move the unreadable file aside: %s",
                      std::strerror(errno));
        }
    }

    std::mutex m_mutex;       // guards the values, the path and the counters
    std::mutex m_saveMutex;   // one save at a time; taken before m_mutex
    std::condition_variable m_wake;
    std::condition_variable m_writerStopped;
    CCDictionary* m_values = nullptr;
    size_t m_bytes = 0;  // what the entries count against the limits
    std::string m_path;
    unsigned long long m_changes = 0;  // changes made
    unsigned long long m_attempted = 0;  // changes made when the last save began
    unsigned long long m_saved = 0;      // changes made when the last good save began
    bool m_writerRunning = false;  // the writer is wanted
    bool m_writerAlive = false;    // a writer thread runs (until it has seen that it is not wanted)
    bool m_closed = false;  // the exit save has run: nothing more is written (set under both locks)
    static bool s_made;
};

bool PlatformStore::s_made = false;

// Readings of the stored kinds as other kinds.
bool readBool(CCObject* object, bool* out)
{
    if (auto v = dynamic_cast<CCBool*>(object)) *out = v->getValue();
    else if (auto v = dynamic_cast<CCInteger*>(object)) *out = v->getValue() != 0;
    else if (auto v = dynamic_cast<CCFloat*>(object)) *out = v->getValue() != 0.0f;
    else if (auto v = dynamic_cast<CCDouble*>(object)) *out = v->getValue() != 0.0;
    else if (auto v = dynamic_cast<CCString*>(object)) *out = v->boolValue();
    else return false;
    return true;
}

bool readDouble(CCObject* object, double* out)
{
    if (auto v = dynamic_cast<CCBool*>(object)) *out = v->getValue() ? 1.0 : 0.0;
    else if (auto v = dynamic_cast<CCInteger*>(object)) *out = v->getValue();
    else if (auto v = dynamic_cast<CCFloat*>(object)) *out = v->getValue();
    else if (auto v = dynamic_cast<CCDouble*>(object)) *out = v->getValue();
    else if (auto v = dynamic_cast<CCString*>(object)) *out = v->doubleValue();
    else return false;
    return true;
}

bool readInt(CCObject* object, int* out)
{
    if (auto v = dynamic_cast<CCInteger*>(object)) {
        *out = v->getValue();
        return true;
    }
    if (auto v = dynamic_cast<CCString*>(object)) {
        *out = v->intValue();
        return true;
    }
    double d = 0;
    if (!readDouble(object, &d))
        return false;
    *out = static_cast<int>(d);
    return true;
}

bool readString(CCObject* object, std::string* out)
{
    if (auto v = dynamic_cast<CCString*>(object)) *out = v->getCString();
    else if (auto v = dynamic_cast<CCBool*>(object)) *out = v->getValue() ? "1" : "0";
    else if (auto v = dynamic_cast<CCInteger*>(object)) *out = std::to_string(v->getValue());
    else if (auto v = dynamic_cast<CCFloat*>(object)) *out = plist::floatToText(v->getValue());
    else if (auto v = dynamic_cast<CCDouble*>(object)) *out = plist::realToText(v->getValue());
    else return false;
    return true;
}

// The first child element of the legacy file's root named `key`, with the
// document that holds it; null when there is none.
XMLElement* legacyNodeForKey(const char* key, std::unique_ptr<XMLDocument>* documentOut)
{
    if (key == nullptr || !CCUserDefault::isXMLFileExist())
        return nullptr;

    auto document = std::make_unique<XMLDocument>(true, tinyxml2::PRESERVE_WHITESPACE);
    unsigned long size = 0;
    const std::string& path = CCUserDefault::getXMLFilePath();
    unsigned char* data = CCFileUtils::sharedFileUtils()->getFileData(path.c_str(), "rb", &size);
    if (data == nullptr) {
        CCLog("can not read xml file");
        return nullptr;
    }
    document->Parse(reinterpret_cast<const char*>(data), size);
    delete[] data;

    XMLElement* root = document->RootElement();
    if (root == nullptr) {
        CCLog("read root node error");
        return nullptr;
    }
    XMLElement* node = root->FirstChildElement();
    if (node == nullptr) {
        // Every key has moved out: the file has served its purpose.
        if (std::remove(path.c_str()) != 0)
            CCLog("can not delete the emptied legacy user defaults \"%s\": %s", path.c_str(), std::strerror(errno));
        return nullptr;
    }
    for (; node; node = node->NextSiblingElement()) {
        if (std::strcmp(node->Value(), key) == 0) {
            *documentOut = std::move(document);
            return node;
        }
    }
    return nullptr;
}

// Detaches the node and saves the rest of the document over the legacy file.
void removeLegacyNode(XMLDocument* document, XMLElement* node)
{
    node->Parent()->DeleteChild(node);
    tinyxml2::XMLPrinter printer(nullptr, false);
    document->Print(&printer);
    ccWriteFileAtomically(CCUserDefault::getXMLFilePath(), printer.CStr(),
                          static_cast<size_t>(printer.CStrSize() - 1));
}

// The legacy text of a key, moved into the platform store by `store`; false
// when the legacy file has no text for it.
template <typename Store>
bool migrateLegacyValue(const char* key, Store store)
{
    std::unique_ptr<XMLDocument> document;
    XMLElement* node = legacyNodeForKey(key, &document);
    if (node == nullptr)
        return false;
    const tinyxml2::XMLNode* first = node->FirstChild();
    if (first == nullptr || first->ToText() == nullptr) {
        removeLegacyNode(document.get(), node);
        return false;
    }
    // Store and write first, then drop the legacy copy: a crash in between
    // leaves the value in both places, never in neither. When the store can
    // not be written the legacy copy stays, and the next read moves it again.
    store(first->Value());
    if (PlatformStore::standard().synchronize())
        removeLegacyNode(document.get(), node);
    else
        CCLog("CCUserDefault: \"%s\" stays in the legacy file until the settings can be saved", key);
    return true;
}

void forgetLegacyValue(const char* key)
{
    std::unique_ptr<XMLDocument> document;
    if (XMLElement* node = legacyNodeForKey(key, &document))
        removeLegacyNode(document.get(), node);
}

bool checkKey(const char* key, const char* operation)
{
    if (key != nullptr)
        return true;
    CCLog("CCUserDefault: %s called with a null key", operation);
    return false;
}

} // namespace

CCUserDefault* CCUserDefault::m_spUserDefault = nullptr;
std::string CCUserDefault::m_sFilePath;
bool CCUserDefault::m_sbIsFilePathInitialized = false;

CCUserDefault::~CCUserDefault() = default;

CCUserDefault* CCUserDefault::sharedUserDefault()
{
    initXMLFilePath();
    if (m_spUserDefault == nullptr)
        m_spUserDefault = new CCUserDefault();
    return m_spUserDefault;
}

void CCUserDefault::purgeSharedUserDefault()
{
    delete m_spUserDefault;
    m_spUserDefault = nullptr;
    m_sFilePath.clear();
    m_sbIsFilePathInitialized = false;
    if (PlatformStore::made())
        PlatformStore::standard().reset();
}

void CCUserDefault::initXMLFilePath()
{
    if (m_sbIsFilePathInitialized)
        return;
    m_sFilePath = CCFileUtilsLinux::getCachesDirectory() + "UserDefault.xml";
    m_sbIsFilePathInitialized = true;
}

const std::string& CCUserDefault::getXMLFilePath()
{
    return m_sFilePath;
}

bool CCUserDefault::isXMLFileExist()
{
    if (m_sFilePath.empty())
        return false;
    FILE* fp = std::fopen(m_sFilePath.c_str(), "r");
    if (fp == nullptr)
        return false;
    std::fclose(fp);
    return true;
}

// ---------------------------------------------------------------------------
// Getters

bool CCUserDefault::getBoolForKey(const char* key)
{
    return getBoolForKey(key, false);
}

bool CCUserDefault::getBoolForKey(const char* key, bool defaultValue)
{
    if (!checkKey(key, "getBoolForKey"))
        return defaultValue;
    bool value = defaultValue;
    if (migrateLegacyValue(key, [&](const char* text) {
            value = std::strcmp(text, "true") == 0;
            PlatformStore::standard().setObject(new CCBool(value), key);
        }))
        return value;
    readBool(PlatformStore::standard().objectForKey(key), &value);
    return value;
}

int CCUserDefault::getIntegerForKey(const char* key)
{
    return getIntegerForKey(key, 0);
}

int CCUserDefault::getIntegerForKey(const char* key, int defaultValue)
{
    if (!checkKey(key, "getIntegerForKey"))
        return defaultValue;
    int value = defaultValue;
    if (migrateLegacyValue(key, [&](const char* text) {
            value = std::atoi(text);
            PlatformStore::standard().setObject(new CCInteger(value), key);
        }))
        return value;
    readInt(PlatformStore::standard().objectForKey(key), &value);
    return value;
}

float CCUserDefault::getFloatForKey(const char* key)
{
    return getFloatForKey(key, 0.0f);
}

float CCUserDefault::getFloatForKey(const char* key, float defaultValue)
{
    if (!checkKey(key, "getFloatForKey"))
        return defaultValue;
    float value = defaultValue;
    if (migrateLegacyValue(key, [&](const char* text) {
            value = static_cast<float>(std::atof(text));
            PlatformStore::standard().setObject(new CCFloat(value), key);
        }))
        return value;
    double stored = 0;
    if (readDouble(PlatformStore::standard().objectForKey(key), &stored))
        value = static_cast<float>(stored);
    return value;
}

double CCUserDefault::getDoubleForKey(const char* key)
{
    return getDoubleForKey(key, 0.0);
}

double CCUserDefault::getDoubleForKey(const char* key, double defaultValue)
{
    if (!checkKey(key, "getDoubleForKey"))
        return defaultValue;
    double value = defaultValue;
    if (migrateLegacyValue(key, [&](const char* text) {
            value = std::atof(text);
            PlatformStore::standard().setObject(new CCDouble(value), key);
        }))
        return value;
    readDouble(PlatformStore::standard().objectForKey(key), &value);
    return value;
}

std::string CCUserDefault::getStringForKey(const char* key)
{
    return getStringForKey(key, std::string());
}

std::string CCUserDefault::getStringForKey(const char* key, const std::string& defaultValue)
{
    if (!checkKey(key, "getStringForKey"))
        return defaultValue;
    std::string value = defaultValue;
    if (migrateLegacyValue(key, [&](const char* text) {
            value = text;
            PlatformStore::standard().setObject(new CCString(value), key);
        }))
        return value;
    readString(PlatformStore::standard().objectForKey(key), &value);
    return value;
}

// ---------------------------------------------------------------------------
// Setters

void CCUserDefault::setBoolForKey(const char* key, bool value)
{
    if (!checkKey(key, "setBoolForKey"))
        return;
    forgetLegacyValue(key);
    PlatformStore::standard().setObject(new CCBool(value), key);
}

void CCUserDefault::setIntegerForKey(const char* key, int value)
{
    if (!checkKey(key, "setIntegerForKey"))
        return;
    forgetLegacyValue(key);
    PlatformStore::standard().setObject(new CCInteger(value), key);
}

void CCUserDefault::setFloatForKey(const char* key, float value)
{
    if (!checkKey(key, "setFloatForKey"))
        return;
    forgetLegacyValue(key);
    PlatformStore::standard().setObject(new CCFloat(value), key);
}

void CCUserDefault::setDoubleForKey(const char* key, double value)
{
    if (!checkKey(key, "setDoubleForKey"))
        return;
    forgetLegacyValue(key);
    PlatformStore::standard().setObject(new CCDouble(value), key);
}

void CCUserDefault::setStringForKey(const char* key, const std::string& value)
{
    if (!checkKey(key, "setStringForKey"))
        return;
    forgetLegacyValue(key);
    PlatformStore::standard().setObject(new CCString(value), key);
}

void CCUserDefault::flush()
{
    if (!PlatformStore::standard().synchronize())
        CCLog("CCUserDefault: the settings could not be saved; they stay in memory until the next flush");
}

} // namespace engine
