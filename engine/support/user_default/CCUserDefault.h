#pragma once

// The engine's persistent store of small settings (account, last server,
// per-player switches). Values live in the platform's user-defaults store;
// setters change it in memory, and the store reaches the disk by itself: a
// moment after the last change (within a second) and when the process ends
// normally. flush writes it at once.
//
// An older form of the store, the XML file "UserDefault.xml" in the Caches
// folder, is still honoured: a value found there moves into the platform
// store on the first read of its key and leaves the file; a write of a key
// removes it from the file. The file is never created or extended, and it is
// deleted once it holds no keys.
//
// Main thread only.

#include <cstddef>
#include <string>

namespace engine {

class CCUserDefault {
public:
    ~CCUserDefault();

    // Getters answer the default (false, 0, "" without one) for a key that
    // holds nothing, and for a null key.
    bool getBoolForKey(const char* key);
    bool getBoolForKey(const char* key, bool defaultValue);
    int getIntegerForKey(const char* key);
    int getIntegerForKey(const char* key, int defaultValue);
    float getFloatForKey(const char* key);
    float getFloatForKey(const char* key, float defaultValue);
    double getDoubleForKey(const char* key);
    double getDoubleForKey(const char* key, double defaultValue);
    std::string getStringForKey(const char* key);
    std::string getStringForKey(const char* key, const std::string& defaultValue);

    // The settings are small: a key and its value take at most
    // kMaxEntryBytes, all of them together at most kMaxStoreBytes. A store
    // file larger than kMaxFileBytes is not read (it is kept aside, and the
    // store starts empty).
    static constexpr size_t kMaxEntryBytes = 64 * 1024;
    static constexpr size_t kMaxStoreBytes = 1024 * 1024;
    static constexpr size_t kMaxFileBytes = 4 * kMaxStoreBytes;

    // Each key keeps the kind its setter wrote. A null key stores nothing;
    // an entry beyond the limits above is refused with one log line, and
    // the key keeps what it held.
    void setBoolForKey(const char* key, bool value);
    void setIntegerForKey(const char* key, int value);
    void setFloatForKey(const char* key, float value);
    void setDoubleForKey(const char* key, double value);
    void setStringForKey(const char* key, const std::string& value);

    // Writes the store to disk now (atomically and durably).
    void flush();

    static CCUserDefault* sharedUserDefault();
    // Forgets the shared instance and ends the store's use: what is unsaved
    // is saved, the thread that saves changes is stopped (and waited for),
    // and the values are dropped from memory. The next use reads them again,
    // from the data folder in use then.
    static void purgeSharedUserDefault();

    // True when the legacy file can be opened for reading.
    static bool isXMLFileExist();
    // The legacy file path; empty until sharedUserDefault has run.
    static const std::string& getXMLFilePath();
    // Fixes the legacy file path, once per use of the store (until a purge).
    static void initXMLFilePath();

private:
    CCUserDefault() = default;

    static CCUserDefault* m_spUserDefault;
    static std::string m_sFilePath;
    static bool m_sbIsFilePathInitialized;
};

} // namespace engine
