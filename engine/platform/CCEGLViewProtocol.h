#pragma once

// The platform-neutral half of the GL view: the frame size in pixels, the
// design resolution the game draws in, the policy that fits one into the
// other, and the viewport and scissor set in design points. The platform's
// CCEGLView adds the window, buffer swaps and input.

#include "engine/base/CCGeometry.h"

namespace engine {

class CCSet;
class EGLTouchDelegate;

enum ResolutionPolicy {
    // The whole design area fills the frame; each axis keeps its own scale
    // (the picture may be stretched).
    kResolutionExactFit = 0,
    // The design area covers the whole frame at one scale; what sticks out
    // is cut off.
    kResolutionNoBorder = 1,
    // The whole design area shows at one scale, with bars where the frame's
    // aspect differs.
    kResolutionShowAll = 2,
    // The design height fills the frame's height; the design width follows
    // the frame's aspect.
    kResolutionFixedHeight = 3,
    // The design width fills the frame's width; the design height follows.
    kResolutionFixedWidth = 4,
    kResolutionUnKnown = 5,
};

// Called after every design-resolution change with the new design size; the
// director installs one to take the size as its window size and to set its
// GL defaults again.
typedef void (*CCDesignResolutionListener)(const CCSize& designResolutionSize);

class CCEGLViewProtocol {
public:
    // Bytes of storage for the view's name, terminator included.
    static const unsigned int kViewNameCapacity = 50;

    CCEGLViewProtocol();
    virtual ~CCEGLViewProtocol();

    virtual void end() = 0;
    virtual bool isOpenGLReady() = 0;
    virtual void swapBuffers() = 0;
    virtual void setIMEKeyboardState(bool bOpen) = 0;

    virtual const CCSize& getFrameSize() const;
    // Sets the frame size and the design size to (width, height).
    virtual void setFrameSize(float width, float height);

    // The part of the design area that shows: the design size, except with
    // no border, where the frame cuts some of it off.
    virtual CCSize getVisibleSize() const;
    virtual CCPoint getVisibleOrigin() const;

    // Fits a width x height design area into the frame by the policy and
    // computes the scales and the viewport. A width or height of 0 or less
    // changes nothing.
    virtual void setDesignResolutionSize(float width, float height, ResolutionPolicy resolutionPolicy);
    virtual const CCSize& getDesignResolutionSize() const;

    virtual void setTouchDelegate(EGLTouchDelegate* pDelegate);

    // GL viewport and scissor box for a rectangle in design points
    // (converted to pixels and truncated toward zero).
    virtual void setViewPortInPoints(float x, float y, float w, float h);
    virtual void setScissorInPoints(float x, float y, float w, float h);
    virtual bool isScissorEnabled();
    // The GL scissor box back in design points.
    virtual CCRect getScissorRect();

    // Keeps the name, cut to fit (kViewNameCapacity - 1 bytes, not in the
    // middle of a UTF-8 character) and always terminated. An empty or null
    // name changes nothing.
    virtual void setViewName(const char* pszViewName);
    const char* getViewName() const { return m_szViewName; }

    // Where the design area lies in the frame, in pixels.
    const CCRect& getViewPortRect() const { return m_obViewPortRect; }
    float getScaleX() const { return m_fScaleX; }
    float getScaleY() const { return m_fScaleY; }
    ResolutionPolicy getResolutionPolicy() const { return m_eResolutionPolicy; }
    EGLTouchDelegate* getTouchDelegate() const { return m_pDelegate; }

    // Platform touches, `num` of them, with the platform's ids and positions
    // in frame pixels (y growing downward). Each new id takes the lowest free
    // engine id of 0 to 4 (a sixth finger is ignored for its whole life);
    // the touches go to the touch delegate as one set per call, with their
    // positions in design points. Ends and cancels free the engine ids.
    virtual void handleTouchesBegin(int num, const int ids[], const float xs[], const float ys[]);
    virtual void handleTouchesMove(int num, const int ids[], const float xs[], const float ys[]);
    virtual void handleTouchesEnd(int num, const int ids[], const float xs[], const float ys[]);
    virtual void handleTouchesCancel(int num, const int ids[], const float xs[], const float ys[]);

    // Engine touches at once: the most fingers followed at a time.
    static const int kMaxTouches = 5;

    static void setDesignResolutionListener(CCDesignResolutionListener listener);

protected:
    // Collects the ended or cancelled touches of an event and frees their
    // engine ids.
    void getSetOfTouchesEndOrCancel(CCSet& set, int num, const int ids[], const float xs[], const float ys[]);

    EGLTouchDelegate* m_pDelegate;
    CCSize m_obScreenSize;
    CCSize m_obDesignResolutionSize;
    CCRect m_obViewPortRect;
    char m_szViewName[kViewNameCapacity];
    float m_fScaleX;
    float m_fScaleY;
    ResolutionPolicy m_eResolutionPolicy;
};

} // namespace engine
