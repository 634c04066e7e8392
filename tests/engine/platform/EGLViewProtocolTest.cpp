// Design resolution, policies, viewport and view name of the GL view: plain
// arithmetic, tested on a view without a window.
#include <algorithm>
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "engine/platform/CCEGLViewProtocol.h"
#include "tests/support/GLRecorder.h"

namespace egl_view_protocol_test {

using namespace engine;

namespace {

// The GL hooks do nothing here, so only the arithmetic in CCEGLViewProtocol runs; the constructor
// sets the frame before any design size.
class TestView : public CCEGLViewProtocol {
public:
    TestView(float w, float h) { setFrameSize(w, h); }
    void end() override {}
    bool isOpenGLReady() override { return false; }
    void swapBuffers() override {}
    void setIMEKeyboardState(bool) override {}
};

const float kTolerance = 0.01f;

// One row holds the frame, the design request and the policy, then the expected scales, viewport,
// design size after the call, visible size and visible origin.
struct PolicyCase {
    const char* name;
    float frameW, frameH, designW, designH;
    ResolutionPolicy policy;
    float scaleX, scaleY;
    float vpX, vpY, vpW, vpH;
    float designAfterW, designAfterH;
    float visibleW, visibleH, originX, originY;
};

TEST(EGLViewProtocolTest, PoliciesFitTheDesignIntoTheFrame)
{
    const float k = 1136.0f / 960.0f; // 1.18333
    // Show all on a wide frame takes min(1136/960, 640/640) = 1, so the viewport is 960 wide at x
    // (1136-960)/2 = 88. On the 4:3 frame the scale is min(1.0667, 1.2), giving a viewport height
    // of 682.67 at y 42.67. Fixed width rounds the new design height 640*960/1136 = 540.8 to 541.
    const PolicyCase cases[] = {
        // Letterboxed left and right: 88 pixels each side.
        {"show all, wide frame", 1136, 640, 960, 640, kResolutionShowAll, 1, 1, 88, 0, 960, 640, 960, 640,
         960, 640, 0, 0},
        {"show all, 4:3 frame", 1024, 768, 960, 640, kResolutionShowAll, 1024.0f / 960, 1024.0f / 960, 0,
         42.6667f, 1024, 682.6667f, 960, 640, 960, 640, 0, 0},
        // The design is cut top and bottom: 540.8 of its 640 rows show.
        {"no border", 1136, 640, 960, 640, kResolutionNoBorder, k, k, 0, (640 - 640 * k) / 2, 1136, 640 * k, 960,
         640, 960, 640 / k, 0, (640 - 640 / k) / 2},
        {"exact fit", 1136, 640, 960, 640, kResolutionExactFit, k, 1, 0, 0, 1136, 640, 960, 640, 960, 640, 0, 0},
        {"fixed height", 1136, 640, 960, 640, kResolutionFixedHeight, 1, 1, 0, 0, 1136, 640, 1136, 640, 1136, 640,
         0, 0},
        {"fixed width", 1136, 640, 960, 640, kResolutionFixedWidth, k, k, 0, (640 - 541 * k) / 2, 1136, 541 * k,
         960, 541, 960, 541, 0, 0},
        {"portrait show all", 640, 1136, 640, 960, kResolutionShowAll, 1, 1, 0, 88, 640, 960, 640, 960, 640, 960,
         0, 0},
        // An unknown policy keeps the two scales apart, as exact fit does.
        {"unknown policy", 1136, 640, 960, 640, kResolutionUnKnown, k, 1, 0, 0, 1136, 640, 960, 640, 960, 640, 0,
         0},
    };
    for (const PolicyCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestView view(c.frameW, c.frameH);
        view.setDesignResolutionSize(c.designW, c.designH, c.policy);
        EXPECT_NEAR(view.getScaleX(), c.scaleX, kTolerance);
        EXPECT_NEAR(view.getScaleY(), c.scaleY, kTolerance);
        const CCRect& vp = view.getViewPortRect();
        EXPECT_NEAR(vp.origin.x, c.vpX, kTolerance);
        EXPECT_NEAR(vp.origin.y, c.vpY, kTolerance);
        EXPECT_NEAR(vp.size.width, c.vpW, kTolerance);
        EXPECT_NEAR(vp.size.height, c.vpH, kTolerance);
        // Compared exactly, because the fixed policies replace the design size with a size of the
        // frame's proportions.
        EXPECT_EQ(view.getDesignResolutionSize().width, c.designAfterW);
        EXPECT_EQ(view.getDesignResolutionSize().height, c.designAfterH);
        EXPECT_NEAR(view.getVisibleSize().width, c.visibleW, kTolerance);
        EXPECT_NEAR(view.getVisibleSize().height, c.visibleH, kTolerance);
        EXPECT_NEAR(view.getVisibleOrigin().x, c.originX, kTolerance);
        EXPECT_NEAR(view.getVisibleOrigin().y, c.originY, kTolerance);
        EXPECT_EQ(view.getResolutionPolicy(), c.policy);
        EXPECT_EQ(view.getFrameSize().width, c.frameW);
    }
}

TEST(EGLViewProtocolTest, NoBorderVisibleAreaOfTheWideFrame)
{
    TestView view(1136, 640);
    view.setDesignResolutionSize(960, 640, kResolutionNoBorder);
    EXPECT_NEAR(view.getVisibleSize().height, 540.85f, kTolerance);
    EXPECT_NEAR(view.getVisibleOrigin().y, 49.58f, kTolerance);
}

TEST(EGLViewProtocolTest, AnEmptyOrNegativeDesignChangesNothing)
{
    TestView view(1136, 640);
    view.setDesignResolutionSize(960, 640, kResolutionShowAll);
    // Zero, negative and NaN sizes must each leave the policy, design, viewport and scale as they
    // were.
    const float sizes[][2] = {{0, 640}, {960, 0}, {-960, 640}, {NAN, 640}};
    for (const auto& size : sizes) {
        view.setDesignResolutionSize(size[0], size[1], kResolutionNoBorder);
        EXPECT_EQ(view.getResolutionPolicy(), kResolutionShowAll);
        EXPECT_EQ(view.getDesignResolutionSize().width, 960);
        EXPECT_EQ(view.getViewPortRect().origin.x, 88);
        EXPECT_EQ(view.getScaleX(), 1);
    }
}

TEST(EGLViewProtocolTest, SetFrameSizeResetsTheDesignSize)
{
    TestView view(1136, 640);
    view.setDesignResolutionSize(960, 640, kResolutionShowAll);
    // A new frame size replaces the design size with the frame size, even after an explicit design
    // was set.
    view.setFrameSize(640, 1136);
    EXPECT_EQ(view.getFrameSize().width, 640);
    EXPECT_EQ(view.getDesignResolutionSize().height, 1136);
}

// The listener is a plain function pointer, so what it hears is kept in globals.
CCSize s_notified;
int s_notifications = 0;
void onDesignChanged(const CCSize& size)
{
    s_notified = size;
    ++s_notifications;
}

TEST(EGLViewProtocolTest, TheDesignListenerHearsEveryChange)
{
    CCEGLViewProtocol::setDesignResolutionListener(&onDesignChanged);
    TestView view(1136, 640);
    view.setDesignResolutionSize(960, 640, kResolutionFixedHeight);
    // The zero-width request is refused, so the listener fires once, with the size that fixed
    // height computed: width 1136 for a 1136x640 frame.
    view.setDesignResolutionSize(0, 640, kResolutionShowAll);
    CCEGLViewProtocol::setDesignResolutionListener(nullptr);
    EXPECT_EQ(s_notifications, 1);
    EXPECT_EQ(s_notified.width, 1136);
    EXPECT_EQ(s_notified.height, 640);
}

TEST(EGLViewProtocolTest, ViewportAndScissorInPointsLandInTheLetterbox)
{
    // Records GL calls as text instead of issuing them.
    testsupport::GLRecorder gl(false);
    TestView view(1136, 640);
    view.setDesignResolutionSize(960, 640, kResolutionShowAll);
    view.setViewPortInPoints(0, 0, 960, 640);
    // Points are scaled and shifted by the letterbox: scissor x 10.5 becomes 88 + 10.5 = 98.5,
    // which is emitted as 98.
    view.setScissorInPoints(10.5f, 20, 100, 50);

    TestView cut(1136, 640);
    cut.setDesignResolutionSize(960, 640, kResolutionNoBorder);
    // -58.67 truncates toward zero.
    cut.setViewPortInPoints(0, 0, 960, 640);
    // No border scales by 1.1833, so the viewport height is 757.33, emitted as 757, and y is
    // (640-757.33)/2 = -58.67, emitted as -58.
    EXPECT_EQ(gl.calls(), (std::vector<std::string>{"Viewport(88, 0, 960, 640)", "Scissor(98, 20, 100, 50)",
                                                     "Viewport(0, -58, 1136, 757)"}));
}

// fakeGetFloatv answers only GL_SCISSOR_BOX, with the values stored here.
GLfloat s_scissorBox[4];
void fakeGetFloatv(GLenum name, GLfloat* values)
{
    if (name == GL_SCISSOR_BOX) {
        for (int i = 0; i < 4; ++i) {
            values[i] = s_scissorBox[i];
        }
    }
}

TEST(EGLViewProtocolTest, ScissorRectIsReadBackInPoints)
{
    // The GetFloatv entry of the global GL table is swapped and restored before any EXPECT, so a
    // failing check cannot leave the fake installed.
    const CCGLFunctions saved = g_ccGL;
    g_ccGL.GetFloatv = &fakeGetFloatv;
    TestView view(1136, 640);
    view.setDesignResolutionSize(960, 640, kResolutionNoBorder);
    const float k = 1136.0f / 960.0f;
    // This pixel box is the point box (100, y, 200, 100) scaled by k; for example, 100*k = 118.33,
    // and pixel y 0 maps back through the viewport offset.
    const GLfloat box[4] = {118.33f, 0, 236.67f, 118.33f};
    std::copy(box, box + 4, s_scissorBox);
    const CCRect rect = view.getScissorRect();
    g_ccGL = saved;
    EXPECT_NEAR(rect.origin.x, 100, kTolerance);
    EXPECT_NEAR(rect.origin.y, (0 - (640 - 640 * k) / 2) / k, kTolerance);
    EXPECT_NEAR(rect.size.width, 200, kTolerance);
    EXPECT_NEAR(rect.size.height, 100, kTolerance);
}

TEST(EGLViewProtocolTest, ViewNamesAreBoundedAndTerminated)
{
    TestView view(100, 100);
    view.setViewName("main view");
    EXPECT_STREQ(view.getViewName(), "main view");

    // Empty and null names are ignored, so the previous name stays.
    view.setViewName("");
    view.setViewName(nullptr);
    EXPECT_STREQ(view.getViewName(), "main view");

    // 49 bytes fit; longer names are cut to 49 and terminated.
    const std::string fits(49, 'a');
    view.setViewName(fits.c_str());
    EXPECT_EQ(std::string(view.getViewName()), fits);
    const std::string tooLong(80, 'b');
    view.setViewName(tooLong.c_str());
    EXPECT_EQ(std::string(view.getViewName()), std::string(49, 'b'));

    // A cut never splits a UTF-8 character: 48 ASCII bytes then a
    // three-byte character keep only the 48.
    const std::string wide = std::string(48, 'c') + "\xE4\xB8\xAD" + "tail";
    view.setViewName(wide.c_str());
    EXPECT_EQ(std::string(view.getViewName()), std::string(48, 'c'));
}

} // namespace

} // namespace egl_view_protocol_test
