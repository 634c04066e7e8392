/*
 * Loads armature configuration files, XML or JSON chosen by extension, and registers the
 * armatures, animations and textures they describe with CCArmatureDataManager, along with the
 * sprite sheets they name. A synchronous read parses and registers at once. An asynchronous read
 * queues an AsyncStruct for one LoaderThread that reads and parses in the background, while
 * addDataAsyncCallBack, scheduled on the main thread, takes one finished request per tick,
 * registers it and reports batch progress. Records are built from parsed content only on the main
 * thread, and a list of read paths makes each path load once until purge or removeConfigFile.
 */
#include "extensions/studio/armature/utils/CCDataReaderHelper.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "engine/CCDirector.h"
#include "engine/CCScheduler.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/CCFileUtils.h"
#include "extensions/studio/armature/datas/CCDatas.h"
#include "extensions/studio/armature/utils/CCArmatureContentSupport.h"
#include "extensions/studio/armature/utils/CCArmatureDataManager.h"

namespace engine {
namespace extension {

// The format of an armature configuration file, by its extension. Outside
// the file-local namespace: the asynchronous request, declared in the header,
// holds one.
enum ArmatureConfigType {
    // No readable format; such a path is recorded as read but yields no records.
    kConfigNone = -1,
    kConfigXml = 0,
    kConfigJson = 1,
};

namespace {

// By the text from the last "." on, compared exactly.
ArmatureConfigType configTypeOf(const std::string& path)
{
    // Compared case-sensitively: "hero.XML" and a path without a dot both give kConfigNone. The
    // dot may also sit in a folder name, as in "a.b/hero", whose suffix ".b/hero" matches nothing.
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos) {
        return kConfigNone;
    }
    const std::string extension = path.substr(dot);
    if (extension == ".xml") {
        return kConfigXml;
    }
    if (extension == ".json" || extension == ".ExportJson") {
        return kConfigJson;
    }
    return kConfigNone;
}

std::string baseFilePathOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    // Keeps the trailing slash: "anim/hero.json" gives "anim/", and a bare file name gives an
    // empty base.
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

void parseText(ArmatureConfigType type, const char* text, size_t length, const std::string& baseFilePath,
               bool collectSheets, ArmatureFileContent& out)
{
    // kConfigNone parses nothing and leaves out empty.
    if (type == kConfigJson) {
        parseArmatureJson(text, length, baseFilePath, collectSheets, out);
    } else if (type == kConfigXml) {
        parseArmatureXml(text, length, out);
    }
}

// ---- Building records from parsed content (main thread) -------------------

void fillNode(const ArmatureNodeValues& values, CCBaseData& node)
{
    // Assigns through the ArmatureNodeValues part of the record, so fields outside it are left
    // untouched.
    static_cast<ArmatureNodeValues&>(node) = values;
}

CCDisplayData* buildDisplay(const ArmatureDisplayContent& content)
{
    CCDisplayData* display = nullptr;
    // recordKind picks the class while displayType is copied as read, so an unknown JSON type
    // yields a sprite record that still carries its own number.
    switch (content.recordKind) {
    case DISPLAY_ARMATURE:
        display = new CCArmatureDisplayData();
        break;
    case DISPLAY_PARTICLE:
        display = new CCParticleDisplayData();
        break;
    default: {
        CCSpriteDisplayData* sprite = new CCSpriteDisplayData();
        fillNode(content.skin, sprite->skinData);
        display = sprite;
        break;
    }
    }
    display->displayType = content.displayType;
    display->displayName = content.displayName;
    // The caller owns the returned reference and drops it with release after handing the display
    // on.
    return display;
}

CCArmatureData* buildArmature(const ArmatureContent& content)
{
    CCArmatureData* armature = new CCArmatureData();
    armature->init();
    armature->name = content.name;
    armature->dataVersion = content.dataVersion;
    for (const ArmatureBoneContent& boneContent : content.bones) {
        CCBoneData* bone = new CCBoneData();
        bone->init();
        // Bones are added in file order, with parents named by parentName rather than linked here.
        fillNode(boneContent.node, *bone);
        bone->name = boneContent.name;
        bone->parentName = boneContent.parentName;
        for (const ArmatureDisplayContent& displayContent : boneContent.displays) {
            CCDisplayData* display = buildDisplay(displayContent);
            bone->addDisplayData(display);
            display->release();
        }
        armature->addBoneData(bone);
        bone->release();
    }
    return armature;
}

CCFrameData* buildFrame(const ArmatureFrameContent& content)
{
    CCFrameData* frame = new CCFrameData();
    fillNode(content.node, *frame);
    frame->frameIndex = content.frameIndex;
    frame->duration = content.duration;
    frame->tweenEasing = content.tweenEasing;
    // The frame gets its own array, allocated with new[], and easingParamCount matches its size;
    // with no parameters both keep their defaults.
    if (!content.easingParams.empty()) {
        frame->easingParamCount = static_cast<int>(content.easingParams.size());
        frame->easingParams = new float[content.easingParams.size()];
        std::copy(content.easingParams.begin(), content.easingParams.end(), frame->easingParams);
    }
    frame->tweenFrame = content.tweenFrame;
    frame->displayIndex = content.displayIndex;
    frame->blendFunc = content.blendFunc;
    frame->eventName = content.eventName;
    frame->movementName = content.movementName;
    frame->soundName = content.soundName;
    frame->soundEffectName = content.soundEffectName;
    return frame;
}

CCMovementBoneData* buildTrack(const ArmatureTrackContent& content)
{
    CCMovementBoneData* track = new CCMovementBoneData();
    track->init();
    track->delay = content.delay;
    track->scale = content.scale;
    track->duration = content.duration;
    track->name = content.name;
    for (const ArmatureFrameContent& frameContent : content.frames) {
        CCFrameData* frame = buildFrame(frameContent);
        track->addFrameData(frame);
        frame->release();
    }
    return track;
}

// XML animations are finished against `armature` (null when it is not
// registered: the frames then stay as the file gives them).
CCAnimationData* buildAnimation(const ArmatureAnimationContent& content, CCArmatureData* armature)
{
    CCAnimationData* animation = new CCAnimationData();
    animation->name = content.name;
    for (const ArmatureMovementContent& movementContent : content.movements) {
        CCMovementData* movement = new CCMovementData();
        movement->name = movementContent.name;
        movement->duration = movementContent.duration;
        movement->scale = movementContent.scale;
        movement->durationTo = movementContent.durationTo;
        movement->durationTween = movementContent.durationTween;
        movement->loop = movementContent.loop;
        movement->tweenEasing = movementContent.tweenEasing;

        // Filled only for XML, and emplace keeps the first track of a name. The pointers stay
        // valid because movementContent.tracks is not changed while they are used.
        std::unordered_map<std::string, const ArmatureTrackContent*> tracksByBone;
        if (content.needsParentFinish) {
            for (const ArmatureTrackContent& track : movementContent.tracks) {
                tracksByBone.emplace(track.name, &track);
            }
        }
        for (const ArmatureTrackContent& trackContent : movementContent.tracks) {
            CCMovementBoneData* track = nullptr;
            if (content.needsParentFinish) {
                const ArmatureTrackContent* parentTrack = nullptr;
                // The parent's track is found only when the bone exists in armature, has a parent
                // name, and that parent is animated in the same movement; otherwise finishXmlTrack
                // gets null.
                CCBoneData* bone = armature ? armature->getBoneData(trackContent.name.c_str()) : nullptr;
                if (bone && !bone->parentName.empty()) {
                    auto it = tracksByBone.find(bone->parentName);
                    if (it != tracksByBone.end()) {
                        parentTrack = it->second;
                    }
                }
                track = buildTrack(finishXmlTrack(trackContent, parentTrack));
            } else {
                track = buildTrack(trackContent);
            }
            movement->addMovementBoneData(track);
            track->release();
        }
        animation->addMovement(movement);
        movement->release();
    }
    return animation;
}

CCTextureData* buildTexture(const ArmatureTextureContent& content)
{
    CCTextureData* texture = new CCTextureData();
    texture->init();
    texture->name = content.name;
    texture->width = content.width;
    texture->height = content.height;
    texture->pivotX = content.pivotX;
    texture->pivotY = content.pivotY;
    for (const ArmatureContourContent& contourContent : content.contours) {
        CCContourData* contour = new CCContourData();
        contour->init();
        for (const auto& vertex : contourContent.vertices) {
            CCPoint point(vertex.x, vertex.y);
            contour->addVertex(&point);
        }
        texture->addContourData(contour);
        contour->release();
    }
    return texture;
}

// ---- The loader thread -----------------------------------------------------

} // namespace

// One asynchronous request: made and freed by the main thread; between
// queueing and its result, only the loader thread touches the content.
struct AsyncStruct {
    std::string filename;
    std::string fullPath;
    std::string baseFilePath;
    // kConfigNone is still queued and counted; the loader then leaves content empty, and the tick
    // only loads sheets.
    ArmatureConfigType configType = kConfigNone;
    // Retained by addDataFromFileAsync and released by the tick after the progress call.
    CCObject* target = nullptr;
    SEL_SCHEDULE selector = nullptr;
    bool autoLoadSpriteFile = false;
    // When both paths are set, the tick loads this sheet whatever the config file held.
    std::string imagePath;
    std::string plistPath;

    // Filled by the loader thread.
    bool readFailed = false;
    ArmatureFileContent content;
};

namespace {

// Reads and parses requests in queueing order; touches nothing but the
// requests and its two queues.
class LoaderThread {
public:
    // Starts the thread unless it runs; a thread told to quit that has not
    // ended yet is kept.
    void start()
    {
        // Assigning to a joinable std::thread terminates the program, so an ended thread is moved
        // out and joined before m_thread is replaced.
        std::thread ended;
        {
            std::lock_guard<std::mutex> lock(m_requestMutex);
            // Cleared first so a thread told to quit but still running keeps serving, and the new
            // request is not left unprocessed.
            m_needQuit = false;
            if (m_running) {
                return;
            }
            m_running = true;
            // m_running is false only after run has left its loop, so the moved-out thread is
            // ending and the join outside the lock returns quickly.
            ended = std::move(m_thread);
        }
        if (ended.joinable()) {
            ended.join();
        }
        m_thread = std::thread(&LoaderThread::run, this);
    }

    void push(AsyncStruct* request)
    {
        std::lock_guard<std::mutex> lock(m_requestMutex);
        m_requests.push_back(request);
        // Only the loader thread waits on m_wake, so one notification is enough.
        m_wake.notify_one();
    }

    // Returns one finished request per call, oldest first, or null when none is ready; the caller
    // then owns it.
    AsyncStruct* takeResult()
    {
        std::lock_guard<std::mutex> lock(m_resultMutex);
        if (m_results.empty()) {
            return nullptr;
        }
        AsyncStruct* result = m_results.front();
        m_results.pop_front();
        return result;
    }

    // The thread finishes what is queued, then ends.
    void requestQuit()
    {
        std::lock_guard<std::mutex> lock(m_requestMutex);
        m_needQuit = true;
        m_wake.notify_one();
    }

    void join()
    {
        if (m_thread.joinable()) {
            m_thread.join();
        }
    }

private:
    void run()
    {
        for (;;) {
            AsyncStruct* request = nullptr;
            {
                std::unique_lock<std::mutex> lock(m_requestMutex);
                // Quit is honoured only when the queue is empty, so every queued request is still
                // parsed before the thread ends.
                m_wake.wait(lock, [this] { return !m_requests.empty() || m_needQuit; });
                if (m_requests.empty()) {
                    // Cleared under the same lock that start checks, so start either sees the
                    // thread running or knows it has left.
                    m_running = false;
                    return;
                }
                request = m_requests.front();
                m_requests.pop_front();
            }
            // Parsing runs without either lock, and results use their own mutex, so queueing and
            // the main thread's polling are not held up by file work.
            parse(request);
            std::lock_guard<std::mutex> lock(m_resultMutex);
            m_results.push_back(request);
        }
    }

    static void parse(AsyncStruct* request)
    {
        // Unknown formats are neither read nor marked failed, so the tick treats them as empty
        // successful reads.
        if (request->configType == kConfigNone) {
            return;
        }
        unsigned long size = 0;
        unsigned char* bytes = CCFileUtils::sharedFileUtils()->getFileData(request->fullPath.c_str(), "rb", &size);
        if (!bytes) {
            request->readFailed = true;
            return;
        }
        parseText(request->configType, reinterpret_cast<const char*>(bytes), size, request->baseFilePath,
                  request->autoLoadSpriteFile, request->content);
        delete[] bytes;
    }

    std::mutex m_requestMutex;
    std::condition_variable m_wake;
    std::deque<AsyncStruct*> m_requests;
    bool m_needQuit = false;
    bool m_running = false;
    std::thread m_thread;

    std::mutex m_resultMutex;
    std::deque<AsyncStruct*> m_results;
};

// Main-thread state.
std::vector<std::string> s_arrConfigFileList;
CCDataReaderHelper* s_DataReaderHelper = nullptr;
LoaderThread* s_loaderThread = nullptr;
// Requests queued and not yet handled by the tick; the tick stays scheduled while this is above
// zero.
unsigned int s_pendingCount = 0;
// Requests queued in the current batch, reset to 0 when the batch empties; batchProgress divides
// by it.
unsigned int s_totalCount = 0;
// The instance whose tick is scheduled (the scheduler holds a reference).
CCDataReaderHelper* s_scheduledHelper = nullptr;

bool isConfigFileRead(const std::string& path)
{
    // Exact string comparison, so "a/hero.json" and "./a/hero.json" count as different files.
    for (const std::string& read : s_arrConfigFileList) {
        if (read == path) {
            return true;
        }
    }
    return false;
}

void loadSheets(DataInfo& info)
{
    CCArmatureDataManager* manager = CCArmatureDataManager::sharedArmatureDataManager();
    while (!info.configFileQueue.empty()) {
        // Example: base "anim/" and queued "hero" load "anim/hero.plist" with "anim/hero.png",
        // recorded under the config file's name. The queue is drained.
        const std::string name = info.baseFilePath + info.configFileQueue.front();
        info.configFileQueue.pop_front();
        manager->addSpriteFrameFromFile((name + ".plist").c_str(), (name + ".png").c_str(), info.filename.c_str());
    }
}

float batchProgress()
{
    if (s_totalCount == 0) {
        return 1.0f;
    }
    // Example: 4 queued with 1 pending gives 0.75; with nothing queued, progress is 1.
    return static_cast<float>(s_totalCount - s_pendingCount) / static_cast<float>(s_totalCount);
}

} // namespace

// ---- CCDataReaderHelper ----------------------------------------------------

CCDataReaderHelper* CCDataReaderHelper::sharedDataReaderHelper()
{
    // Created on first use; purge drops it.
    if (!s_DataReaderHelper) {
        s_DataReaderHelper = new CCDataReaderHelper();
    }
    return s_DataReaderHelper;
}

void CCDataReaderHelper::purge()
{
    // Forgetting the read list lets every path load again.
    s_arrConfigFileList.clear();
    if (s_DataReaderHelper) {
        CCDataReaderHelper* helper = s_DataReaderHelper;
        // Cleared before release so the destructor, which may run inside release, finds no shared
        // pointer to reset, and the next sharedDataReaderHelper call makes a new instance.
        s_DataReaderHelper = nullptr;
        // If the scheduler still holds this instance for a pending batch, the instance lives on
        // until its tick unschedules it.
        helper->release();
    }
}

CCDataReaderHelper::~CCDataReaderHelper()
{
    if (s_DataReaderHelper == this) {
        s_DataReaderHelper = nullptr;
    }
    if (s_loaderThread) {
        s_loaderThread->requestQuit();
        // With nothing pending the thread is idle and ends at once; otherwise
        // the tick still needs it and the last instance to go ends it.
        if (s_pendingCount == 0) {
            s_loaderThread->join();
            delete s_loaderThread;
            s_loaderThread = nullptr;
        }
    }
}

const std::vector<std::string>& CCDataReaderHelper::getConfigFileList()
{
    return s_arrConfigFileList;
}

unsigned int CCDataReaderHelper::pendingCount()
{
    return s_pendingCount;
}

void CCDataReaderHelper::removeConfigFile(const char* configFile)
{
    const std::string path = configFile ? configFile : "";
    // Searches from the back and removes one matching entry so the path can be read again; the
    // manager's records are untouched here.
    for (size_t i = s_arrConfigFileList.size(); i-- > 0;) {
        if (s_arrConfigFileList[i] == path) {
            s_arrConfigFileList.erase(s_arrConfigFileList.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

void CCDataReaderHelper::addDataFromFile(const char* filePath)
{
    const std::string path = filePath ? filePath : "";
    if (isConfigFileRead(path)) {
        return;
    }
    // Recorded before the type check and the read, so a path with an unknown extension or an
    // unreadable file is not retried on later calls.
    s_arrConfigFileList.push_back(path);

    const ArmatureConfigType type = configTypeOf(path);
    if (type == kConfigNone) {
        return;
    }
    unsigned long size = 0;
    unsigned char* bytes = CCFileUtils::sharedFileUtils()->getFileData(path.c_str(), "rb", &size);
    if (!bytes) {
        CCLog("armature: file %s can not be read", path.c_str());
        return;
    }

    DataInfo info;
    info.filename = path;
    info.baseFilePath = baseFilePathOf(path);
    if (type == kConfigJson) {
        addDataFromJsonCache(reinterpret_cast<const char*>(bytes), size, &info);
    } else {
        addDataFromCache(reinterpret_cast<const char*>(bytes), size, &info);
    }
    delete[] bytes;
    // Sheets are loaded after registering, from names the JSON reader collected; XML files queue
    // none.
    loadSheets(info);
}

void CCDataReaderHelper::addDataFromJsonCache(const char* fileContent, size_t length, DataInfo* dataInfo)
{
    ArmatureFileContent content;
    // Whether config_file_path sheets are collected follows the manager's setting at the time of
    // the call.
    const bool autoLoad = CCArmatureDataManager::sharedArmatureDataManager()->isAutoLoadSpriteFile();
    parseArmatureJson(fileContent, length, dataInfo->baseFilePath, autoLoad, content);
    registerContent(content, dataInfo);
}

void CCDataReaderHelper::addDataFromCache(const char* fileContent, size_t length, DataInfo* dataInfo)
{
    ArmatureFileContent content;
    // The XML reader takes no base path and never collects sheets.
    parseArmatureXml(fileContent, length, content);
    registerContent(content, dataInfo);
}

void CCDataReaderHelper::registerContent(const ArmatureFileContent& content, DataInfo* dataInfo)
{
    CCArmatureDataManager* manager = CCArmatureDataManager::sharedArmatureDataManager();
    const char* filename = dataInfo->filename.c_str();

    // Armatures are registered before animations, so an XML animation finds an armature defined
    // earlier in the same file or in a file loaded before.
    for (const ArmatureContent& armatureContent : content.armatures) {
        CCArmatureData* armature = buildArmature(armatureContent);
        manager->addArmatureData(armature->name.c_str(), armature, filename);
        armature->release();
    }
    for (const ArmatureAnimationContent& animationContent : content.animations) {
        CCArmatureData* armature = nullptr;
        if (animationContent.needsParentFinish) {
            // Looked up by the animation's own name, so an XML animation must share its armature's
            // name to be finished.
            armature = manager->getArmatureData(animationContent.name.c_str());
            if (!armature) {
                CCLog("armature: file %s animates \"%s\", which no loaded file defines; its bone frames stay as "
                      "stored",
                      filename, animationContent.name.c_str());
            }
        }
        CCAnimationData* animation = buildAnimation(animationContent, armature);
        manager->addAnimationData(animation->name.c_str(), animation, filename);
        animation->release();
    }
    for (const ArmatureTextureContent& textureContent : content.textures) {
        CCTextureData* texture = buildTexture(textureContent);
        manager->addTextureData(texture->name.c_str(), texture, filename);
        texture->release();
    }
    for (const std::string& sheet : content.spriteSheets) {
        dataInfo->configFileQueue.push_back(sheet);
    }
    // Records decoded before an error are already registered above; the error is only logged.
    if (!content.error.empty()) {
        CCLog("armature: file %s is damaged, reading stopped: %s", filename, content.error.c_str());
    }
}

void CCDataReaderHelper::addDataFromFileAsync(const char* imagePath, const char* plistPath, const char* filePath,
                                              CCObject* target, SEL_SCHEDULE selector)
{
    const std::string path = filePath ? filePath : "";
    if (isConfigFileRead(path)) {
        // A repeated path reports the current progress at once and is not counted in the batch.
        if (target && selector) {
            (target->*selector)(batchProgress());
        }
        return;
    }
    s_arrConfigFileList.push_back(path);

    if (!s_loaderThread) {
        s_loaderThread = new LoaderThread();
    }
    // Called on every request: it restarts a thread that ended or cancels a pending quit.
    s_loaderThread->start();

    // The tick is scheduled once per batch, to run every frame, and unscheduled when the batch is
    // done.
    if (s_pendingCount == 0) {
        CCDirector::sharedDirector()->getScheduler()->scheduleSelector(
            schedule_selector(CCDataReaderHelper::addDataAsyncCallBack), this, 0, false);
        s_scheduledHelper = this;
    }
    ++s_pendingCount;
    ++s_totalCount;

    if (target) {
        // Kept alive until the tick has called it, and released there.
        target->retain();
    }
    AsyncStruct* request = new AsyncStruct();
    request->filename = path;
    request->baseFilePath = baseFilePathOf(path);
    request->configType = configTypeOf(path);
    // Resolved here so the loader thread only reads.
    request->fullPath = CCFileUtils::sharedFileUtils()->fullPathForFilename(path.c_str());
    request->target = target;
    request->selector = selector;
    request->autoLoadSpriteFile = CCArmatureDataManager::sharedArmatureDataManager()->isAutoLoadSpriteFile();
    request->imagePath = imagePath ? imagePath : "";
    request->plistPath = plistPath ? plistPath : "";
    s_loaderThread->push(request);
}

void CCDataReaderHelper::addDataAsyncCallBack(float)
{
    // One request per tick, so a batch of three files needs at least three frames.
    AsyncStruct* request = s_loaderThread ? s_loaderThread->takeResult() : nullptr;
    if (!request) {
        return;
    }

    DataInfo info;
    info.asyncStruct = request;
    info.filename = request->filename;
    info.baseFilePath = request->baseFilePath;
    if (request->readFailed) {
        CCLog("armature: file %s can not be read", request->filename.c_str());
    } else if (request->configType != kConfigNone) {
        // Records are built here, on the main thread, from content the loader parsed.
        registerContent(request->content, &info);
    }
    // Sheets are recorded under the file, as a synchronous read records them,
    // so that unloading the file unloads them too.
    if (!request->imagePath.empty() && !request->plistPath.empty()) {
        CCArmatureDataManager::sharedArmatureDataManager()->addSpriteFrameFromFile(
            request->plistPath.c_str(), request->imagePath.c_str(), request->filename.c_str());
    }
    loadSheets(info);

    // Decremented before the progress call, so the callback for the last file sees 1. Example: of
    // 3 files, the first result reports (3-2)/3, about 0.33.
    --s_pendingCount;
    if (request->target) {
        if (request->selector) {
            (request->target->*request->selector)(batchProgress());
        }
        request->target->release();
    }
    delete request;

    if (s_pendingCount == 0) {
        // Reset only when no request is pending, so files queued during a batch join it and keep
        // progress below 1 until all are done.
        s_totalCount = 0;
    }
    // A progress callback may have queued a new batch through a newer shared
    // instance, whose own tick then carries on.
    if (s_pendingCount == 0 || s_scheduledHelper != this) {
        if (s_scheduledHelper == this) {
            s_scheduledHelper = nullptr;
        }
        // May destroy this instance when it was purged meanwhile.
        CCDirector::sharedDirector()->getScheduler()->unscheduleSelector(
            schedule_selector(CCDataReaderHelper::addDataAsyncCallBack), this);
    }
}

} // namespace extension
} // namespace engine
