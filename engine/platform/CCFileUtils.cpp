// Platform-independent file lookup: search paths, resolution directories, the
// filename lookup dictionary, the full-path cache, whole-file and zip reads.
#include "engine/platform/CCFileUtils.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <minizip/unzip.h>

#include "engine/base/CCDictionary.h"
#include "engine/base/CCString.h"
#include "engine/platform/CCCommon.h"

namespace engine {

// Created on the first call to sharedFileUtils and deleted by purgeFileUtils; both run under
// g_sharedLock, so at most one instance exists at a time.
CCFileUtils* CCFileUtils::s_sharedFileUtils = nullptr;
// Starts true; setPopupNotify and isPopupNotify only store and read it here, and the atomic lets
// any thread do either.
std::atomic<bool> CCFileUtils::s_popupNotify{true};

// Defined by the platform layer: a new, uninitialised platform instance.
CCFileUtils* createPlatformFileUtils();

namespace {
std::mutex g_sharedLock;  // creation and purge of the shared instance
}

// Builds the platform instance and runs init on the first call; later calls return the same
// pointer until purgeFileUtils, after which the next call builds a fresh one.
CCFileUtils* CCFileUtils::sharedFileUtils()
{
    std::lock_guard<std::mutex> guard(g_sharedLock);
    if (s_sharedFileUtils == nullptr) {
        s_sharedFileUtils = createPlatformFileUtils();
        // init runs before the pointer is handed out, so no caller sees empty search paths or an
        // empty resolution order.
        s_sharedFileUtils->init();
    }
    return s_sharedFileUtils;
}

// Callers must not keep the returned pointer past this call; deleting a null pointer makes a
// second purge harmless.
void CCFileUtils::purgeFileUtils()
{
    std::lock_guard<std::mutex> guard(g_sharedLock);
    delete s_sharedFileUtils;
    s_sharedFileUtils = nullptr;
}

CCFileUtils::CCFileUtils() = default;

// Drops the reference that setFilenameLookupDictionary took, so the instance owns exactly one
// reference to the dictionary it holds.
CCFileUtils::~CCFileUtils()
{
    if (m_filenameLookupDict)
        m_filenameLookupDict->release();
    m_filenameLookupDict = nullptr;
}

// The hash is computed once, on the first call, through the thread-safe initialisation of a
// function-local static.
uint32_t CCFileUtils::getClassTypeInfo()
{
    static const uint32_t id = getHashCodeByString("N6engine11CCFileUtilsE");
    return id;
}

// The empty resolution entry means the plain directory under each search path is probed as well.
bool CCFileUtils::init()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_searchPathArray.push_back(m_defaultResRootPath);
    m_searchResolutionsOrderArray.push_back("");
    return true;
}

// The caller must hold m_lock. Bumping the generation makes a lookup already probing the file
// system drop its result instead of caching a path found under the old settings.
void CCFileUtils::purgeCachedEntriesLocked()
{
    m_fullPathCache.clear();
    ++m_cacheGeneration;
}

void CCFileUtils::purgeCachedEntries()
{
    std::lock_guard<std::mutex> guard(m_lock);
    purgeCachedEntriesLocked();
}

// ---------------------------------------------------------------------------
// Search paths and resolution directories

std::string CCFileUtils::normalizeSearchPath(const std::string& path)
{
    // Relative paths are anchored at the resource root, and a trailing slash is added so later
    // concatenation works; "res" becomes the root plus "res/", and "/data" becomes "/data/".
    std::string result = isAbsolutePath(path) ? path : m_defaultResRootPath + path;
    if (!result.empty() && result.back() != '/')
        result += '/';
    return result;
}

CCFileUtils::NameCheck CCFileUtils::s_mayOpen = nullptr;
CCFileUtils::ChangeCheck CCFileUtils::s_mayChangeSearchPaths = nullptr;
std::thread::id CCFileUtils::s_checkThread;

// Records the calling thread: both checks apply only to calls made from that thread.
void CCFileUtils::setAccessChecks(NameCheck mayOpen, ChangeCheck mayChangeSearchPaths)
{
    s_mayOpen = mayOpen;
    s_mayChangeSearchPaths = mayChangeSearchPaths;
    s_checkThread = std::this_thread::get_id();
}

bool CCFileUtils::searchPathsMayChange()
{
    // True when no check is installed, when called from any other thread, or when the check
    // agrees.
    return !s_mayChangeSearchPaths || std::this_thread::get_id() != s_checkThread || s_mayChangeSearchPaths();
}

std::string CCFileUtils::getResourceRootPath()
{
    return m_defaultResRootPath;
}

// Normalises outside the lock. The resource root is kept in the list, appended last if the caller
// left it out, so an empty vector yields just the root. The cache is purged because cached answers
// depend on the order.
void CCFileUtils::setSearchPaths(const std::vector<std::string>& searchPaths)
{
    if (!searchPathsMayChange())
        return;
    std::vector<std::string> normalized;
    bool hasDefaultRoot = false;
    for (const std::string& path : searchPaths) {
        std::string full = normalizeSearchPath(path);
        if (full == m_defaultResRootPath)
            hasDefaultRoot = true;
        normalized.push_back(full);
    }
    if (!hasDefaultRoot)
        normalized.push_back(m_defaultResRootPath);

    std::lock_guard<std::mutex> guard(m_lock);
    purgeCachedEntriesLocked();
    m_searchPathArray = std::move(normalized);
}

// Appends to the end, so existing entries keep their priority; duplicates are not filtered.
void CCFileUtils::addSearchPath(const char* path)
{
    if (path == nullptr) {
        CCLog("CCFileUtils: addSearchPath called without a path");
        return;
    }
    if (!searchPathsMayChange())
        return;
    std::string full = normalizeSearchPath(path);
    std::lock_guard<std::mutex> guard(m_lock);
    m_searchPathArray.push_back(full);
}

// Only the first equal entry is removed, and the resource root itself may be removed this way.
void CCFileUtils::removeSearchPath(const char* path)
{
    if (path == nullptr) {
        CCLog("CCFileUtils: removeSearchPath called without a path");
        return;
    }
    if (!searchPathsMayChange())
        return;
    std::string full = normalizeSearchPath(path);
    std::lock_guard<std::mutex> guard(m_lock);
    for (auto it = m_searchPathArray.begin(); it != m_searchPathArray.end(); ++it) {
        if (*it == full) {
            m_searchPathArray.erase(it);
            break;
        }
    }
}

// Returns a copy taken under the lock, so the caller may hold it while other threads change the
// list.
std::vector<std::string> CCFileUtils::getSearchPaths()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_searchPathArray;
}

// Each non-empty entry gets a trailing slash, and an empty entry is appended if absent; {"hd"}
// becomes {"hd/", ""}, so the plain directory is always tried last.
void CCFileUtils::setSearchResolutionsOrder(const std::vector<std::string>& searchResolutionsOrder)
{
    if (!searchPathsMayChange())
        return;
    std::vector<std::string> list;
    bool hasEmpty = false;
    for (std::string dir : searchResolutionsOrder) {
        if (dir.empty())
            hasEmpty = true;
        else if (dir.back() != '/')
            dir += '/';
        list.push_back(dir);
    }
    if (!hasEmpty)
        list.push_back("");

    std::lock_guard<std::mutex> guard(m_lock);
    purgeCachedEntriesLocked();
    m_searchResolutionsOrderArray = std::move(list);
}

// Stored exactly as given: no trailing slash is added and the cache is left alone.
void CCFileUtils::addSearchResolutionsOrder(const char* order)
{
    if (order == nullptr) {
        CCLog("CCFileUtils: addSearchResolutionsOrder called without a directory");
        return;
    }
    if (!searchPathsMayChange())
        return;
    std::lock_guard<std::mutex> guard(m_lock);
    m_searchResolutionsOrderArray.push_back(order);
}

std::vector<std::string> CCFileUtils::getSearchResolutionsOrder()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_searchResolutionsOrderArray;
}

// ---------------------------------------------------------------------------
// Lookup dictionary

void CCFileUtils::setFilenameLookupDictionary(CCDictionary* filenameLookupDict)
{
    // Passing null clears the mapping.
    if (!searchPathsMayChange())
        return;
    // Retaining before the swap keeps the dictionary alive even if it is the one already held,
    // since the old reference is released afterwards.
    if (filenameLookupDict)
        filenameLookupDict->retain();
    CCDictionary* old = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        purgeCachedEntriesLocked();
        old = m_filenameLookupDict;
        m_filenameLookupDict = filenameLookupDict;
    }
    // Released outside the lock, so anything the release triggers cannot deadlock on m_lock.
    if (old)
        old->release();
}

// Only a non-empty string value replaces the name; a missing key, an empty string or a value of
// another type leaves the name unchanged, and a null name gives an empty string.
std::string CCFileUtils::getNewFilename(const char* fileName)
{
    if (fileName == nullptr)
        return std::string();
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_filenameLookupDict) {
        CCString* mapped = dynamic_cast<CCString*>(m_filenameLookupDict->objectForKey(std::string(fileName)));
        if (mapped && mapped->length() > 0)
            return mapped->getCString();
    }
    return fileName;
}

// The file must resolve through the normal search, and the platform layer must supply
// createCCDictionaryWithContentsOfFile, which here returns null.
void CCFileUtils::loadFilenameLookupDictionaryFromFile(const char* fileName)
{
    if (fileName == nullptr)
        return;
    std::string fullPath = fullPathForFilename(fileName);
    if (fullPath.empty())
        return;
    CCDictionary* dict = createCCDictionaryWithContentsOfFile(fullPath);
    if (dict == nullptr)
        return;
    CCDictionary* metadata = dynamic_cast<CCDictionary*>(dict->objectForKey(std::string("metadata")));
    CCString* version =
        metadata ? dynamic_cast<CCString*>(metadata->objectForKey(std::string("version"))) : nullptr;
    // Only metadata version 1 is accepted. A missing "filenames" entry or one of the wrong type
    // passes null, which clears any mapping already set.
    if (version && version->intValue() == 1)
        setFilenameLookupDictionary(dynamic_cast<CCDictionary*>(dict->objectForKey(std::string("filenames"))));
    // This function owns the dictionary it created; the setter has taken its own reference to the
    // inner dictionary.
    dict->release();
}

// ---------------------------------------------------------------------------
// Resolution

bool CCFileUtils::getBundleRelativePath(const std::string&, std::string*)
{
    // The base class maps no absolute path into a bundle; a platform override fills in the
    // relative path and returns true.
    return false;
}

// The resolution directory goes between the name's own directory and its file part: "ui/btn.png"
// with "hd/" under "/res/" probes "/res/ui/hd/btn.png".
std::string CCFileUtils::getPathForFilename(const std::string& fileName, const std::string& resolutionDirectory,
                                            const std::string& searchPath)
{
    std::string directory;
    std::string file = fileName;
    size_t slash = fileName.rfind('/');
    if (slash != std::string::npos) {
        directory = fileName.substr(0, slash + 1);
        file = fileName.substr(slash + 1);
    }
    return getFullPathForDirectoryAndFilename(searchPath + directory + resolutionDirectory, file);
}

// An empty string means the file is absent, and fullPathForFilename treats empty as "try the next
// combination".
std::string CCFileUtils::getFullPathForDirectoryAndFilename(const std::string& directory, const std::string& fileName)
{
    std::string path = directory + fileName;
    return isFileExist(path) ? path : std::string();
}

std::string CCFileUtils::fullPathForFilename(const char* fileName)
{
    if (fileName == nullptr) {
        CCLog("CCFileUtils: fullPathForFilename called without a file name");
        return std::string();
    }
    std::string name(fileName);
    if (name.empty())
        return name;
    // A refusal from the open check yields an empty string, the same answer as a null or empty
    // name.
    if (s_mayOpen && std::this_thread::get_id() == s_checkThread && !s_mayOpen(name))
        return std::string();

    if (isAbsolutePath(name)) {
        // Answers for absolute names are not cached: they are cheap, and the
        // overlay may gain the file at any time.
        std::string relative;
        if (getBundleRelativePath(name, &relative)) {
            // A copy in the writable area's assets directory takes precedence over the bundle's
            // own file.
            std::string overlay = getWritablePath() + "assets/" + relative;
            return isFileExist(overlay) ? overlay : name;
        }
        if (isFileExist(name))
            return name;
        // A missing absolute path containing "assets/" is retried as a relative name taken after
        // it; "/x/assets/img/a.png" is looked up as "img/a.png". The 7 is the length of "assets/".
        size_t assets = name.find("assets/");
        if (assets == std::string::npos)
            return name;
        // Each retry starts after the first "assets/" and is shorter, so the recursion ends.
        return fullPathForFilename(name.c_str() + assets + 7);
    }

    std::vector<std::string> searchPaths;
    std::vector<std::string> resolutions;
    uint64_t generation = 0;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // The cache is keyed by the name as asked, not by the name the lookup dictionary maps it
        // to.
        auto cached = m_fullPathCache.find(name);
        if (cached != m_fullPathCache.end())
            return cached->second;
        searchPaths = m_searchPathArray;
        resolutions = m_searchResolutionsOrderArray;
        generation = m_cacheGeneration;
    }

    // The probes touch the file system and run without the lock.
    std::string newName = getNewFilename(fileName);
    // Every search path is tried in order, and within it every resolution directory, so
    // search-path order outranks resolution order.
    for (const std::string& searchPath : searchPaths) {
        for (const std::string& resolution : resolutions) {
            std::string found = getPathForFilename(newName, resolution, searchPath);
            if (!found.empty()) {
                std::lock_guard<std::mutex> guard(m_lock);
                // If the settings changed while probing, the path is still returned but not
                // cached.
                if (generation == m_cacheGeneration)
                    m_fullPathCache[name] = found;
                return found;
            }
        }
    }
    // A miss returns the name unchanged and is not cached, so every later request probes the file
    // system again.
    return name;
}

// No file-system check is made: the result is the directory part of relativeFile joined with the
// mapped file name; "ui/menu.plist" with "a.png" gives "ui/a.png".
const char* CCFileUtils::fullPathFromRelativeFile(const char* fileName, const char* relativeFile)
{
    if (fileName == nullptr || relativeFile == nullptr) {
        CCLog("CCFileUtils: fullPathFromRelativeFile called without a file name");
        return CCString::create(std::string())->getCString();
    }
    std::string relative(relativeFile);
    size_t slash = relative.rfind('/');
    std::string directory = (slash == std::string::npos) ? std::string() : relative.substr(0, slash + 1);
    return CCString::create(directory + getNewFilename(fileName))->getCString();
}

// Only a leading '/' counts as absolute, and an empty path is relative.
bool CCFileUtils::isAbsolutePath(const std::string& path)
{
    return !path.empty() && path[0] == '/';
}

// Stored here only; nothing in this code reads it except isPopupNotify.
void CCFileUtils::setPopupNotify(bool notify)
{
    s_popupNotify = notify;
}

bool CCFileUtils::isPopupNotify()
{
    return s_popupNotify;
}

// ---------------------------------------------------------------------------
// Reading files

unsigned char* CCFileUtils::getFileData(const char* fileName, const char* mode, unsigned long* size)
{
    // Zeroed first, so every failure path leaves the size at 0.
    if (size)
        *size = 0;
    if (fileName == nullptr || mode == nullptr || size == nullptr) {
        CCLog("CCFileUtils: getFileData called without a file name, mode or size");
        return nullptr;
    }

    // Read straight into the caller's buffer: one open, one fstat for the
    // size and one read for a whole file. The stream functions would look
    // at the size three times and read the file's last block twice, which
    // costs more than the copy for the many small files of a table load.
    std::string fullPath = fullPathForFilename(fileName);
    // Not blocking: a pipe where a file is expected must not wait for a
    // writer (the flag changes nothing for a plain file).
    const int fd = ::open(fullPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    // Any other failure, or any missing file asked for by an absolute name, returns null with
    // nothing logged here.
    if (fd < 0) {
        // The caller reports what the missing file means to it; a bundle
        // file (asked for by a relative name) that is not there is noted
        // once as well, so that every gap of a bundle shows in the log.
        if (errno == ENOENT && !isAbsolutePath(fileName))
            CCLogMissing("file", fileName);
        return nullptr;
    }

    struct stat info {};
    // Directories, devices, sockets and pipes are refused, so the size from fstat can be trusted
    // as the content length.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        CCLog("CCFileUtils: can not read \"%s\": not a regular file", fullPath.c_str());
        return nullptr;
    }
    // Compared as unsigned long long so that a file larger than any size_t is refused before the
    // narrowing cast below.
    if (static_cast<unsigned long long>(info.st_size) > kMaxFileDataBytes) {
        ::close(fd);
        CCLog("CCFileUtils: can not read \"%s\": %lld bytes, more than the %lu a file may have", fullPath.c_str(),
              static_cast<long long>(info.st_size), kMaxFileDataBytes);
        return nullptr;
    }
    const size_t length = static_cast<size_t>(info.st_size);
    // A zero-length file still gets a non-null buffer from new[0]; the loop is skipped and the
    // call succeeds with size 0.
    unsigned char* buffer = new (std::nothrow) unsigned char[length];
    if (buffer == nullptr) {
        ::close(fd);
        CCLog("CCFileUtils: can not read \"%s\": no memory for %zu bytes", fullPath.c_str(), length);
        return nullptr;
    }
    size_t got = 0;
    while (got < length) {
        // Short reads simply continue from where they stopped; an interrupted read is retried
        // without counting.
        const ssize_t n = ::read(fd, buffer + got, length - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            delete[] buffer;
            CCLog("CCFileUtils: read error in \"%s\": %s", fullPath.c_str(), std::strerror(error));
            return nullptr;
        }
        // End of file before the stated length ends the loop; the check below turns that into a
        // failure.
        if (n == 0)
            break;
        got += static_cast<size_t>(n);
    }
    // A file cut or written to while it is read (or one whose stated length
    // is not its content's) would give a torn copy: the length read must be
    // the one stated, with nothing after it.
    char past = 0;
    ssize_t more = 0;
    // The extra byte is read only after the full length has arrived; a result of 0 confirms the
    // file ends there.
    if (got == length)
        while ((more = ::read(fd, &past, 1)) < 0 && errno == EINTR) {
        }
    ::close(fd);
    if (got != length || more != 0) {
        delete[] buffer;
        CCLog("CCFileUtils: can not read \"%s\": its length changed from %zu bytes while it was read",
              fullPath.c_str(), length);
        return nullptr;
    }
    *size = static_cast<unsigned long>(got);
    // The caller owns the buffer and frees it with delete[].
    return buffer;
}

unsigned char* CCFileUtils::getFileDataFromZip(const char* zipFilePath, const char* fileName, unsigned long* size)
{
    if (size)
        *size = 0;
    // An empty archive path is refused before the archive library is called.
    if (zipFilePath == nullptr || fileName == nullptr || size == nullptr || zipFilePath[0] == '\0')
        return nullptr;

    unzFile zip = unzOpen(zipFilePath);
    if (zip == nullptr) {
        CCLog("CCFileUtils: can not open zip archive \"%s\"", zipFilePath);
        return nullptr;
    }

    unsigned char* buffer = nullptr;
    do {
        // The third argument of 1 asks for a case-sensitive name match.
        if (unzLocateFile(zip, fileName, 1) != UNZ_OK) {
            CCLog("CCFileUtils: no entry \"%s\" in zip archive \"%s\"", fileName, zipFilePath);
            break;
        }
        unz_file_info info{};
        // The entry's name is not used afterwards; the buffer only satisfies the info call.
        char entryName[260];
        if (unzGetCurrentFileInfo(zip, &info, entryName, sizeof entryName, nullptr, 0, nullptr, 0) != UNZ_OK ||
            unzOpenCurrentFile(zip) != UNZ_OK) {
            CCLog("CCFileUtils: can not open entry \"%s\" of zip archive \"%s\"", fileName, zipFilePath);
            break;
        }
        const unsigned long expected = info.uncompressed_size;
        // An entry that declares zero bytes still gets a non-null buffer, and the read loop is
        // skipped.
        buffer = new (std::nothrow) unsigned char[expected];
        if (buffer == nullptr) {
            unzCloseCurrentFile(zip);
            CCLog("CCFileUtils: no memory for entry \"%s\" of zip archive \"%s\" (%lu bytes)", fileName,
                  zipFilePath, expected);
            break;
        }

        // Read until the entry ends: the header's size is a promise the
        // archive may not keep.
        unsigned long total = 0;
        int result = 0;
        while (total < expected) {
            unsigned long left = expected - total;
            // Each read asks for at most INT_MAX bytes, because the count the library reports back
            // is an int.
            unsigned chunk = left > static_cast<unsigned long>(INT_MAX) ? static_cast<unsigned>(INT_MAX)
                                                                        : static_cast<unsigned>(left);
            result = unzReadCurrentFile(zip, buffer + total, chunk);
            // Zero means the entry ended and a negative value is an error; either stops the loop.
            if (result <= 0)
                break;
            total += static_cast<unsigned long>(result);
        }
        // Closed even after a read error, and its result is kept because a CRC mismatch is
        // reported only here.
        int closeResult = unzCloseCurrentFile(zip);
        if (result < 0) {
            CCLog("CCFileUtils: entry \"%s\" of zip archive \"%s\" is damaged (error %d)", fileName, zipFilePath,
                  result);
            delete[] buffer;
            buffer = nullptr;
            break;
        }
        if (closeResult == UNZ_CRCERROR) {
            CCLog("CCFileUtils: entry \"%s\" of zip archive \"%s\" fails its CRC check", fileName, zipFilePath);
            delete[] buffer;
            buffer = nullptr;
            break;
        }
        // A short entry is kept: with a header claiming 100 bytes and only 60 present, the buffer
        // holds 100 bytes, of which 60 are filled, and size is set to 60.
        if (total < expected)
            CCLog("CCFileUtils: entry \"%s\" of zip archive \"%s\" ends after %lu of %lu bytes", fileName,
                  zipFilePath, total, expected);
        *size = total;
    } while (false);

    // The archive is closed on every path past a successful open, which is what the
    // do-while(false) with break gives.
    unzClose(zip);
    return buffer;
}

// ---------------------------------------------------------------------------
// Property lists: the platform layer reads and writes them.

CCDictionary* CCFileUtils::createCCDictionaryWithContentsOfFile(const std::string&)
{
    // The base returns null; the platform layer supplies the reader.
    return nullptr;
}

bool CCFileUtils::writeToFile(CCDictionary*, const std::string&)
{
    // The base writes nothing and reports failure.
    return false;
}

CCArray* CCFileUtils::createCCArrayWithContentsOfFile(const std::string&)
{
    // The base returns null, as with dictionaries.
    return nullptr;
}

} // namespace engine
