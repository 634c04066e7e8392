#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Classes/AppState.h"
#include "Classes/ccexception.h"
#include "Classes/gdefine.h"
#include "tests/support/LogCapture.h"

namespace global_blocks_test {

namespace {

// Names of destroyed payloads, in order. Kept on the heap so that blocks
// destroyed at exit can still record.
std::string& destroyedOrder()
{
    static std::string* order = new std::string;
    return *order;
}

template <char Name>
struct Tracked {
    Tracked() : items{1, 2, 3} {}
    ~Tracked() { destroyedOrder() += Name; }
    int untouched;            // left alone by the constructor: must read zero
    int start = 7;            // a start value
    std::vector<int> items;   // owns memory that destroy must release
};

gdefine<Tracked<'A'>> blockA;
gdefine<Tracked<'B'>> blockB;
gdefine<Tracked<'C'>> blockC;

// A payload whose destructor reaches a block that is destroyed before it.
gdefine<Tracked<'E'>> blockE;
struct ReachesE {
    ~ReachesE()
    {
        destroyedOrder() += 'D';
        blockE->start += 1;
    }
};
gdefine<ReachesE> blockD;

struct ReportsAtExit {
    ~ReportsAtExit() { std::fprintf(stderr, "payload destroyed at exit\n"); }
};
gdefine<ReportsAtExit> exitBlock;

size_t listed() { return gdefine_base::gdList ? gdefine_base::gdList->size() : 0; }

// Each test starts with no block created and nothing destroyed yet, whatever
// ran before it in the process.
class GlobalBlocks : public ::testing::Test {
protected:
    void SetUp() override
    {
        gdefine_base::destoryAll();
        destroyedOrder().clear();
    }
};

// Asks for a process in which no block was ever created.
TEST(GlobalBlocksFreshProcess, DestroyAllWithNoBlockEverCreatedLogsMinusOne)
{
    testsupport::LogCapture log;
    ASSERT_EQ(gdefine_base::gdList, nullptr);
    gdefine_base::destoryAll();
    EXPECT_EQ(log.lines(), std::vector<std::string>{"gdefine_base::destoryAll -1"});
}

} // namespace

TEST_F(GlobalBlocks, StateBlockStartsWithItsStartValuesOnFirstRead)
{
    EXPECT_FALSE(g_appState.created());
    EXPECT_FALSE(g_appState->inDemoMap); // the first read creates the block
    EXPECT_TRUE(g_appState.created());
    const U::UTEST& s = *g_appState.get();
    EXPECT_FALSE(s.showDisplayStats);
    EXPECT_TRUE(s.compressedTextureFirst);
    EXPECT_EQ(s.disconnectTime, 0.0);
    EXPECT_EQ(s.screenOrientation, -1);
    EXPECT_FALSE(s.gameDataLoaded);
    EXPECT_EQ(s.funcAssemble, nullptr);
    EXPECT_EQ(s.reconnectTarget, nullptr);
    EXPECT_EQ(s.reconnectCallback, nullptr);
    EXPECT_EQ(s.reconnectDeadline, 0.0);
    EXPECT_FALSE(s.fastReconnect);
    EXPECT_EQ(listed(), 1u);
}

TEST_F(GlobalBlocks, StateBlockIsCreatedAgainAfterDestroyAll)
{
    g_appState->inDemoMap = true;
    g_appState->screenOrientation = 1;
    g_appState->compressedTextureFirst = false;
    g_appState->reconnectDeadline = 12.5;
    gdefine_base::destoryAll();
    EXPECT_FALSE(g_appState.created());
    EXPECT_EQ(g_appState->screenOrientation, -1);
    EXPECT_FALSE(g_appState->inDemoMap);
    EXPECT_TRUE(g_appState->compressedTextureFirst);
    EXPECT_EQ(g_appState->reconnectDeadline, 0.0);
    EXPECT_EQ(listed(), 1u);
}

TEST_F(GlobalBlocks, MarkersBracketAZeroFilledPayload)
{
    Tracked<'A'>* a = blockA.get();
    const unsigned char* p = reinterpret_cast<const unsigned char*>(a);
    EXPECT_EQ(std::memcmp(p - 16, "0123456789abcdef", 16), 0);
    EXPECT_EQ(std::memcmp(p + sizeof(Tracked<'A'>), "fedcba9876543210", 16), 0);
    EXPECT_EQ(a->untouched, 0);
    EXPECT_EQ(a->start, 7);
    EXPECT_EQ(a->items.size(), 3u);
    EXPECT_EQ(blockA.get(), a); // later accesses reuse the payload

    a->untouched = 42;
    a->start = 8;
    blockA.destroy();
    EXPECT_FALSE(blockA.created());
    const unsigned char* first = p - 16;
    const unsigned char* last = p + sizeof(Tracked<'A'>) + 16;
    EXPECT_TRUE(std::all_of(first, last, [](unsigned char c) { return c == 0; }));

    // Created again: zero-filled before the constructor, so the field the
    // constructor leaves alone is zero once more, whatever the storage held.
    std::memset(const_cast<unsigned char*>(p), 0xAB, sizeof(Tracked<'A'>));
    EXPECT_EQ(blockA->untouched, 0);
    EXPECT_EQ(blockA->start, 7);
    EXPECT_EQ(destroyedOrder(), "A");
}

TEST_F(GlobalBlocks, DestroyAllDestroysInReverseCreationOrder)
{
    blockB.alloc();
    blockC.alloc();
    blockA.alloc();
    blockB.alloc(); // already created: not listed again
    EXPECT_EQ(listed(), 3u);

    testsupport::LogCapture log;
    gdefine_base::destoryAll();
    EXPECT_EQ(destroyedOrder(), "ACB");
    EXPECT_EQ(log.lines(), std::vector<std::string>{"gdefine_base::destoryAll 3"});
    EXPECT_FALSE(blockA.created());
    EXPECT_FALSE(blockB.created());
    EXPECT_FALSE(blockC.created());
    ASSERT_NE(gdefine_base::gdList, nullptr);
    EXPECT_TRUE(gdefine_base::gdList->empty());

    log.clear();
    gdefine_base::destoryAll();
    EXPECT_EQ(log.lines(), std::vector<std::string>{"gdefine_base::destoryAll 0"});
    EXPECT_EQ(destroyedOrder(), "ACB");
}

TEST_F(GlobalBlocks, BlockCreatedAgainDuringDestroyAllIsDestroyedBySameLoop)
{
    blockD.alloc();
    blockE.alloc();
    gdefine_base::destoryAll();
    // E first (newest), then D, whose destructor creates E again; the loop
    // then destroys the new E as well.
    EXPECT_EQ(destroyedOrder(), "EDE");
    EXPECT_FALSE(blockD.created());
    EXPECT_FALSE(blockE.created());
    EXPECT_TRUE(gdefine_base::gdList->empty());
}

TEST_F(GlobalBlocks, StaticDestructorDestroysTheBlockAtExit)
{
    // The child starts the program afresh rather than forking this process:
    // a copy of the threads and windows of earlier tests can not exit cleanly.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            exitBlock.alloc();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "payload destroyed at exit");
}

TEST_F(GlobalBlocks, PayloadThatThrowsLeavesTheBlockUncreated)
{
    struct Throws {
        Throws() { throw ccexception("no payload"); }
    };
    static gdefine<Throws> block;
    EXPECT_THROW(block.alloc(), ccexception);
    EXPECT_FALSE(block.created());
    EXPECT_EQ(listed(), 0u);
}

TEST(CcException, CarriesItsMessage)
{
    struct Case { const char* given; std::string what; } cases[] = {
        {"FixedArray array is full", "FixedArray array is full"},
        {"", ""},
        {"\xE4\xB8\xAD text %d", "\xE4\xB8\xAD text %d"},
        {nullptr, ""},
    };
    for (const auto& c : cases) {
        try {
            throw ccexception(c.given);
        } catch (const std::exception& e) {
            EXPECT_EQ(e.what(), c.what);
        }
    }
    std::string buffer = "changed later";
    ccexception e(buffer.c_str());
    buffer.assign("something else");
    EXPECT_STREQ(e.what(), "changed later");
}

} // namespace global_blocks_test
