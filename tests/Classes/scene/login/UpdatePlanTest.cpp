// Planning an update from its lists and the local files, without any
// dialog or transfer.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

#include "Classes/scene/login/UpdatePlan.h"

namespace update_plan_test {

using namespace updater;

namespace {

// Builds one list line: three 8-digit hex fields and the path, each field followed by a TAB. The
// third field packs the kind into the top two bits above the size, so kind 2 with size 30 prints
// as 8000001e; a size of 2^30 or more would spill into the kind bits.
std::string line(uint32_t finalCrc, uint32_t downloadCrc, unsigned kind, uint32_t size, const std::string& path,
                 const char* end = "\n")
{
    // The three fields and three TABs take 27 characters, so 40 leaves room for the terminating
    // NUL.
    char head[40];
    std::snprintf(head, sizeof head, "%08x\t%08x\t%08x\t", finalCrc, downloadCrc, kind << 30 | size);
    // Passing end lets a test end a line with "\r\n" or leave the last line with no terminator.
    return head + path + end;
}

// Local files by target path with their CRCs; missing ones are absent.
struct LocalFiles {
    std::map<std::string, uint32_t> crcs;
    // The returned function captures this, so the LocalFiles must outlive it. An absent path
    // returns false and leaves *crc untouched.
    LocalCrcFn fn()
    {
        return [this](const std::string& t, uint32_t* crc) {
            auto it = crcs.find(t);
            if (it == crcs.end()) return false;
            *crc = it->second;
            return true;
        };
    }
};

// Lists are version and text pairs. A failed plan is reported with its error, but whatever p holds
// is still returned.
UpdatePlan plan(const std::vector<UpdateListText>& lists, LocalFiles& local, const std::string& platform = "ios")
{
    UpdatePlan p;
    std::string error;
    EXPECT_TRUE(PlanUpdate(lists, platform, local.fn(), &p, &error)) << error;
    return p;
}

TEST(UpdatePlan, NewestOrdinaryEntryWinsAndCrLfReadsLikeLf)
{
    LocalFiles local;
    // The backslash path ui\b.json is expected back under the key ui/b.json.
    const std::string v6 = line(0x11, 0, 0, 10, "ui/a.json") + line(0x12, 0, 0, 20, "ui\\b.json");
    const std::string v7 = line(0x21, 0x99, 2, 30, "ui/a.json", "\r\n") + line(0x22, 0, 0, 40, "c.txt", "");
    // a.json appears in both lists, and the version 7 entry with kind 2 and CRC 0x21 replaces the
    // version 6 one. The totals are 30 + 20 + 40 = 90.
    const UpdatePlan p = plan({{6, v6}, {7, v7}}, local);
    ASSERT_EQ(3u, p.pending.size());
    EXPECT_EQ((UpdateFileInfo{7, 2, 0x21, 0x99, 30, "ui/a.json"}), p.pending.at("ui/a.json"));
    EXPECT_EQ((UpdateFileInfo{6, 0, 0x12, 0, 20, "ui/b.json"}), p.pending.at("ui/b.json"));
    EXPECT_EQ((UpdateFileInfo{7, 0, 0x22, 0, 40, "c.txt"}), p.pending.at("c.txt"));
    EXPECT_EQ(3u, p.fileCount);
    EXPECT_EQ(90u, p.totalSize);
    EXPECT_FALSE(p.restartNeeded);
}

TEST(UpdatePlan, OwnPlatformEntryReplacesOrdinaryOneAndOthersAreDropped)
{
    LocalFiles local;
    const std::string v5 = line(0x51, 0, 0, 1, "platforms/ios/x.png");
    const std::string v6 = line(0x61, 0, 0, 2, "platforms/ios/x.png") + line(0x62, 0, 0, 3, "platforms/android/y.png") +
                           line(0x63, 0, 0, 4, "platforms/readme.txt");
    const std::string v7 = line(0x71, 0, 0, 5, "x.png");
    // The ios entries beat the newer ordinary x.png from version 7, the android entry is dropped,
    // and readme.txt, which sits directly under platforms/, stays as an ordinary entry.
    const UpdatePlan p = plan({{5, v5}, {6, v6}, {7, v7}}, local);
    ASSERT_EQ(2u, p.pending.size());
    // Of several platform entries the oldest list's wins.
    EXPECT_EQ((UpdateFileInfo{5, 0, 0x51, 0, 1, "platforms/ios/x.png"}), p.pending.at("x.png"));
    EXPECT_EQ(1u, p.pending.count("platforms/readme.txt"));
}

TEST(UpdatePlan, UpToDateFilesDropButMissingOnesAreFetchedWhateverTheirCrc)
{
    LocalFiles local;
    local.crcs = {{"same.txt", 0xAB}, {"changed.txt", 0x01}, {"empty.txt", 0}};
    const std::string v2 = line(0xAB, 0, 0, 10, "same.txt") + line(0xCD, 0, 0, 20, "changed.txt") +
                           line(0, 0, 0, 0, "missing-empty.txt") + line(0, 0, 0, 0, "empty.txt") +
                           line(0, 0, 3, 0, "old.txt") + line(0x55, 0, 0, 7, "vorpane.so");
    // Pending are changed.txt (20), missing-empty.txt (0), vorpane.so (7) and the deletion
    // old.txt. The count of 3 and the size of 27 leave the deletion out.
    const UpdatePlan p = plan({{2, v2}}, local);
    EXPECT_EQ(0u, p.pending.count("same.txt"));
    EXPECT_EQ(0u, p.pending.count("empty.txt"));
    EXPECT_EQ(1u, p.pending.count("changed.txt"));
    // A missing file is never up to date, even when its listed CRC is 0.
    EXPECT_EQ(1u, p.pending.count("missing-empty.txt"));
    // Deletions stay pending and count for nothing.
    EXPECT_EQ(kKindDelete, p.pending.at("old.txt").kind);
    EXPECT_EQ(3u, p.fileCount);
    EXPECT_EQ(27u, p.totalSize);
    EXPECT_TRUE(p.restartNeeded);
}

TEST(UpdatePlan, HostileEntriesRefuseTheWholePlan)
{
    const std::string good = line(1, 0, 0, 1, "ok.txt");
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"parent", line(1, 0, 0, 1, "../x")},
        {"nested parent", line(1, 0, 0, 1, "a/../../x")},
        {"absolute", line(1, 0, 0, 1, "/etc/passwd")},
        {"backslash absolute", line(1, 0, 0, 1, "\\etc\\passwd")},
        {"empty component", line(1, 0, 0, 1, "a//b")},
        {"dot", line(1, 0, 0, 1, "./a")},
        {"trailing slash", line(1, 0, 0, 1, "a/")},
        {"nul", line(1, 0, 0, 1, std::string("a\0b", 3))},
        {"over-long", line(1, 0, 0, 1, std::string(5000, 'a'))},
        {"truncated", std::string("0000000a\t00000000\t0000000")},
        {"short fields", std::string("0000000a\t00000000\t00000001 ")},
        {"not hexadecimal", line(1, 0, 0, 1, "x").replace(0, 1, "g")},
        {"platform parent", line(1, 0, 0, 1, "platforms/ios/../../x")},
        {"version mark", line(1, 0, 0, 1, "pkgVersion")},
        {"download cache", line(1, 0, 0, 1, "downloadCache/x")},
    };
    for (const auto& c : cases) {
        LocalFiles local;
        UpdatePlan p;
        // 77 is a marker: a refused plan must not touch p, even though the good list 3 comes
        // first.
        p.fileCount = 77;
        std::string error;
        // A single hostile line in list 4 is enough to refuse the whole plan.
        EXPECT_FALSE(PlanUpdate({{3, good}, {4, c.text}}, "ios", local.fn(), &p, &error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
        EXPECT_EQ(77u, p.fileCount) << c.name << ": the plan must stay as it was";
    }
    // Lines without the two TABs are no entries at all.
    LocalFiles local;
    // The comment line, the blank line and the plain text are skipped, leaving only ok.txt.
    EXPECT_EQ(1u, plan({{3, good + "# a comment\n\nplain text\n"}}, local).pending.size());
}

TEST(UpdatePlan, ModulePatchReply)
{
    ListEntry e;
    // A reply line with a "\r\n" ending parses into the same fields as a list entry.
    ASSERT_TRUE(ParsePatchReply(line(0xAA, 0xBB, 0, 33, "patches/1_2.vorpane.dylib", "\r\n"), &e));
    EXPECT_EQ(0xAAu, e.finalCrc);
    EXPECT_EQ(0xBBu, e.downloadCrc);
    EXPECT_EQ(33u, e.size);
    EXPECT_EQ(kKindPatch, e.kind);
    EXPECT_EQ("patches/1_2.vorpane.dylib", e.path);
    // A lone "\r" ending is stripped too, and kind 3 is accepted here.
    ASSERT_TRUE(ParsePatchReply(line(1, 2, 3, 4, "p", "\r"), &e));
    EXPECT_EQ("p", e.path);
    // The rejected lines are: an empty path after the third TAB, a line with no TABs, a parent
    // escape, and an empty string.
    for (const std::string& bad : {std::string("0000000a\t00000000\t00000001\t"), std::string("short"),
                                  line(1, 2, 0, 3, "../escape"), std::string()})
        EXPECT_FALSE(ParsePatchReply(bad, &e)) << bad;
}

} // namespace

} // namespace update_plan_test
