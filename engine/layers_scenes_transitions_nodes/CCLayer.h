#pragma once

// Layers: the nodes that take input. A CCLayer registers with the touch
// dispatcher, the accelerometer and the keypad dispatcher while it is on a
// running scene (only for the kinds of input switched on) and hands the
// events to overridable operations, or to the installed script engine when
// the layer was made while one was installed.
//
// CCLayerRGBA adds colour and opacity that can cascade to the children;
// CCLayerColor fills its box with one colour; CCLayerGradient with a colour
// running between two along a direction; CCLayerMultiplex shows one of
// several layers at a time.
//
// Main (GL) thread only.

#include <cstdarg>
#include <vector>

#include "engine/CCProtocols.h"
#include "engine/base/ccTypes.h"
#include "engine/base_nodes/CCNode.h"
#include "engine/keypad_dispatcher/CCKeypadDelegate.h"
#include "engine/platform/CCAccelerometerDelegate.h"
#include "engine/platform/CCGL.h"
#include "engine/touch_dispatcher/CCTouchDelegateProtocol.h"

namespace engine {

class CCArray;
class CCScriptHandlerEntry;
class CCTouchScriptHandlerEntry;

typedef enum {
    kCCTouchesAllAtOnce = 0,
    kCCTouchesOneByOne = 1,
} ccTouchesMode;

class CCLayer : public CCNode, public CCTouchDelegate, public CCAccelerometerDelegate, public CCKeypadDelegate {
public:
    CCLayer();
    ~CCLayer() override;

    // The window's size; no input switched on. False without a director.
    bool init() override;
    static CCLayer* create(void);

    void onEnter() override;
    void onExit() override;
    void onEnterTransitionDidFinish() override;

    // ---- Events (to the script engine for script-made layers) ----------
    bool ccTouchBegan(CCTouch* pTouch, CCEvent* pEvent) override;
    void ccTouchMoved(CCTouch* pTouch, CCEvent* pEvent) override;
    void ccTouchEnded(CCTouch* pTouch, CCEvent* pEvent) override;
    void ccTouchCancelled(CCTouch* pTouch, CCEvent* pEvent) override;
    void ccTouchesBegan(CCSet* pTouches, CCEvent* pEvent) override;
    void ccTouchesMoved(CCSet* pTouches, CCEvent* pEvent) override;
    void ccTouchesEnded(CCSet* pTouches, CCEvent* pEvent) override;
    void ccTouchesCancelled(CCSet* pTouches, CCEvent* pEvent) override;
    void didAccelerate(CCAcceleration* pAccelerationValue) override;
    void keyBackClicked(void) override;
    void keyMenuClicked(void) override;

    // ---- Registration ----------------------------------------------------
    // With a script touch handler: as the handler says; else one by one
    // (targeted, swallowing, at the touch priority) or all at once
    // (standard, priority 0).
    virtual void registerWithTouchDispatcher(void);
    // Replaces the script touch handler (registers nothing by itself).
    virtual void registerScriptTouchHandler(int nHandler, bool bIsMultiTouches = false, int nPriority = 0,
                                            bool bSwallowsTouches = false);
    virtual void unregisterScriptTouchHandler(void);
    void registerScriptKeypadHandler(int nHandler);
    void unregisterScriptKeypadHandler(void);
    void registerScriptAccelerateHandler(int nHandler);
    void unregisterScriptAccelerateHandler(void);
    CCTouchScriptHandlerEntry* getScriptTouchHandlerEntry() { return m_pScriptTouchHandlerEntry; }
    CCScriptHandlerEntry* getScriptKeypadHandlerEntry() { return m_pScriptKeypadHandlerEntry; }
    CCScriptHandlerEntry* getScriptAccelerateHandlerEntry() { return m_pScriptAccelerateHandlerEntry; }

    // Each setter changes nothing for the same value; while the layer runs
    // it registers or unregisters at once.
    virtual bool isTouchEnabled() { return m_bTouchEnabled; }
    virtual void setTouchEnabled(bool value);
    virtual void setTouchMode(ccTouchesMode mode);
    virtual int getTouchMode() { return m_eTouchMode; }
    virtual void setTouchPriority(int priority);
    virtual int getTouchPriority() { return m_nTouchPriority; }
    virtual bool isAccelerometerEnabled() { return m_bAccelerometerEnabled; }
    virtual void setAccelerometerEnabled(bool value);
    virtual void setAccelerometerInterval(double interval);
    virtual bool isKeypadEnabled() { return m_bKeypadEnabled; }
    virtual void setKeypadEnabled(bool value);

protected:
    bool m_bTouchEnabled;
    bool m_bAccelerometerEnabled;
    bool m_bKeypadEnabled;

private:
    int executeScriptTouchHandler(int nEventType, CCTouch* pTouch);
    int executeScriptTouchesHandler(int nEventType, CCSet* pTouches);

    CCTouchScriptHandlerEntry* m_pScriptTouchHandlerEntry;
    CCScriptHandlerEntry* m_pScriptKeypadHandlerEntry;
    CCScriptHandlerEntry* m_pScriptAccelerateHandlerEntry;
    int m_nTouchPriority;
    ccTouchesMode m_eTouchMode;
};

// A layer with colour and opacity, cascading to its children when asked.
class CCLayerRGBA : public CCLayer, public CCRGBAProtocol {
public:
    CCLayerRGBA();
    ~CCLayerRGBA() override;

    bool init() override;
    static CCLayerRGBA* create(void);

    unsigned char getOpacity() override { return _realOpacity; }
    unsigned char getDisplayedOpacity() override { return _displayedOpacity; }
    void setOpacity(unsigned char opacity) override;
    void updateDisplayedOpacity(unsigned char parentOpacity) override;
    bool isCascadeOpacityEnabled() override { return _cascadeOpacityEnabled; }
    void setCascadeOpacityEnabled(bool cascadeOpacityEnabled) override { _cascadeOpacityEnabled = cascadeOpacityEnabled; }

    const ccColor3B& getColor() override { return _realColor; }
    const ccColor3B& getDisplayedColor() override { return _displayedColor; }
    void setColor(const ccColor3B& color) override;
    void updateDisplayedColor(const ccColor3B& parentColor) override;
    bool isCascadeColorEnabled() override { return _cascadeColorEnabled; }
    void setCascadeColorEnabled(bool cascadeColorEnabled) override { _cascadeColorEnabled = cascadeColorEnabled; }

    // Nothing; false.
    void setOpacityModifyRGB(bool bValue) override { (void)bValue; }
    bool isOpacityModifyRGB() override { return false; }

protected:
    unsigned char _displayedOpacity, _realOpacity;
    ccColor3B _displayedColor, _realColor;
    bool _cascadeOpacityEnabled, _cascadeColorEnabled;
};

// A layer filling its box with one colour.
class CCLayerColor : public CCLayerRGBA, public CCBlendProtocol {
public:
    CCLayerColor();
    ~CCLayerColor() override;

    // Transparent black over the window.
    bool init() override;
    // Null when the layer can not be set up.
    static CCLayerColor* create();
    static CCLayerColor* create(const ccColor4B& color, GLfloat width, GLfloat height);
    static CCLayerColor* create(const ccColor4B& color);

    // False (nothing changed) when the layer can not be set up.
    virtual bool initWithColor(const ccColor4B& color, GLfloat width, GLfloat height);
    virtual bool initWithColor(const ccColor4B& color);

    void changeWidthAndHeight(GLfloat w, GLfloat h);
    void changeWidth(GLfloat w);
    void changeHeight(GLfloat h);

    void setContentSize(const CCSize& size) override;
    void draw() override;
    void setColor(const ccColor3B& color) override;
    void setOpacity(GLubyte opacity) override;
    ccBlendFunc getBlendFunc() override { return m_tBlendFunc; }
    void setBlendFunc(ccBlendFunc blendFunc) override { m_tBlendFunc = blendFunc; }

protected:
    virtual void updateColor();

    ccVertex2F m_pSquareVertices[4];
    ccColor4F m_pSquareColors[4];
    ccBlendFunc m_tBlendFunc;
};

// A layer whose colour runs from a start colour to an end colour along a
// direction (default (0, -1): start at the top).
class CCLayerGradient : public CCLayerColor {
public:
    CCLayerGradient();

    static CCLayerGradient* create();
    static CCLayerGradient* create(const ccColor4B& start, const ccColor4B& end);
    static CCLayerGradient* create(const ccColor4B& start, const ccColor4B& end, const CCPoint& v);

    bool init() override;
    virtual bool initWithColor(const ccColor4B& start, const ccColor4B& end);
    virtual bool initWithColor(const ccColor4B& start, const ccColor4B& end, const CCPoint& v);

    const ccColor3B& getStartColor() { return _realColor; }
    void setStartColor(const ccColor3B& color) { setColor(color); }
    const ccColor3B& getEndColor() { return m_endColor; }
    void setEndColor(const ccColor3B& color);
    GLubyte getStartOpacity() { return m_cStartOpacity; }
    void setStartOpacity(GLubyte opacity);
    GLubyte getEndOpacity() { return m_cEndOpacity; }
    void setEndOpacity(GLubyte opacity);
    const CCPoint& getVector() { return m_AlongVector; }
    void setVector(const CCPoint& vector);
    // With it, the colours reach the corners also along a diagonal.
    void setCompressedInterpolation(bool compressed);
    bool isCompressedInterpolation() { return m_bCompressedInterpolation; }

protected:
    using CCLayerColor::initWithColor;
    void updateColor() override;

    ccColor3B m_endColor;
    GLubyte m_cStartOpacity;
    GLubyte m_cEndOpacity;
    CCPoint m_AlongVector;
    bool m_bCompressedInterpolation;
};

// Shows one of its layers at a time.
class CCLayerMultiplex : public CCLayer {
public:
    CCLayerMultiplex();
    ~CCLayerMultiplex() override;

    static CCLayerMultiplex* create();
    // The layers, ended by null.
    static CCLayerMultiplex* create(CCLayer* layer, ...);
    static CCLayerMultiplex* createWithLayer(CCLayer* layer);
    // Null for a null or empty array.
    static CCLayerMultiplex* createWithArray(CCArray* arrayOfLayers);

    bool initWithLayers(CCLayer* layer, va_list params);
    bool initWithArray(CCArray* arrayOfLayers);

    void addLayer(CCLayer* layer);
    // Shows layer n instead of the one shown; an index out of range is
    // refused (logged).
    void switchTo(unsigned int n);
    // The same, and the layer shown so far leaves the multiplex for good.
    void switchToAndReleaseMe(unsigned int n);
    unsigned int getEnabledLayer() const { return m_nEnabledLayer; }

protected:
    // False (logged) when n names no layer.
    bool canSwitchTo(unsigned int n, const char* operation);

    // The layer at an index, or null (none, or released).
    CCLayer* layerAt(unsigned int n) const { return n < m_layers.size() ? m_layers[n] : nullptr; }

    unsigned int m_nEnabledLayer;
    // Retained; a released layer leaves an empty slot, so that the indices
    // of the others stay.
    std::vector<CCLayer*> m_layers;
};

} // namespace engine
