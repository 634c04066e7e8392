// Screen mix-ins and the layer base: orientation catch-up on entering, the
// sync registry, the one-time warning of a screen drawn before it is ready,
// and a layer taking its dialogs along when it leaves the stage.

#include <gtest/gtest.h>

#include "Classes/scene/hoverlayer/PopupMessageBox.h"
#include "Classes/ui_custom/CCStaticRichText.h"
#include "engine/layers_scenes_transitions_nodes/CCLayer.h"
#include "tests/Classes/scene/hoverlayer/UIFrameworkTestSupport.h"

namespace screen_bases_test {

using namespace engine;

namespace {

// Records each orientation notice it gets, in order, so a test can count catch-ups.
class OrientedLayer : public ExVersion<CCLayer> {
public:
    void OnChangeDeviceOrientation(ScreenOrientation orientation) override { seen.push_back(orientation); }
    std::vector<int> seen;
};

// Visits every registered object; destroys the victim when it meets the
// first object.
struct Collect : TraverseFunctor {
    void operator()(CCCopying* node) override
    {
        // Records each object met during the walk; the victim is deleted on the first visit.
        visited.push_back(dynamic_cast<SyncCallback*>(node));
        if (victim) {
            delete victim;
            victim = nullptr;
        }
    }
    std::vector<SyncCallback*> visited;
    SyncCallback* victim = nullptr;
};

using ScreenBasesTest = uifwtest::UIFrameworkTest;

TEST_F(ScreenBasesTest, FirstEntryCatchesUpOnTheOrientationOnce)
{
    // The orientation is set before the layer exists, so its first entry has a change to catch up
    // on.
    overlayGlobals().currentOrientation = SCREEN_TWITTERLATORLEFT;
    OrientedLayer* layer = new OrientedLayer();
    layer->init();
    EXPECT_EQ(layer->getLastOrientation(), SCREENT_INIT);
    scene->addChild(layer);
    layer->removeFromParent();
    EXPECT_FALSE(layer->isEntered());
    // A second entry with the orientation unchanged adds no notice.
    scene->addChild(layer);
    EXPECT_EQ(layer->seen, std::vector<int>{1});
    // Rotated while off stage: one notice on the next entry.
    layer->removeFromParent();
    overlayGlobals().currentOrientation = SCREEN_PORTRAIDOWN;
    scene->addChild(layer);
    EXPECT_EQ(layer->seen, (std::vector<int>{1, 2}));
    // Balances the new; the scene held its own reference while the layer was a child.
    layer->release();
}

TEST_F(ScreenBasesTest, SyncRegistryWalksLiveObjectsByAddress)
{
    std::vector<SyncCallback*> made;
    for (int i = 0; i < 4; ++i) made.push_back(new OrientedLayer());
    Collect collect;
    // The highest-addressed test object dies during the walk.
    SyncCallback* last = *std::max_element(made.begin(), made.end());
    collect.victim = last;
    SyncCallback::TraverseAllSync(collect);
    EXPECT_TRUE(std::is_sorted(collect.visited.begin(), collect.visited.end()));
    EXPECT_EQ(std::count(collect.visited.begin(), collect.visited.end(), last), 0);
    for (SyncCallback* s : made) {
        if (s != last) {
            EXPECT_EQ(std::count(collect.visited.begin(), collect.visited.end(), s), 1);
        }
    }
    // Deleting the three survivors must take exactly three entries out of the registry, so
    // destruction unregisters.
    const size_t before = SyncCallback::RegisteredCount();
    for (SyncCallback* s : made) {
        if (s != last) delete s;
    }
    EXPECT_EQ(SyncCallback::RegisteredCount(), before - 3);
}

TEST_F(ScreenBasesTest, ScreenDrawnBeforeInitWarnsOnce)
{
    OrientedLayer* layer = new OrientedLayer();  // never initialised
    // The scene keeps the only lasting reference.
    layer->autorelease();
    scene->addChild(layer);
    // Drawn twice, yet the stack must hold one warning box with nothing under it. The warning
    // names the class with its init and enter flags.
    layer->visit();
    layer->visit();
    PopupMessageBox* box = dynamic_cast<PopupMessageBox*>(overlay->GetPopupStack());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetParent(), nullptr) << "a second warning was stacked";
    auto* panel = seek(box->GetRootWidget(), "pnl_message");
    ASSERT_NE(panel, nullptr);
    auto* text = dynamic_cast<UIStaticRichText*>(panel->getChildren()->lastObject());
    ASSERT_NE(text, nullptr);
    EXPECT_NE(std::string(text->getStringValue()).find("OrientedLayer init = 0 enter = 1"), std::string::npos)
        << text->getStringValue();
}

TEST_F(ScreenBasesTest, LayerLeavingTheStageClosesItsWholeChainAtOnce)
{
    UILayerEx* layer = UILayerEx::create();
    scene->addChild(layer);
    std::vector<UILayerEx::UIPopupLayer*> dialogs;
    for (int i = 0; i < 3; ++i) {
        UILayerEx::UIPopupLayer* dialog = UILayerEx::UIPopupLayer::create();
        // Kept alive past the layer's removal so their state can still be checked afterwards.
        dialog->retain();
        dialog->doModle(layer);
        dialogs.push_back(dialog);
    }
    // The last dialog opened is the top of the chain.
    EXPECT_EQ(layer->GetPopupStack(), dialogs[2]);
    layer->removeFromParent();
    EXPECT_EQ(layer->GetPopupStack(), nullptr);
    for (UILayerEx::UIPopupLayer* dialog : dialogs) {
        EXPECT_EQ(dialog->getParent(), nullptr);
        EXPECT_EQ(dialog->GetRootLayer(), nullptr);
        // Every dialog is detached and unlinked from the layer at once, with no fade action left
        // running.
        EXPECT_EQ(dialog->numberOfRunningActions(), 0u) << "closed without a fade";
        dialog->release();
    }
}

} // namespace

} // namespace screen_bases_test
