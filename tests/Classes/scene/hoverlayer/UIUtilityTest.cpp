// Fixed-buffer texts, the 64-bit box, the updater's checksum over a table of
// inputs, and the depth-first tree walk with its guard against impossible
// child addresses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <zlib.h>

#include "Classes/scene/hoverlayer/Crc32AndDirectories.h"
#include "Classes/scene/hoverlayer/UIUtility.h"
#include "engine/base/CCArray.h"
#include "engine/base/CCAutoreleasePool.h"
#include "engine/base_nodes/CCNode.h"
#include "extensions/studio/GUI/BaseClasses/UIWidget.h"
#include "tests/support/LogCapture.h"

namespace ui_utility_test {

using namespace engine;

namespace {

TEST(Formater, CutsLongResultsAndAlwaysEndsWithNul)
{
    const std::string hundred(100, 'x');
    formater<64> cut("%s", hundred.c_str());
    EXPECT_EQ(std::string(cut), std::string(63, 'x'));

    formater<256> path("%s/%s_%d.png", "effects", "hit", 7);
    EXPECT_STREQ(path, "effects/hit_7.png");

    // Exactly N - 1 characters fit whole.
    formater<8> exact("%s", "1234567");
    EXPECT_STREQ(exact, "1234567");
}

TEST(StringBuilder, AppendsWholePiecesOrNothing)
{
    StringBuilder<1024ul> builder;
    EXPECT_TRUE(builder.Push(std::string(1000, 'a').c_str()));
    // 1000 + 24 would leave no room for the NUL: refused, nothing changes.
    EXPECT_FALSE(builder.Push(std::string(24, 'b').c_str()));
    EXPECT_EQ(builder.length(), 1000u);
    EXPECT_TRUE(builder.Push(std::string(23, 'c').c_str()));
    EXPECT_EQ(builder.length(), 1023u);
    EXPECT_EQ(std::string(builder.c_str()), std::string(1000, 'a') + std::string(23, 'c'));
    EXPECT_FALSE(builder.Push("d"));
    EXPECT_FALSE(builder.Push(nullptr));
    EXPECT_EQ(std::string(builder.c_str()).size(), 1023u);
}

TEST(CCUint64, KeepsTheWholeValue)
{
    CCPoolManager::sharedPoolManager()->push();
    CCUint64* box = CCUint64::create(0xFEDCBA9876543210ull);
    EXPECT_EQ(box->getValue(), 0xFEDCBA9876543210ull);
    EXPECT_EQ(box->retainCount(), 1u);
    CCPoolManager::sharedPoolManager()->pop();
}

// The checksum equals zlib's CRC-32 run without its two inversions: started
// from all ones (undoing the first) and inverted afterwards (undoing the
// last).
TEST(GetCrc32, MatchesTheUninvertedTableCrcOverATableOfInputs)
{
    const std::string inputs[] = {
        "a",
        "abc",
        "message digest",
        "123456789",
        std::string(1, '\0'),
        std::string(4, '\xFF'),
        std::string(1000, 'q'),
        "\xe8\x97\x8f\xe5\xae\x9d",
    };
    for (const std::string& in : inputs) {
        const uLong zlibUninverted =
            ~crc32(0xFFFFFFFFul, reinterpret_cast<const Bytef*>(in.data()), static_cast<uInt>(in.size())) &
            0xFFFFFFFFul;
        EXPECT_EQ(GetCrc32(in.data(), static_cast<int>(in.size())), zlibUninverted) << in.size() << " bytes";
    }
    // Known values.
    EXPECT_EQ(GetCrc32("abc", 3), 0xCA6598D0u);
    EXPECT_EQ(GetCrc32("123456789", 9), 0x2DFD2D88u);
    EXPECT_EQ(GetCrc32("", 0), 0u);
    // The table is the reflected table of the common CRC-32.
    EXPECT_EQ(getCrc32Table()[1], 0x77073096u);
    EXPECT_EQ(getCrc32Table()[255], 0x2D02EF8Du);
}

// Writes down the tag of every node it meets.
struct TagRecorder : TraverseFunctor {
    void operator()(CCCopying* node) override { tags.push_back(static_cast<CCNode*>(node)->getTag()); }
    std::vector<int> tags;
};

// Only a const form of its own.
struct ConstCounter : TraverseFunctor {
    void operator()(CCCopying const*) const override { ++*count; }
    int* count;
};

class TraverseAllTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CCPoolManager::sharedPoolManager()->push();
        //   root (a plain node): a(1) [a1(11) [a11(111)], a2(12)], b(2), c(3) [c1(31)]
        root = CCNode::create();
        CCNode* a = make(1, root);
        CCNode* a1 = make(11, a);
        make(111, a1);
        make(12, a);
        make(2, root);
        CCNode* c = make(3, root);
        make(31, c);
    }
    void TearDown() override { CCPoolManager::sharedPoolManager()->pop(); }

    CCNode* make(int tag, CCNode* parent)
    {
        CCNode* node = gui::Widget::create();
        node->setTag(tag);
        if (parent) parent->addChild(node);
        return node;
    }

    CCNode* root = nullptr;
};

TEST_F(TraverseAllTest, VisitsDescendantsDepthFirstParentsFirstButNotTheRoot)
{
    TagRecorder recorder;
    TraverseAll(root, recorder);
    EXPECT_EQ(recorder.tags, (std::vector<int>{1, 11, 111, 12, 2, 3, 31}));

    int count = 0;
    ConstCounter counter;
    counter.count = &count;
    const TraverseFunctor& constant = counter;
    TraverseAll(root, constant);
    EXPECT_EQ(count, 7);

    TagRecorder none;
    TraverseAll(nullptr, none);
    TraverseAll(static_cast<CCNode*>(root->getChildren()->objectAtIndex(1)), none);
    EXPECT_TRUE(none.tags.empty());
}

TEST_F(TraverseAllTest, AnImpossibleChildIsLoggedWithItsPathAndSkipped)
{
    CCNode* a = static_cast<CCNode*>(root->getChildren()->objectAtIndex(0));
    static_cast<gui::Widget*>(a)->setName("panel");
    ccArray* children = a->getChildren()->data;
    CCObject* real = children->arr[0];
    children->arr[0] = reinterpret_cast<CCObject*>(uintptr_t(0x40));

    testsupport::LogCapture log;
    TagRecorder recorder;
    TraverseAll(root, recorder);
    children->arr[0] = real;

    // The sibling after the bad entry and the rest of the tree are still met.
    EXPECT_EQ(recorder.tags, (std::vector<int>{1, 12, 2, 3, 31}));
    EXPECT_EQ(log.count("catch a error pointer 2 64!!!"), 1);
    EXPECT_EQ(log.count("path = engine::CCNode-panel - "), 1) << (log.lines().empty() ? "" : log.lines().back());
}

} // namespace

} // namespace ui_utility_test
