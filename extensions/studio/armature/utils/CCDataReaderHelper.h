#pragma once

// Reads armature configuration files (".xml", ".json", ".ExportJson") into
// the records of CCDatas.h and registers them with the data manager. A file
// is read once until the data manager unloads it.
//
// Reading happens in two steps: parsing the text into plain content (no
// engine objects), then building the records from it and registering them.
// A synchronous read does both on the caller's thread. An asynchronous read
// parses on the loader thread and leaves the building, the registering and
// the sprite sheets to a main-thread tick that finishes one file per frame,
// in the order the files were queued; so the loader thread touches no
// reference count, cache or registry, and an asynchronous load ends with the
// same registry as the synchronous one.

#include <deque>
#include <string>
#include <vector>

#include "engine/base/CCObject.h"
#include "extensions/studio/armature/utils/CCArmatureFileContent.h"

namespace engine {
namespace extension {

struct AsyncStruct;

// The state of one file being read.
struct DataInfo {
    // The request being served; null for a synchronous read.
    AsyncStruct* asyncStruct = nullptr;
    // Sprite-sheet names (extension cut off) still to load on the main
    // thread.
    std::deque<std::string> configFileQueue;
    // The path as the caller spelled it: the key everything read is
    // recorded under.
    std::string filename;
    // Everything up to and including the path's last "/".
    std::string baseFilePath;
};

class CCDataReaderHelper : public CCObject {
public:
    static CCDataReaderHelper* sharedDataReaderHelper();
    // Forgets which files were read and drops the shared instance. Requests
    // still pending are finished first (the tick keeps its own reference);
    // the loader thread then ends.
    static void purge();

    ~CCDataReaderHelper() override;

    // Reads and registers the file unless it was read (or queued) before.
    void addDataFromFile(const char* filePath);
    // Queues the file for the loader thread. A file read or queued before
    // only reports the batch's progress at once.
    void addDataFromFileAsync(const char* imagePath, const char* plistPath, const char* filePath, CCObject* target,
                              SEL_SCHEDULE selector);
    // The main-thread tick, scheduled while requests are pending: finishes
    // at most one parsed file.
    void addDataAsyncCallBack(float dt);

    // Parse text and register what it holds under dataInfo->filename.
    static void addDataFromJsonCache(const char* fileContent, size_t length, DataInfo* dataInfo);
    static void addDataFromCache(const char* fileContent, size_t length, DataInfo* dataInfo);

    // Removes the last entry equal to the path, so the file can be read
    // again.
    static void removeConfigFile(const char* configFile);
    static const std::vector<std::string>& getConfigFileList();
    // Asynchronous requests queued and not yet finished on the main thread.
    static unsigned int pendingCount();

    // Builds and registers parsed content under dataInfo->filename and
    // queues its sprite-sheet names into dataInfo->configFileQueue. Logs the
    // content's error, if any, once.
    static void registerContent(const ArmatureFileContent& content, DataInfo* dataInfo);

private:
    CCDataReaderHelper() = default;
};

} // namespace extension
} // namespace engine
