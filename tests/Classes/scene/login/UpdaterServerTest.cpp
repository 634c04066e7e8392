// The updater end to end against real servers on 127.0.0.1: Debian's nginx
// with a configuration of our own for whole updates, resumption and hostile
// lists, and the test's own HTTP server where a transfer has to break off
// half way.
#include "tests/Classes/scene/login/UpdaterTestSupport.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <set>

#include "Classes/scene/login/PackageContainer.h"
#include "tests/Classes/scene/login/FileSyncJournal.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/LogCapture.h"
#include "tests/support/NginxServer.h"
#include "tests/support/PollUntil.h"

namespace updater_server_test {

using namespace updatertest;
using State = PopupGameUpdater::State;

namespace {

class UpdaterNginxTest : public UpdaterRig {
protected:
    void SetUp() override
    {
        UpdaterRig::SetUp();
        startNginx();
    }
    void startNginx(const std::string& extraHttp = std::string())
    {
        nginx.stop();
        const std::string why = nginx.start(m_root + "/www", extraHttp);
        if (!why.empty()) GTEST_SKIP() << "nginx can not run here, so the updater is not tested against it: " << why;
    }
    // Runs the update to version 1 in a child, killed once it keeps a part
    // of big.bin of at least minBytes with its note ending in the server's
    // validator (nginx's quoted ETag); *kept: whether it did, within a
    // generous bound. The child goes whatever the wait found: one left
    // running holds the test program's output open after the program ends.
    void killARunThatKeepsAPart(uintmax_t minBytes, bool* kept)
    {
        const pid_t pid = spawnUpdate(nginx.url("/"), 1, 120);
        ASSERT_GT(pid, 0);
        const std::string part = m_assets + "downloadCache/parts/big.bin";
        const std::string noted = m_assets + "downloadCache/parts-info/big.bin";
        *kept = untilOrEnded(pid, [&] {
            std::error_code sizeError;
            const auto bytes = fs::file_size(part, sizeError);
            const std::string info = readFile(noted);
            return !sizeError && bytes >= minBytes && info.size() > 2 && info.compare(info.size() - 2, 2, "\"\n") == 0;
        });
        kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(pid, waitpid(pid, &status, 0));
    }
    testsupport::NginxServer nginx;
};

// The update a test runs in a program of its own (UpdaterRig::spawnUpdate),
// on the folders of that test; the suite does not run it by itself.
class UpdaterChildRun : public UpdaterRig {};

TEST_F(UpdaterChildRun, DISABLED_RunsTheUpdateItsParentAsksFor)
{
    const char* url = std::getenv(kChildUrl);
    const char* target = std::getenv(kChildTarget);
    const char* seconds = std::getenv(kChildSeconds);
    if (!url || !target || !seconds) GTEST_SKIP() << "run only by a test that starts an update in a program of its own";
    loadLocalVersion(); // a fresh start reads the local versions
    if (!open(url, static_cast<unsigned>(std::stoul(target)))) _exit(4);
    CloseAt closeAt;
    if (const char* at = std::getenv(kChildCloseAt)) std::istringstream(at) >> closeAt.from >> closeAt.below >> closeAt.file;
    if (closeAt.file.empty()) {
        const bool settled = settle(std::stod(seconds));
        _exit(settled && m_updater->state() == PopupGameUpdater::State::Closed ? 0 : 3);
    }
    const std::string part = m_assets + "downloadCache/parts/" + closeAt.file;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(std::stod(seconds));
    for (;;) {
        std::error_code ec;
        const uintmax_t held = fs::file_size(part, ec);
        if (versionMark() == target || (!ec && held >= closeAt.from && held < closeAt.below)) break;
        if (std::chrono::steady_clock::now() > deadline) break;
        director->mainLoop();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    owner->ClearPopup();
    _exit(0);
}

// Three versions after a local version 0: additions, replacements,
// deletions, a platform file, and the code module replaced by a patch.
TEST_F(UpdaterNginxTest, ThreeVersionsBringAssetsExactlyToTheTarget)
{
    const std::string module0 = randomBytes(60000, 1);
    std::string module2 = module0;
    module2.replace(30000, 500, randomBytes(900, 2));
    const Tree v0 = {{"a.txt", "alpha"}, {"b/c.txt", "charlie"}, {"gone.txt", "bye"}, {"keep.txt", "same"},
                     {"vorpane.dylib", module0}, {"big.bin", randomBytes(300000, 3)}};
    Tree v1 = v0;
    v1["a.txt"] = "alpha, version one";
    v1["d/e.txt"] = "echo";
    v1.erase("gone.txt");
    Tree v2 = v1;
    v2["b/c.txt"] = "charlie two";
    v2["vorpane.dylib"] = module2;
    v2[std::string("platforms/") + getPlatformStr() + "/p.txt"] = "ours";
    v2["platforms/other/q.txt"] = "theirs";
    v2["big.bin"] = randomBytes(300000, 4);
    Tree v3 = v2;
    v3["f.txt"] = "foxtrot";
    v3["a.txt"] = "alpha, version three";
    v3.erase("d/e.txt");
    buildVersion(v0, v1, 1, false);
    buildVersion(v1, v2, 2, true);
    buildVersion(v2, v3, 3, false);

    setLocal(localTreeOf(v0), 0);
    module = module0;
    strings["SD_UpgradeRestart"] = "restart now";
    open(nginx.url("/"), 3);
    ASSERT_TRUE(settle());
    ASSERT_EQ(State::Done, m_updater->state()) << "step " << m_updater->step();
    EXPECT_TRUE(m_updater->restartNeeded());
    EXPECT_TRUE(m_updater->pendingFiles().empty());
    EXPECT_EQ("3", versionMark());
    EXPECT_EQ(localTreeOf(v3), readTree(m_assets));

    // The module came as a patch, not whole.
    const std::string log = nginx.accessLog();
    EXPECT_NE(std::string::npos, log.find(".size.vorpane.dylib HTTP/1.1 200")) << log;
    EXPECT_NE(std::string::npos, log.find("/patches/")) << log;
    EXPECT_EQ(std::string::npos, log.find("GET /assets_v000002/vorpane.dylib ")) << log;
    EXPECT_EQ(std::string::npos, log.find("gone.txt")) << "deletions are never fetched";

    // The restart question ends the update; the platform can not restart,
    // so the dialog closes.
    EXPECT_FALSE(dialogClosed());
    const std::vector<Message> shown = boxes();
    ASSERT_EQ(1u, shown.size());
    EXPECT_EQ("restart now", shown[0].text);
    EXPECT_EQ(MBT_OK, shown[0].type);
    press(shown[0], "btn_close");
    EXPECT_EQ(1, restarts);
    EXPECT_EQ(State::Closed, m_updater->state());
    EXPECT_TRUE(dialogClosed());
    EXPECT_EQ("succ", reports().back().at("state"));
}

TEST_F(UpdaterNginxTest, NothingToFetchClosesQuietlyAfterWritingTheVersion)
{
    const Tree v0 = {{"a.txt", "alpha"}};
    Tree v1 = v0;
    v1["gone.txt"] = "x";
    Tree v2 = v0;
    buildVersion(v0, v1, 1, false);
    buildVersion(v1, v2, 2, false);
    setLocal(v0, 0);
    open(nginx.url("/"), 2);
    ASSERT_TRUE(settle());
    EXPECT_EQ(State::Closed, m_updater->state());
    EXPECT_TRUE(boxes().empty()) << "a quiet completion shows no box";
    EXPECT_TRUE(dialogClosed());
    EXPECT_EQ("2", versionMark());
    EXPECT_EQ(v0, readTree(m_assets));

    // A target not above the local version fetches nothing and closes.
    const std::string before = nginx.accessLog();
    open(nginx.url("/"), 2);
    EXPECT_EQ(State::Closed, m_updater->state());
    EXPECT_TRUE(dialogClosed());
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(before, nginx.accessLog());
}

// The local version is the game's: the bundle's until an update has
// written one under "assets/"; after the update the game reads the new one.
TEST_F(UpdaterNginxTest, LocalVersionIsTheGamesAndIsReadAgainAfterTheUpdate)
{
    buildVersion({}, {{"a.txt", "one"}}, 1, false);
    buildVersion({{"a.txt", "one"}}, {{"a.txt", "two"}}, 2, false);
    setLocal({{"a.txt", "one"}}, 0);
    fs::remove(m_assets + "pkgVersion");
    writeFile(m_root + "/Resources/pkgVersion", "1");
    engine::CCFileUtils::sharedFileUtils()->purgeCachedEntries();
    loadLocalVersion();
    ASSERT_EQ(1, getGPkgVersion()) << "the bundle's version";
    open(nginx.url("/"), 2);
    ASSERT_TRUE(settle());
    EXPECT_EQ(State::Closed, m_updater->state());
    EXPECT_EQ(std::string::npos, nginx.accessLog().find("assets_v000001")) << "version 1 is here already";
    EXPECT_EQ((Tree{{"a.txt", "two"}}), readTree(m_assets));
    EXPECT_EQ("2", versionMark());
    EXPECT_EQ(2, getGPkgVersion());
}

// A file broken off in an earlier run is resumed from the download cache
// with a ranged request; a server that ignores ranges still ends right.
TEST_F(UpdaterNginxTest, ResumesFromTheDownloadCacheWithARange)
{
    const std::string big = randomBytes(200000, 9);
    buildVersion({}, {{"big.bin", big}}, 1, false);
    const uint32_t crc = Crc32Append(0, big.data(), big.size());
    for (bool ranges : {true, false}) {
        SCOPED_TRACE(ranges ? "ranges honoured" : "ranges ignored");
        setLocal({}, 0);
        const std::string key = updater::DownloadCacheKey("big.bin", 1, crc, crc, 200000);
        const std::vector<char> cache = updater::EncodeDownloadCache(key, big.data(), 80000);
        writeFile(m_assets + "downloadCache/big.bin", std::string(cache.begin(), cache.end()));
        const std::string before = nginx.accessLog();
        open(ranges ? nginx.url("/") : nginx.noRangeUrl("/"), 1);
        ASSERT_TRUE(settle());
        EXPECT_EQ(State::Closed, m_updater->state());
        EXPECT_EQ(big, readFile(m_assets + "big.bin"));
        EXPECT_FALSE(fs::exists(m_assets + "downloadCache/big.bin")) << "a loaded cache file is gone";
        const std::string log = nginx.accessLog().substr(before.size());
        EXPECT_NE(std::string::npos, log.find(ranges ? "big.bin HTTP/1.1 206 bytes=80000- 120000"
                                                     : "big.bin HTTP/1.1 200 bytes=80000- 200000"))
            << log;
    }
}

TEST_F(UpdaterNginxTest, CacheOfAnotherRevisionIsNotResumed)
{
    const std::string big = randomBytes(100000, 5);
    buildVersion({}, {{"big.bin", big}}, 1, false);
    setLocal({}, 0);
    // Same path, other content: a cache keyed by path alone would splice it.
    const std::string other = randomBytes(50000, 6);
    const std::string key = updater::DownloadCacheKey("big.bin", 1, 0x1234, 0x1234, 100000);
    const std::vector<char> cache = updater::EncodeDownloadCache(key, other.data(), other.size());
    writeFile(m_assets + "downloadCache/big.bin", std::string(cache.begin(), cache.end()));
    open(nginx.url("/"), 1);
    ASSERT_TRUE(settle());
    EXPECT_EQ(State::Closed, m_updater->state());
    EXPECT_EQ(big, readFile(m_assets + "big.bin"));
    EXPECT_EQ(std::string::npos, nginx.accessLog().find("bytes=50000-"));
    EXPECT_FALSE(fs::exists(m_assets + "downloadCache/big.bin"));
}

// Hostile lists write nothing outside "assets/" (and nothing at all),
// leave the version as it was and end in a failure the player can retry.
TEST_F(UpdaterNginxTest, HostileListsFailCleanly)
{
    auto entry = [](const std::string& path) {
        char head[40];
        std::snprintf(head, sizeof head, "%08x\t%08x\t%08x\t", GetCrc32("x", 1), 0u, 1u);
        return head + path + "\n";
    };
    const struct {
        const char* name;
        std::string line;
    } cases[] = {
        {"parent", entry("../x")},
        {"absolute", entry("/etc/passwd")},
        {"empty component", entry("a//b")},
        {"nul", entry(std::string("a\0b", 3))},
        {"over-long", entry(std::string(100000, 'a'))},
        {"truncated", "0000000a\t00000000\t00000"},
        {"version mark", entry("pkgVersion")},
    };
    const std::string outside = m_root + "/data";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(m_root + "/www");
        writeFile(m_root + "/www/assets_v000001/good.txt", "x");
        writeFile(m_root + "/www/assets_v000001/x", "x");
        writeFile(m_root + "/www/assets_v000001/modify.lst", entry("good.txt") + c.line);
        setLocal({{"keep.txt", "k"}}, 0);
        const auto filesBefore =
            std::distance(fs::recursive_directory_iterator(outside), fs::recursive_directory_iterator());
        open(nginx.url("/"), 1);
        ASSERT_TRUE(settle());
        EXPECT_EQ(State::Failed, m_updater->state());
        EXPECT_EQ("0", versionMark());
        EXPECT_EQ((Tree{{"keep.txt", "k"}}), readTree(m_assets));
        EXPECT_EQ(filesBefore,
                  std::distance(fs::recursive_directory_iterator(outside), fs::recursive_directory_iterator()));
        const std::vector<Message> shown = boxes();
        ASSERT_EQ(1u, shown.size());
        EXPECT_EQ("SD_UpdateFailed", shown[0].text);
    }
}

// A folder of "assets/" that links outside it is not written or deleted
// through.
TEST_F(UpdaterNginxTest, LinkedFolderOutsideAssetsIsNotWrittenThrough)
{
    buildVersion({{"linked/victim.txt", "v"}}, {{"linked/x.txt", "payload"}, {"ok.txt", "fine"}}, 1, false);
    setLocal({}, 0);
    const std::string elsewhere = m_root + "/elsewhere";
    fs::create_directories(elsewhere);
    writeFile(elsewhere + "/victim.txt", "not the updater's");
    fs::create_directory_symlink(elsewhere, m_assets + "linked");
    open(nginx.url("/"), 1);
    ASSERT_TRUE(settle());
    EXPECT_EQ(State::Failed, m_updater->state());
    EXPECT_FALSE(fs::exists(elsewhere + "/x.txt"));
    EXPECT_EQ("not the updater's", readFile(elsewhere + "/victim.txt"));
    EXPECT_EQ("fine", readFile(m_assets + "ok.txt"));
    EXPECT_EQ("0", versionMark());
    EXPECT_EQ("unsafe", reports().front().at("step"));
}

TEST_F(UpdaterNginxTest, FailedListOffersARetryThatCarriesOn)
{
    buildVersion({}, {{"a.txt", "one"}}, 1, false);
    buildVersion({{"a.txt", "one"}}, {{"a.txt", "two"}}, 2, true);
    const std::string list2 = m_root + "/www/assets_v000002/modify.lst";
    fs::rename(list2, list2 + ".hidden");
    setLocal({}, 0);
    strings["SD_CheckingUpdateListFail"] = "list %s failed";
    open(nginx.url("/"), 2);
    ASSERT_TRUE(settle());
    EXPECT_EQ(State::Failed, m_updater->state());
    EXPECT_EQ("0", versionMark());
    EXPECT_EQ("ml_fail", reports().back().at("state"));
    const std::vector<Message> shown = boxes();
    ASSERT_EQ(1u, shown.size());
    EXPECT_EQ("list " + nginx.url("/assets_v000002/modify.lst") + " failed", shown[0].text);
    EXPECT_TRUE(readTree(m_assets).empty()) << "nothing is fetched before every list is there";

    fs::rename(list2 + ".hidden", list2);
    press(shown[0], "btn_close");
    ASSERT_TRUE(settle());
    EXPECT_EQ(State::Closed, m_updater->state());
    EXPECT_EQ("2", versionMark());
    EXPECT_EQ((Tree{{"a.txt", "two"}}), readTree(m_assets));
}

TEST_F(UpdaterNginxTest, ListThatDoesNotUnpackFailsTheUpdate)
{
    buildVersion({}, {{"a.txt", "one"}}, 1, false);
    std::vector<char> broken = updater::PackPackage("whatever", 8);
    broken[12] ^= 0x5A;
    writeFile(m_root + "/www/assets_v000002/modify.lst", std::string(broken.begin(), broken.end()));
    setLocal({}, 0);
    open(nginx.url("/"), 2);
    ASSERT_TRUE(settle());
    EXPECT_EQ(State::Failed, m_updater->state());
    EXPECT_EQ("0", versionMark()) << "the version must not pass a list that never arrived";
    EXPECT_TRUE(readTree(m_assets).empty());
}

// Without Wi-Fi the player is asked first; declining fails the update with
// a retry, and accepting carries on.
TEST_F(UpdaterNginxTest, MobileDataQuestion)
{
    buildVersion({}, {{"a.txt", std::string(3072, 'a')}, {"b.txt", "b"}}, 1, false);
    setLocal({{"old.txt", "o"}}, 0);
    Tree v1 = {{"old.txt", "o"}};
    buildVersion(v1, {}, 2, false);
    wifi = false;
    strings["SD_UpgradeWithoutWIFI"] = "%d files, %d KB";
    open(nginx.url("/"), 2);
    ASSERT_TRUE(settle());
    EXPECT_EQ(State::Asking, m_updater->state());
    EXPECT_EQ(180, raisedBy()) << "the dialog moves up out of the question's way";
    std::vector<Message> shown = boxes();
    ASSERT_EQ(1u, shown.size());
    EXPECT_EQ("2 files, 3 KB", shown[0].text) << "deletions are not counted";
    EXPECT_EQ(MBT_OKCANCEL, shown[0].type);
    EXPECT_TRUE(fs::exists(m_assets + "old.txt")) << "nothing happens before the answer";

    press(shown[0], "btn_cancel");
    EXPECT_EQ(State::Failed, m_updater->state());
    EXPECT_EQ(0, raisedBy());
    shown = boxes();
    ASSERT_EQ(1u, shown.size());
    EXPECT_EQ("SD_UpdateFailed", shown[0].text);
    EXPECT_EQ("0", versionMark());

    // The failure box's button tries again (the platform can not restart).
    press(shown[0], "btn_close");
    EXPECT_EQ(1, restarts);
    ASSERT_TRUE(settle());
    shown = boxes();
    ASSERT_EQ(1u, shown.size());
    EXPECT_EQ("2 files, 3 KB", shown[0].text);
    EXPECT_EQ(State::Asking, m_updater->state());
    press(shown[0], "btn_yes");
    ASSERT_TRUE(settle());
    EXPECT_EQ(State::Closed, m_updater->state());
    EXPECT_EQ("2", versionMark());
    EXPECT_EQ((Tree{{"a.txt", std::string(3072, 'a')}, {"b.txt", "b"}}), readTree(m_assets));
    EXPECT_EQ("false", reports().back().at("isWifi"));

    // The platform layer's own answer: a desktop is always on a
    // non-metered link, so nothing is asked.
    updaterServices().isWifiConnected = nullptr;
    setLocal({{"old.txt", "o"}}, 0);
    open(nginx.url("/"), 2);
    ASSERT_TRUE(settle());
    EXPECT_EQ(State::Closed, m_updater->state());
    shown = boxes();
    ASSERT_EQ(1u, shown.size()) << "only the completion is shown";
    EXPECT_EQ("SD_UpdateCompleted", shown[0].text);
    EXPECT_EQ("true", reports().back().at("isWifi"));
}

// A box dismissed by a touch beside its buttons does what its button does,
// so the dialog below it is never left open with no way on: a failed list
// is fetched again, a failed update starts again.
TEST_F(UpdaterNginxTest, BoxDismissedBesideItsButtonStillLeadsOn)
{
    buildVersion({}, {{"a.txt", "one"}}, 1, false);
    const std::string list = m_root + "/www/assets_v000001/modify.lst";
    fs::rename(list, list + ".hidden");
    setLocal({}, 0);
    open(nginx.url("/"), 1);
    ASSERT_TRUE(settle());
    std::vector<Message> shown = boxes();
    ASSERT_EQ(1u, shown.size());
    EXPECT_EQ("SD_CheckingUpdateListFail", shown[0].text);
    shown[0].box->OnSelfClicked(shown[0].box, engine::gui::TOUCH_EVENT_ENDED);
    ASSERT_TRUE(settle());
    shown = boxes();
    ASSERT_EQ(1u, shown.size()) << "the list failed again: a new box";
    EXPECT_EQ(2u, reports().size());

    // The list is back but the file is damaged: the update fails.
    fs::rename(list + ".hidden", list);
    writeFile(m_root + "/www/assets_v000001/a.txt", "bad");
    shown[0].box->OnSelfClicked(shown[0].box, engine::gui::TOUCH_EVENT_ENDED);
    ASSERT_TRUE(settle());
    shown = boxes();
    ASSERT_EQ(1u, shown.size());
    EXPECT_EQ("SD_UpdateFailed", shown[0].text);
    writeFile(m_root + "/www/assets_v000001/a.txt", "one");
    shown[0].box->OnSelfClicked(shown[0].box, engine::gui::TOUCH_EVENT_ENDED);
    EXPECT_EQ(1, restarts);
    ASSERT_TRUE(settle());
    EXPECT_EQ(State::Closed, m_updater->state());
    EXPECT_EQ("1", versionMark());
    EXPECT_EQ((Tree{{"a.txt", "one"}}), readTree(m_assets));
}

// Without message boxes nobody can answer: a failed update waits, it does
// not start itself over and over.
TEST_F(UpdaterNginxTest, WithoutMessageBoxesAFailureWaits)
{
    writeFile(m_root + "/www/assets_v000001/modify.lst", "0000000a\t00000000\t00000001\t../x\n");
    setLocal({}, 0);
    std::remove((dir + PopupMessageBox::kLayoutFile).c_str());
    open(nginx.url("/"), 1);
    ASSERT_TRUE(settle());
    EXPECT_EQ(State::Failed, m_updater->state());
    EXPECT_EQ(0, restarts);
    EXPECT_EQ(1u, reports().size());
}

// A file whose served bytes do not match its list entry is not stored and
// the update fails; the others are stored.
TEST_F(UpdaterNginxTest, FileThatFailsItsCheckStaysPending)
{
    buildVersion({}, {{"a.txt", "good"}, {"b.txt", "will be damaged"}}, 1, false);
    writeFile(m_root + "/www/assets_v000001/b.txt", "will be DAMAGED");
    setLocal({}, 0);
    open(nginx.url("/"), 1);
    ASSERT_TRUE(settle());
    EXPECT_EQ(State::Failed, m_updater->state());
    EXPECT_EQ(1u, m_updater->pendingFiles().count("b.txt"));
    EXPECT_FALSE(fs::exists(m_assets + "b.txt"));
    EXPECT_EQ("good", readFile(m_assets + "a.txt"));
    EXPECT_EQ("0", versionMark());
    EXPECT_EQ("unpackdata", reports().front().at("step"));
    const std::vector<Message> shown = boxes();
    ASSERT_EQ(1u, shown.size());
    EXPECT_EQ("SD_UpdateFailed", shown[0].text);
}

// With no download CRC the transfer is not checked, but the stored bytes
// still must have the final CRC.
TEST_F(UpdaterNginxTest, StoredBytesMustHaveTheFinalCrcEvenWithoutATransferCheck)
{
    char head[40];
    std::snprintf(head, sizeof head, "%08x\t%08x\t%08x\t", GetCrc32("expected", 8), 0u, 8u);
    writeFile(m_root + "/www/assets_v000001/modify.lst", std::string(head) + "c.txt\n");
    writeFile(m_root + "/www/assets_v000001/c.txt", "imposter");
    setLocal({}, 0);
    open(nginx.url("/"), 1);
    ASSERT_TRUE(settle());
    EXPECT_EQ(State::Failed, m_updater->state());
    EXPECT_FALSE(fs::exists(m_assets + "c.txt"));
    EXPECT_EQ("crc", reports().front().at("step"));

    writeFile(m_root + "/www/assets_v000001/c.txt", "expected");
    open(nginx.url("/"), 1);
    ASSERT_TRUE(settle());
    EXPECT_EQ(State::Closed, m_updater->state());
    EXPECT_EQ("expected", readFile(m_assets + "c.txt"));
}

// A module patch that does not rebuild leaves the module pending and the
// update failed, instead of storing the patch as if it were done.
TEST_F(UpdaterNginxTest, PatchThatDoesNotRebuildLeavesTheModulePending)
{
    const std::string module0 = randomBytes(20000, 11);
    std::string module1 = module0;
    module1[100] ^= 1;
    buildVersion({{"vorpane.dylib", module0}}, {{"vorpane.dylib", module1}}, 1, false);
    setLocal({{"vorpane.dylib", module0}}, 0);
    // The module in use is not the one the patch was made from, but the
    // server is asked with its CRC: answer as if it matched.
    module = module0;
    module[5] ^= 1;
    const uint32_t c0 = Crc32Append(0, module0.data(), module0.size());
    const uint32_t cm = Crc32Append(0, module.data(), module.size());
    const uint32_t c1 = Crc32Append(0, module1.data(), module1.size());
    char from[32], to[32];
    std::snprintf(from, sizeof from, "%08x_%08x", c0, c1);
    std::snprintf(to, sizeof to, "%08x_%08x", cm, c1);
    const std::string dir = m_root + "/www/assets_v000001/";
    fs::copy_file(dir + from + ".size.vorpane.dylib", dir + to + ".size.vorpane.dylib");
    open(nginx.url("/"), 1);
    ASSERT_TRUE(settle());
    EXPECT_EQ(State::Failed, m_updater->state());
    EXPECT_EQ(module0, readFile(m_assets + "vorpane.dylib"));
    EXPECT_EQ(1u, m_updater->pendingFiles().size());
    EXPECT_EQ(std::string("patches/") + from + ".vorpane.dylib", m_updater->pendingFiles().begin()->first);
    EXPECT_EQ("rebuild", reports().front().at("step"));
    EXPECT_EQ((Tree{{"vorpane.dylib", module0}}), readTree(m_assets)) << "the patch itself is not stored";
}

// A patch answer that names the module itself is no patch: the module is
// fetched whole, not lost between the two entries.
TEST_F(UpdaterNginxTest, PatchAnswerNamingTheModuleItselfFetchesItWhole)
{
    const std::string module0 = randomBytes(20000, 12);
    std::string module1 = module0;
    module1[7] ^= 1;
    buildVersion({{"vorpane.dylib", module0}}, {{"vorpane.dylib", module1}}, 1, false);
    setLocal({{"vorpane.dylib", module0}}, 0);
    module = module0;
    const uint32_t c0 = Crc32Append(0, module0.data(), module0.size());
    const uint32_t c1 = Crc32Append(0, module1.data(), module1.size());
    char name[32], head[40];
    std::snprintf(name, sizeof name, "%08x_%08x", c0, c1);
    std::snprintf(head, sizeof head, "%08x\t%08x\t%08x\t", c1, c1, static_cast<unsigned>(module1.size()));
    writeFile(m_root + "/www/assets_v000001/" + name + ".size.vorpane.dylib", std::string(head) + "vorpane.dylib\r\n");
    open(nginx.url("/"), 1);
    ASSERT_TRUE(settle());
    EXPECT_EQ(State::Done, m_updater->state());
    EXPECT_EQ(module1, readFile(m_assets + "vorpane.dylib"));
    EXPECT_EQ("1", versionMark());
    EXPECT_NE(std::string::npos, nginx.accessLog().find("GET /assets_v000001/vorpane.dylib "));
}

// Progress: the checking text first, then the notices; the bar ends full,
// and the bytes done never pass the total.
TEST_F(UpdaterNginxTest, ProgressNotices)
{
    buildVersion({}, {{"a.bin", randomBytes(600000, 21)}, {"b.bin", randomBytes(400000, 22)}}, 1, false);
    setLocal({}, 0);
    strings["SD_UpgradeNotify"] = "%d/%d KB %d KB/s %d:%02d";
    open(nginx.url("/"), 1);
    EXPECT_EQ(0, percent()) << "the bar starts empty";
    EXPECT_FALSE(loadingBackgroundShown()) << "the bar shows once the download begins";
    uint64_t most = 0;
    std::vector<std::string> texts;
    std::vector<int> percents;
    ASSERT_TRUE(settle(60, [&] {
        most = std::max(most, m_updater->bytesDone());
        if (texts.empty() || texts.back() != statusText()) texts.push_back(statusText());
        percents.push_back(percent());
    }));
    EXPECT_EQ(State::Closed, m_updater->state());
    EXPECT_LE(most, m_updater->totalSize());
    EXPECT_EQ(1000000u, m_updater->totalSize());
    ASSERT_FALSE(texts.empty());
    EXPECT_NE(std::string::npos, texts.front().find("SD_CheckingPkgVersion\n<c=ffff00>" + nginx.url("/")))
        << texts.front();
    bool sawNotice = false;
    for (const std::string& t : texts)
        sawNotice |= t.find("/976 KB") != std::string::npos;
    EXPECT_TRUE(sawNotice);
    EXPECT_EQ(100, percents.back());
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    EXPECT_TRUE(loadingBackgroundShown());
}

// Killing the process at any point of an update leaves every file either
// old or new; running again always ends in the complete new tree.
TEST_F(UpdaterNginxTest, KilledAnywhereThenRunAgainEndsInTheNewTree)
{
    // Slow enough that the kills land inside the update.
    startNginx("limit_rate 4m;");
    if (IsSkipped()) return;
    Tree v0, v1, v2;
    for (int i = 0; i < 60; ++i) {
        const std::string name = "f" + std::to_string(i / 10) + "/file" + std::to_string(i) + ".bin";
        v0[name] = randomBytes(20000 + 97 * i, 100 + i);
        v1[name] = i % 3 == 0 ? randomBytes(20000, 300 + i) : v0[name];
        v2[name] = i % 2 == 0 ? randomBytes(25000, 500 + i) : v1[name];
    }
    v0["doomed.txt"] = "deleted in version 1";
    v2["fresh/new.bin"] = randomBytes(90000, 7);
    buildVersion(v0, v1, 1, true);
    buildVersion(v1, v2, 2, false);

    const std::string url = nginx.url("/");
    auto runChild = [&]() -> pid_t { return spawnUpdate(url, 2, 120); };
    auto allowed = [&](const std::string& path, const std::string& bytes) {
        for (const Tree* t : {&v0, &v1, &v2}) {
            auto it = t->find(path);
            if (it != t->end() && it->second == bytes) return true;
        }
        return false;
    };

    // One whole run in a child gives the update's length.
    setLocal(v0, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = runChild();
    int status = 0;
    ASSERT_EQ(pid, waitpid(pid, &status, 0));
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the whole run did not close; it printed:\n"
                                                                << childLogTail();
    const double whole = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_EQ(v2, readTree(m_assets));

    // Kills spread over the update's length. On a busy machine a run's
    // length is not the first run's, and a spread can miss the update
    // altogether; until one kill has landed inside an update (within a
    // bound), the next kills come as soon as the tree has moved from the old
    // one, however long the run takes to get there.
    const int kills = 12;
    int caughtHalfWay = 0;
    for (int k = 0; k < kills || (caughtHalfWay == 0 && k < 4 * kills); ++k) {
        SCOPED_TRACE("kill " + std::to_string(k));
        setLocal(v0, 0);
        pid = runChild();
        if (k < kills)
            std::this_thread::sleep_for(std::chrono::duration<double>(whole * (k + 0.5) / kills));
        else
            untilOrEnded(pid, [&] { return readTree(m_assets) != v0; });
        kill(pid, SIGKILL);
        ASSERT_EQ(pid, waitpid(pid, &status, 0));

        const Tree now = readTree(m_assets);
        caughtHalfWay += now != v0 && now != v2;
        for (const auto& [path, bytes] : now)
            EXPECT_TRUE(allowed(path, bytes)) << path << " is neither old nor new";
        if (versionMark() == "2") EXPECT_EQ(v2, now) << "the version mark came before the files";
        else EXPECT_EQ("0", versionMark());

        pid = runChild();
        ASSERT_EQ(pid, waitpid(pid, &status, 0));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the run after the kill did not close; it printed:\n"
                                                                    << childLogTail();
        EXPECT_EQ(v2, readTree(m_assets));
        EXPECT_EQ("2", versionMark());
        // No temporary file is left behind.
        for (const auto& e : fs::recursive_directory_iterator(m_assets))
            EXPECT_EQ(std::string::npos, e.path().filename().string().find("~part-")) << e.path();
    }
    EXPECT_GT(caughtHalfWay, 0) << "no kill landed inside an update";
}

// What a power loss can take back: a file's bytes until the file is
// synced, a new name or a removal until its folder is synced. The version
// mark must name nothing that can still be taken back: every stored file's
// bytes reach the disk before its rename, and every folder touched (the
// file's and those made above it, and those of deleted files) is synced
// after the change and before the mark's rename, which is synced in turn.
TEST_F(UpdaterNginxTest, VersionMarkNamesOnlyFilesAlreadyOnTheDisk)
{
    const Tree v0 = {{"old.txt", "to be deleted"}, {"keep/a.txt", "a"}};
    const Tree v1 = {{"keep/a.txt", "a, version one"}, {"new/deep/b.bin", randomBytes(70000, 41)}, {"c.txt", "c"}};
    buildVersion(v0, v1, 1, true);
    setLocal(v0, 0);
    const std::string assets = fs::path(m_assets).lexically_normal().string();
    const std::string top = assets.substr(0, assets.size() - 1);
    testsupport::FileSyncJournal::start();
    open(nginx.url("/"), 1);
    const bool settled = settle();
    const std::vector<testsupport::FileSyncEvent> events = testsupport::FileSyncJournal::stop();
    ASSERT_TRUE(settled);
    ASSERT_EQ(State::Closed, m_updater->state()) << "step " << m_updater->step();
    ASSERT_EQ(v1, readTree(m_assets));

    using Event = testsupport::FileSyncEvent;
    auto first = [&](size_t from, Event::Kind kind, const std::string& path) {
        for (size_t i = from; i < events.size(); ++i)
            if (events[i].kind == kind && events[i].path == path) return i;
        return events.size();
    };
    auto folderOf = [](const std::string& path) { return path.substr(0, path.rfind('/')); };
    const size_t mark = first(0, Event::kRename, assets + "pkgVersion");
    ASSERT_LT(mark, events.size()) << "the version mark was not renamed into place";
    EXPECT_LT(first(0, Event::kSync, events[mark].from), mark) << "the mark's bytes are not synced before its rename";
    EXPECT_LT(first(mark, Event::kSync, top), events.size()) << "the mark's rename is not synced";

    std::set<std::string> stored, removed;
    for (size_t i = 0; i < mark; ++i) {
        const Event& e = events[i];
        if (e.path.compare(0, assets.size(), assets) != 0 || e.path.rfind(assets + "downloadCache/", 0) == 0) continue;
        if (e.kind == Event::kRename) {
            stored.insert(e.path.substr(assets.size()));
            EXPECT_LT(first(0, Event::kSync, e.from), i) << e.path << ": its bytes are not synced before the rename";
        }
        if (e.kind == Event::kUnlink) removed.insert(e.path.substr(assets.size()));
        if (e.kind == Event::kRename || e.kind == Event::kUnlink) {
            // Its folder and each folder up to the assets folder.
            for (std::string folder = folderOf(e.path); folder.size() >= top.size(); folder = folderOf(folder)) {
                EXPECT_LT(first(i, Event::kSync, folder), mark) << e.path << ": " << folder << " is not synced in time";
                if (folder == top) break;
            }
        }
    }
    EXPECT_EQ((std::set<std::string>{"keep/a.txt", "new/deep/b.bin", "c.txt"}), stored);
    EXPECT_EQ((std::set<std::string>{"old.txt"}), removed);
}

// A slow disk: the files reach it long after their answers were handled,
// so the last answer finds most of the files still on their way. The
// update ends only when every file is in place: each renamed after its
// bytes were flushed, every folder flushed after the last rename, and the
// version mark after all of it.
TEST_F(UpdaterNginxTest, OnASlowDiskTheVersionMarkWaitsForEveryFile)
{
    Tree v1;
    for (int i = 0; i < 120; ++i)
        v1["d" + std::to_string(i % 6) + "/f" + std::to_string(i) + ".bin"] = randomBytes(500 + i, 200 + i);
    buildVersion({}, v1, 1, false);
    setLocal({}, 0);
    const std::string assets = fs::path(m_assets).lexically_normal().string();
    const std::string staging = assets + "downloadCache/";
    testsupport::FileSyncJournal::onSync([&](const std::string& path) {
        if (path.rfind(staging, 0) == 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return 0;
    });
    testsupport::FileSyncJournal::start();
    open(nginx.url("/"), 1);
    const bool settled = settle();
    const std::vector<testsupport::FileSyncEvent> events = testsupport::FileSyncJournal::stop();
    testsupport::FileSyncJournal::onSync(nullptr);
    ASSERT_TRUE(settled);
    ASSERT_EQ(State::Closed, m_updater->state()) << "step " << m_updater->step();
    EXPECT_EQ(v1, readTree(m_assets));
    EXPECT_EQ("1", versionMark());

    using Event = testsupport::FileSyncEvent;
    size_t mark = events.size(), lastFile = 0;
    std::set<std::string> renamed;
    for (size_t i = 0; i < events.size(); ++i) {
        const Event& e = events[i];
        if (e.kind != Event::kRename || e.path.rfind(assets, 0) != 0 || e.path.rfind(staging, 0) == 0) continue;
        if (e.path == assets + "pkgVersion") {
            mark = i;
            continue;
        }
        EXPECT_EQ(events.size(), mark) << e.path << " was renamed after the version mark";
        renamed.insert(e.path.substr(assets.size()));
        lastFile = i;
        bool synced = false;
        for (size_t j = 0; j < i && !synced; ++j)
            synced = events[j].kind == Event::kSync && events[j].path == e.from;
        EXPECT_TRUE(synced) << e.path << ": its bytes are not flushed before the rename";
    }
    ASSERT_LT(mark, events.size()) << "the version mark was not renamed into place";
    EXPECT_EQ(v1.size(), renamed.size());
    for (int d = 0; d < 6; ++d) {
        const std::string folder = assets + "d" + std::to_string(d);
        bool flushed = false;
        for (size_t j = lastFile + 1; j < mark && !flushed; ++j)
            flushed = events[j].kind == Event::kSync && events[j].path == folder;
        EXPECT_TRUE(flushed) << folder << " is not flushed between the last file and the mark";
    }
}

// A file the disk will not take, held in memory or streamed to its
// temporary file: its flush refused, or its name taken by a folder. The
// failure is logged once and reported, the other files are stored, the
// old file (or folder) stays, the version mark stays old and no temporary
// file is left; once the disk takes the file, the next run ends the update.
TEST_F(UpdaterNginxTest, AFileTheDiskRefusesFailsTheUpdateWithNothingRecorded)
{
    const std::string victim = randomBytes(3u << 19, 77);
    const std::string small = randomBytes(3000, 78);
    const struct {
        const char* name;
        bool streamed;
        bool folder; // the name is taken by a folder, rather than the flush refused
        const char* step;
    } cases[] = {
        {"flush refused, held in memory", false, false, "fwrite"},
        {"flush refused, streamed", true, false, "fwrite"},
        {"name taken by a folder, held in memory", false, true, "rename"},
        {"name taken by a folder, streamed", true, true, "rename"},
    };
    const std::string assets = fs::path(m_assets).lexically_normal().string();
    const std::string staging = assets + "downloadCache/";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string& bytes = c.streamed ? victim : small;
        const Tree v1 = {{"a.txt", "alpha one"}, {"b.bin", bytes}, {"c/d.txt", "delta one"}};
        buildVersion({}, v1, 1, false);
        Tree local = {{"a.txt", "alpha zero"}};
        local[c.folder ? "b.bin/inside.txt" : "b.bin"] = "the old one";
        setLocal(local, 0);
        testsupport::FileSyncJournal::onSync([&](const std::string& path) {
            std::error_code ec;
            if (c.folder || path.rfind(staging, 0) != 0 || fs::file_size(path, ec) != bytes.size()) return 0;
            return readFile(path) == bytes ? EIO : 0;
        });
        testsupport::LogCapture log;
        open(nginx.url("/"), 1);
        const bool settled = settle();
        testsupport::FileSyncJournal::onSync(nullptr);
        ASSERT_TRUE(settled);
        EXPECT_EQ(State::Failed, m_updater->state()) << "step " << m_updater->step();
        EXPECT_EQ("0", versionMark());
        ASSERT_EQ(1u, m_updater->pendingFiles().size());
        EXPECT_EQ("b.bin", m_updater->pendingFiles().begin()->first);
        Tree expected = local;
        expected["a.txt"] = "alpha one";
        expected["c/d.txt"] = "delta one";
        EXPECT_EQ(expected, readTree(m_assets));
        for (const auto& e : fs::recursive_directory_iterator(m_assets))
            EXPECT_EQ(std::string::npos, e.path().filename().string().find("~part-")) << e.path();
        EXPECT_EQ(1, log.count("could not store b.bin")) << "the failure is logged once";
        std::vector<std::map<std::string, std::string>> failed;
        for (const auto& r : reports())
            if (r.count("state") && r.at("state") == "dl_fail") failed.push_back(r);
        ASSERT_EQ(1u, failed.size());
        EXPECT_EQ("b.bin", failed[0]["file"]);
        EXPECT_EQ(c.step, failed[0]["step"]);
        const std::vector<Message> shown = boxes();
        ASSERT_EQ(1u, shown.size());
        EXPECT_EQ("SD_UpdateFailed", shown[0].text);

        if (c.folder) fs::remove_all(m_assets + "b.bin");
        loadLocalVersion();
        open(nginx.url("/"), 1);
        ASSERT_TRUE(settle());
        EXPECT_EQ(State::Closed, m_updater->state()) << "step " << m_updater->step();
        EXPECT_EQ(v1, readTree(m_assets));
        EXPECT_EQ("1", versionMark());
        LocalAnalytics::reset();
    }
}

// Names with characters that mean something in a URL reach the server as
// names: each file arrives whole and under its own name.
TEST_F(UpdaterNginxTest, FileNamesReachTheServerPercentEncoded)
{
    const Tree v1 = {{"sp ace.txt", "1"}, {"hash#1.txt", "2"}, {"q?x.txt", "3"}, {"pct%41.txt", "4"},
                     {"dir with space/a+b.txt", "5"}, {"\xE4\xB8\xAD.txt", "6"}};
    buildVersion({}, v1, 1, false);
    setLocal({}, 0);
    open(nginx.url("/"), 1);
    ASSERT_TRUE(settle());
    EXPECT_EQ(State::Closed, m_updater->state()) << "step " << m_updater->step();
    EXPECT_EQ(v1, readTree(m_assets));
    const std::string log = nginx.accessLog();
    for (const char* sent : {"/sp%20ace.txt ", "/hash%231.txt ", "/q%3Fx.txt ", "/pct%2541.txt ",
                             "/dir%20with%20space/a%2Bb.txt ", "/%E4%B8%AD.txt "})
        EXPECT_NE(std::string::npos, log.find(sent)) << sent << " in\n" << log;
}

// The files of an update go one request after another, in path order and
// over one connection; a large one, written to its temporary file as it
// arrives, lands whole, and no temporary file is left.
TEST_F(UpdaterNginxTest, FilesGoOneAfterAnotherOverOneConnection)
{
    Tree v1;
    for (int i = 0; i < 40; ++i)
        v1["f/" + std::to_string(100 + i) + ".bin"] = randomBytes(3000, 100 + i);
    v1["large.bin"] = randomBytes(3u << 20, 99);
    buildVersion({}, v1, 1, false);
    setLocal({}, 0);
    open(nginx.url("/"), 1);
    ASSERT_TRUE(settle());
    EXPECT_EQ(State::Closed, m_updater->state()) << "step " << m_updater->step();
    EXPECT_TRUE(v1 == readTree(m_assets)) << "the stored files differ from the served ones";
    // Each line: the request, its status, range, body bytes and connection.
    std::vector<std::string> fetched;
    std::set<std::string> connections;
    std::stringstream log(nginx.accessLog());
    for (std::string line; std::getline(log, line);) {
        std::stringstream fields(line);
        std::string method, path, protocol, status, range, bytes, connection;
        fields >> method >> path >> protocol >> status >> range >> bytes >> connection;
        EXPECT_EQ("200", status) << line;
        connections.insert(connection);
        if (path.find("modify.lst") == std::string::npos) fetched.push_back(path);
    }
    EXPECT_EQ(1u, connections.size()) << nginx.accessLog();
    EXPECT_EQ(v1.size(), fetched.size());
    EXPECT_TRUE(std::is_sorted(fetched.begin(), fetched.end())) << "fetched in path order";
    for (const auto& e : fs::recursive_directory_iterator(m_assets))
        EXPECT_EQ(std::string::npos, e.path().filename().string().find("~part-")) << e.path();
}

// A large file on a slow but steady link: the transfer takes many times
// the client's whole-transfer timeout and is never cut, so it finishes in
// one attempt. (Cut at that timeout, five attempts would bring only 20 of
// the 24 MiB.)
TEST_F(UpdaterNginxTest, LargeFileOnASlowLinkFinishesInOneTransfer)
{
    startNginx("limit_rate 4m;");
    if (IsSkipped()) return;
    const size_t size = 24u << 20;
    const std::string big = randomBytes(size, 35);
    buildVersion({}, {{"big.bin", big}}, 1, false);
    setLocal({}, 0);
    auto* client = engine::extension::CCHttpClient::getInstance();
    client->setTimeoutForRead(1);
    client->setLowSpeedLimit(1024, 2);
    const auto start = std::chrono::steady_clock::now();
    open(nginx.url("/"), 1);
    ASSERT_TRUE(settle(120));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(State::Closed, m_updater->state()) << "step " << m_updater->step();
    EXPECT_TRUE(readFile(m_assets + "big.bin") == big) << "the stored bytes differ from the served file";
    const std::string log = nginx.accessLog();
    EXPECT_NE(std::string::npos, log.find("big.bin HTTP/1.1 200 - " + std::to_string(size))) << log;
    EXPECT_EQ(std::string::npos, log.find("big.bin HTTP/1.1 206")) << "no second attempt";
    EXPECT_GT(seconds, 3.0) << "the link was not slow";
    std::printf("[ figures  ] %zu MiB at 4 MiB/s with a 1 s whole-transfer timeout: 1 attempt, %.1f s\n",
                size >> 20, seconds);
}

// Bytes this thread has read through read(2) and its kind so far (files
// and pipes; not sockets).
uint64_t bytesReadByThisThread()
{
    std::ifstream io("/proc/thread-self/io");
    std::string key;
    uint64_t value = 0;
    while (io >> key >> value)
        if (key == "rchar:") return value;
    return 0;
}

// A large file is streamed to disk and checked by the CRC kept while its
// bytes were written: one damaged byte at either end fails it through the
// transfer's CRC, or through the final CRC where no transfer CRC is listed,
// with one log line and nothing stored; the frames never read the file
// back.
TEST_F(UpdaterNginxTest, ALargeStreamedFileIsCheckedAsItArrivesAndNeverReadBack)
{
    const size_t size = 32u << 20;
    const std::string big = randomBytes(size, 41);
    const std::string served = m_root + "/www/assets_v000001/big.bin";
    const struct {
        const char* name;
        size_t damaged;        // the byte changed on the server; size: none
        bool transferCrc;      // the list carries a transfer CRC
        const char* step;      // the failure's step; empty: stored
    } cases[] = {
        {"whole and right", size, true, ""},
        {"last byte damaged", size - 1, true, "unpackdata"},
        {"first byte damaged, no transfer CRC listed", 0, false, "crc"},
        {"right, no transfer CRC listed", size, false, ""},
    };
    if (IsSkipped()) return;
    const std::string assets = fs::path(m_assets).lexically_normal().string();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        buildVersion({}, {{"a.txt", "alpha"}, {"big.bin", big}}, 1, false);
        if (c.damaged < size) {
            std::string damaged = big;
            damaged[c.damaged] = static_cast<char>(damaged[c.damaged] ^ 0x20);
            writeFile(served, damaged);
        }
        if (!c.transferCrc) {
            char head[40];
            std::snprintf(head, sizeof head, "%08x\t%08x\t%08x\t", GetCrc32(big.data(), static_cast<int>(size)), 0u,
                          static_cast<unsigned>(size));
            char small[40];
            std::snprintf(small, sizeof small, "%08x\t%08x\t%08x\t", GetCrc32("alpha", 5), 0u, 5u);
            writeFile(m_root + "/www/assets_v000001/modify.lst",
                      std::string(small) + "a.txt\n" + std::string(head) + "big.bin\n");
        }
        setLocal({}, 0);
        LocalAnalytics::reset();
        testsupport::LogCapture log;
        const uint64_t readBefore = bytesReadByThisThread();
        open(nginx.url("/"), 1);
        ASSERT_TRUE(settle(120));
        const uint64_t read = bytesReadByThisThread() - readBefore;
        EXPECT_LT(read, size / 8) << "the frames read " << read << " bytes: the streamed file was read back";
        const bool stored = std::string(c.step).empty();
        if (stored) {
            EXPECT_EQ(State::Closed, m_updater->state()) << "step " << m_updater->step();
            EXPECT_TRUE(readFile(m_assets + "big.bin") == big) << "the stored bytes differ from the served file";
            EXPECT_EQ("1", versionMark());
            EXPECT_EQ(0, log.count("could not store"));
        } else {
            EXPECT_EQ(State::Failed, m_updater->state());
            EXPECT_FALSE(fs::exists(m_assets + "big.bin"));
            EXPECT_EQ("alpha", readFile(m_assets + "a.txt"));
            EXPECT_EQ("0", versionMark());
            EXPECT_EQ(1u, m_updater->pendingFiles().count("big.bin"));
            EXPECT_EQ(1, log.count("is not the listed")) << "the failure is logged once";
            EXPECT_EQ(1, log.count("could not store big.bin (" + std::string(c.step) + "): "));
            std::vector<std::map<std::string, std::string>> failed;
            for (const auto& r : reports())
                if (r.count("state") && r.at("state") == "dl_fail") failed.push_back(r);
            ASSERT_EQ(1u, failed.size());
            EXPECT_EQ(c.step, failed[0]["step"]);
            EXPECT_EQ("big.bin", failed[0]["file"]);
        }
        for (const auto& e : fs::recursive_directory_iterator(m_assets))
            EXPECT_EQ(std::string::npos, e.path().filename().string().find("~part-")) << e.path();
        std::printf("[ figures  ] %s: %zu MiB streamed, %.1f KiB read by the frames\n", c.name, size >> 20,
                    static_cast<double>(read) / 1024);
    }
}

// The bytes of one file that nginx sent, by the access log.
uint64_t bytesSentOf(const std::string& log, const std::string& path)
{
    uint64_t total = 0;
    std::stringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        std::stringstream fields(line);
        std::string method, requested, protocol, status, range, bytes;
        fields >> method >> requested >> protocol >> status >> range >> bytes;
        if (requested == path) total += std::stoull(bytes);
    }
    return total;
}

// The access log's lines for one file.
std::vector<std::string> linesOf(const std::string& log, const std::string& path)
{
    std::vector<std::string> out;
    std::stringstream lines(log);
    for (std::string line; std::getline(lines, line);)
        if (line.find(" " + path + " ") != std::string::npos) out.push_back(line);
    return out;
}

// Twelve short sessions on a slow link, each killed or closed once 384 KiB
// more have come, none long enough for the whole file: each asks for the
// file from the very bytes the ones before kept, never again for a byte
// kept, so the file lands. A session ends on what it fetched, not after a
// time, so that a busy machine's slow start of a session costs it nothing.
// What a killed session loses is what was on its way, and that depends on
// how fast the machine let it read: the bytes sent are shown, not judged.
TEST_F(UpdaterNginxTest, ShortSessionsFetchALargeFileGoingOnFromWhatTheyKept)
{
    startNginx("limit_rate 512k;");
    if (IsSkipped()) return;
    const size_t size = 3u << 20;
    const std::string big = randomBytes(size, 61);
    buildVersion({}, {{"big.bin", big}}, 1, false);
    setLocal({}, 0);
    const std::string url = nginx.url("/");
    const uintmax_t step = 384u << 10; // three quarters of a second at the link's rate
    const std::string part = m_assets + "downloadCache/parts/big.bin";
    auto partSize = [&] {
        std::error_code ec;
        const uintmax_t bytes = fs::file_size(part, ec);
        return ec ? uintmax_t(0) : bytes;
    };
    const int sessions = 12;
    std::vector<uintmax_t> kept; // at the start of each session
    for (int k = 0; k < sessions; ++k) {
        const bool killed = k % 2 == 0;
        // A session that has the last bytes goes on until the update is
        // done, so that none ends just as the file is put in its place.
        const uintmax_t from = partSize();
        kept.push_back(from);
        auto sessionDone = [&] {
            const uintmax_t now = partSize();
            return versionMark() == "1" || (now >= from + step && now < size);
        };
        // Closed: the dialog goes as when the player leaves, then the
        // process ends.
        const pid_t pid = killed ? spawnUpdate(url, 1, 600) : spawnUpdate(url, 1, 60, {"big.bin", from + step, size});
        ASSERT_GT(pid, 0);
        if (killed) {
            EXPECT_TRUE(untilOrEnded(pid, sessionDone)) << "session " << k << " fetched nothing more; it printed:\n"
                                                        << childLogTail();
            kill(pid, SIGKILL);
        }
        int status = 0;
        ASSERT_EQ(pid, waitpid(pid, &status, 0));
    }
    const std::string log = nginx.accessLog();
    const uint64_t sent = bytesSentOf(log, "/assets_v000001/big.bin");
    std::printf("[ figures  ] %d sessions of %ju KiB each (killed and closed by turns) at 512 KiB/s: %llu bytes "
                "sent for a file of %zu (%.3f times), in %zu requests\n",
                sessions, step >> 10, static_cast<unsigned long long>(sent), size, static_cast<double>(sent) / size,
                linesOf(log, "/assets_v000001/big.bin").size());
    EXPECT_TRUE(readFile(m_assets + "big.bin") == big) << "the file did not land in " << sessions << " sessions\n"
                                                       << log;
    EXPECT_EQ("1", versionMark());
    // Each request starts where a session found its part, past every byte
    // asked for before.
    uintmax_t askedFrom = 0;
    bool first = true;
    for (const std::string& line : linesOf(log, "/assets_v000001/big.bin")) {
        std::stringstream fields(line);
        std::string method, requested, protocol, status, range;
        fields >> method >> requested >> protocol >> status >> range;
        const uintmax_t start = range == "-" ? 0 : std::strtoull(range.c_str() + std::strlen("bytes="), nullptr, 10);
        EXPECT_TRUE(range == "-" || range.rfind("bytes=", 0) == 0) << line;
        EXPECT_NE(std::find(kept.begin(), kept.end(), start), kept.end())
            << "a request from byte " << start << ", which no session had kept\n" << log;
        EXPECT_TRUE(first || start > askedFrom) << "bytes kept were asked for again\n" << log;
        askedFrom = start;
        first = false;
    }
    EXPECT_FALSE(fs::exists(m_assets + "downloadCache/parts/big.bin")) << "the part outlived the file";
}

// A part kept by a killed session goes on only while it can still be of
// the file listed: the server's validator is sent back (If-Range), so a
// file changed on the server comes whole, and a part fetched from another
// address is not continued at all.
TEST_F(UpdaterNginxTest, AKeptPartGoesOnOnlyWhileItIsOfTheSameFile)
{
    startNginx("limit_rate 1m;");
    if (IsSkipped()) return;
    const size_t size = 4u << 20;
    const std::string big = randomBytes(size, 62);
    const struct {
        const char* name;
        bool touch;     // the served file changes its date (and so its validator)
        bool otherUrl;  // the next run fetches from another address
        const char* status;
        bool ranged;
    } cases[] = {
        {"the same file", false, false, "206", true},
        {"changed on the server", true, false, "200", true},
        {"from another address", false, true, "200", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        buildVersion({}, {{"big.bin", big}}, 1, false);
        setLocal({}, 0);
        // Killed once a part has come and the server's validator is noted
        // beside it.
        bool noted = false;  // judged by the part's size below
        ASSERT_NO_FATAL_FAILURE(killARunThatKeepsAPart(512u << 10, &noted));
        std::error_code ec;
        const auto kept = fs::file_size(m_assets + "downloadCache/parts/big.bin", ec);
        ASSERT_FALSE(ec) << "no part was kept";
        ASSERT_GT(kept, 0u);
        ASSERT_LT(kept, size);
        if (c.touch) {
            const std::string served = m_root + "/www/assets_v000001/big.bin";
            fs::last_write_time(served, fs::last_write_time(served) - std::chrono::hours(1));
        }
        loadLocalVersion();
        open(c.otherUrl ? nginx.noRangeUrl("/") : nginx.url("/"), 1);
        ASSERT_TRUE(settle(60));
        EXPECT_EQ(State::Closed, m_updater->state()) << "step " << m_updater->step();
        EXPECT_TRUE(readFile(m_assets + "big.bin") == big) << "the stored bytes differ from the served file";
        // The killed session's request is logged when its connection has
        // gone, which may come after the next has begun: each case adds two
        // requests of the file, the last the one looked at.
        const std::vector<std::string> all = linesOf(nginx.accessLog(), "/assets_v000001/big.bin");
        ASSERT_EQ(2 * (&c - cases + 1), static_cast<long>(all.size())) << nginx.accessLog();
        const std::vector<std::string> lines = {all.back()};
        std::stringstream fields(lines[0]);
        std::string method, path, protocol, answered, range, bytes, connection, ifRange;
        fields >> method >> path >> protocol >> answered >> range >> bytes >> connection >> ifRange;
        EXPECT_EQ(c.status, answered) << lines[0];
        if (c.ranged) {
            EXPECT_EQ("bytes=" + std::to_string(kept) + "-", range) << lines[0];
            // nginx writes the ETag's quotes as \x22.
            EXPECT_EQ(0u, ifRange.rfind("\\x22", 0)) << "the validator is sent back: " << lines[0];
        } else {
            EXPECT_EQ("-", range) << lines[0];
        }
        // The next child starts its own HTTP client.
        engine::extension::CCHttpClient::destroyInstance();
    }
}

// A part that holds the whole file, left by a session that ended after the
// last byte came but before the file was checked and placed: the next run
// fetches only the last byte again and places the file after its check.
// A part of the right size whose bytes are not the file's (the writable
// folder is not trusted) fails that check: nothing wrong is stored, and the
// run after fetches the file whole.
TEST_F(UpdaterNginxTest, AKeptPartHoldingTheWholeFileCostsOneByte)
{
    startNginx("limit_rate 1m;");
    if (IsSkipped()) return;
    const size_t size = 2u << 20;
    const std::string big = randomBytes(size, 63);
    for (const bool honest : {true, false}) {
        SCOPED_TRACE(honest ? "the file's bytes" : "other bytes of the same size");
        buildVersion({}, {{"big.bin", big}}, 1, false);
        setLocal({}, 0);
        fs::remove_all(m_assets + "downloadCache");
        // Killed once a part and its note (with nginx's validator) are kept.
        const std::string part = m_assets + "downloadCache/parts/big.bin";
        bool kept = false;
        ASSERT_NO_FATAL_FAILURE(killARunThatKeepsAPart(1, &kept));
        ASSERT_TRUE(kept) << "the child kept no part with its validator; it printed:\n" << childLogTail();
        ASSERT_TRUE(fs::exists(part));
        std::string whole = big;
        if (!honest) whole[size / 2] = static_cast<char>(whole[size / 2] ^ 0x5a);
        writeFile(part, whole);
        const size_t before = linesOf(nginx.accessLog(), "/assets_v000001/big.bin").size();

        loadLocalVersion();
        open(nginx.url("/"), 1);
        ASSERT_TRUE(settle(60));
        const std::vector<std::string> lines = linesOf(nginx.accessLog(), "/assets_v000001/big.bin");
        ASSERT_GT(lines.size(), before) << nginx.accessLog();
        std::stringstream fields(lines.back());
        std::string method, path, protocol, answered, range, bytes;
        fields >> method >> path >> protocol >> answered >> range >> bytes;
        EXPECT_EQ("206", answered) << lines.back();
        EXPECT_EQ("bytes=" + std::to_string(size - 1) + "-", range) << lines.back();
        EXPECT_EQ("1", bytes) << lines.back();
        if (honest) {
            EXPECT_EQ(State::Closed, m_updater->state()) << "step " << m_updater->step();
            EXPECT_TRUE(readFile(m_assets + "big.bin") == big) << "the placed file is not the served one";
            EXPECT_EQ("1", versionMark());
        } else {
            EXPECT_EQ(State::Failed, m_updater->state());
            EXPECT_FALSE(fs::exists(m_assets + "big.bin")) << "bytes that fail the check were placed";
            EXPECT_EQ("0", versionMark());
            // The run after fetches the file whole.
            loadLocalVersion();
            open(nginx.url("/"), 1);
            ASSERT_TRUE(settle(60));
            EXPECT_EQ(State::Closed, m_updater->state()) << "step " << m_updater->step();
            EXPECT_TRUE(readFile(m_assets + "big.bin") == big) << "the placed file is not the served one";
        }
        engine::extension::CCHttpClient::destroyInstance();
        fs::remove(m_assets + "big.bin");
    }
}

// A small file system that fills during the update: the player is told
// that the disk is full and how much room the rest of the update needs,
// instead of being asked to fetch again what can never be stored; with
// room made, the same box's button finishes the update. A large file
// written as it arrives and small files held in memory alike.
TEST_F(UpdaterNginxTest, AFullDiskSaysSoAndHowMuchRoomTheUpdateNeeds)
{
    Tree large = {{"a.txt", "alpha"}, {"big.bin", randomBytes(3u << 20, 63)}};
    Tree smalls = {{"a.txt", "alpha"}};
    for (int i = 0; i < 12; ++i)
        smalls["s/" + std::to_string(i) + ".bin"] = randomBytes(256u << 10, 64 + i);
    const struct {
        const char* name;
        const Tree* tree;
    } cases[] = {{"a large file", &large}, {"small files", &smalls}};
    strings["SD_UpdateDiskFull"] = "full: %d MB needed, %d MB free";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        buildVersion({}, *c.tree, 1, false);
        setLocal({}, 0);
        // The assets folder on a file system of 2 MiB.
        const std::string mount = fs::path(m_assets).lexically_normal().string();
        if (::system(("mount -t tmpfs -o size=2m tmpfs '" + mount + "' 2>/dev/null").c_str()) != 0)
            GTEST_SKIP() << "no small file system can be mounted here (needs root): the full disk is not tested";
        struct Unmount {
            std::string path;
            ~Unmount() { (void)::system(("umount -l '" + path + "'").c_str()); }
        } unmount{mount};
        writeFile(m_assets + "pkgVersion", "0");
        mkdirExForget();
        loadLocalVersion();
        testsupport::LogCapture log;
        const size_t logBefore = nginx.accessLog().size();
        open(nginx.url("/"), 1);
        ASSERT_TRUE(settle());
        EXPECT_EQ(State::Failed, m_updater->state());
        EXPECT_EQ("0", versionMark());
        const std::vector<Message> shown = boxes();
        ASSERT_EQ(1u, shown.size());
        // The listed bytes not stored, less those kept in a part, in MiB
        // rounded up; the room left, rounded down.
        std::error_code ec;
        uint64_t missing = 0;
        for (const auto& [path, bytes] : *c.tree)
            if (readFile(m_assets + path) != bytes) missing += bytes.size();
        const uint64_t kept = fs::file_size(m_assets + "downloadCache/parts/big.bin", ec);
        if (!ec) missing -= std::min<uint64_t>(missing, kept);
        const fs::space_info space = fs::space(m_assets);
        EXPECT_EQ("full: " + std::to_string((missing + (1u << 20) - 1) >> 20) + " MB needed, " +
                      std::to_string(space.available >> 20) + " MB free",
                  shown[0].text);
        EXPECT_EQ(1, log.count("is full")) << "the full disk is logged once";
        // Nothing is fetched again in vain.
        for (const auto& [path, bytes] : *c.tree)
            EXPECT_LE(linesOf(nginx.accessLog().substr(logBefore), "/assets_v000001/" + path).size(), 1u) << path;

        ASSERT_EQ(0, ::system(("mount -o remount,size=16m '" + mount + "'").c_str()));
        press(shown[0], "btn_close");
        ASSERT_TRUE(settle());
        EXPECT_EQ(State::Closed, m_updater->state()) << "step " << m_updater->step();
        EXPECT_EQ(*c.tree, readTree(m_assets));
        EXPECT_EQ("1", versionMark());
        if (c.tree == &large) {
            EXPECT_NE(std::string::npos, nginx.accessLog().find("big.bin HTTP/1.1 206 bytes=" + std::to_string(kept) + "-"))
                << "the part kept on the full disk goes on";
        }
        m_updater->release();
        m_updater = nullptr;
    }
}

// A full disk found while the files before are still being stored (each
// flush slower than the end waits in one frame): the update ends failed
// with the full-disk box once they are stored, asks for no file again
// while it waits for them, and leaves no request out, so the dialog waits
// on nothing.
TEST_F(UpdaterNginxTest, AFullDiskFoundWhileFilesAreStoredSendsNothingMore)
{
    Tree v1;
    for (int i = 0; i < 40; ++i)
        v1["f" + std::to_string(100 + i) + ".bin"] = randomBytes(700 + i, 900 + i);
    buildVersion({}, v1, 1, false);
    setLocal({}, 0);
    strings["SD_UpdateDiskFull"] = "full: %d MB needed, %d MB free";
    const std::string staging = fs::path(m_assets).lexically_normal().string() + "downloadCache/";
    std::atomic<int> flushes{0};
    testsupport::FileSyncJournal::onSync([&](const std::string& path) {
        if (path.rfind(staging, 0) != 0) return 0;
        if (flushes++ == 0) return ENOSPC;
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        return 0;
    });
    open(nginx.url("/"), 1);
    const bool settled = settle();
    testsupport::FileSyncJournal::onSync(nullptr);
    ASSERT_TRUE(settled) << "the dialog still waits for" << m_updater->busyWith();
    EXPECT_EQ(State::Failed, m_updater->state()) << "step " << m_updater->step();
    const std::vector<Message> shown = boxes();
    ASSERT_EQ(1u, shown.size());
    EXPECT_EQ(0u, shown[0].text.rfind("full: ", 0)) << shown[0].text;
    EXPECT_EQ("0", versionMark());
    // Nothing was asked for again while the update waited for its end.
    for (const auto& [path, bytes] : v1)
        EXPECT_LE(linesOf(nginx.accessLog(), "/assets_v000001/" + path).size(), 1u) << path;
}

// A version mark made a folder is a damaged mark: read as version 0 with
// one line, and replaced by the next update's mark, rather than failing
// every update to come before the login.
TEST_F(UpdaterNginxTest, AVersionMarkMadeAFolderIsReadAsDamagedAndReplaced)
{
    buildVersion({}, {{"a.txt", "one"}}, 1, false);
    setLocal({}, 0);
    fs::remove(m_assets + "pkgVersion");
    fs::create_directories(m_assets + "pkgVersion/inside");
    writeFile(m_root + "/Resources/pkgVersion", "0");
    engine::CCFileUtils::sharedFileUtils()->purgeCachedEntries();
    {
        testsupport::LogCapture log;
        loadLocalVersion();
        EXPECT_EQ(0, getGPkgVersion());
        EXPECT_EQ(1, log.count("is a folder, not a file")) << "said once";
    }
    open(nginx.url("/"), 1);
    ASSERT_TRUE(settle());
    EXPECT_EQ(State::Closed, m_updater->state()) << "step " << m_updater->step();
    EXPECT_EQ("1", versionMark());
    EXPECT_EQ((Tree{{"a.txt", "one"}}), readTree(m_assets));
    EXPECT_EQ(1, getGPkgVersion());
}

// The test's own server for what nginx will not do: break a transfer off
// half way, and answer a range with bytes from elsewhere.
class UpdaterCutTransferTest : public UpdaterRig {};

// Serves version 1's file list naming that one file with those bytes.
void serveListOf(testsupport::LocalHttpServer& server, const std::string& path, const std::string& bytes)
{
    char head[40];
    const uint32_t crc = Crc32Append(0, bytes.data(), bytes.size());
    std::snprintf(head, sizeof head, "%08x\t%08x\t%08x\t", crc, crc, static_cast<unsigned>(bytes.size()));
    testsupport::HttpRoute list;
    list.body = head + path + "\n";
    server.route("/assets_v000001/modify.lst", list);
}

TEST_F(UpdaterCutTransferTest, TransferCutHalfWayResumesWithARange)
{
    testsupport::LocalHttpServer server;
    const std::string big = randomBytes(100000, 31);
    serveListOf(server, "big.bin", big);
    testsupport::HttpRoute file;
    file.body = big;
    file.ranged = true;
    file.cutAfter = 50000;
    server.route("/assets_v000001/big.bin", file);
    setLocal({}, 0);
    open(server.url("/"), 1);
    ASSERT_TRUE(settle());
    EXPECT_EQ(State::Closed, m_updater->state());
    EXPECT_EQ(big, readFile(m_assets + "big.bin"));
    const auto requests = server.requests();
    ASSERT_EQ(3u, requests.size());
    EXPECT_EQ("", requests[1].header("Range"));
    EXPECT_EQ("bytes=50000-", requests[2].header("Range"));
}

// A part and its note in the writable folder, as a killed session leaves
// them, may have been changed since: a part is continued only while it is
// shorter than the listed file and its note names that file and address
// with a validator of one printable line, within the note's bound. Anything
// else is dropped with one line and the file is fetched whole.
TEST_F(UpdaterCutTransferTest, AKeptPartThatCanNotBeOfTheListedFileIsFetchedWhole)
{
    testsupport::LocalHttpServer server;
    const size_t size = 1u << 20;  // large enough to be streamed through a part
    const std::string big = randomBytes(size, 36);
    serveListOf(server, "big.bin", big);
    testsupport::HttpRoute file;
    file.body = big;
    file.ranged = true;
    server.route("/assets_v000001/big.bin", file);
    const uint32_t crc = Crc32Append(0, big.data(), big.size());
    const std::string key = updater::DownloadCacheKey("big.bin", 1, crc, crc, size);
    const std::string url = server.url("/assets_v000001/big.bin");
    const struct {
        const char* what;
        std::string part;
        std::string note;
        const char* range;  // empty: fetched whole
    } cases[] = {
        {"a part of the file, noted as it is", big.substr(0, 400), key + "\n" + url + "\n\n", "bytes=400-"},
        {"a part longer than the file", big + "more", key + "\n" + url + "\n\n", ""},
        {"a note of another size",
         big.substr(0, 400),
         updater::DownloadCacheKey("big.bin", 1, crc, crc, size + 1) + "\n" + url + "\n\n", ""},
        {"a note of another address", big.substr(0, 400), key + "\n" + url + "?elsewhere\n\n", ""},
        {"a validator that is no printable line", big.substr(0, 400), key + "\n" + url + "\n\"v\x01\"\n", ""},
        {"a note above its bound", big.substr(0, 400), key + "\n" + url + "\n" + std::string(5000, 'v') + "\n",
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setLocal({}, 0);
        fs::remove(m_assets + "big.bin");
        writeFile(m_assets + "downloadCache/parts/big.bin", c.part);
        writeFile(m_assets + "downloadCache/parts-info/big.bin", c.note);
        const size_t before = server.requests().size();
        testsupport::LogCapture log;
        open(server.url("/"), 1);
        ASSERT_TRUE(settle());
        EXPECT_EQ(State::Closed, m_updater->state()) << "step " << m_updater->step();
        EXPECT_TRUE(readFile(m_assets + "big.bin") == big) << "the stored bytes differ from the served file";
        const auto requests = server.requests();
        ASSERT_EQ(before + 2, requests.size()) << "the list, then the file once";
        EXPECT_EQ(c.range, requests.back().header("Range"));
        EXPECT_EQ(*c.range ? 0 : 1, log.count("the bytes kept of big.bin are not of the file listed now"))
            << ::testing::PrintToString(log.lines());
        EXPECT_FALSE(fs::exists(m_assets + "downloadCache/parts/big.bin")) << "the part outlived the file";
        engine::extension::CCHttpClient::destroyInstance();
    }
}

// The check of the files already there meets what the writable folder
// holds: a pipe in place of a listed file is not waited on (it has no
// checksum), and the file is fetched and put in its place.
TEST_F(UpdaterCutTransferTest, APipeInPlaceOfAListedFileIsReplacedWithoutWaitingOnIt)
{
    testsupport::LocalHttpServer server;
    const std::string small = randomBytes(1000, 37);
    serveListOf(server, "small.bin", small);
    testsupport::HttpRoute file;
    file.body = small;
    server.route("/assets_v000001/small.bin", file);
    setLocal({}, 0);
    const std::string pipe = m_assets + "small.bin";
    fs::create_directories(m_assets);
    ASSERT_EQ(0, ::mkfifo(pipe.c_str(), 0600));
    // Should the check wait for a writer, one comes after a minute, and the
    // test fails rather than hangs.
    std::atomic<bool> settled{false}, rescued{false};
    std::thread rescuer([&] {
        if (!testsupport::pollUntil([&] { return settled.load(); }, {}, 60)) {
            rescued = true;
            const int writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0) ::close(writer);
        }
    });
    open(server.url("/"), 1);
    const bool done = settle();
    settled = true;
    rescuer.join();
    EXPECT_FALSE(rescued) << "the check of the files there waited on the pipe";
    ASSERT_TRUE(done);
    EXPECT_EQ(State::Closed, m_updater->state()) << "step " << m_updater->step();
    EXPECT_EQ(small, readFile(pipe));
}

TEST_F(UpdaterCutTransferTest, RangedAnswerFromElsewhereIsNotAppended)
{
    testsupport::LocalHttpServer server;
    const std::string big = randomBytes(1000, 32);
    serveListOf(server, "big.bin", big);
    // Always the whole file, labelled as a range from 0.
    testsupport::HttpRoute file;
    file.status = 206;
    file.body = big;
    file.extraHeaders = {"Content-Range: bytes 0-999/1000"};
    server.route("/assets_v000001/big.bin", file);
    setLocal({}, 0);
    const uint32_t crc = Crc32Append(0, big.data(), big.size());
    const std::vector<char> cache =
        updater::EncodeDownloadCache(updater::DownloadCacheKey("big.bin", 1, crc, crc, 1000), big.data(), 400);
    writeFile(m_assets + "downloadCache/big.bin", std::string(cache.begin(), cache.end()));
    open(server.url("/"), 1);
    ASSERT_TRUE(settle());
    EXPECT_EQ(State::Closed, m_updater->state());
    EXPECT_EQ(big, readFile(m_assets + "big.bin"));
    const auto requests = server.requests();
    ASSERT_EQ(3u, requests.size());
    EXPECT_EQ("bytes=400-", requests[1].header("Range"));
    EXPECT_EQ("", requests[2].header("Range")) << "after an answer out of place the file is fetched whole";
}

// A link that breaks every transfer after a part of the file, by closing
// it or by going silent: each attempt brings new bytes, so the updater
// goes on from where it stopped until the file is whole, however many
// attempts that takes (more than the retry cap).
TEST_F(UpdaterCutTransferTest, LinkThatBreaksEveryTransferStillFinishes)
{
    const size_t size = 12u << 20;
    const std::string big = randomBytes(size, 33);
    // A silent link is found out only once the bytes of the last seconds
    // average below the low-speed limit, some seconds after the burst: it
    // gets fewer, larger parts.
    const struct {
        const char* name;
        bool stall;
        size_t part;
    } links[] = {{"closed after each part", false, 2u << 20}, {"silent after each part", true, 6u << 20}};
    for (const auto& link : links) {
        SCOPED_TRACE(link.name);
        testsupport::LocalHttpServer server;
        serveListOf(server, "big.bin", big);
        testsupport::HttpRoute file;
        file.body = big;
        file.ranged = true;
        const size_t part = link.part;
        file.cutAfter = part;
        file.stallAtCut = link.stall;
        file.chunkSize = 256 * 1024;
        server.route("/assets_v000001/big.bin", file);
        // A silent link is given up after ten seconds, not thirty. The
        // limit also runs before an answer's first byte, and an attempt cut
        // there brings nothing, which fails the file: it leaves a busy
        // machine as long to start each answer as any other wait here.
        if (link.stall) engine::extension::CCHttpClient::getInstance()->setLowSpeedLimit(1024, 10);
        setLocal({}, 0);
        const auto start = std::chrono::steady_clock::now();
        open(server.url("/"), 1);
        ASSERT_TRUE(settle(60));
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(State::Closed, m_updater->state()) << "step " << m_updater->step();
        EXPECT_TRUE(readFile(m_assets + "big.bin") == big) << "the stored bytes differ from the served file";
        const auto requests = server.requests();
        if (link.stall) {
            // On a busy machine a part may also be cut for going slowly:
            // then there are more attempts, each from the bytes held.
            ASSERT_GE(requests.size(), 1u + size / part) << "the list, then at least one attempt per part";
        } else {
            ASSERT_EQ(1u + size / part, requests.size()) << "the list, then one attempt per part";
            for (size_t i = 1; i < requests.size(); ++i)
                EXPECT_EQ(i == 1 ? "" : "bytes=" + std::to_string((i - 1) * part) + "-", requests[i].header("Range"));
        }
        std::printf("[ figures  ] %s: %zu MiB in %zu attempts of %zu MiB, %.1f s\n", link.name, size >> 20,
                    requests.size() - 1, part >> 20, seconds);
        engine::extension::CCHttpClient::destroyInstance();
    }
}

// A server that now and then answers with nothing (the status and headers,
// then the connection closed): empty attempts give up on a file only when
// several come in a row, and one that brings bytes starts the count again.
// Each attempt asks for exactly the bytes not held yet. A file written to
// its part as it arrives and one held in memory alike.
TEST_F(UpdaterCutTransferTest, EmptyAnswersFailAFileOnlyWhenSeveralComeInARow)
{
    const struct {
        const char* name;
        size_t size;
        std::vector<size_t> cuts; // body bytes of each answer, by turns
        bool finishes;
    } cases[] = {
        {"3 MiB, parts and empty answers by turns", 3u << 20, {256u << 10, 0}, true},
        {"in memory, parts and empty answers by turns", 300000, {40000, 0}, true},
        {"3 MiB, four empty answers after each part", 3u << 20, {768u << 10, 0, 0, 0, 0}, true},
        {"3 MiB, five empty answers after a part", 3u << 20, {768u << 10, 0, 0, 0, 0, 0}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::LocalHttpServer server;
        const std::string big = randomBytes(c.size, 71);
        serveListOf(server, "big.bin", big);
        testsupport::HttpRoute file;
        file.body = big;
        file.ranged = true;
        file.cutSequence = c.cuts;
        file.chunkSize = 64u << 10;
        server.route("/assets_v000001/big.bin", file);
        setLocal({}, 0);
        open(server.url("/"), 1); // four retries after attempts without bytes
        ASSERT_TRUE(settle());
        const auto requests = server.requests();
        ASSERT_GE(requests.size(), 2u);
        size_t held = 0;
        for (size_t i = 1; i < requests.size(); ++i) {
            EXPECT_EQ(held == 0 ? "" : "bytes=" + std::to_string(held) + "-", requests[i].header("Range"))
                << "request " << i;
            held += std::min(c.cuts[(i - 1) % c.cuts.size()], c.size - held);
        }
        if (c.finishes) {
            EXPECT_EQ(State::Closed, m_updater->state()) << "step " << m_updater->step();
            EXPECT_TRUE(readFile(m_assets + "big.bin") == big) << "the stored bytes differ from the served file";
        } else {
            EXPECT_EQ(State::Failed, m_updater->state());
            EXPECT_EQ(1u + c.cuts.size(), requests.size()) << "the list, the part, then five empty answers";
            EXPECT_EQ(1u, m_updater->pendingFiles().count("big.bin"));
        }
        engine::extension::CCHttpClient::destroyInstance();
    }
}

// A body larger than the list says is not taken in: the transfer stops at
// the listed size and the file fails.
TEST_F(UpdaterCutTransferTest, BodyLargerThanTheListedSizeIsCutOff)
{
    testsupport::LocalHttpServer server;
    const std::string listed = randomBytes(1000, 36);
    serveListOf(server, "small.bin", listed);
    testsupport::HttpRoute file;
    file.body = listed + randomBytes(8u << 20, 37);
    server.route("/assets_v000001/small.bin", file);
    setLocal({}, 0);
    open(server.url("/"), 1);
    ASSERT_TRUE(settle());
    EXPECT_EQ(State::Failed, m_updater->state());
    EXPECT_FALSE(fs::exists(m_assets + "small.bin"));
    ASSERT_FALSE(reports().empty());
    EXPECT_NE(std::string::npos, reports().front().at("reason").find("larger than 1000 bytes"))
        << reports().front().at("reason");
}

// The same for a file large enough to be written to its temporary file as
// it arrives: the writing stops at the listed size, and neither the file nor
// its temporary is left in the tree.
TEST_F(UpdaterCutTransferTest, StreamedBodyLargerThanTheListedSizeIsCutOff)
{
    testsupport::LocalHttpServer server;
    const std::string listed = randomBytes(2u << 20, 38);
    serveListOf(server, "large.bin", listed);
    testsupport::HttpRoute file;
    file.body = listed + randomBytes(8u << 20, 39);
    server.route("/assets_v000001/large.bin", file);
    setLocal({}, 0);
    open(server.url("/"), 1);
    ASSERT_TRUE(settle());
    EXPECT_EQ(State::Failed, m_updater->state());
    EXPECT_FALSE(fs::exists(m_assets + "large.bin"));
    for (const auto& entry : fs::recursive_directory_iterator(m_assets))
        EXPECT_EQ(std::string::npos, entry.path().filename().string().find("large.bin")) << entry.path();
    ASSERT_FALSE(reports().empty());
    EXPECT_NE(std::string::npos, reports().front().at("reason").find("larger than 2097152 bytes"))
        << reports().front().at("reason");
}

// Attempts in a row that bring nothing new give up on the file, and the
// part held, larger than 16 MiB, waits in the download cache: the next
// update asks only for the rest.
TEST_F(UpdaterCutTransferTest, AttemptsWithoutNewBytesGiveUpAndALargePartIsKept)
{
    const size_t size = 20u << 20, held = 17u << 20;
    const std::string big = randomBytes(size, 34);
    testsupport::LocalHttpServer server;
    serveListOf(server, "big.bin", big);
    // Ranges ignored and every answer broken off at the same place: after
    // the first, no attempt brings a new byte.
    testsupport::HttpRoute file;
    file.body = big;
    file.cutAfter = held;
    file.chunkSize = 1u << 20;
    server.route("/assets_v000001/big.bin", file);
    setLocal({}, 0);
    open(server.url("/"), 1);
    ASSERT_TRUE(settle());
    EXPECT_EQ(State::Failed, m_updater->state());
    EXPECT_EQ(1u + 2u + 4u, server.requests().size())
        << "the list, the try that brought the part, one that brought nothing and four retries after it";
    EXPECT_EQ("download", reports().front().at("state"));
    EXPECT_FALSE(fs::exists(m_assets + "big.bin"));

    file.ranged = true;
    file.cutAfter = static_cast<size_t>(-1);
    server.route("/assets_v000001/big.bin", file);
    open(server.url("/"), 1);
    ASSERT_TRUE(settle());
    EXPECT_EQ(State::Closed, m_updater->state()) << "step " << m_updater->step();
    EXPECT_TRUE(readFile(m_assets + "big.bin") == big) << "the stored bytes differ from the served file";
    const auto requests = server.requests();
    ASSERT_EQ(9u, requests.size());
    EXPECT_EQ("bytes=" + std::to_string(held) + "-", requests.back().header("Range"));
    EXPECT_FALSE(fs::exists(m_assets + "downloadCache/big.bin"));
}

} // namespace

} // namespace updater_server_test
