#pragma once

// The Linux file system under the file lookup. The application's read-only
// resource folder (the "bundle") is Resources/ beside the program or the
// folder given on the command line; the writable folders live under the data
// folder: Documents/ (the writable path, holding the "assets/" overlay that
// mirrors the resource tree) and Caches/.

#include <string>

#include "engine/platform/CCFileUtils.h"

namespace engine {

class CCFileUtilsLinux : public CCFileUtils {
public:
    // Folder layout, set by the process entry before anything is looked up.
    // A relative folder is taken relative to the current directory. Setting
    // a folder empties the shared instance's full-path cache.
    static void setResourceDirectory(const std::string& directory);
    static void setDataDirectory(const std::string& directory);

    // The resource folder, absolute and ending in "/". Without a setting:
    // Resources/ in the folder of the running program.
    static std::string getResourceDirectory();
    // The data folder, absolute and ending in "/". Without a setting:
    // $XDG_DATA_HOME/rpgclient/, else ~/.local/share/rpgclient/.
    static std::string getDataDirectory();
    // Data folder + "Documents/" and + "Caches/"; both are created (with the
    // data folder) when missing.
    static std::string getDocumentsDirectory();
    static std::string getCachesDirectory();

    std::string getWritablePath() override;
    std::string getResourceRootPath() override;
    bool isFileExist(const std::string& filePath) override;
    bool isAbsolutePath(const std::string& path) override;
    std::string getFullPathForDirectoryAndFilename(const std::string& directory,
                                                   const std::string& fileName) override;

    CCDictionary* createCCDictionaryWithContentsOfFile(const std::string& fileName) override;
    bool writeToFile(CCDictionary* dict, const std::string& fullPath) override;
    CCArray* createCCArrayWithContentsOfFile(const std::string& fileName) override;

protected:
    bool getBundleRelativePath(const std::string& path, std::string* relative) override;

private:
    friend CCFileUtils* createPlatformFileUtils();
    CCFileUtilsLinux() = default;
};

// Creates the folder and its missing parents (like mkdir -p). True when the
// folder exists afterwards; a failure is logged.
bool ccCreateDirectories(const std::string& path);

} // namespace engine
