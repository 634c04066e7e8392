// The touch group: touches from the engine's dispatcher select the deepest
// topmost hit widget, which alone gets the phases; fingers held together;
// registration only while running; and the tree searches by tag, name,
// relative name and action tag.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/touch_dispatcher/CCTouchDispatcher.h"
#include "extensions/studio/GUI/System/UIHelper.h"
#include "extensions/studio/GUI/System/UITouchGroup.h"
#include "tests/extensions/studio/gui/WidgetTestSupport.h"

namespace touch_group_test {

using namespace engine;
using namespace engine::gui;
using namespace widgettest;

namespace {

// Writes down every touch-began it is asked, hit or not.
class ProbeWidget : public Widget {
public:
    static ProbeWidget* create(const char* name, std::vector<std::string>* asked, float w, float h, float x,
                               float y)
    {
        ProbeWidget* widget = new ProbeWidget();
        widget->init();
        widget->autorelease();
        widget->m_asked = asked;
        widget->setName(name);
        widget->ignoreContentAdaptWithSize(false);
        widget->setSize(CCSize(w, h));
        widget->setAnchorPoint(CCPoint(0, 0));
        widget->setPosition(CCPoint(x, y));
        widget->setTouchEnabled(true);
        return widget;
    }
    bool onTouchBegan(CCTouch* touch, CCEvent* event) override
    {
        m_asked->push_back(getName());
        return Widget::onTouchBegan(touch, event);
    }

private:
    std::vector<std::string>* m_asked = nullptr;
};

class TouchGroupTest : public WidgetSceneTest {
protected:
    void SetUp() override
    {
        WidgetSceneTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        group = TouchGroup::create();
        scene->addChild(group);
    }

    ProbeWidget* probe(const char* name, float w, float h, float x, float y)
    {
        ProbeWidget* widget = ProbeWidget::create(name, &asked, w, h, x, y);
        widget->addTouchEventListener(&recorder, toucheventselector(TouchRecorder::onTouch));
        return widget;
    }

    // Finger id at a GL point (y up), through the GL view and dispatcher.
    void down(int id, float x, float y) { send(&CCEGLView::handleTouchesBegin, id, x, y); }
    void move(int id, float x, float y) { send(&CCEGLView::handleTouchesMove, id, x, y); }
    void up(int id, float x, float y) { send(&CCEGLView::handleTouchesEnd, id, x, y); }
    void cancel(int id, float x, float y) { send(&CCEGLView::handleTouchesCancel, id, x, y); }

    template <class F>
    void send(F f, int id, float x, float y)
    {
        float vy = 640.0f - y;
        std::invoke(f, view, 1, &id, &x, &vy);
    }

    TouchGroup* group = nullptr;
    TouchRecorder recorder;
    std::vector<std::string> asked;
};

} // namespace

TEST_F(TouchGroupTest, TheDeepestTopmostHitWidgetTakesTheTouch)
{
    ProbeWidget* back = probe("back", 400, 400, 100, 100);
    ProbeWidget* front = probe("front", 100, 100, 150, 150);  // added later: drawn above
    ProbeWidget* low = probe("low", 100, 100, 150, 150);
    low->setZOrder(-1);  // same place as front, drawn below everything
    ProbeWidget* child = probe("child", 50, 50, 10, 10);
    ProbeWidget* untouchable = probe("untouchable", 200, 200, 500, 100);
    untouchable->setTouchEnabled(false);
    ProbeWidget* inner = probe("inner", 50, 50, 20, 20);
    front->addChild(child);
    untouchable->addChild(inner);
    group->addWidget(back);
    group->addWidget(low);
    group->addWidget(front);
    group->addWidget(untouchable);
    director->mainLoop();  // drawing puts the children in drawing order

    struct Case {
        const char* name;
        float x, y;
        std::vector<std::string> asked;   // whose onTouchBegan ran, in order
        std::vector<std::string> events;  // what the listener heard
    };
    const Case cases[] = {
        {"the child of the front widget", 175, 175, {"inner", "untouchable", "child"}, {"child began", "child ended"}},
        {"the front widget beside its child", 235, 235, {"inner", "untouchable", "child", "front"},
         {"front began", "front ended"}},
        {"only the back one, above the low one", 450, 450, {"inner", "untouchable", "child", "front", "back"},
         {"back began", "back ended"}},
        {"the child of an untouchable widget", 530, 130, {"inner"}, {"inner began", "inner ended"}},
        {"nothing", 800, 600, {"inner", "untouchable", "child", "front", "back", "low"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        asked.clear();
        down(0, c.x, c.y);
        EXPECT_EQ(asked, c.asked);
        up(0, c.x, c.y);
        EXPECT_EQ(recorder.take(), c.events);
    }
}

TEST_F(TouchGroupTest, HeldFingersShareTheSelectedWidgets)
{
    ProbeWidget* button = probe("button", 100, 100, 100, 100);
    group->addWidget(button);
    director->mainLoop();

    down(0, 150, 150);
    EXPECT_TRUE(button->isFocused());
    // A second finger that hits nothing is still claimed: its moves and its
    // end reach the first finger's widget.
    down(1, 800, 500);
    move(1, 820, 500);
    EXPECT_FALSE(button->isFocused()) << "the second finger's point is outside";
    up(1, 820, 500);
    EXPECT_EQ(recorder.take(), (std::vector<std::string>{"button began", "button moved", "button canceled"}));
    // The first finger's end finds nothing selected any more.
    up(0, 150, 150);
    EXPECT_TRUE(recorder.take().empty());

    // A cancelled touch cancels every selected widget.
    down(0, 150, 150);
    cancel(0, 150, 150);
    EXPECT_EQ(recorder.take(), (std::vector<std::string>{"button began", "button canceled"}));

    // A touch that hits nothing is not claimed, so it goes on to layers
    // below; off the scene the group takes no touches at all.
    EXPECT_FALSE(group->ccTouchBegan(at(800, 500), nullptr));
    group->retain();
    scene->removeChild(group);
    down(0, 150, 150);
    up(0, 150, 150);
    EXPECT_TRUE(recorder.take().empty());
    EXPECT_EQ(director->getTouchDispatcher()->findHandler(group), nullptr);
    group->release();
}

TEST_F(TouchGroupTest, SearchesFindThePreOrderFirstMatch)
{
    // root
    //   a (tag 1, action 10)
    //     a1 (name "dup", tag 2, action 20)
    //   b (name "dup", tag 2, relative name "b")
    //     b1 (relative name "deep")
    Widget* a = sized("a", 10, 10);
    a->setTag(1);
    a->setActionTag(10);
    Widget* a1 = sized("dup", 10, 10);
    a1->setTag(2);
    a1->setActionTag(20);
    Widget* b = sized("dup", 10, 10);
    b->setTag(2);
    RelativeLayoutParameter* relB = RelativeLayoutParameter::create();
    relB->setRelativeName("b");
    b->setLayoutParameter(relB);
    Widget* b1 = sized("b1", 10, 10);
    RelativeLayoutParameter* relDeep = RelativeLayoutParameter::create();
    relDeep->setRelativeName("deep");
    b1->setLayoutParameter(relDeep);
    a->addChild(a1);
    b->addChild(b1);
    group->addWidget(a);
    group->addWidget(b);
    Widget* root = group->getRootWidget();

    struct Case {
        const char* name;
        Widget* found;
        Widget* want;
    };
    const Case cases[] = {
        {"tag of the root's child", UIHelper::seekWidgetByTag(root, 1), a},
        {"tag used twice", UIHelper::seekWidgetByTag(root, 2), a1},
        {"missing tag", UIHelper::seekWidgetByTag(root, 99), nullptr},
        {"name used twice", group->getWidgetByName("dup"), a1},
        {"name of the root", group->getWidgetByName("default"), root},
        {"name differing in case", group->getWidgetByName("DUP"), nullptr},
        {"null root", UIHelper::seekWidgetByName(nullptr, "dup"), nullptr},
        {"action tag", UIHelper::seekActionWidgetByActionTag(root, 20), a1},
        {"relative name", UIHelper::seekWidgetByRelativeName(root, "b"), b},
        {"relative name of a grandchild", UIHelper::seekWidgetByRelativeName(root, "deep"), nullptr},
        {"empty relative name matches no parameterless child", UIHelper::seekWidgetByRelativeName(root, ""),
         nullptr},
        {"tag through the group", group->getWidgetByTag(2), a1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.found, c.want) << c.name;
    }

    group->removeWidget(a);
    EXPECT_EQ(group->getWidgetByName("dup"), b);
    group->clear();
    EXPECT_EQ(root->getChildrenCount(), 0u);
    EXPECT_EQ(group->getRootWidget(), root) << "the root stays";
    EXPECT_EQ(group->getWidgetByName("dup"), nullptr);
    EXPECT_EQ(group->getWidgetByName("default"), root);
}

} // namespace touch_group_test
