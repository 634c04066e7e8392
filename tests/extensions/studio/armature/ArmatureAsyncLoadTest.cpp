// Loading armature files on the loader thread: progress on the main thread,
// one file per frame in queueing order, and the same registry as a
// synchronous load.

#include <chrono>
#include <thread>

#include "tests/extensions/studio/armature/ArmatureTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tools/armature/ArmatureFileWriter.h"

namespace armaturetest {
namespace armature_async_load_test {
namespace {

// Records every progress call with the frame it came in.
class ProgressProbe : public CCObject {
public:
    void progress(float fraction)
    {
        EXPECT_EQ(std::this_thread::get_id(), mainThread);
        calls.push_back({*frame, fraction});
    }
    struct Call {
        int frame;
        float fraction;
    };
    std::vector<Call> calls;
    const int* frame = nullptr;
    std::thread::id mainThread = std::this_thread::get_id();
};

class ThreadCheckingSheets : public RecordingSheetLoader {
public:
    void addSpriteFramesWithFile(const char* plistPath, const char* imagePath) override
    {
        EXPECT_EQ(std::this_thread::get_id(), mainThread) << "sheets load on the main thread";
        RecordingSheetLoader::addSpriteFramesWithFile(plistPath, imagePath);
    }
    std::thread::id mainThread = std::this_thread::get_id();
};

class AsyncLoad : public ArmatureTest {
protected:
    void SetUp() override
    {
        ArmatureTest::SetUp();
        CCSpriteFrameCacheHelper::setSheetLoader(&threadSheets);
        probe = new ProgressProbe();
        probe->frame = &frameNumber;
    }
    void TearDown() override
    {
        ArmatureTest::TearDown();
        probe->release();
    }

    std::string jsonFile(const std::string& name, const std::string& sheetsLine = "")
    {
        armaturegen::Description d = armaturegen::parseDescription(
            "armature " + name + "\nbone b\nbone c parent=b\ntexture " + name +
            ".png w=4 h=4\nmovement m dr=2\nframe b dr=1 x=3\nframe c dr=2 x=5 kx=0.2 ky=-0.2\n" + sheetsLine);
        return dir.write(name + ".ExportJson", armaturegen::writeJson(d));
    }

    void queue(const std::string& path)
    {
        manager()->addArmatureFileInfoAsync(path.c_str(), probe, schedule_selector(ProgressProbe::progress));
    }

    // Steps frames (waiting a little for the loader thread between them)
    // until the probe has `count` calls; false when that takes too long.
    bool framesUntil(size_t count)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (probe->calls.size() < count && std::chrono::steady_clock::now() < end) {
            ++frameNumber;
            frame();
            if (probe->calls.size() < count) {
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            }
        }
        return probe->calls.size() >= count;
    }

    std::vector<float> fractions() const
    {
        std::vector<float> out;
        for (const auto& call : probe->calls) {
            out.push_back(call.fraction);
        }
        return out;
    }

    ThreadCheckingSheets threadSheets;
    ProgressProbe* probe = nullptr;
    int frameNumber = 0;
};

TEST_F(AsyncLoad, ABatchReportsItsProgressInOrderOneFilePerFrame)
{
    const std::string files[] = {jsonFile("one"), jsonFile("two"), jsonFile("three"), jsonFile("four")};
    queue(files[0]);
    queue(files[1]);
    queue(files[2]);
    EXPECT_TRUE(probe->calls.empty()) << "nothing is reported while queueing";
    ASSERT_TRUE(framesUntil(3));
    EXPECT_EQ(fractions(), (std::vector<float>{1.0f / 3, 2.0f / 3, 1.0f}));
    EXPECT_LT(probe->calls[0].frame, probe->calls[1].frame);
    EXPECT_LT(probe->calls[1].frame, probe->calls[2].frame);
    for (const char* name : {"one", "two", "three"}) {
        EXPECT_NE(manager()->getArmatureData(name), nullptr) << name;
        EXPECT_NE(manager()->getAnimationData(name), nullptr) << name;
    }
    EXPECT_FALSE(hasPendingLoads());
    EXPECT_EQ(probe->retainCount(), 1u) << "requests release their target";

    // A later file is a batch of its own.
    queue(files[3]);
    ASSERT_TRUE(framesUntil(4));
    EXPECT_EQ(probe->calls[3].fraction, 1.0f);
}

TEST_F(AsyncLoad, AFileReadOrQueuedBeforeReportsAtOnce)
{
    const std::string read = jsonFile("read");
    const std::string queued = jsonFile("queued");
    const std::string other = jsonFile("other");
    manager()->addArmatureFileInfo(read.c_str());
    queue(read);
    EXPECT_EQ(fractions(), (std::vector<float>{1.0f})) << "nothing pending: done";

    queue(queued);
    queue(other);
    queue(queued);
    EXPECT_EQ(fractions(), (std::vector<float>{1.0f, 0.0f})) << "none of two finished yet";
    ASSERT_TRUE(framesUntil(3));
    queue(queued);
    EXPECT_EQ(probe->calls.back().fraction, 0.5f) << "total 2, pending 1";
    ASSERT_TRUE(framesUntil(5));
    EXPECT_EQ(std::count(CCDataReaderHelper::getConfigFileList().begin(), CCDataReaderHelper::getConfigFileList().end(),
                         queued),
              1);
    EXPECT_EQ(manager()->getRelativeData(queued)->armatures.size(), 1u) << "read once";
}

TEST_F(AsyncLoad, SheetsLoadOnTheMainThreadInTheTickThatFinishesTheFile)
{
    const std::string path = jsonFile("hero", "sheet hero0\nsheet hero1\n");
    queue(path);
    // Give the loader thread time to parse: still nothing may be loaded.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(threadSheets.calls.empty());
    ASSERT_TRUE(framesUntil(1));
    const std::string base = dir.path();
    EXPECT_EQ(threadSheets.calls, (std::vector<std::string>{"add " + base + "hero0.plist " + base + "hero0.png",
                                                            "add " + base + "hero1.plist " + base + "hero1.png"}));
    // Recorded under the file, so unloading it unloads them.
    manager()->removeArmatureFileInfo(path.c_str());
    EXPECT_EQ(threadSheets.calls.back(), "remove " + base + "hero1.plist");
}

TEST_F(AsyncLoad, GivenSheetAndNoTarget)
{
    const std::string path = jsonFile("quiet", "sheet ignored\n");
    manager()->addArmatureFileInfoAsync("q.png", "q.plist", path.c_str(), nullptr, nullptr);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (hasPendingLoads() && std::chrono::steady_clock::now() < end) {
        frame();
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    ASSERT_FALSE(hasPendingLoads());
    EXPECT_NE(manager()->getArmatureData("quiet"), nullptr);
    EXPECT_EQ(threadSheets.calls, (std::vector<std::string>{"add q.plist q.png"}));
    EXPECT_EQ(manager()->getRelativeData(path)->plistFiles, (std::vector<std::string>{"q.plist"}));
}

TEST_F(AsyncLoad, PurgingWhileRequestsArePendingStillFinishesThem)
{
    queue(jsonFile("first"));
    queue(jsonFile("second"));
    CCArmatureDataManager::purge();
    ASSERT_TRUE(framesUntil(2));
    EXPECT_EQ(fractions(), (std::vector<float>{0.5f, 1.0f}));
    EXPECT_NE(manager()->getArmatureData("first"), nullptr);
    EXPECT_NE(manager()->getArmatureData("second"), nullptr);
    EXPECT_FALSE(hasPendingLoads());

    // A new request afterwards starts the loader again.
    queue(jsonFile("third"));
    ASSERT_TRUE(framesUntil(3));
    EXPECT_NE(manager()->getArmatureData("third"), nullptr);
}

// Everything a set of files registers, loaded synchronously and then
// asynchronously from scratch: the registries, the relative data, the
// sheets and the log must be the same. The set holds XML animations whose
// armature comes from an earlier file, a damaged file, a missing one and
// one of an unknown extension.
TEST_F(AsyncLoad, EndsExactlyAsASynchronousLoad)
{
    const armaturegen::Description hero = armaturegen::parseDescription(
        [] {
            std::ifstream in(std::string(TEST_SOURCE_DIR) + "/tools/armature/samples/hero.txt");
            std::stringstream s;
            s << in.rdbuf();
            return s.str();
        }());
    const std::string xml = armaturegen::writeXml(hero);
    // Split the XML file: armatures in one, animations and atlas in another.
    const size_t cut = xml.find("<animations>");
    const std::string files[] = {
        dir.write("anims/hero.ExportJson", armaturegen::writeJson(hero)),
        dir.write("xml/bones.xml", xml.substr(0, cut) + "</skeleton>\n"),
        dir.write("xml/moves.xml", "<skeleton version=\"2\">" + xml.substr(cut)),
        dir.write("bad.ExportJson", "{\"armature_data\": [{\"name\": \"late\"}, {\"name\": 3}]}"),
        dir.path() + "missing.xml",
        dir.write("other.txt", "<skeleton/>"),
    };

    auto load = [&](bool async) {
        testsupport::LogCapture log;
        for (const std::string& f : files) {
            if (async) {
                queue(f);
            } else {
                manager()->addArmatureFileInfo(f.c_str());
            }
        }
        if (async) {
            EXPECT_TRUE(framesUntil(std::size(files)));
        }
        std::string result = dumpManager();
        for (const std::string& call : threadSheets.calls) {
            result += call + "\n";
        }
        for (const std::string& line : log.lines()) {
            result += line.substr(line.find("armature:")) + "\n";
        }
        CCArmatureDataManager::purge();
        threadSheets.calls.clear();
        return result;
    };
    const std::string sync = load(false);
    const std::string async = load(true);
    EXPECT_EQ(async, sync);
    // And the load did what it should: the XML child frames were made
    // relative to the armature of the earlier file.
    EXPECT_NE(sync.find("armature late"), std::string::npos);
    EXPECT_EQ(sync.find("which no loaded file defines"), std::string::npos);
    EXPECT_NE(sync.find("missing.xml can not be read"), std::string::npos);
    EXPECT_EQ(fractions().back(), 1.0f);
}

} // namespace
} // namespace armature_async_load_test
} // namespace armaturetest
