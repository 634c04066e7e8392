#pragma once

// The one place where a resource name becomes a full path and where a file is
// read whole. Relative names are resolved against an ordered list of search
// paths and, within each, an ordered list of resolution directories, after an
// optional renaming through a filename lookup dictionary; the answers are
// remembered in a full-path cache. The platform layer supplies the instance
// and everything that touches the file system.
//
// Threads: the main thread owns this object; a loader thread may resolve and
// read files at the same time. The search paths, resolution directories,
// lookup dictionary and full-path cache are guarded by a lock, so those calls
// are safe to make from any thread. Changing the lists stays a main-thread job.

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/support/ccTypeInfo.h"

namespace engine {

class CCArray;
class CCDictionary;

class CCFileUtils : public TypeInfo {
public:
    // The shared instance; the first call creates the platform's instance and
    // initialises it.
    static CCFileUtils* sharedFileUtils();
    // Destroys the shared instance; the next sharedFileUtils starts afresh.
    static void purgeFileUtils();

    uint32_t getClassTypeInfo() override;
    ~CCFileUtils() override;

    // Empties the full-path cache.
    virtual void purgeCachedEntries();

    // Reads a file whole. The name is resolved with fullPathForFilename;
    // `mode` ("rb" or "rt", which read alike here) is only checked for being
    // given: the file is only ever read. Returns a buffer of
    // exactly *size bytes (no terminating zero; an empty file gives a
    // non-null buffer and 0) that the caller frees with delete[], or null
    // with *size = 0 when the file can not be opened. What is not a plain
    // file (a folder, a pipe: never waited for), a file above
    // kMaxFileDataBytes and one whose length changes while it is read are
    // refused with one log line.
    virtual unsigned char* getFileData(const char* fileName, const char* mode, unsigned long* size);
    // The most bytes getFileData reads into memory from one file.
    static constexpr unsigned long kMaxFileDataBytes = 256ul * 1024 * 1024;

    // Reads one entry of a zip archive (the archive path is used as given;
    // the entry name compares case-sensitively). Returns the bytes actually
    // read, *size being their count, or null with *size = 0 on any failure.
    virtual unsigned char* getFileDataFromZip(const char* zipFilePath, const char* fileName, unsigned long* size);

    // Resolves a name to a full path (see CCFileUtils.cpp). A relative name
    // found nowhere comes back unchanged; a name that the access check
    // refuses comes back empty.
    virtual std::string fullPathForFilename(const char* fileName);

    // Checks that the script host installs, so that code it does not trust
    // reaches only the files it may: `mayOpen` is asked, on the thread that
    // installed it, for every name resolved; `mayChangeSearchPaths` before
    // any change of the search paths, the resolution order or the filename
    // lookup. Each logs its own refusal. Null removes them.
    using NameCheck = bool (*)(const std::string& name);
    using ChangeCheck = bool (*)();
    static void setAccessChecks(NameCheck mayOpen, ChangeCheck mayChangeSearchPaths);

    // The application's read-only resource folder (empty when the platform
    // has none).
    virtual std::string getResourceRootPath();

    // Reads a filename lookup property list ("metadata" with "version" 1 and
    // "filenames") and installs its "filenames" dictionary.
    virtual void loadFilenameLookupDictionaryFromFile(const char* fileName);
    // Empties the cache and holds (retains) the new dictionary; null clears.
    virtual void setFilenameLookupDictionary(CCDictionary* filenameLookupDict);

    // The folder of `relativeFile` followed by the (looked-up) name. The text
    // belongs to an autoreleased string and lives until the pool drains.
    virtual const char* fullPathFromRelativeFile(const char* fileName, const char* relativeFile);

    virtual void setSearchResolutionsOrder(const std::vector<std::string>& searchResolutionsOrder);
    virtual void addSearchResolutionsOrder(const char* order);
    // A copy of the list, taken under the lock.
    virtual std::vector<std::string> getSearchResolutionsOrder();

    virtual void setSearchPaths(const std::vector<std::string>& searchPaths);
    virtual void addSearchPath(const char* path);
    virtual void removeSearchPath(const char* path);
    // A copy of the list, taken under the lock.
    virtual std::vector<std::string> getSearchPaths();

    // The writable folder, ending in "/".
    virtual std::string getWritablePath() = 0;
    virtual bool isFileExist(const std::string& filePath) = 0;
    virtual bool isAbsolutePath(const std::string& path);

    // A process-wide flag that scripts set and read; the engine does not act
    // on it.
    virtual void setPopupNotify(bool notify);
    virtual bool isPopupNotify();

    virtual std::string getNewFilename(const char* fileName);
    virtual std::string getPathForFilename(const std::string& fileName, const std::string& resolutionDirectory,
                                           const std::string& searchPath);
    virtual std::string getFullPathForDirectoryAndFilename(const std::string& directory, const std::string& fileName);

    // Property lists. The caller owns what the readers return (reference
    // count 1, not autoreleased). These base versions read and write nothing.
    virtual CCDictionary* createCCDictionaryWithContentsOfFile(const std::string& fileName);
    virtual bool writeToFile(CCDictionary* dict, const std::string& fullPath);
    virtual CCArray* createCCArrayWithContentsOfFile(const std::string& fileName);

protected:
    CCFileUtils();
    virtual bool init();

    // When `path` (absolute) lies inside the application's read-only resource
    // folder, stores its path relative to that folder and answers true. Such
    // paths are redirected to the writable asset overlay when it holds the
    // same file. The base version knows no resource folder.
    virtual bool getBundleRelativePath(const std::string& path, std::string* relative);

    // A search path made absolute against the default root and ending in "/".
    std::string normalizeSearchPath(const std::string& path);
    void purgeCachedEntriesLocked();

    static CCFileUtils* s_sharedFileUtils;

    std::mutex m_lock;  // guards everything below
    CCDictionary* m_filenameLookupDict = nullptr;
    std::vector<std::string> m_searchResolutionsOrderArray;
    std::vector<std::string> m_searchPathArray;
    std::string m_defaultResRootPath;
    std::map<std::string, std::string> m_fullPathCache;
    // Grows whenever the cache is emptied, so that an answer found with lists
    // that changed meanwhile is not stored.
    uint64_t m_cacheGeneration = 0;

private:
    bool searchPathsMayChange();

    static std::atomic<bool> s_popupNotify;
    static NameCheck s_mayOpen;
    static ChangeCheck s_mayChangeSearchPaths;
    static std::thread::id s_checkThread;
};

} // namespace engine
