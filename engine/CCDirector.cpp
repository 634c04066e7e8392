/*
 * Runs the frame loop. The display link calls mainLoop, which either tears the director down after
 * end() or draws a frame and then pops the frame's autorelease pool. drawScene reads the clock for
 * the delta time, steps the scheduler, swaps in any pending scene and may make a fingerprinted dry
 * run to skip or check unchanged frames. It then clears, visits the scene, the notification node,
 * the statistics and the letterbox bars, and swaps buffers. pushScene, replaceScene and the pop
 * calls only edit the stack and set m_pNextScene; setNextScene applies the change at the next
 * frame. setOpenGLView must run before sizes, projection, statistics labels and edge bars mean
 * anything, since each reads the view.
 */
#include "engine/CCDirector.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <typeinfo>

#include "engine/CCConfiguration.h"
#include "engine/CCSceneContent.h"
#include "engine/CCScheduler.h"
#include "engine/actions/CCActionManager.h"
#include "engine/base/CCArray.h"
#include "engine/base/CCAutoreleasePool.h"
#include "engine/base_nodes/CCNode.h"
#include "engine/draw_nodes/CCDrawingPrimitives.h"
#include "engine/layers_scenes_transitions_nodes/CCScene.h"
#include "engine/layers_scenes_transitions_nodes/CCTransition.h"
#include "engine/math/kmGLMatrix.h"
#include "engine/keypad_dispatcher/CCKeypadDispatcher.h"
#include "engine/math/kmVec3.h"
#include "engine/platform/CCAccelerometer.h"
#include "engine/platform/CCApplication.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/CCEGLView.h"
#include "engine/platform/CCFileUtils.h"
#include "engine/platform/CCGL.h"
#include "engine/platform/CCGLFingerprint.h"
#include "engine/platform/CCPlatformMacros.h"
#include "engine/shaders/CCGLProgram.h"
#include "engine/shaders/CCShaderCache.h"
#include "engine/shaders/ccGLStateCache.h"
#include "engine/sprite_nodes/CCSpriteDrawBatch.h"
#include "engine/support/CCNotificationCenter.h"
#include "engine/support/user_default/CCUserDefault.h"
#include "engine/touch_dispatcher/CCTouchDispatcher.h"

namespace engine {

// Count of draw calls; showStats shows it and resets it, and a dry run puts back the value it had
// before.
unsigned int g_uNumberOfDraws = 0;

namespace {

// Set by sharedDirector and cleared by the destructor of that director.
CCDirector* s_SharedDirector = nullptr;
// When null, getContent falls back to the shared scene content.
CCDirectorContent* s_pContent = nullptr;
// When null, readClock uses gettimeofdayCC.
CCDirector::Clock s_clock = nullptr;

// Size of the statistics text buffer.
const size_t kStatsTextSize = 10;

// Seconds in a time value.
double secondsOf(const cc_timeval& tv)
{
    // A tv_sec of 2 and a tv_usec of 500000 give 2.5.
    return tv.tv_sec + tv.tv_usec / 1000000.0;
}

// The shaders' clock: frames drawn times the frame interval.
double shaderTime()
{
    CCDirector* director = CCDirector::existingDirector();
    // Counts in frames rather than wall time: at an interval of 1/60 s, 120 frames read as 2.0
    // seconds whatever time really passed. With no director it is 0.
    return director ? director->getTotalFrames() * director->getAnimationInterval() : 0.0;
}

// The GL view changed its design resolution: the window size follows, the
// statistics labels are laid out again and the GL defaults set again.
void onDesignResolutionChanged(const CCSize& designResolutionSize)
{
    CCDirector* director = CCDirector::existingDirector();
    if (!director || !director->getOpenGLView()) {
        return;
    }
    (void)designResolutionSize;
    director->designResolutionChanged();
}

// projection x model-view of the matrix stacks, column-major, in double.
void currentTransform(double out[16])
{
    kmMat4 projection, modelview;
    kmGLGetMatrix(KM_GL_PROJECTION, &projection);
    kmGLGetMatrix(KM_GL_MODELVIEW, &modelview);
    // Both stacks are column-major, so element (row r, column c) sits at mat[c*4+r]; the loop
    // computes projection times model-view into out in the same layout.
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            double sum = 0;
            for (int k = 0; k < 4; ++k) {
                sum += static_cast<double>(projection.mat[k * 4 + r]) * modelview.mat[c * 4 + k];
            }
            out[c * 4 + r] = sum;
        }
    }
}

// Inverts a 4x4 matrix by Gauss-Jordan elimination with partial pivoting;
// false when it is singular.
bool invert4x4(const double in[16], double out[16])
{
    // Builds the augmented matrix [A | I] row by row from the column-major input; after
    // elimination its right half holds the inverse.
    double a[4][8];
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            a[r][c] = in[c * 4 + r];
            a[r][c + 4] = (r == c) ? 1.0 : 0.0;
        }
    }
    // Partial pivoting: the row with the largest magnitude in this column is swapped up, which
    // avoids dividing by a tiny pivot.
    for (int col = 0; col < 4; ++col) {
        int pivot = col;
        for (int r = col + 1; r < 4; ++r) {
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) {
                pivot = r;
            }
        }
        // A pivot this close to zero counts as singular; out is then left untouched.
        if (std::fabs(a[pivot][col]) < 1e-300) {
            return false;
        }
        if (pivot != col) {
            for (int c = 0; c < 8; ++c) {
                std::swap(a[pivot][c], a[col][c]);
            }
        }
        const double d = a[col][col];
        for (int c = 0; c < 8; ++c) {
            a[col][c] /= d;
        }
        // Clears this column in every other row, above as well as below, so no back-substitution
        // is needed.
        for (int r = 0; r < 4; ++r) {
            if (r != col) {
                const double f = a[r][col];
                for (int c = 0; c < 8; ++c) {
                    a[r][c] -= f * a[col][c];
                }
            }
        }
    }
    // Written back column-major to match the input layout.
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            out[c * 4 + r] = a[r][c + 4];
        }
    }
    return true;
}

} // namespace

const char* engineVersion()
{
    return "2.2.2";
}

// ---- Creation -------------------------------------------------------------------

CCDirector* CCDirector::sharedDirector(void)
{
    // Always a CCDisplayLinkDirector; init runs only on the call that creates it.
    if (!s_SharedDirector) {
        s_SharedDirector = new CCDisplayLinkDirector();
        s_SharedDirector->init();
    }
    return s_SharedDirector;
}

CCDirector* CCDirector::existingDirector(void)
{
    return s_SharedDirector;
}

void CCDirector::setContent(CCDirectorContent* pContent)
{
    s_pContent = pContent;
}

CCDirectorContent* CCDirector::getContent()
{
    return s_pContent ? s_pContent : CCSceneContent::sharedSceneContent();
}

void CCDirector::setClock(Clock clock)
{
    s_clock = clock;
}

// A custom clock's own success flag is passed through; the default clock succeeds when
// gettimeofdayCC returns 0.
bool CCDirector::readClock(cc_timeval* tv)
{
    if (s_clock) {
        return s_clock(tv);
    }
    return CCTime::gettimeofdayCC(tv, nullptr) == 0;
}

// Only sets fields to zero; init allocates the stack, the services and the buffers, so a director
// must be initialised before use.
CCDirector::CCDirector()
    : m_pEdgeNode(nullptr)
    , m_fEdgeScale(0.0f)
    , m_pScheduler(nullptr)
    , m_pActionManager(nullptr)
    , m_pTouchDispatcher(nullptr)
    , m_pKeypadDispatcher(nullptr)
    , m_pAccelerometer(nullptr)
    , m_fDeltaTime(0.0f)
    , m_bPurgeDirecotorInNextLoop(false)
    , m_pobOpenGLView(nullptr)
    , m_dAnimationInterval(0.0)
    , m_dOldAnimationInterval(0.0)
    , m_bDisplayStats(false)
    , m_fAccumDt(0.0f)
    , m_fFrameRate(0.0f)
    , m_pFPSLabel(nullptr)
    , m_pSPFLabel(nullptr)
    , m_pDrawsLabel(nullptr)
    , m_bPaused(false)
    , m_uTotalFrames(0)
    , m_uFrames(0)
    , m_fSecondsPerFrame(0.0f)
    , m_pRunningScene(nullptr)
    , m_pNextScene(nullptr)
    , m_bSendCleanupToScene(false)
    , m_pobScenesStack(nullptr)
    , m_pLastUpdate(nullptr)
    , m_eProjection(kCCDirectorProjectionDefault)
    , m_fContentScaleFactor(1.0f)
    , m_pszFPS(nullptr)
    , m_pNotificationNode(nullptr)
    , m_pProjectionDelegate(nullptr)
{
}

// setDefaultValues runs first because it reads the shared configuration and content. The scheduler
// is created before the action manager is scheduled on it.
bool CCDirector::init(void)
{
    setDefaultValues();

    m_pRunningScene = nullptr;
    m_pNextScene = nullptr;
    m_pNotificationNode = nullptr;

    m_pobScenesStack = new CCArray();
    m_pobScenesStack->init();

    m_pProjectionDelegate = nullptr;
    m_uTotalFrames = m_uFrames = 0;
    m_fAccumDt = 0.0f;
    m_fFrameRate = 0.0f;
    m_pFPSLabel = m_pSPFLabel = m_pDrawsLabel = nullptr;

    // Holds at most kStatsTextSize - 1 characters; showStats formats each label's text into it.
    m_pszFPS = new char[kStatsTextSize];
    m_pszFPS[0] = '\0';
    m_pLastUpdate = new cc_timeval();
    m_pLastUpdate->tv_sec = 0;
    m_pLastUpdate->tv_usec = 0;

    m_bPaused = false;
    m_bPurgeDirecotorInNextLoop = false;
    m_obWinSizeInPoints = CCSize(0, 0);
    m_pobOpenGLView = nullptr;
    m_fContentScaleFactor = 1.0f;

    m_pScheduler = new CCScheduler();
    m_pActionManager = new CCActionManager();
    // Actions step before every other per-frame update.
    m_pScheduler->scheduleUpdateForTarget(m_pActionManager, kCCPrioritySystem, false);

    m_pTouchDispatcher = new CCTouchDispatcher();
    m_pTouchDispatcher->init();
    m_pKeypadDispatcher = new CCKeypadDispatcher();
    m_pAccelerometer = new CCAccelerometer();

    // The pool that every frame drains.
    CCPoolManager::sharedPoolManager()->push();

    m_pEdgeNode = nullptr;
    m_fEdgeScale = 0.0f;

    CCDirectorCaller::setTarget(this);
    // Gives shaders the frame-based clock of shaderTime; the destructor removes it again.
    ccSetShaderTimeSource(&shaderTime);
    return true;
}

void CCDirector::setDefaultValues(void)
{
    CCConfiguration* conf = CCConfiguration::sharedConfiguration();

    // Read from configuration keys set in code before the director exists. A non-positive rate
    // falls back to 60; a rate of 30 gives an interval of 1/30 s.
    double fps = conf->getNumber("engine.fps", 60);
    if (fps <= 0) {
        CCLog("CCDirector: engine.fps must be above 0 (got %g); using 60", fps);
        fps = 60;
    }
    // Both intervals start equal, so a resume without an earlier pause restores the same rate.
    m_dOldAnimationInterval = m_dAnimationInterval = 1.0 / fps;

    m_bDisplayStats = conf->getBool("engine.display_fps", false);

    // An unknown name leaves m_eProjection at the default set by the constructor.
    const char* projection = conf->getCString("engine.gl.projection", "3d");
    if (projection) {
        if (std::strcmp(projection, "3d") == 0) {
            m_eProjection = kCCDirectorProjection3D;
        } else if (std::strcmp(projection, "2d") == 0) {
            m_eProjection = kCCDirectorProjection2D;
        } else if (std::strcmp(projection, "custom") == 0) {
            m_eProjection = kCCDirectorProjectionCustom;
        }
    }

    const char* pixelFormat = conf->getCString("engine.texture.pixel_format_for_png", "rgba8888");
    bool pvrPremultiplied = conf->getBool("engine.texture.pvrv2_has_alpha_premultiplied", false);
    getContent()->setTextureDefaults(pixelFormat ? pixelFormat : "rgba8888", pvrPremultiplied);
}

CCDirector::~CCDirector()
{
    // The fingerprint hooks are removed only if one of the two frame modes turned them on.
    if (m_bSkipsUnchangedFrames || m_bChecksUnchangedFrames) {
        CCGLFingerprint::uninstall();
    }
    CC_SAFE_RELEASE(m_pEdgeNode);
    CC_SAFE_RELEASE(m_pFPSLabel);
    CC_SAFE_RELEASE(m_pSPFLabel);
    CC_SAFE_RELEASE(m_pDrawsLabel);

    CC_SAFE_RELEASE(m_pRunningScene);
    CC_SAFE_RELEASE(m_pNotificationNode);
    CC_SAFE_RELEASE(m_pobScenesStack);
    CC_SAFE_RELEASE(m_pScheduler);
    CC_SAFE_RELEASE(m_pActionManager);
    CC_SAFE_RELEASE(m_pTouchDispatcher);
    CC_SAFE_RELEASE(m_pKeypadDispatcher);
    CC_SAFE_DELETE(m_pAccelerometer);

    // Pops the pool that init pushed, then tears down the pool manager.
    CCPoolManager::sharedPoolManager()->pop();
    CCPoolManager::purgePoolManager();

    CC_SAFE_DELETE(m_pLastUpdate);
    CC_SAFE_DELETE_ARRAY(m_pszFPS);

    // Each shared pointer is cleared only if it still points at this director, so a different
    // director set later keeps its own.
    if (CCDirectorCaller::getTarget() == this) {
        CCDirectorCaller::setTarget(nullptr);
    }
    if (s_SharedDirector == this) {
        s_SharedDirector = nullptr;
        ccSetShaderTimeSource(nullptr);
    }
}

uint32_t CCDirector::getClassTypeInfo()
{
    // Computed once, on the first call, from the type's name string.
    static const uint32_t id = getHashCodeByString(typeid(CCDirector).name());
    return id;
}

// ---- View and projection ----------------------------------------------------------

void CCDirector::setOpenGLView(CCEGLView* pobOpenGLView)
{
    // Only a different view triggers work, and GPU data is gathered again on every change,
    // including a change to null.
    if (pobOpenGLView != m_pobOpenGLView) {
        CCConfiguration* conf = CCConfiguration::sharedConfiguration();
        conf->gatherGPUInfo();
        conf->dumpInfo();

        // The view is the platform's single instance and owns itself; the
        // director only stops using the old one.
        m_pobOpenGLView = pobOpenGLView;
        if (m_pobOpenGLView) {
            // Later design-resolution changes reach designResolutionChanged through this listener.
            CCEGLViewProtocol::setDesignResolutionListener(&onDesignResolutionChanged);
            designResolutionChanged();
            m_pobOpenGLView->setTouchDelegate(m_pTouchDispatcher);
            m_pTouchDispatcher->setDispatchEvents(true);
        }
    }
}

void CCDirector::designResolutionChanged()
{
    if (m_pobOpenGLView) {
        // The window size in points is the design resolution; the labels are rebuilt for it and
        // the projection is redone.
        m_obWinSizeInPoints = m_pobOpenGLView->getDesignResolutionSize();
        createStatsLabel();
        setGLDefaultValues();
    }
}

void CCDirector::setViewport()
{
    if (m_pobOpenGLView) {
        m_pobOpenGLView->setViewPortInPoints(0, 0, m_obWinSizeInPoints.width, m_obWinSizeInPoints.height);
    }
}

void CCDirector::setProjection(ccDirectorProjection kProjection)
{
    CCSize size = m_obWinSizeInPoints;
    // The viewport is set first in every mode, the custom one included.
    setViewport();

    switch (kProjection) {
    case kCCDirectorProjection2D: {
        kmGLMatrixMode(KM_GL_PROJECTION);
        kmGLLoadIdentity();
        kmMat4 orthoMatrix;
        // Origin at the bottom left, one unit per point, depth from -1024 to 1024.
        kmMat4OrthographicProjection(&orthoMatrix, 0, size.width, 0, size.height, -1024, 1024);
        kmGLMultMatrix(&orthoMatrix);
        kmGLMatrixMode(KM_GL_MODELVIEW);
        kmGLLoadIdentity();
        break;
    }
    case kCCDirectorProjection3D: {
        // The aspect ratio below divides by the height; on a zero size m_eProjection is not
        // updated either.
        if (size.width <= 0 || size.height <= 0) {
            CCLog("CCDirector::setProjection: no window size yet (%gx%g); projection left as it was",
                  size.width, size.height);
            return;
        }
        float zeye = getZEye();
        kmMat4 matrixPerspective, matrixLookup;
        kmGLMatrixMode(KM_GL_PROJECTION);
        kmGLLoadIdentity();
        // A 60-degree field, a near plane of 0.1 and a far plane at twice the eye distance, so the
        // plane z = 0 lies halfway to the far plane.
        kmMat4PerspectiveProjection(&matrixPerspective, 60, size.width / size.height, 0.1f, zeye * 2);
        kmGLMultMatrix(&matrixPerspective);

        kmGLMatrixMode(KM_GL_MODELVIEW);
        kmGLLoadIdentity();
        kmVec3 eye, center, up;
        // The eye sits centred over the window at height zeye and looks straight down at the plane
        // z = 0.
        kmVec3Fill(&eye, size.width / 2, size.height / 2, zeye);
        kmVec3Fill(&center, size.width / 2, size.height / 2, 0.0f);
        kmVec3Fill(&up, 0.0f, 1.0f, 0.0f);
        kmMat4LookAt(&matrixLookup, &eye, &center, &up);
        kmGLMultMatrix(&matrixLookup);
        break;
    }
    case kCCDirectorProjectionCustom:
        // Without a delegate the custom mode leaves the matrices as they were, but it is still
        // recorded below.
        if (m_pProjectionDelegate) {
            m_pProjectionDelegate->updateProjection();
        }
        break;
    default:
        break;
    }

    m_eProjection = kProjection;
    ccSetProjectionMatrixDirty();
}

float CCDirector::getZEye(void)
{
    // Proportional to the window height; a height of 320 points gives about 276.7.
    return m_obWinSizeInPoints.height / 1.1566f;
}

void CCDirector::setGLDefaultValues(void)
{
    // Blending for premultiplied alpha.
    ccGLBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    setDepthTest(false);
    setProjection(m_eProjection);
    CC_GL(ClearColor)(0.0f, 0.0f, 0.0f, 1.0f);
}

void CCDirector::setDepthTest(bool bOn)
{
    if (bOn) {
        CC_GL(ClearDepthf)(1.0f);
        CC_GL(Enable)(GL_DEPTH_TEST);
        CC_GL(DepthFunc)(GL_LEQUAL);
    } else {
        CC_GL(Disable)(GL_DEPTH_TEST);
    }
}

CCSize CCDirector::getWinSize(void)
{
    return m_obWinSizeInPoints;
}

CCSize CCDirector::getWinSizeInPixels()
{
    // 480x320 points at a scale of 2 give 960x640 pixels.
    return CCSize(m_obWinSizeInPoints.width * m_fContentScaleFactor,
                  m_obWinSizeInPoints.height * m_fContentScaleFactor);
}

CCSize CCDirector::getVisibleSize()
{
    return m_pobOpenGLView ? m_pobOpenGLView->getVisibleSize() : CCSize(0, 0);
}

CCPoint CCDirector::getVisibleOrigin()
{
    return m_pobOpenGLView ? m_pobOpenGLView->getVisibleOrigin() : CCPoint(0, 0);
}

// Unprojects a view point with its origin at the top left onto the plane z = 0, through the
// inverse of projection times model-view. Returns the input unchanged when there is no view, no
// design size or a singular matrix.
CCPoint CCDirector::convertToGL(const CCPoint& uiPoint)
{
    if (!m_pobOpenGLView) {
        return uiPoint;
    }
    CCSize glSize = m_pobOpenGLView->getDesignResolutionSize();
    if (glSize.width <= 0 || glSize.height <= 0) {
        return uiPoint;
    }

    // In double precision: the 3D projection squeezes the depth of the
    // plane z = 0 close to 1, where single precision would cost most of a
    // point on the way back.
    double transform[16];
    double inverse[16];
    currentTransform(transform);
    if (!invert4x4(transform, inverse)) {
        CCLog("CCDirector::convertToGL: the projection can not be inverted");
        return uiPoint;
    }

    // The depth of the plane z = 0 after projection.
    const double zClip = transform[14] / transform[15];
    // Maps the point to normalized device coordinates with y flipped: on a 480x320 design, (240,
    // 0) gives (0, 1), the top centre.
    const double cx = 2.0 * uiPoint.x / glSize.width - 1.0;
    const double cy = 1.0 - 2.0 * uiPoint.y / glSize.height;
    const double* m = inverse;
    // Multiplies (cx, cy, zClip, 1) by the column-major inverse, then divides by w to undo the
    // perspective.
    const double x = cx * m[0] + cy * m[4] + zClip * m[8] + m[12];
    const double y = cx * m[1] + cy * m[5] + zClip * m[9] + m[13];
    const double w = cx * m[3] + cy * m[7] + zClip * m[11] + m[15];
    return CCPoint(static_cast<float>(x / w), static_cast<float>(y / w));
}

CCPoint CCDirector::convertToUI(const CCPoint& glPoint)
{
    if (!m_pobOpenGLView) {
        return glPoint;
    }
    CCSize glSize = m_pobOpenGLView->getDesignResolutionSize();

    double m[16];
    currentTransform(m);
    // Projects (x, y, 0, 1); the z column is skipped because z is 0.
    const double x = glPoint.x * m[0] + glPoint.y * m[4] + m[12];
    const double y = glPoint.x * m[1] + glPoint.y * m[5] + m[13];
    const double w = glPoint.x * m[3] + glPoint.y * m[7] + m[15];
    const double clipX = x / w;
    const double clipY = y / w;
    // Maps normalized device coordinates back to view space with y flipped, the reverse of
    // convertToGL: clip (0, 1) on 480x320 gives (240, 0).
    return CCPoint(static_cast<float>(glSize.width * (clipX * 0.5 + 0.5)),
                   static_cast<float>(glSize.height * (0.5 - clipY * 0.5)));
}

void CCDirector::setContentScaleFactor(float scaleFactor)
{
    // The labels are rebuilt only on a real change.
    if (scaleFactor != m_fContentScaleFactor) {
        m_fContentScaleFactor = scaleFactor;
        createStatsLabel();
    }
}

// ---- Frame ------------------------------------------------------------------------

void CCDirector::calculateDeltaTime(void)
{
    cc_timeval now;
    // A failed read leaves m_pLastUpdate as it was, so the next good read spans both frames.
    if (!readClock(&now)) {
        CCLog("CCDirector: the clock can not be read; this frame's delta time is 0");
        m_fDeltaTime = 0;
        return;
    }
    // The microsecond part may be negative on its own: from 1.900000 to 2.100000 the result is 1 +
    // (-0.8) = 0.2 s. A clock that goes back gives 0.
    m_fDeltaTime = static_cast<float>((now.tv_sec - m_pLastUpdate->tv_sec) +
                                      (now.tv_usec - m_pLastUpdate->tv_usec) / 1000000.0);
    m_fDeltaTime = std::max(0.0f, m_fDeltaTime);
    *m_pLastUpdate = now;
}

float CCDirector::getDeltaTime()
{
    return m_fDeltaTime;
}

void CCDirector::drawScene(void)
{
    calculateDeltaTime();

    // Actions, updates, timers and script timers, before anything is drawn.
    if (!m_bPaused) {
        // The scheduler runs before setNextScene, so a scene requested during this frame's updates
        // is already shown in this frame.
        m_pScheduler->update(m_fDeltaTime);
    }

    if (m_pNextScene) {
        setNextScene();
    }

    // A dry run tells whether the frame would draw what the last one drew.
    bool unchanged = false;
    // Statistics change every frame, so with them on no dry run is made.
    const bool fingerprinted = (m_bSkipsUnchangedFrames || m_bChecksUnchangedFrames) && !m_bDisplayStats;
    if (fingerprinted && CCGLFingerprint::isInstalled()) {
        // The dry run must not count its draw calls, hence the saved counter.
        const unsigned int draws = g_uNumberOfDraws;
        CCGLFingerprint::beginDryRun();
        visitFrame(false);
        CCGLFingerprint::endDryRun();
        g_uNumberOfDraws = draws;
        unchanged = frameUnchanged();
        // In skip mode an unchanged frame ends here, with no clear, draw or swap, but it still
        // counts in the total frames. In check mode it is drawn anyway so that its pixels can be
        // compared.
        if (unchanged && !m_bChecksUnchangedFrames) {
            m_uTotalFrames++;
            m_uSkippedFrames++;
            return;
        }
    } else {
        // Without a dry run nothing is known of the next frame's start.
        m_bLastFrameKnown = false;
    }

    // The drawing repeats the dry run's calls: nothing to hash until the
    // next frame's span starts after the swap.
    const bool installed = CCGLFingerprint::isInstalled();
    if (installed) {
        CCGLFingerprint::pause();
    }
    CC_GL(Clear)(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    visitFrame(true);

    m_uTotalFrames++;

    // Reads the frame back before the swap, while the back buffer still holds it.
    if (m_bChecksUnchangedFrames && fingerprinted) {
        checkFramePixels(unchanged);
    }

    if (m_pobOpenGLView) {
        m_pobOpenGLView->swapBuffers();
    }
    if (installed) {
        // What asked for a drawn frame meanwhile still does.
        CCGLFingerprint::resume();
    }

    // Time from the frame's start, as set by calculateDeltaTime, to after the swap; shown as
    // seconds per frame.
    if (m_bDisplayStats) {
        cc_timeval now;
        if (readClock(&now)) {
            m_fSecondsPerFrame = static_cast<float>(secondsOf(now) - secondsOf(*m_pLastUpdate));
        }
    }
}

// Shared by the dry run and the real draw; withStats is false for the dry run, so the statistics
// labels never enter the fingerprint.
void CCDirector::visitFrame(bool withStats)
{
    kmGLPushMatrix();
    // Sprites drawn between begin and end go through the shared batch; end is reached on every
    // path.
    CCSpriteDrawBatch::shared()->begin();

    if (m_pRunningScene) {
        m_pRunningScene->visit();
    }
    if (m_pNotificationNode) {
        m_pNotificationNode->visit();
    }
    if (withStats && m_bDisplayStats) {
        showStats();
    }

    // The letterbox bars, in a viewport over the whole frame. Only while the
    // current layout has bars: an emptied edge node is not drawn, and the
    // viewport goes back to the current design area, never to an older one.
    if (m_pEdgeNode && m_pEdgeNode->getChildrenCount() > 0 && m_pobOpenGLView) {
        // The viewport is the design size times the edge scale: a 480x320 design at a scale of
        // 2.25 gives 1080x720 pixels.
        CC_GL(Viewport)(0, 0, static_cast<GLsizei>(m_obEdgeDesignSize.width * m_fEdgeScale),
                        static_cast<GLsizei>(m_fEdgeScale * m_obEdgeDesignSize.height));
        m_pEdgeNode->visit();
        const CCSize& design = m_pobOpenGLView->getDesignResolutionSize();
        m_pobOpenGLView->setViewPortInPoints(0, 0, design.width, design.height);
    }

    CCSpriteDrawBatch::shared()->end();
    kmGLPopMatrix();
    // The next frame's calls start from the same state, whatever this one
    // drew last: otherwise a frame that draws what the one before drew
    // would still differ in the calls that bring the state back, and be
    // drawn again.
    ccGLRestoreFrameStartState();
}

// A frame is unchanged only when the previous span was known, this span is not volatile and the
// hashes match. This span then becomes the reference, and a volatile one makes the next frame
// unknown, so the frame after a volatile one is always drawn.
bool CCDirector::frameUnchanged()
{
    const CCGLFingerprint::Span span = CCGLFingerprint::take();
    const bool unchanged = m_bLastFrameKnown && !span.isVolatile && span.hash == m_uLastFrameHash;
    m_bLastFrameKnown = !span.isVolatile;
    m_uLastFrameHash = span.hash;
    return unchanged;
}

void CCDirector::checkFramePixels(bool unchanged)
{
    // Covers the whole frame in pixels, not the viewport, at 4 bytes per pixel.
    GLint viewport[4] = {0, 0, 0, 0};
    const CCSize frame = m_pobOpenGLView ? m_pobOpenGLView->getFrameSize() : CCSize(0, 0);
    viewport[2] = static_cast<GLint>(frame.width);
    viewport[3] = static_cast<GLint>(frame.height);
    if (viewport[2] <= 0 || viewport[3] <= 0) {
        return;
    }
    m_pixels.resize(static_cast<size_t>(viewport[2]) * static_cast<size_t>(viewport[3]) * 4);
    // An alignment of 1 packs the rows tightly, so the buffer size above is exact.
    CC_GL(PixelStorei)(GL_PACK_ALIGNMENT, 1);
    CC_GL(ReadPixels)(0, 0, viewport[2], viewport[3], GL_RGBA, GL_UNSIGNED_BYTE, m_pixels.data());
    // Compared only when the dry run judged the frame unchanged and the sizes match, which they do
    // not after a resize.
    if (unchanged && m_lastPixels.size() == m_pixels.size() && m_lastPixels != m_pixels) {
        // Bounded: a fault that lasts must not fill the log.
        const unsigned int kMaxFaults = 100;
        // At most 100 faults are logged; the counter keeps growing after that.
        if (m_uFrameFaults < kMaxFaults) {
            size_t first = 0;
            while (first < m_pixels.size() && m_pixels[first] == m_lastPixels[first]) {
                ++first;
            }
            // Turns the byte offset into a pixel index; GL rows start at the bottom, so y counts
            // from the bottom edge. Offset 4812 on a 1000-wide frame is pixel 1203, at (203, 1).
            const size_t pixel = first / 4;
            // Names the running scene and its last child for the log.
            std::string scene = m_pRunningScene ? readableTypeName(typeid(*m_pRunningScene)) : std::string("none");
            if (m_pRunningScene && m_pRunningScene->getChildrenCount() > 0) {
                scene += " over " + readableTypeName(typeid(*m_pRunningScene->getChildren()->lastObject()));
            }
            CCLog("CCDirector: frame %u was taken as unchanged but its pixels differ from the frame before, first at "
                  "(%zu, %zu), in the scene %s%s",
                  m_uTotalFrames, pixel % static_cast<size_t>(viewport[2]), pixel / static_cast<size_t>(viewport[2]),
                  scene.c_str(), m_uFrameFaults + 1 == kMaxFaults ? "; later faults are not logged" : "");
        }
        ++m_uFrameFaults;
    }
    // The swap keeps this frame as the reference and reuses the old buffer for the next read.
    m_lastPixels.swap(m_pixels);
}

void CCDirector::setSkipsUnchangedFrames(bool skips)
{
    // Changing either mode forgets the last hash, so the next frame is always drawn; the hooks
    // stay installed while either mode is on.
    m_bSkipsUnchangedFrames = skips;
    m_bLastFrameKnown = false;
    if (skips || m_bChecksUnchangedFrames) {
        CCGLFingerprint::install();
    } else {
        CCGLFingerprint::uninstall();
    }
}

void CCDirector::setChecksUnchangedFrames(bool checks)
{
    m_bChecksUnchangedFrames = checks;
    m_bLastFrameKnown = false;
    // Drops the pixel reference, so nothing is compared against a frame from before the change.
    m_lastPixels.clear();
    if (checks || m_bSkipsUnchangedFrames) {
        CCGLFingerprint::install();
    } else {
        CCGLFingerprint::uninstall();
    }
}

void CCDirector::setNextScene(void)
{
    // Both checks run before the swap, so runningIsTransition describes the scene being replaced.
    bool runningIsTransition = dynamic_cast<CCTransitionScene*>(m_pRunningScene) != nullptr;
    bool newIsTransition = dynamic_cast<CCTransitionScene*>(m_pNextScene) != nullptr;

    // A transition coming in makes the outgoing scene's exit calls itself.
    if (!newIsTransition && m_pRunningScene) {
        // A scene already taken off the stage (popToSceneStackLevel exits
        // the scenes it pops) does not exit a second time.
        if (m_pRunningScene->isRunning()) {
            m_pRunningScene->onExitTransitionDidStart();
            m_pRunningScene->onExit();
        }
        // Set by replaceScene and popScene and cleared by pushScene and popToSceneStackLevel, so a
        // scene that is covered by a push keeps its actions and schedules.
        if (m_bSendCleanupToScene) {
            m_pRunningScene->cleanup();
        }
    }

    // The old running scene's reference is released and the new scene is retained, so
    // m_pRunningScene always holds a retain of its own.
    if (m_pRunningScene) {
        m_pRunningScene->release();
    }
    m_pRunningScene = m_pNextScene;
    m_pNextScene->retain();
    m_pNextScene = nullptr;

    // A transition that hands over to its in-scene has made that scene's
    // enter calls; any other incoming scene (one that replaces a transition
    // still running, say) is entered here.
    if (m_pRunningScene && !(runningIsTransition && m_pRunningScene->isRunning())) {
        m_pRunningScene->onEnter();
        m_pRunningScene->onEnterTransitionDidFinish();
    }
}

// ---- Scene stack ----------------------------------------------------------------

void CCDirector::runWithScene(CCScene* pScene)
{
    if (!pScene) {
        CCLog("CCDirector::runWithScene: the scene is null");
        return;
    }
    // runWithScene only starts the first scene, and it also starts the animation.
    if (m_pRunningScene) {
        CCLog("CCDirector::runWithScene: a scene is already running; use replaceScene or pushScene");
        return;
    }
    pushScene(pScene);
    startAnimation();
}

void CCDirector::pushScene(CCScene* pScene)
{
    if (!pScene) {
        CCLog("CCDirector::pushScene: the scene is null");
        return;
    }
    // The covered scene stays on the stack and is not cleaned up when it leaves the stage.
    m_bSendCleanupToScene = false;
    m_pobScenesStack->addObject(pScene);
    m_pNextScene = pScene;
}

void CCDirector::replaceScene(CCScene* pScene)
{
    if (!pScene) {
        CCLog("CCDirector::replaceScene: the scene is null");
        return;
    }
    // Replaces the top of the stack in place, so the stack depth does not change.
    unsigned int index = m_pobScenesStack->count();
    if (index == 0) {
        CCLog("CCDirector::replaceScene: no scene to replace; the scene is pushed instead");
        pushScene(pScene);
        return;
    }
    m_bSendCleanupToScene = true;
    m_pobScenesStack->replaceObjectAtIndex(index - 1, pScene);
    m_pNextScene = pScene;
}

void CCDirector::popScene(void)
{
    if (m_pobScenesStack->count() == 0) {
        CCLog("CCDirector::popScene: the scene stack is empty");
        return;
    }
    m_pobScenesStack->removeLastObject();
    unsigned int c = m_pobScenesStack->count();
    // Popping the last scene ends the director at the next loop rather than leaving nothing to
    // run.
    if (c == 0) {
        end();
    } else {
        m_bSendCleanupToScene = true;
        m_pNextScene = static_cast<CCScene*>(m_pobScenesStack->objectAtIndex(c - 1));
    }
}

void CCDirector::popToRootScene(void)
{
    popToSceneStackLevel(1);
}

void CCDirector::popToSceneStackLevel(int level)
{
    // Level 0 ends the director, and a negative level or one at or above the current depth does
    // nothing. With 3 scenes, level 1 pops two and shows the root.
    if (level == 0) {
        end();
        return;
    }
    int c = static_cast<int>(m_pobScenesStack->count());
    if (level < 0 || level >= c) {
        return;
    }
    while (c > level) {
        CCScene* current = static_cast<CCScene*>(m_pobScenesStack->lastObject());
        // Only popped scenes still on stage get exit calls; every popped scene is cleaned up.
        if (current->isRunning()) {
            current->onExitTransitionDidStart();
            current->onExit();
        }
        current->cleanup();
        m_pobScenesStack->removeLastObject();
        c--;
    }
    m_pNextScene = static_cast<CCScene*>(m_pobScenesStack->lastObject());
    // The popped scenes were already cleaned up above, and the new top is only uncovered, so
    // setNextScene must not clean up.
    m_bSendCleanupToScene = false;
}

void CCDirector::end()
{
    // Only sets a flag; mainLoop tears everything down at its next call, outside whatever callback
    // called end.
    m_bPurgeDirecotorInNextLoop = true;
}

// ---- Animation control ------------------------------------------------------------

void CCDirector::pause(void)
{
    if (m_bPaused) {
        return;
    }
    // Saved so that resume can restore it; the early return keeps a second pause from saving 0.25
    // as the rate.
    m_dOldAnimationInterval = m_dAnimationInterval;
    // Four frames a second while paused.
    setAnimationInterval(1 / 4.0);
    m_bPaused = true;
}

void CCDirector::resume(void)
{
    if (!m_bPaused) {
        return;
    }
    setAnimationInterval(m_dOldAnimationInterval);
    // Resets the frame start so the paused time is not taken as one long delta; the delta is set
    // to zero as well.
    if (!readClock(m_pLastUpdate)) {
        CCLog("CCDirector::resume: the clock can not be read");
    }
    m_bPaused = false;
    m_fDeltaTime = 0;
}

void CCDisplayLinkDirector::mainLoop(void)
{
    if (m_bPurgeDirecotorInNextLoop) {
        // Cleared before purgeDirector, which destroys this object, so no member is written
        // afterwards.
        m_bPurgeDirecotorInNextLoop = false;
        // Destroys this director.
        purgeDirector();
        if (CCApplication* app = CCApplication::existingApplication()) {
            delete app;
        }
    } else if (!m_bInvalid) {
        // Skipped while the animation is stopped; the autorelease pool is popped only after a
        // drawn frame.
        drawScene();
        // Last of the frame, after the swap.
        CCPoolManager::sharedPoolManager()->pop();
    }
}

void CCDisplayLinkDirector::startAnimation(void)
{
    // Resets the frame start, so the first delta after a start does not include the stopped time.
    if (!readClock(m_pLastUpdate)) {
        CCLog("CCDirector::startAnimation: the clock can not be read");
    }
    m_bInvalid = false;
    if (CCApplication* app = CCApplication::existingApplication()) {
        app->setAnimationInterval(m_dAnimationInterval);
    } else {
        // No application object (tools, tests): drive the display link
        // directly.
        CCDirectorCaller::sharedDirectorCaller()->setAnimationInterval(m_dAnimationInterval);
    }
}

void CCDisplayLinkDirector::stopAnimation(void)
{
    m_bInvalid = true;
}

void CCDisplayLinkDirector::setAnimationInterval(double dValue)
{
    m_dAnimationInterval = dValue;
    // The new interval is pushed to the timer only while running; when stopped, it waits for the
    // next startAnimation.
    if (!m_bInvalid) {
        stopAnimation();
        startAnimation();
    }
}

// ---- Statistics ---------------------------------------------------------------

void CCDirector::createStatsLabel()
{
    // The old labels, their texture and the file cache are released only when labels already
    // exist.
    if (m_pFPSLabel && m_pSPFLabel) {
        CC_SAFE_RELEASE_NULL(m_pFPSLabel);
        CC_SAFE_RELEASE_NULL(m_pSPFLabel);
        CC_SAFE_RELEASE_NULL(m_pDrawsLabel);
        getContent()->releaseStatsTexture();
        CCFileUtils::sharedFileUtils()->purgeCachedEntries();
    }
    if (!m_pobOpenGLView) {
        // Nothing can be drawn yet; the labels come with the view.
        return;
    }

    // Labels scale with the design height against 320 points: a 640-point design gives a factor of
    // 2, and rows 34 points apart.
    float factor = 1.0f;
    if (m_pobOpenGLView && m_pobOpenGLView->getDesignResolutionSize().height > 0) {
        factor = m_pobOpenGLView->getDesignResolutionSize().height / 320.0f;
    }

    CCDirectorContent* content = getContent();
    m_pFPSLabel = content->createStatsLabel("00.0", factor);
    m_pSPFLabel = content->createStatsLabel("0.000", factor);
    m_pDrawsLabel = content->createStatsLabel("000", factor);
    // All three labels or none: a partial set is released.
    if (!m_pFPSLabel || !m_pSPFLabel || !m_pDrawsLabel) {
        CCLog("CCDirector: the statistics labels could not be made; statistics are not shown");
        CC_SAFE_RELEASE_NULL(m_pFPSLabel);
        CC_SAFE_RELEASE_NULL(m_pSPFLabel);
        CC_SAFE_RELEASE_NULL(m_pDrawsLabel);
        return;
    }

    CCPoint origin = getVisibleOrigin();
    // Stacked up from the bottom left of the visible area, from the bottom: frame rate, then
    // seconds per frame, then draws.
    m_pDrawsLabel->setPosition(origin + CCPoint(0, 34 * factor));
    m_pSPFLabel->setPosition(origin + CCPoint(0, 17 * factor));
    m_pFPSLabel->setPosition(origin);
}

void CCDirector::showStats(void)
{
    m_uFrames++;
    m_fAccumDt += m_fDeltaTime;

    if (m_bDisplayStats && m_pFPSLabel && m_pSPFLabel && m_pDrawsLabel) {
        CCDirectorContent* content = getContent();
        // The text is refreshed about twice a second: 31 frames over 0.51 s give 60.8 fps.
        if (m_fAccumDt > 0.5f) {
            std::snprintf(m_pszFPS, kStatsTextSize, "%.3f", m_fSecondsPerFrame);
            content->setStatsLabelText(m_pSPFLabel, m_pszFPS);

            m_fFrameRate = m_uFrames / m_fAccumDt;
            m_uFrames = 0;
            m_fAccumDt = 0;

            std::snprintf(m_pszFPS, kStatsTextSize, "%.1f", m_fFrameRate);
            content->setStatsLabelText(m_pFPSLabel, m_pszFPS);

            // Five digits at most fit the buffer.
            unsigned long draws = g_uNumberOfDraws;
            // 99999 printed with %4lu needs 5 characters plus the terminator, within the 10-byte
            // buffer.
            if (draws > 99999ul) {
                draws = 99999ul;
            }
            std::snprintf(m_pszFPS, kStatsTextSize, "%4lu", draws);
            content->setStatsLabelText(m_pDrawsLabel, m_pszFPS);
        }
        m_pDrawsLabel->visit();
        m_pFPSLabel->visit();
        m_pSPFLabel->visit();
    }

    // Reset here, so with statistics on, the count shown covers one frame.
    g_uNumberOfDraws = 0;
}

// ---- Owned services -------------------------------------------------------------

void CCDirector::setScheduler(CCScheduler* pScheduler)
{
    // The new one is retained before the old one is released.
    if (m_pScheduler != pScheduler) {
        CC_SAFE_RETAIN(pScheduler);
        CC_SAFE_RELEASE(m_pScheduler);
        m_pScheduler = pScheduler;
    }
}

void CCDirector::setActionManager(CCActionManager* pActionManager)
{
    if (m_pActionManager != pActionManager) {
        CC_SAFE_RETAIN(pActionManager);
        CC_SAFE_RELEASE(m_pActionManager);
        m_pActionManager = pActionManager;
    }
}

void CCDirector::setTouchDispatcher(CCTouchDispatcher* pTouchDispatcher)
{
    if (m_pTouchDispatcher != pTouchDispatcher) {
        CC_SAFE_RETAIN(pTouchDispatcher);
        CC_SAFE_RELEASE(m_pTouchDispatcher);
        m_pTouchDispatcher = pTouchDispatcher;
    }
}

void CCDirector::setKeypadDispatcher(CCKeypadDispatcher* pKeypadDispatcher)
{
    // Retained before the old one goes, so the same dispatcher again is safe.
    CC_SAFE_RETAIN(pKeypadDispatcher);
    CC_SAFE_RELEASE(m_pKeypadDispatcher);
    m_pKeypadDispatcher = pKeypadDispatcher;
}

// The accelerometer is owned outright and deleted, not released.
void CCDirector::setAccelerometer(CCAccelerometer* pAccelerometer)
{
    if (m_pAccelerometer != pAccelerometer) {
        CC_SAFE_DELETE(m_pAccelerometer);
        m_pAccelerometer = pAccelerometer;
    }
}

// Retained before the old one is released, so passing the current node again keeps it alive.
void CCDirector::setNotificationNode(CCNode* node)
{
    CC_SAFE_RETAIN(node);
    CC_SAFE_RELEASE(m_pNotificationNode);
    m_pNotificationNode = node;
}

// ---- Screen edge --------------------------------------------------------------

void CCDirector::setEdgeSp(const char* prefix, unsigned int capacity)
{
    // Any earlier edge node is dropped first, so every failure below leaves no edge node.
    CC_SAFE_RELEASE_NULL(m_pEdgeNode);
    if (!prefix) {
        CCLog("CCDirector::setEdgeSp: the image prefix is null");
        return;
    }
    if (!m_pobOpenGLView) {
        CCLog("CCDirector::setEdgeSp: no GL view yet; set it before the screen edge");
        return;
    }
    const CCRect& viewport = m_pobOpenGLView->getViewPortRect();
    // A viewport at the frame's origin means there are no letterbox bars, and no node is made.
    if (static_cast<int>(viewport.origin.x) == 0 && static_cast<int>(viewport.origin.y) == 0) {
        // Not letterboxed: no bars to cover.
        return;
    }
    m_strEdgePrefix = prefix;
    std::string file = m_strEdgePrefix + "1.jpg";
    m_pEdgeNode = getContent()->createEdgeNode(file.c_str(), capacity);
    if (!m_pEdgeNode) {
        CCLog("CCDirector::setEdgeSp: the screen-edge image \"%s\" could not be loaded", file.c_str());
        return;
    }
    OnChangeDeviceOrientation();
}

// Rebuilds the bars for the current viewport. The old images go first, so every early return
// leaves no bars to draw.
void CCDirector::OnChangeDeviceOrientation()
{
    if (!m_pEdgeNode || !m_pobOpenGLView) {
        return;
    }
    CCDirectorContent* content = getContent();
    m_pEdgeNode->removeAllChildren();

    const CCRect viewport = m_pobOpenGLView->getViewPortRect();
    const int ox = static_cast<int>(viewport.origin.x);
    const int oy = static_cast<int>(viewport.origin.y);
    const CCSize frame = m_pobOpenGLView->getFrameSize();
    const CCSize design = m_pobOpenGLView->getDesignResolutionSize();
    if (frame.width <= 0 || frame.height <= 0 || design.width <= 0 || design.height <= 0) {
        CCLog("CCDirector::OnChangeDeviceOrientation: the view has no size yet");
        return;
    }

    // Always the current layout, so that nothing stale is ever drawn with.
    m_obEdgeDesignSize = design;
    // Scale from design units to frame pixels, used for the bar viewport: a 1080x720 frame on a
    // 480x320 design gives max(2.25, 2.25) = 2.25.
    m_fEdgeScale = std::max(frame.width / design.width, frame.height / design.height);

    if (ox == 0 && oy == 0) {
        return;
    }

    // Frame pixels to design units.
    const float k = std::min(design.width / frame.width, design.height / frame.height);
    // A horizontal offset means bars on the left and right, otherwise at the top and bottom.
    const bool sideBars = ox != 0;
    std::string file = m_strEdgePrefix + (sideBars ? "1_H.jpg" : "1.jpg");
    if (!content->reinitEdgeNode(m_pEdgeNode, file.c_str(), 2)) {
        CCLog("CCDirector::OnChangeDeviceOrientation: the screen-edge image \"%s\" could not be loaded",
              file.c_str());
        return;
    }

    // Two bars; the second is turned 180 degrees and placed past the viewport's far edge.
    for (int i = 0; i < 2; ++i) {
        CCNode* image = content->createEdgeImage(m_pEdgeNode);
        if (!image) {
            CCLog("CCDirector::OnChangeDeviceOrientation: no screen-edge image");
            return;
        }
        const CCSize& size = image->getContentSize();
        if (size.width <= 0 || size.height <= 0) {
            CCLog("CCDirector::OnChangeDeviceOrientation: the screen-edge image \"%s\" is empty", file.c_str());
            return;
        }
        if (i == 1) {
            image->setRotation(180);
        }
        image->setAnchorPoint(CCPoint(0.5f, 0.5f));
        if (sideBars) {
            // Each side bar is ox pixels wide and centred at half that. For ox 120 the centres are
            // 60 and 120 + viewport width + 60 pixels, all scaled by k.
            const int h = ox / 2;
            image->setScaleX(k * ox / size.width);
            image->setScaleY(k * frame.height / size.height);
            image->setPosition(i == 0 ? k * h : k * (ox + viewport.size.width + h), k * frame.height * 0.5f);
        } else {
            const int h = oy / 2;
            image->setScaleX(k * frame.width / size.width);
            image->setScaleY(k * oy / size.height);
            image->setPosition(k * frame.width * 0.5f, i == 0 ? k * h : k * (oy + viewport.size.height + h));
        }
        m_pEdgeNode->addChild(image);
    }
}

// ---- Housekeeping ---------------------------------------------------------------

void CCDirector::purgeCachedData(void)
{
    getContent()->purgeCachedData(existingDirector() && existingDirector()->getOpenGLView());
    CCFileUtils::sharedFileUtils()->purgeCachedEntries();
}

// Timers and touch delegates go first, so nothing calls back into a scene being torn down. Then
// the running scene exits and is released, then the shared caches and singletons, and the view
// ends just before the final release.
void CCDirector::purgeDirector()
{
    m_pScheduler->unscheduleAll();
    m_pTouchDispatcher->removeAllDelegates();

    // Exits and cleans up the running scene, then drops this director's own reference to it.
    if (m_pRunningScene) {
        m_pRunningScene->onExitTransitionDidStart();
        m_pRunningScene->onExit();
        m_pRunningScene->cleanup();
        m_pRunningScene->release();
    }
    m_pRunningScene = nullptr;
    m_pNextScene = nullptr;

    m_pobScenesStack->removeAllObjects();
    // A node that ran an action without ever entering a scene holds the
    // action manager while the manager holds it: drop every action so that
    // neither outlives the director.
    m_pActionManager->removeAllActions();

    stopAnimation();

    CC_SAFE_RELEASE_NULL(m_pFPSLabel);
    CC_SAFE_RELEASE_NULL(m_pSPFLabel);
    CC_SAFE_RELEASE_NULL(m_pDrawsLabel);

    getContent()->purgeSharedContent();
    ccDrawFree();
    CCShaderCache::purgeSharedShaderCache();
    CCFileUtils::purgeFileUtils();
    CCConfiguration::purgeConfiguration();
    CCUserDefault::purgeSharedUserDefault();
    CCNotificationCenter::purgeNotificationCenter();
    // Marks the GL state cache invalid, so its cached state is not relied on after the view ends.
    ccGLInvalidateStateCache();

    // The view ends itself; only the pointer is cleared.
    if (m_pobOpenGLView) {
        m_pobOpenGLView->end();
        m_pobOpenGLView = nullptr;
    }

    // The last reference: the director is gone after this.
    release();
}

} // namespace engine
