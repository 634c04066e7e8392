#pragma once

// The director: the engine's single top-level object. It owns the scheduler,
// the action manager and the touch dispatcher, keeps the stack of scenes and
// the running scene, sets the GL projection, and draws one frame each time
// the display link calls mainLoop().
//
// Scene changes (run, push, replace, pop) take effect at the start of the
// next drawn frame. Each frame runs, in this order: the scheduler's update
// (unless paused), the switch to a pending scene, the running scene, the
// notification node, the statistics labels when they are on, the
// screen-edge images in a full-frame viewport, the buffer swap, and last the
// drain of the autorelease pool.
//
// Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/CCGeometry.h"
#include "engine/base/CCObject.h"
#include "engine/platform/CCDirectorCaller.h"
#include "engine/platform/CCTime.h"
#include "engine/support/ccTypeInfo.h"

namespace engine {

class CCAccelerometer;
class CCActionManager;
class CCArray;
class CCEGLView;
class CCKeypadDispatcher;
class CCNode;
class CCScene;
class CCScheduler;
class CCTouchDispatcher;

typedef enum {
    kCCDirectorProjection2D = 0,
    kCCDirectorProjection3D = 1,
    kCCDirectorProjectionCustom = 2,
    kCCDirectorProjectionDefault = kCCDirectorProjection3D,
} ccDirectorProjection;

// Counts the draw calls of the current frame (every draw call of the engine
// adds one); the statistics show it and the director resets it each frame.
extern unsigned int g_uNumberOfDraws;
#define CC_INCREMENT_GL_DRAWS(__n__) (engine::g_uNumberOfDraws += (__n__))

// Applies a custom projection (kCCDirectorProjectionCustom).
class CCDirectorDelegate {
public:
    virtual ~CCDirectorDelegate() {}
    virtual void updateProjection(void) = 0;
};

// What the director shows but other parts of the engine build: the
// statistics labels, the screen-edge images and the shared caches of scene
// content. The engine's own scene content (CCSceneContent) serves them
// unless another content is installed with CCDirector::setContent (not
// owned).
class CCDirectorContent {
public:
    virtual ~CCDirectorContent() {}

    // Texture defaults from the configuration: the pixel format for images
    // with alpha ("rgba8888", "rgba4444" or "rgba5551") and whether version 2
    // compressed images come with premultiplied alpha.
    virtual void setTextureDefaults(const char* pixelFormatForPNG, bool pvrHasPremultipliedAlpha) = 0;

    // A statistics label (a character-map label with 12 x 32 glyphs starting
    // at '.') showing the text, scaled by the factor; null when the
    // statistics image can not be had. The director owns the reference it
    // returns.
    virtual CCNode* createStatsLabel(const char* text, float scale) = 0;
    virtual void setStatsLabelText(CCNode* label, const char* text) = 0;
    // Drops the statistics texture (the labels are about to be rebuilt).
    virtual void releaseStatsTexture() = 0;

    // The screen-edge node drawing images of `file`, or null (not found).
    // The director owns the reference it returns.
    virtual CCNode* createEdgeNode(const char* file, unsigned int capacity) = 0;
    // Points the edge node at another image file.
    virtual bool reinitEdgeNode(CCNode* edgeNode, const char* file, unsigned int capacity) = 0;
    // A new autoreleased image showing the edge node's whole texture, sized
    // like it, ready to be added to the edge node.
    virtual CCNode* createEdgeImage(CCNode* edgeNode) = 0;

    // Drops what the scene-content caches can rebuild (bitmap-font
    // configurations; with withGLView also unused animations, sprite frames
    // and textures).
    virtual void purgeCachedData(bool withGLView) = 0;
    // Frees the shared scene-content caches at shutdown.
    virtual void purgeSharedContent() = 0;
};

class CCDirector : public CCObject, public TypeInfo, public CCDisplayLinkTarget {
public:
    // A clock: fills `now` and answers true, or answers false when it can
    // not be read.
    typedef bool (*Clock)(cc_timeval* now);

    CCDirector();
    ~CCDirector() override;

    // The single director, created and initialised on first use.
    static CCDirector* sharedDirector(void);
    // The director when one exists, else null.
    static CCDirector* existingDirector(void);

    virtual bool init(void);
    uint32_t getClassTypeInfo() override;

    // ---- Scenes --------------------------------------------------------------
    CCScene* getRunningScene(void) { return m_pRunningScene; }
    // Whether the scene being replaced is cleaned up (true for a replace,
    // false for a push).
    bool isSendCleanupToScene(void) { return m_bSendCleanupToScene; }
    // The scene stack (for inspection).
    CCArray* getSceneStack(void) { return m_pobScenesStack; }
    // pushScene, then startAnimation. A null scene is refused (logged).
    void runWithScene(CCScene* pScene);
    // The scene goes on top of the stack and runs from the next frame; the
    // covered scene exits without cleanup.
    void pushScene(CCScene* pScene);
    // The scene takes the place of the top of the stack; the outgoing scene
    // exits with cleanup. With an empty stack it is pushed.
    void replaceScene(CCScene* pScene);
    // The top scene leaves (with cleanup); with nothing left, end().
    void popScene(void);
    void popToRootScene(void);
    // Level 0: end(). A level at or above the stack's count changes nothing.
    void popToSceneStackLevel(int level);
    // The director shuts down at the next frame.
    void end(void);

    // ---- Frame ---------------------------------------------------------------
    // Called by the display link: draws a frame (or shuts down after end()).
    void mainLoop(void) override = 0;
    void drawScene(void);
    virtual float getDeltaTime(void);
    unsigned int getTotalFrames(void) { return m_uTotalFrames; }
    double getAnimationInterval(void) { return m_dAnimationInterval; }
    // Stores the interval and, while animating, rebuilds the display link.
    virtual void setAnimationInterval(double dValue) = 0;
    // Rebuilds the display link for the current interval.
    virtual void startAnimation(void) = 0;
    // The display link keeps firing; mainLoop ignores it.
    virtual void stopAnimation(void) = 0;
    // Frames at 4 per second, scheduler frozen.
    void pause(void);
    // The old interval is back and the next delta time is 0.
    void resume(void);
    bool isPaused(void) { return m_bPaused; }
    float getSecondsPerFrame() { return m_fSecondsPerFrame; }

    // ---- View and projection ---------------------------------------------
    CCEGLView* getOpenGLView(void) { return m_pobOpenGLView; }
    // Takes the view (the director ends the old one at shutdown).
    void setOpenGLView(CCEGLView* pobOpenGLView);
    // Called by the GL view after its design resolution changed: the window
    // size follows, the statistics labels are rebuilt and the GL defaults
    // (projection included) set again.
    void designResolutionChanged();
    void setProjection(ccDirectorProjection kProjection);
    ccDirectorProjection getProjection(void) { return m_eProjection; }
    void setDelegate(CCDirectorDelegate* pDelegate) { m_pProjectionDelegate = pDelegate; }
    CCDirectorDelegate* getDelegate() const { return m_pProjectionDelegate; }
    void setViewport();
    void setDepthTest(bool bOn);
    void setGLDefaultValues(void);
    float getZEye(void);
    // The design resolution, in points.
    CCSize getWinSize(void);
    CCSize getWinSizeInPixels(void);
    // The GL view's visible size and origin; (0, 0) without a view.
    CCSize getVisibleSize();
    CCPoint getVisibleOrigin();
    // View coordinates (y down) to GL coordinates (y up), and back.
    CCPoint convertToGL(const CCPoint& obPoint);
    CCPoint convertToUI(const CCPoint& obPoint);
    float getContentScaleFactor(void) { return m_fContentScaleFactor; }
    void setContentScaleFactor(float scaleFactor);

    // ---- Statistics ------------------------------------------------------
    bool isDisplayStats(void) { return m_bDisplayStats; }
    void setDisplayStats(bool bDisplayStats) { m_bDisplayStats = bDisplayStats; }
    void showStats();
    void createStatsLabel();
    float getFrameRate() const { return m_fFrameRate; }

    // ---- Owned services --------------------------------------------------
    virtual CCScheduler* getScheduler() { return m_pScheduler; }
    virtual void setScheduler(CCScheduler* pScheduler);
    virtual CCActionManager* getActionManager() { return m_pActionManager; }
    virtual void setActionManager(CCActionManager* pActionManager);
    virtual CCTouchDispatcher* getTouchDispatcher() { return m_pTouchDispatcher; }
    virtual void setTouchDispatcher(CCTouchDispatcher* pTouchDispatcher);
    virtual CCKeypadDispatcher* getKeypadDispatcher() { return m_pKeypadDispatcher; }
    virtual void setKeypadDispatcher(CCKeypadDispatcher* pKeypadDispatcher);
    // Owned (deleted when replaced and with the director).
    virtual CCAccelerometer* getAccelerometer() { return m_pAccelerometer; }
    virtual void setAccelerometer(CCAccelerometer* pAccelerometer);
    // Drawn above the running scene.
    CCNode* getNotificationNode() { return m_pNotificationNode; }
    void setNotificationNode(CCNode* node);

    // ---- Screen edge -----------------------------------------------------
    // Builds the images that cover the letterbox bars from prefix + "1.jpg"
    // (bars at the top and bottom) or prefix + "1_H.jpg" (bars left and
    // right); nothing when the view is not letterboxed.
    void setEdgeSp(const char* prefix, unsigned int capacity);
    // Lays the edge images out again after the frame or design size changed.
    void OnChangeDeviceOrientation();
    CCNode* getEdgeNode() const { return m_pEdgeNode; }

    // ---- Housekeeping ----------------------------------------------------
    // Drops cached content that can be rebuilt.
    void purgeCachedData(void);
    // Stops everything, frees the shared services and destroys the director.
    void purgeDirector();

    // The content seam (see CCDirectorContent); null puts back the engine's
    // own scene content.
    static void setContent(CCDirectorContent* pContent);
    // The installed content, else the engine's own.
    static CCDirectorContent* getContent();
    // The clock the delta time is read from; null puts back the system
    // clock.
    static void setClock(Clock clock);

    // Leaves out the drawing of a frame whose GL calls, from the end of the
    // frame before to the last visit, are those of the last drawn frame (see
    // CCGLFingerprint): the scheduler still runs, the screen keeps the last
    // picture. A frame is drawn whenever something the calls do not show
    // asks for one (CCGLFingerprint::touch: a capture of the next swap, a
    // window event) and always while the statistics are shown.
    void setSkipsUnchangedFrames(bool skips);
    bool skipsUnchangedFrames() const { return m_bSkipsUnchangedFrames; }
    // The proof of the above: every frame is drawn, and a frame that would
    // have been left out but whose pixels differ from the frame before is
    // logged, once a frame and up to a hundred times, with the running
    // scene's name.
    void setChecksUnchangedFrames(bool checks);
    bool checksUnchangedFrames() const { return m_bChecksUnchangedFrames; }
    // Frames left out so far.
    unsigned int getSkippedFrames() const { return m_uSkippedFrames; }

protected:
    // The nodes of a frame, from the model-view push to its pop; the
    // statistics only when withStats (a dry run leaves them out).
    void visitFrame(bool withStats);
    // Whether the frame just visited in a dry run matches the last drawn one.
    bool frameUnchanged();
    // Compares the drawn frame's pixels with the last frame's.
    void checkFramePixels(bool unchanged);
    void setNextScene(void);
    void calculateDeltaTime();
    void setDefaultValues(void);
    // Reads the clock into tv; false when it fails.
    static bool readClock(cc_timeval* tv);

    CCNode* m_pEdgeNode;
    std::string m_strEdgePrefix;
    CCSize m_obEdgeDesignSize;
    float m_fEdgeScale;

    CCScheduler* m_pScheduler;
    CCActionManager* m_pActionManager;
    CCTouchDispatcher* m_pTouchDispatcher;
    CCKeypadDispatcher* m_pKeypadDispatcher;
    CCAccelerometer* m_pAccelerometer;

    float m_fDeltaTime;
    bool m_bPurgeDirecotorInNextLoop;
    CCEGLView* m_pobOpenGLView;
    double m_dAnimationInterval;
    double m_dOldAnimationInterval;

    bool m_bDisplayStats;
    float m_fAccumDt;
    float m_fFrameRate;
    CCNode* m_pFPSLabel;
    CCNode* m_pSPFLabel;
    CCNode* m_pDrawsLabel;

    bool m_bPaused;
    unsigned int m_uTotalFrames;
    unsigned int m_uFrames;
    float m_fSecondsPerFrame;

    CCScene* m_pRunningScene;
    CCScene* m_pNextScene;
    bool m_bSendCleanupToScene;
    CCArray* m_pobScenesStack;
    cc_timeval* m_pLastUpdate;
    ccDirectorProjection m_eProjection;
    CCSize m_obWinSizeInPoints;
    float m_fContentScaleFactor;
    char* m_pszFPS;
    CCNode* m_pNotificationNode;
    CCDirectorDelegate* m_pProjectionDelegate;

    bool m_bSkipsUnchangedFrames = false;
    bool m_bChecksUnchangedFrames = false;
    unsigned int m_uSkippedFrames = 0;
    // The fingerprint of the last frame visited, when it is one to trust.
    bool m_bLastFrameKnown = false;
    uint64_t m_uLastFrameHash = 0;
    // The last frame's pixels (checking only), and the faults logged.
    std::vector<unsigned char> m_lastPixels;
    std::vector<unsigned char> m_pixels;
    unsigned int m_uFrameFaults = 0;
};

// The director's one concrete kind, driven by the display link.
class CCDisplayLinkDirector : public CCDirector {
public:
    CCDisplayLinkDirector()
        : m_bInvalid(false)
    {
    }

    void mainLoop(void) override;
    void setAnimationInterval(double dValue) override;
    void startAnimation(void) override;
    void stopAnimation(void) override;
    bool isAnimating(void) const { return !m_bInvalid; }

protected:
    // True after stopAnimation.
    bool m_bInvalid;
};

// The engine's version text.
const char* engineVersion();

} // namespace engine
