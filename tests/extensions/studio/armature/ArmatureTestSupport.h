/*
 * Gives the armature data tests a scratch folder, a sheet loader that only records what it is
 * asked, and a text dump of every registry of the armature data manager. ArmatureTest installs the
 * recording loader in SetUp, before any file is read. Its TearDown steps the main loop until the
 * data reader reports no pending loads, giving up after 60 seconds. Only then does it purge the
 * manager, clear the loader pointer, purge any director and drain the autorelease pool. The dump
 * walks armatures, animations, textures and then per-file records, so two loads can be compared as
 * two strings.
 */
#pragma once

// Helpers of the armature data tests: a temporary folder for files made on
// the fly, a sprite-sheet loader that records its calls, a text dump of the
// data manager's registries (so two loads can be compared whole), and a
// fixture that leaves no armature singleton, loader thread or scheduled
// tick behind.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/CCDirector.h"
#include "engine/CCScheduler.h"
#include "engine/base/CCAutoreleasePool.h"
#include "extensions/studio/armature/utils/CCArmatureDataManager.h"
#include "extensions/studio/armature/utils/CCDataReaderHelper.h"
#include "extensions/studio/armature/utils/CCSpriteFrameCacheHelper.h"
#include "tests/support/TemporaryFolders.h"

namespace armaturetest {

using namespace engine;
using namespace engine::extension;

// Owns one folder for the life of the object. Copying is deleted because the destructor removes
// the folder, so a copy would remove it a second time.
class TempFolder {
public:
    TempFolder()
    {
        const std::string made = testsupport::makeTemporaryFolder("armature-test-");
        // An empty result from makeTemporaryFolder falls back to the temporary base itself. The
        // trailing slash lets write() join names by plain concatenation.
        m_path = (made.empty() ? testsupport::temporaryBase() : made) + "/";
    }
    ~TempFolder()
    {
        // The error_code overload reports failures instead of throwing, so a folder that cannot be
        // removed does not raise from a destructor.
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // Writes the file (creating folders) and returns its absolute path.
    std::string write(const std::string& name, const std::string& content) const
    {
        const std::string path = m_path + name;
        // Names with folders, such as "sub/a.xml", get those folders made first.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the caller reads the returned path. Binary mode writes the content byte for byte.
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

// Records each sheet request as one line, in call order, so a test can compare the whole list of
// calls.
class RecordingSheetLoader : public CCSpriteSheetLoader {
public:
    void addSpriteFramesWithFile(const char* plistPath, const char* imagePath) override
    {
        // The line reads "add <plist> <image>", which is the form the tool-files test expects.
        calls.push_back(std::string("add ") + plistPath + " " + imagePath);
    }
    void removeSpriteFramesFromFile(const char* plistPath) override
    {
        calls.push_back(std::string("remove ") + plistPath);
    }
    std::vector<std::string> calls;
};

// "%.6g" keeps at most six significant digits and drops trailing zeros. For example, 1.1f (stored
// as 1.10000002) prints as "1.1" and 0.5f as "0.5", so float noise below that precision does not
// change a dump.
inline std::string fmt(float v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", v);
    return buf;
}

inline std::string dumpNode(const CCBaseData& n)
{
    std::string s = "x=" + fmt(n.x) + " y=" + fmt(n.y) + " z=" + std::to_string(n.zOrder) + " kX=" + fmt(n.skewX) +
                    " kY=" + fmt(n.skewY) + " cX=" + fmt(n.scaleX) + " cY=" + fmt(n.scaleY);
    // A rotation or colour is printed only when it is set, so records without them keep the
    // shorter line.
    if (n.tweenRotate != 0) {
        s += " twR=" + fmt(n.tweenRotate);
    }
    if (n.useColorInfo) {
        s += " argb=" + std::to_string(n.a) + "," + std::to_string(n.r) + "," + std::to_string(n.g) + "," +
             std::to_string(n.b);
    }
    return s;
}

inline std::string dumpFrame(CCFrameData* f)
{
    // Frames that do not tween end with " hold".
    std::string s = "fi=" + std::to_string(f->frameIndex) + " dr=" + std::to_string(f->duration) + " " +
                    dumpNode(*f) + " dI=" + std::to_string(f->displayIndex) + " twE=" +
                    std::to_string(f->tweenEasing) + " bd=" + std::to_string(f->blendFunc.src) + "," +
                    std::to_string(f->blendFunc.dst) + (f->tweenFrame ? "" : " hold");
    for (int i = 0; i < f->easingParamCount; ++i) {
        // The first parameter gets the " ep=" prefix and later ones a comma, so the parameters 0.5
        // and 1 give " ep=0.5,1".
        s += (i ? "," : " ep=") + fmt(f->easingParams[i]);
    }
    // The pairs point at the frame's four strings, so one loop prints each string under its short
    // key, and only when it is non-empty.
    for (const auto& text : {std::make_pair("evt", &f->eventName), std::make_pair("mov", &f->movementName),
                             std::make_pair("sd", &f->soundName), std::make_pair("sdE", &f->soundEffectName)}) {
        if (!text.second->empty()) {
            s += std::string(" ") + text.first + "=" + *text.second;
        }
    }
    return s;
}

// Every record the manager holds, one line each, in registry order, and
// what each file brought in.
inline std::string dumpManager()
{
    CCArmatureDataManager* m = CCArmatureDataManager::sharedArmatureDataManager();
    std::string s;
    CCDictElement* e = nullptr;
    // The walk follows the dictionaries' own iteration order, so two dumps match only if both
    // loads registered the same keys in the same way.
    CCDICT_FOREACH(m->getArmatureDatas(), e)
    {
        auto* a = static_cast<CCArmatureData*>(e->getObject());
        s += "armature " + e->getStrKeyString() + " name=" + a->name + " v=" + fmt(a->dataVersion) + "\n";
        CCDictElement* be = nullptr;
        CCDICT_FOREACH(&a->boneDataDic, be)
        {
            auto* b = static_cast<CCBoneData*>(be->getObject());
            s += " bone " + b->name + " parent=" + b->parentName + " " + dumpNode(*b) + "\n";
            CCObject* o = nullptr;
            CCARRAY_FOREACH(&b->displayDataList, o)
            {
                auto* d = static_cast<CCDisplayData*>(o);
                s += "  display " + std::to_string(d->displayType) + " " + d->displayName;
                // Only sprite displays carry skin data. Other display types print just their type
                // and name.
                if (auto* sprite = dynamic_cast<CCSpriteDisplayData*>(d)) {
                    s += " sprite " + dumpNode(sprite->skinData);
                }
                s += "\n";
            }
        }
    }
    CCDICT_FOREACH(m->getAnimationDatas(), e)
    {
        auto* a = static_cast<CCAnimationData*>(e->getObject());
        // The count comes from movementNames while the loop below walks movementDataDic, so a
        // mismatch between the two shows up in the dump.
        s += "animation " + e->getStrKeyString() + " movements=" + std::to_string(a->movementNames.size()) + "\n";
        CCDictElement* me = nullptr;
        CCDICT_FOREACH(&a->movementDataDic, me)
        {
            auto* mov = static_cast<CCMovementData*>(me->getObject());
            s += " movement " + mov->name + " dr=" + std::to_string(mov->duration) + " sc=" + fmt(mov->scale) +
                 " to=" + std::to_string(mov->durationTo) + " drTW=" + std::to_string(mov->durationTween) +
                 (mov->loop ? " loop" : " once") + " twE=" + std::to_string(mov->tweenEasing) + "\n";
            CCDictElement* te = nullptr;
            CCDICT_FOREACH(&mov->movBoneDataDic, te)
            {
                auto* t = static_cast<CCMovementBoneData*>(te->getObject());
                s += "  track " + t->name + " dl=" + fmt(t->delay) + " sc=" + fmt(t->scale) + " dr=" +
                     fmt(t->duration) + "\n";
                CCObject* o = nullptr;
                CCARRAY_FOREACH(&t->frameList, o)
                {
                    s += "   frame " + dumpFrame(static_cast<CCFrameData*>(o)) + "\n";
                }
            }
        }
    }
    CCDICT_FOREACH(m->getTextureDatas(), e)
    {
        auto* t = static_cast<CCTextureData*>(e->getObject());
        s += "texture " + t->name + " w=" + fmt(t->width) + " h=" + fmt(t->height) + " pivot=" + fmt(t->pivotX) +
             "," + fmt(t->pivotY) + "\n";
        CCObject* o = nullptr;
        CCARRAY_FOREACH(&t->contourDataList, o)
        {
            s += " contour";
            CCObject* v = nullptr;
            CCARRAY_FOREACH(&static_cast<CCContourData*>(o)->vertexList, v)
            {
                auto* vertex = static_cast<CCContourVertex2*>(v);
                s += " " + fmt(vertex->x) + "," + fmt(vertex->y);
            }
            s += "\n";
        }
    }
    // For each loaded file this gives how many records of each kind it registered, followed by the
    // sheet plists it brought in.
    for (const auto& file : m->getAllRelativeData()) {
        const CCRelativeData& r = file.second;
        s += "file " + file.first + " armatures=" + std::to_string(r.armatures.size()) + " animations=" +
             std::to_string(r.animations.size()) + " textures=" + std::to_string(r.textures.size());
        for (const std::string& plist : r.plistFiles) {
            s += " plist=" + plist;
        }
        s += "\n";
    }
    return s;
}

// Purges the armature singletons (finishing pending asynchronous loads
// first) and the director, so every test starts from nothing.
class ArmatureTest : public ::testing::Test {
protected:
    // The loader is installed before any file is read, so every sheet request made during the test
    // lands in sheets.calls.
    void SetUp() override { CCSpriteFrameCacheHelper::setSheetLoader(&sheets); }

    void TearDown() override
    {
        // Pending requests hold the reader and the thread: let them finish.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // The loop runs only while a director exists, because frame() goes through the director's
        // scheduler. Each round ticks the scheduler and sleeps 1 ms. It stops as soon as the
        // pending count reaches zero or the 60-second deadline passes.
        while (CCDirector::existingDirector() && std::chrono::steady_clock::now() < end) {
            if (!hasPendingLoads()) {
                break;
            }
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // The purge comes before the loader pointer is cleared, so any sheet removal the purge
        // makes still reaches sheets.
        CCArmatureDataManager::purge();
        CCSpriteFrameCacheHelper::setSheetLoader(nullptr);
        // Tests that never created a director skip this purge.
        if (CCDirector::existingDirector()) {
            CCDirector::sharedDirector()->purgeDirector();
        }
        // Drains the objects autoreleased by the purges above.
        CCPoolManager::sharedPoolManager()->pop();
    }

    // One frame of the main loop: the scheduler, then the pool.
    static void frame(float dt = 1.0f / 24)
    {
        // One tick of 1/24 s by default. The pop afterwards frees what the tick autoreleased, as
        // the end of a real frame would.
        CCDirector::sharedDirector()->getScheduler()->update(dt);
        CCPoolManager::sharedPoolManager()->pop();
    }

    static bool hasPendingLoads() { return CCDataReaderHelper::pendingCount() > 0; }

    static CCArmatureDataManager* manager() { return CCArmatureDataManager::sharedArmatureDataManager(); }

    // Both members are destroyed after TearDown, dir before sheets. By then TearDown has already
    // cleared the loader pointer to sheets.
    RecordingSheetLoader sheets;
    TempFolder dir;
};

} // namespace armaturetest
