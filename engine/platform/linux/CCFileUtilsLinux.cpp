// The file system half of the file lookup on Linux: folder layout, existence
// tests, the directory probe with the writable asset overlay in front of the
// resource folder, and the property-list reader and writer.
#include "engine/platform/linux/CCFileUtilsLinux.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/base/CCArray.h"
#include "engine/base/CCDictionary.h"
#include "engine/platform/CCAtomicFile.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/linux/CCPropertyList.h"

namespace engine {

CCFileUtils* createPlatformFileUtils()
{
    return new CCFileUtilsLinux();
}

namespace {

// Folder state shared by every caller; each read and write of its strings takes the lock. The two
// ready fields let ensureSubfolder skip the mkdir walk once the folder was made.
struct FolderLayout {
    std::mutex lock;
    std::string resourceDirectory;  // absolute, ends in "/", empty until known
    std::string dataDirectory;      // absolute, ends in "/", empty until known
    std::string documentsReady;     // the Documents folder once it is known to exist
    std::string cachesReady;        // the Caches folder once it is known to exist
};

FolderLayout& layout()
{
    static FolderLayout instance;
    return instance;
}

// Adds one "/" unless the path is empty or already ends in one: "a/b" becomes "a/b/", and "" stays
// "".
std::string withSlash(std::string path)
{
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path;
}

// With cwd /home/u, "./data" gives "/home/u/data/" and "." gives "/home/u/". An absolute folder
// only gets its slash. An empty folder stays empty, so the getters fall back to their default. If
// getcwd fails, the relative folder is kept as it is.
std::string absoluteFolder(const std::string& directory)
{
    if (directory.empty() || directory[0] == '/')
        return withSlash(directory);
    char cwd[PATH_MAX];
    if (::getcwd(cwd, sizeof cwd) == nullptr)
        return withSlash(directory);
    std::string base = withSlash(cwd);
    std::string rest = directory;
    while (rest.compare(0, 2, "./") == 0)
        rest.erase(0, 2);
    if (rest == ".")
        rest.clear();
    return withSlash(base + rest);
}

std::string defaultResourceDirectory()
{
    char exe[PATH_MAX];
    // readlink writes no terminating '\0', hence one byte is kept free for it. If the link can not
    // be read, Resources/ under the current directory is used.
    ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0)
        return absoluteFolder("Resources");
    exe[n] = '\0';
    std::string program(exe);
    // A program at /opt/game/client gives /opt/game/Resources/.
    return program.substr(0, program.rfind('/') + 1) + "Resources/";
}

std::string defaultDataDirectory()
{
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // Only an absolute XDG_DATA_HOME counts. A relative or empty one falls through to HOME, then
    // the password entry, then /tmp.
    if (xdg && xdg[0] == '/')
        return withSlash(xdg) + "rpgclient/";
    const char* home = std::getenv("HOME");
    std::string homeDir;
    if (home && home[0] == '/') {
        homeDir = home;
    } else if (passwd* pw = ::getpwuid(::getuid())) {
        homeDir = pw->pw_dir ? pw->pw_dir : "";
    }
    if (homeDir.empty())
        homeDir = "/tmp";
    return withSlash(homeDir) + ".local/share/rpgclient/";
}

bool pathExists(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

// The check and the creation are under separate lock holds, so two threads may both create the
// folder; EEXIST is accepted, so both succeed. A failed creation leaves the ready mark unset, so
// the next call tries again, and the path is still returned.
std::string ensureSubfolder(const char* name, std::string FolderLayout::*ready)
{
    std::string folder = CCFileUtilsLinux::getDataDirectory() + name;
    {
        std::lock_guard<std::mutex> guard(layout().lock);
        if (layout().*ready == folder)
            return folder;
    }
    if (ccCreateDirectories(folder)) {
        std::lock_guard<std::mutex> guard(layout().lock);
        layout().*ready = folder;
    }
    return folder;
}

} // namespace

bool ccCreateDirectories(const std::string& path)
{
    if (path.empty())
        return false;
    std::string partial;
    size_t pos = 0;
    while (pos != std::string::npos) {
        // Walks the path prefix by prefix: for "/a/b" it makes "/a" then "/a/b". Searching from
        // pos + 1 skips a leading slash, and the last substr with npos takes the whole path.
        size_t slash = path.find('/', pos + 1);
        partial = path.substr(0, slash);
        pos = slash;
        if (partial.empty() || partial == "/")
            continue;
        // An existing entry of any kind is accepted here; the stat below checks only the final
        // folder for being a directory.
        if (::mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) {
            CCLog("can not create folder \"%s\": %s", partial.c_str(), std::strerror(errno));
            return false;
        }
    }
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        CCLog("can not create folder \"%s\": a file of that name is in the way", path.c_str());
        return false;
    }
    return true;
}

void CCFileUtilsLinux::setResourceDirectory(const std::string& directory)
{
    {
        std::lock_guard<std::mutex> guard(layout().lock);
        // Stored already absolute, so a later change of working directory does not move it.
        layout().resourceDirectory = absoluteFolder(directory);
    }
    // Answers found under the old folder no longer hold. Only an existing
    // instance is told: setting folders must not create one.
    if (s_sharedFileUtils)
        s_sharedFileUtils->purgeCachedEntries();
}

void CCFileUtilsLinux::setDataDirectory(const std::string& directory)
{
    {
        std::lock_guard<std::mutex> guard(layout().lock);
        layout().dataDirectory = absoluteFolder(directory);
    }
    if (s_sharedFileUtils)
        s_sharedFileUtils->purgeCachedEntries();
}

std::string CCFileUtilsLinux::getResourceDirectory()
{
    std::lock_guard<std::mutex> guard(layout().lock);
    // The default is taken under the lock, so concurrent first callers get one value.
    if (layout().resourceDirectory.empty())
        layout().resourceDirectory = defaultResourceDirectory();
    return layout().resourceDirectory;
}

std::string CCFileUtilsLinux::getDataDirectory()
{
    std::lock_guard<std::mutex> guard(layout().lock);
    if (layout().dataDirectory.empty())
        layout().dataDirectory = defaultDataDirectory();
    return layout().dataDirectory;
}

std::string CCFileUtilsLinux::getDocumentsDirectory()
{
    return ensureSubfolder("Documents/", &FolderLayout::documentsReady);
}

std::string CCFileUtilsLinux::getCachesDirectory()
{
    return ensureSubfolder("Caches/", &FolderLayout::cachesReady);
}

std::string CCFileUtilsLinux::getWritablePath()
{
    return getDocumentsDirectory();
}

std::string CCFileUtilsLinux::getResourceRootPath()
{
    return getResourceDirectory();
}

bool CCFileUtilsLinux::isAbsolutePath(const std::string& path)
{
    return !path.empty() && path[0] == '/';
}

bool CCFileUtilsLinux::isFileExist(const std::string& filePath)
{
    if (filePath.empty())
        return false;
    if (filePath[0] == '/')
        return pathExists(filePath);
    // Relative paths are asked of the resource folder only; the overlay is
    // consulted by the directory probe, not here.
    return pathExists(getResourceDirectory() + filePath);
}

std::string CCFileUtilsLinux::getFullPathForDirectoryAndFilename(const std::string& directory,
                                                                 const std::string& fileName)
{
    if (fileName.empty())
        return std::string();
    // The directory is used as given with no slash added, so it must already end in "/", as the
    // overlay folder built below does.
    if (!directory.empty() && directory[0] == '/') {
        std::string path = directory + fileName;
        return pathExists(path) ? path : std::string();
    }
    // A relative directory names a folder of the resource tree, with or
    // without its closing "/"; the overlay's copy of that folder comes first.
    std::string folder = withSlash(directory);
    std::string overlay = getFullPathForDirectoryAndFilename(getWritablePath() + "assets/" + folder, fileName);
    if (!overlay.empty())
        return overlay;
    std::string bundled = getResourceDirectory() + folder + fileName;
    return pathExists(bundled) ? bundled : std::string();
}

bool CCFileUtilsLinux::getBundleRelativePath(const std::string& path, std::string* relative)
{
    std::string root = getResourceDirectory();
    // The path must lie strictly below the root. The root itself, a shorter path or one under
    // another folder gives false and leaves *relative untouched.
    if (path.size() <= root.size() || path.compare(0, root.size(), root) != 0)
        return false;
    *relative = path.substr(root.size());
    return true;
}

// ---------------------------------------------------------------------------
// Property lists

CCDictionary* CCFileUtilsLinux::createCCDictionaryWithContentsOfFile(const std::string& fileName)
{
    std::string fullPath = sharedFileUtils()->fullPathForFilename(fileName.c_str());
    // Numbers are kept as text. A root of the wrong kind is released here and the caller gets
    // null.
    CCObject* root = plist::readFile(fullPath, plist::NumberMode::AsText);
    if (root == nullptr)
        return nullptr;
    if (CCDictionary* dict = dynamic_cast<CCDictionary*>(root))
        return dict;
    CCLog("property list \"%s\" holds an array, not a dictionary", fullPath.c_str());
    root->release();
    return nullptr;
}

CCArray* CCFileUtilsLinux::createCCArrayWithContentsOfFile(const std::string& fileName)
{
    std::string fullPath = sharedFileUtils()->fullPathForFilename(fileName.c_str());
    CCObject* root = plist::readFile(fullPath, plist::NumberMode::AsText);
    // Unlike the dictionary reader, this never returns null. A failed read gives a null root, and
    // dynamic_cast of null is null, so missing, unreadable and wrong-kind files all end in a fresh
    // empty array.
    if (CCArray* array = dynamic_cast<CCArray*>(root))
        return array;
    if (root) {
        CCLog("property list \"%s\" holds a dictionary, not an array", fullPath.c_str());
        root->release();
    }
    CCArray* empty = new CCArray();
    empty->init();
    return empty;
}

bool CCFileUtilsLinux::writeToFile(CCDictionary* dict, const std::string& fullPath)
{
    if (dict == nullptr) {
        CCLog("can not write property list \"%s\": no dictionary", fullPath.c_str());
        return false;
    }
    // Uses the same NumberMode as the two readers.
    return ccWriteFileAtomically(fullPath, plist::serialize(dict, plist::NumberMode::AsText));
}

} // namespace engine
