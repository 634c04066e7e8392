/*
 * Provides the scene layers. CCLayer registers with the touch, accelerometer and keypad
 * dispatchers only while it is running (onEnter to onExit), and it forwards those events to an
 * installed script engine. CCLayerRGBA keeps a real and a displayed colour and opacity, where the
 * displayed value is the real one times the parent's. CCLayerColor draws one quad whose four
 * vertices come from setContentSize() and whose four colours come from updateColor().
 * CCLayerGradient overrides updateColor() to blend the corner colours along a vector.
 * CCLayerMultiplex holds its layers retained and keeps exactly one of them as its child.
 */
#include "engine/layers_scenes_transitions_nodes/CCLayer.h"

#include <cmath>

#include "engine/CCDirector.h"
#include "engine/base/CCArray.h"
#include "engine/base/CCAutoreleased.h"
#include "engine/keypad_dispatcher/CCKeypadDispatcher.h"
#include "engine/platform/CCAccelerometer.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/CCPlatformMacros.h"
#include "engine/script_support/CCScriptSupport.h"
#include "engine/shaders/CCGLProgram.h"
#include "engine/support/CCPointExtension.h"
#include "engine/shaders/CCShaderCache.h"
#include "engine/shaders/ccGLStateCache.h"
#include "engine/touch_dispatcher/CCTouchDispatcher.h"

namespace engine {

// ---- CCLayer ----------------------------------------------------------------------

CCLayer::CCLayer()
    : m_bTouchEnabled(false)
    , m_bAccelerometerEnabled(false)
    , m_bKeypadEnabled(false)
    , m_pScriptTouchHandlerEntry(nullptr)
    , m_pScriptKeypadHandlerEntry(nullptr)
    , m_pScriptAccelerateHandlerEntry(nullptr)
    , m_nTouchPriority(0)
    , m_eTouchMode(kCCTouchesAllAtOnce)
{
    // The position then places the layer's lower-left corner, while the centre anchor stays the
    // pivot for scaling and rotation.
    m_bIgnoreAnchorPointForPosition = true;
    setAnchorPoint(CCPoint(0.5f, 0.5f));
}

CCLayer::~CCLayer()
{
    // Each entry was retained when it was registered, so each is released here, and any that were
    // never set stay null.
    unregisterScriptTouchHandler();
    unregisterScriptKeypadHandler();
    unregisterScriptAccelerateHandler();
}

bool CCLayer::init()
{
    CCDirector* director = CCDirector::sharedDirector();
    if (director == nullptr) {
        return false;
    }
    // A plain layer covers the whole window by default.
    setContentSize(director->getWinSize());
    m_bTouchEnabled = false;
    m_bAccelerometerEnabled = false;
    return true;
}

CCLayer* CCLayer::create()
{
    CCLayer* layer = new CCLayer();
    return autoreleasedOrDeleted(layer, layer->init());
}

void CCLayer::registerWithTouchDispatcher()
{
    CCTouchDispatcher* dispatcher = CCDirector::sharedDirector()->getTouchDispatcher();
    // A script handler overrides the layer's own mode and priority. A multi-touch handler gets the
    // standard delegate at priority 0, and any other handler gets a targeted delegate with the
    // handler's priority and swallow flag.
    if (m_pScriptTouchHandlerEntry) {
        if (m_pScriptTouchHandlerEntry->isMultiTouches()) {
            dispatcher->addStandardDelegate(this, 0);
        } else {
            dispatcher->addTargetedDelegate(this, m_pScriptTouchHandlerEntry->getPriority(),
                                            m_pScriptTouchHandlerEntry->getSwallowsTouches());
        }
        return;
    }
    // In all-at-once mode m_nTouchPriority is not used. One-by-one mode registers at that priority
    // and always swallows the touches it claims.
    if (m_eTouchMode == kCCTouchesAllAtOnce) {
        dispatcher->addStandardDelegate(this, 0);
    } else {
        dispatcher->addTargetedDelegate(this, m_nTouchPriority, true);
    }
}

void CCLayer::registerScriptTouchHandler(int nHandler, bool bIsMultiTouches, int nPriority, bool bSwallowsTouches)
{
    // The previous entry is released first, so registering twice keeps only the newest handler and
    // leaks nothing.
    unregisterScriptTouchHandler();
    m_pScriptTouchHandlerEntry = CCTouchScriptHandlerEntry::create(nHandler, bIsMultiTouches, nPriority, bSwallowsTouches);
    m_pScriptTouchHandlerEntry->retain();
}

void CCLayer::unregisterScriptTouchHandler()
{
    CC_SAFE_RELEASE_NULL(m_pScriptTouchHandlerEntry);
}

void CCLayer::registerScriptKeypadHandler(int nHandler)
{
    unregisterScriptKeypadHandler();
    m_pScriptKeypadHandlerEntry = CCScriptHandlerEntry::create(nHandler);
    m_pScriptKeypadHandlerEntry->retain();
}

void CCLayer::unregisterScriptKeypadHandler()
{
    CC_SAFE_RELEASE_NULL(m_pScriptKeypadHandlerEntry);
}

void CCLayer::registerScriptAccelerateHandler(int nHandler)
{
    unregisterScriptAccelerateHandler();
    m_pScriptAccelerateHandlerEntry = CCScriptHandlerEntry::create(nHandler);
    m_pScriptAccelerateHandlerEntry->retain();
}

void CCLayer::unregisterScriptAccelerateHandler()
{
    CC_SAFE_RELEASE_NULL(m_pScriptAccelerateHandlerEntry);
}

void CCLayer::setTouchEnabled(bool enabled)
{
    if (m_bTouchEnabled == enabled) {
        return;
    }
    m_bTouchEnabled = enabled;
    // When the layer is not running, only the flag changes; onEnter() registers the layer later if
    // the flag is still set.
    if (m_bRunning) {
        if (enabled) {
            registerWithTouchDispatcher();
        } else {
            CCDirector::sharedDirector()->getTouchDispatcher()->removeDelegate(this);
        }
    }
}

void CCLayer::setTouchMode(ccTouchesMode mode)
{
    if (m_eTouchMode != mode) {
        m_eTouchMode = mode;
        if (m_bTouchEnabled) {
            // The dispatcher is given the mode at registration, so the layer is removed and added
            // again to apply the new one. A disabled layer only stores the mode for its next
            // registration.
            setTouchEnabled(false);
            setTouchEnabled(true);
        }
    }
}

void CCLayer::setTouchPriority(int priority)
{
    if (m_nTouchPriority != priority) {
        m_nTouchPriority = priority;
        if (m_bTouchEnabled) {
            setTouchEnabled(false);
            setTouchEnabled(true);
        }
    }
}

void CCLayer::setAccelerometerEnabled(bool enabled)
{
    if (enabled == m_bAccelerometerEnabled) {
        return;
    }
    m_bAccelerometerEnabled = enabled;
    if (m_bRunning) {
        CCAccelerometer* accelerometer = CCDirector::sharedDirector()->getAccelerometer();
        if (accelerometer) {
            accelerometer->setDelegate(enabled ? this : nullptr);
        }
    }
}

void CCLayer::setAccelerometerInterval(double interval)
{
    // The interval is passed on only while the layer is enabled and running. It is not stored, so
    // a call made earlier has no effect later.
    if (m_bAccelerometerEnabled && m_bRunning) {
        if (CCAccelerometer* accelerometer = CCDirector::sharedDirector()->getAccelerometer()) {
            accelerometer->setAccelerometerInterval(static_cast<float>(interval));
        }
    }
}

void CCLayer::setKeypadEnabled(bool enabled)
{
    if (enabled == m_bKeypadEnabled) {
        return;
    }
    m_bKeypadEnabled = enabled;
    if (m_bRunning) {
        CCKeypadDispatcher* dispatcher = CCDirector::sharedDirector()->getKeypadDispatcher();
        if (enabled) {
            dispatcher->addDelegate(this);
        } else {
            dispatcher->removeDelegate(this);
        }
    }
}

void CCLayer::onEnter()
{
    CCDirector* director = CCDirector::sharedDirector();
    // Touch registration comes before CCNode::onEnter(), so the layer is in the dispatcher before
    // its children enter.
    if (m_bTouchEnabled) {
        registerWithTouchDispatcher();
    }
    CCNode::onEnter();
    // The accelerometer is optional, and the layer is set as its delegate only when the director
    // has one.
    if (m_bAccelerometerEnabled && director->getAccelerometer()) {
        director->getAccelerometer()->setDelegate(this);
    }
    if (m_bKeypadEnabled) {
        director->getKeypadDispatcher()->addDelegate(this);
    }
}

void CCLayer::onExit()
{
    CCDirector* director = CCDirector::sharedDirector();
    if (m_bTouchEnabled) {
        director->getTouchDispatcher()->removeDelegate(this);
    }
    if (m_bAccelerometerEnabled && director->getAccelerometer()) {
        director->getAccelerometer()->setDelegate(nullptr);
    }
    if (m_bKeypadEnabled) {
        director->getKeypadDispatcher()->removeDelegate(this);
    }
    // Delegates are removed before the children exit, which is the reverse of onEnter().
    CCNode::onExit();
}

void CCLayer::onEnterTransitionDidFinish()
{
    CCDirector* director = CCDirector::sharedDirector();
    // The layer claims the accelerometer again after a transition, since another layer may have
    // taken the single delegate slot while the transition ran.
    if (m_bAccelerometerEnabled && director->getAccelerometer()) {
        director->getAccelerometer()->setDelegate(this);
    }
    CCNode::onEnterTransitionDidFinish();
}

int CCLayer::executeScriptTouchHandler(int nEventType, CCTouch* pTouch)
{
    CCScriptEngineProtocol* engine = installedScriptEngine();
    // Returns 0 when the layer has no script type or no engine is installed.
    return (m_eScriptType != kScriptTypeNone && engine) ? engine->executeLayerTouchEvent(this, nEventType, pTouch)
                                                        : 0;
}

int CCLayer::executeScriptTouchesHandler(int nEventType, CCSet* pTouches)
{
    CCScriptEngineProtocol* engine = installedScriptEngine();
    return (m_eScriptType != kScriptTypeNone && engine)
               ? engine->executeLayerTouchesEvent(this, nEventType, pTouches)
               : 0;
}

bool CCLayer::ccTouchBegan(CCTouch* pTouch, CCEvent* pEvent)
{
    CC_UNUSED_PARAM(pEvent);
    if (m_eScriptType != kScriptTypeNone) {
        return executeScriptTouchHandler(CCTOUCHBEGAN, pTouch) != 0;
    }
    // Without a script the layer claims every targeted touch, so it receives the moved, ended and
    // cancelled events that follow. With a script, the handler's non-zero result claims the touch.
    return true;
}

void CCLayer::ccTouchMoved(CCTouch* pTouch, CCEvent* pEvent)
{
    CC_UNUSED_PARAM(pEvent);
    executeScriptTouchHandler(CCTOUCHMOVED, pTouch);
}

void CCLayer::ccTouchEnded(CCTouch* pTouch, CCEvent* pEvent)
{
    CC_UNUSED_PARAM(pEvent);
    executeScriptTouchHandler(CCTOUCHENDED, pTouch);
}

void CCLayer::ccTouchCancelled(CCTouch* pTouch, CCEvent* pEvent)
{
    CC_UNUSED_PARAM(pEvent);
    executeScriptTouchHandler(CCTOUCHCANCELLED, pTouch);
}

void CCLayer::ccTouchesBegan(CCSet* pTouches, CCEvent* pEvent)
{
    CC_UNUSED_PARAM(pEvent);
    executeScriptTouchesHandler(CCTOUCHBEGAN, pTouches);
}

void CCLayer::ccTouchesMoved(CCSet* pTouches, CCEvent* pEvent)
{
    CC_UNUSED_PARAM(pEvent);
    executeScriptTouchesHandler(CCTOUCHMOVED, pTouches);
}

void CCLayer::ccTouchesEnded(CCSet* pTouches, CCEvent* pEvent)
{
    CC_UNUSED_PARAM(pEvent);
    executeScriptTouchesHandler(CCTOUCHENDED, pTouches);
}

void CCLayer::ccTouchesCancelled(CCSet* pTouches, CCEvent* pEvent)
{
    CC_UNUSED_PARAM(pEvent);
    executeScriptTouchesHandler(CCTOUCHCANCELLED, pTouches);
}

void CCLayer::didAccelerate(CCAcceleration* pAccelerationValue)
{
    CCScriptEngineProtocol* engine = installedScriptEngine();
    if (m_eScriptType != kScriptTypeNone && engine) {
        engine->executeAccelerometerEvent(this, pAccelerationValue);
    }
}

void CCLayer::keyBackClicked()
{
    CCScriptEngineProtocol* engine = installedScriptEngine();
    // A JavaScript layer gets the back key even without a keypad handler entry; the menu key below
    // needs the entry in every case.
    if (engine && (m_pScriptKeypadHandlerEntry || m_eScriptType == kScriptTypeJavascript)) {
        engine->executeLayerKeypadEvent(this, kTypeBackClicked);
    }
}

void CCLayer::keyMenuClicked()
{
    CCScriptEngineProtocol* engine = installedScriptEngine();
    if (engine && m_pScriptKeypadHandlerEntry) {
        engine->executeLayerKeypadEvent(this, kTypeMenuClicked);
    }
}

// ---- CCLayerRGBA ------------------------------------------------------------------

CCLayerRGBA::CCLayerRGBA()
    : _displayedOpacity(255)
    , _realOpacity(255)
    , _displayedColor(ccWHITE)
    , _realColor(ccWHITE)
    , _cascadeOpacityEnabled(false)
    , _cascadeColorEnabled(false)
{
}

CCLayerRGBA::~CCLayerRGBA() {}

CCLayerRGBA* CCLayerRGBA::create()
{
    CCLayerRGBA* layer = new CCLayerRGBA();
    return autoreleasedOrDeleted(layer, layer->init());
}

bool CCLayerRGBA::init()
{
    if (!CCLayer::init()) {
        return false;
    }
    _displayedOpacity = _realOpacity = 255;
    _displayedColor = _realColor = ccWHITE;
    // The cascade flags are reset through their setters so that an object being initialised again
    // starts without cascading.
    setCascadeOpacityEnabled(false);
    setCascadeColorEnabled(false);
    return true;
}

void CCLayerRGBA::setOpacity(unsigned char opacity)
{
    _displayedOpacity = _realOpacity = opacity;
    if (_cascadeOpacityEnabled) {
        // The displayed value is computed again from the parent's, so it does not stay at the raw
        // value.
        updateDisplayedOpacity(ccCascadedOpacityFrom(m_pParent));
    }
}

void CCLayerRGBA::setColor(const ccColor3B& color)
{
    _displayedColor = _realColor = color;
    if (_cascadeColorEnabled) {
        updateDisplayedColor(ccCascadedColorFrom(m_pParent));
    }
}

void CCLayerRGBA::updateDisplayedOpacity(unsigned char parentOpacity)
{
    // Scales the real value by the parent's as a fraction of 255. For example, real 200 and parent
    // 128 give 200 × 128 / 255 = 100.39, which truncates to 100.
    _displayedOpacity = static_cast<unsigned char>(_realOpacity * parentOpacity / 255.0);
    if (_cascadeOpacityEnabled) {
        ccCascadeOpacityToChildren(m_pChildren, _displayedOpacity);
    }
}

void CCLayerRGBA::updateDisplayedColor(const ccColor3B& parentColor)
{
    // Each channel is multiplied the same way as opacity, so a white parent (255) leaves the real
    // colour unchanged.
    _displayedColor.r = static_cast<GLubyte>(_realColor.r * parentColor.r / 255.0);
    _displayedColor.g = static_cast<GLubyte>(_realColor.g * parentColor.g / 255.0);
    _displayedColor.b = static_cast<GLubyte>(_realColor.b * parentColor.b / 255.0);
    if (_cascadeColorEnabled) {
        ccCascadeColorToChildren(m_pChildren, _displayedColor);
    }
}

// ---- CCLayerColor -----------------------------------------------------------------

CCLayerColor::CCLayerColor()
    : m_tBlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA}
{
    for (int i = 0; i < 4; ++i) {
        m_pSquareVertices[i] = {0, 0};
        m_pSquareColors[i] = {0, 0, 0, 0};
    }
}

CCLayerColor::~CCLayerColor() {}

CCLayerColor* CCLayerColor::create()
{
    CCLayerColor* layer = new CCLayerColor();
    return autoreleasedOrDeleted(layer, layer->init());
}

CCLayerColor* CCLayerColor::create(const ccColor4B& color, GLfloat width, GLfloat height)
{
    CCLayerColor* layer = new CCLayerColor();
    return autoreleasedOrDeleted(layer, layer->initWithColor(color, width, height));
}

CCLayerColor* CCLayerColor::create(const ccColor4B& color)
{
    CCLayerColor* layer = new CCLayerColor();
    return autoreleasedOrDeleted(layer, layer->initWithColor(color));
}

bool CCLayerColor::init()
{
    const CCSize s = CCDirector::sharedDirector()->getWinSize();
    return initWithColor(ccc4(0, 0, 0, 0), s.width, s.height);
}

bool CCLayerColor::initWithColor(const ccColor4B& color)
{
    const CCSize s = CCDirector::sharedDirector()->getWinSize();
    return initWithColor(color, s.width, s.height);
}

bool CCLayerColor::initWithColor(const ccColor4B& color, GLfloat w, GLfloat h)
{
    if (!CCLayer::init()) {
        return false;
    }
    // The vertex colours carry alpha that is not premultiplied, so the source is scaled by its own
    // alpha when blending.
    m_tBlendFunc.src = GL_SRC_ALPHA;
    m_tBlendFunc.dst = GL_ONE_MINUS_SRC_ALPHA;
    _displayedColor.r = _realColor.r = color.r;
    _displayedColor.g = _realColor.g = color.g;
    _displayedColor.b = _realColor.b = color.b;
    _displayedOpacity = _realOpacity = color.a;
    // Vertices are zeroed before setContentSize() fills in the corners that depend on size; corner
    // 0 stays at the origin.
    for (int i = 0; i < 4; ++i) {
        m_pSquareVertices[i] = {0, 0};
    }
    // updateColor() is virtual, so a gradient layer gets its own corner colours here too.
    updateColor();
    setContentSize(CCSize(w, h));
    CCGLProgram* program = CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionColor);
    if (program == nullptr) {
        CCLog("CCLayerColor: the program \"%s\" is missing", kCCShader_PositionColor);
        return false;
    }
    setShaderProgram(program);
    return true;
}

void CCLayerColor::setContentSize(const CCSize& size)
{
    // The corners are ordered for a triangle strip: 0 (0,0), 1 (w,0), 2 (0,h), 3 (w,h). Only the
    // corners that depend on size are written.
    m_pSquareVertices[1].x = size.width;
    m_pSquareVertices[2].y = size.height;
    m_pSquareVertices[3].x = size.width;
    m_pSquareVertices[3].y = size.height;
    CCLayerRGBA::setContentSize(size);
}

void CCLayerColor::changeWidthAndHeight(GLfloat w, GLfloat h)
{
    setContentSize(CCSize(w, h));
}

void CCLayerColor::changeWidth(GLfloat w)
{
    setContentSize(CCSize(w, m_obContentSize.height));
}

void CCLayerColor::changeHeight(GLfloat h)
{
    setContentSize(CCSize(m_obContentSize.width, h));
}

void CCLayerColor::updateColor()
{
    for (int i = 0; i < 4; ++i) {
        // Maps each 0–255 value to 0–1, so 128 becomes about 0.502. All four corners get the same
        // colour.
        m_pSquareColors[i] = {_displayedColor.r / 255.0f, _displayedColor.g / 255.0f, _displayedColor.b / 255.0f,
                              _displayedOpacity / 255.0f};
    }
}

void CCLayerColor::draw()
{
    CCGLProgram* program = getShaderProgram();
    if (program == nullptr) {
        return;
    }
    ccGLEnable(m_eGLServerState);
    program->use();
    program->setUniformsForBuiltins();
    ccGLEnableVertexAttribs(kCCVertexAttribFlag_Position | kCCVertexAttribFlag_Color);
    // The attribute pointers read the vertex and colour arrays directly, so those arrays must hold
    // current values when draw() runs.
    CC_GL(VertexAttribPointer)(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, m_pSquareVertices);
    CC_GL(VertexAttribPointer)(kCCVertexAttrib_Color, 4, GL_FLOAT, GL_FALSE, 0, m_pSquareColors);
    ccGLBlendFunc(m_tBlendFunc.src, m_tBlendFunc.dst);
    // The strip draws the quad as two triangles, (0,1,2) and (1,2,3).
    CC_GL(DrawArrays)(GL_TRIANGLE_STRIP, 0, 4);
    CC_INCREMENT_GL_DRAWS(1);
}

void CCLayerColor::setColor(const ccColor3B& color)
{
    // The base class updates the displayed values first; updateColor() reads them, so this order
    // is required.
    CCLayerRGBA::setColor(color);
    updateColor();
}

void CCLayerColor::setOpacity(GLubyte opacity)
{
    CCLayerRGBA::setOpacity(opacity);
    updateColor();
}

// ---- CCLayerGradient --------------------------------------------------------------

CCLayerGradient::CCLayerGradient()
    : m_endColor(ccBLACK)
    , m_cStartOpacity(255)
    , m_cEndOpacity(255)
    , m_AlongVector(0, -1)
    , m_bCompressedInterpolation(true)
{
}

CCLayerGradient* CCLayerGradient::create()
{
    CCLayerGradient* layer = new CCLayerGradient();
    return autoreleasedOrDeleted(layer, layer->init());
}

CCLayerGradient* CCLayerGradient::create(const ccColor4B& start, const ccColor4B& end)
{
    CCLayerGradient* layer = new CCLayerGradient();
    return autoreleasedOrDeleted(layer, layer->initWithColor(start, end));
}

CCLayerGradient* CCLayerGradient::create(const ccColor4B& start, const ccColor4B& end, const CCPoint& v)
{
    CCLayerGradient* layer = new CCLayerGradient();
    return autoreleasedOrDeleted(layer, layer->initWithColor(start, end, v));
}

bool CCLayerGradient::init()
{
    return initWithColor(ccc4(0, 0, 0, 255), ccc4(0, 0, 0, 255));
}

bool CCLayerGradient::initWithColor(const ccColor4B& start, const ccColor4B& end)
{
    return initWithColor(start, end, CCPoint(0, -1));
}

bool CCLayerGradient::initWithColor(const ccColor4B& start, const ccColor4B& end, const CCPoint& v)
{
    m_endColor.r = end.r;
    m_endColor.g = end.g;
    m_endColor.b = end.b;
    // The end values and the start alpha are stored before CCLayerColor::initWithColor(), because
    // that call runs updateColor(), which reads them.
    m_cEndOpacity = end.a;
    m_cStartOpacity = start.a;
    m_AlongVector = v;
    m_bCompressedInterpolation = true;
    // The layer opacity starts at 255, so the start alpha is applied only through m_cStartOpacity
    // and is not applied twice.
    return CCLayerColor::initWithColor(ccc4(start.r, start.g, start.b, 255));
}

void CCLayerGradient::updateColor()
{
    CCLayerColor::updateColor();

    float h = ccpLength(m_AlongVector);
    // A zero vector has no direction, so the flat colour set just above is kept.
    if (h == 0) {
        return;
    }
    const float c = std::sqrt(2.0f);
    CCPoint u = CCPoint(m_AlongVector.x / h, m_AlongVector.y / h);
    // Compression stretches the direction so that the quad's extreme corners reach the full start
    // and end colours. For the vector (0, -1), it turns u into (0, -1.414), giving t = 0, 0, 1, 1.
    // Uncompressed, the same vector gives about 0.146 and 0.854.
    if (m_bCompressedInterpolation) {
        const float h2 = 1 / (std::fabs(u.x) + std::fabs(u.y));
        u = CCPoint(u.x * h2 * c, u.y * h2 * c);
    }
    const float opacityf = _displayedOpacity / 255.0f;
    const ccColor4F S = {_displayedColor.r / 255.0f, _displayedColor.g / 255.0f, _displayedColor.b / 255.0f,
                         m_cStartOpacity * opacityf / 255.0f};
    const ccColor4F E = {m_endColor.r / 255.0f, m_endColor.g / 255.0f, m_endColor.b / 255.0f,
                         m_cEndOpacity * opacityf / 255.0f};
    // Each t is corner i's weight of the start colour, in the vertex order set by
    // setContentSize(). With the default (0, -1), the top corners 2 and 3 get the start colour and
    // the bottom corners get the end colour.
    const float t[4] = {(c + u.x + u.y) / (2.0f * c), (c - u.x + u.y) / (2.0f * c), (c + u.x - u.y) / (2.0f * c),
                        (c - u.x - u.y) / (2.0f * c)};
    for (int i = 0; i < 4; ++i) {
        m_pSquareColors[i].r = E.r + (S.r - E.r) * t[i];
        m_pSquareColors[i].g = E.g + (S.g - E.g) * t[i];
        m_pSquareColors[i].b = E.b + (S.b - E.b) * t[i];
        m_pSquareColors[i].a = E.a + (S.a - E.a) * t[i];
    }
}

void CCLayerGradient::setEndColor(const ccColor3B& color)
{
    m_endColor = color;
    updateColor();
}

void CCLayerGradient::setStartOpacity(GLubyte opacity)
{
    m_cStartOpacity = opacity;
    updateColor();
}

void CCLayerGradient::setEndOpacity(GLubyte opacity)
{
    m_cEndOpacity = opacity;
    updateColor();
}

void CCLayerGradient::setVector(const CCPoint& vector)
{
    m_AlongVector = vector;
    updateColor();
}

void CCLayerGradient::setCompressedInterpolation(bool compressed)
{
    m_bCompressedInterpolation = compressed;
    updateColor();
}

// ---- CCLayerMultiplex -------------------------------------------------------------

CCLayerMultiplex::CCLayerMultiplex()
    : m_nEnabledLayer(0)
{
}

CCLayerMultiplex::~CCLayerMultiplex()
{
    // Slots emptied by switchToAndReleaseMe() hold null and are skipped by the safe release.
    for (CCLayer* layer : m_layers) {
        CC_SAFE_RELEASE(layer);
    }
}

CCLayerMultiplex* CCLayerMultiplex::create()
{
    CCLayerMultiplex* multiplex = new CCLayerMultiplex();
    return autoreleasedOrDeleted(multiplex, multiplex->init());
}

CCLayerMultiplex* CCLayerMultiplex::create(CCLayer* layer, ...)
{
    va_list args;
    // The layer list is terminated by a null pointer, which is why createWithLayer() passes
    // nullptr after its single layer.
    va_start(args, layer);
    CCLayerMultiplex* multiplex = new CCLayerMultiplex();
    const bool ok = multiplex->initWithLayers(layer, args);
    va_end(args);
    return autoreleasedOrDeleted(multiplex, ok);
}

CCLayerMultiplex* CCLayerMultiplex::createWithLayer(CCLayer* layer)
{
    return create(layer, nullptr);
}

CCLayerMultiplex* CCLayerMultiplex::createWithArray(CCArray* arrayOfLayers)
{
    CCLayerMultiplex* multiplex = new CCLayerMultiplex();
    return autoreleasedOrDeleted(multiplex, multiplex->initWithArray(arrayOfLayers));
}

bool CCLayerMultiplex::initWithLayers(CCLayer* layer, va_list params)
{
    if (layer == nullptr || !CCLayer::init()) {
        CCLog("CCLayerMultiplex: no layer to show");
        return false;
    }
    addLayer(layer);
    while (CCLayer* next = va_arg(params, CCLayer*)) {
        addLayer(next);
    }
    m_nEnabledLayer = 0;
    // The first layer passed in becomes index 0 and the child that is shown first.
    addChild(layer);
    return true;
}

bool CCLayerMultiplex::initWithArray(CCArray* arrayOfLayers)
{
    if (arrayOfLayers == nullptr || arrayOfLayers->count() == 0 || !CCLayer::init()) {
        CCLog("CCLayerMultiplex: no layer to show");
        return false;
    }
    CCObject* object = nullptr;
    CCARRAY_FOREACH(arrayOfLayers, object)
    {
        // Objects that are not CCLayer cast to null and addLayer() skips them, so index 0 is the
        // first real layer. If there are none, the check below fails.
        addLayer(dynamic_cast<CCLayer*>(object));
    }
    if (layerAt(0) == nullptr) {
        CCLog("CCLayerMultiplex: no layer to show");
        return false;
    }
    m_nEnabledLayer = 0;
    addChild(layerAt(0));
    return true;
}

void CCLayerMultiplex::addLayer(CCLayer* layer)
{
    // Each stored layer is retained once here, and that reference is released either in the
    // destructor or by switchToAndReleaseMe().
    if (layer) {
        layer->retain();
        m_layers.push_back(layer);
    }
}

bool CCLayerMultiplex::canSwitchTo(unsigned int n, const char* operation)
{
    if (layerAt(n) == nullptr) {
        CCLog("CCLayerMultiplex::%s: there is no layer %u to show", operation, n);
        return false;
    }
    return true;
}

void CCLayerMultiplex::switchTo(unsigned int n)
{
    if (!canSwitchTo(n, "switchTo")) {
        return;
    }
    if (CCLayer* shown = layerAt(m_nEnabledLayer)) {
        // Removing the current layer with cleanup stops its actions. Because the same index can be
        // passed in, switching to the layer already shown removes it and then adds it back.
        removeChild(shown, true);
    }
    m_nEnabledLayer = n;
    addChild(layerAt(n));
}

void CCLayerMultiplex::switchToAndReleaseMe(unsigned int n)
{
    if (!canSwitchTo(n, "switchToAndReleaseMe")) {
        return;
    }
    // Releasing the layer that is about to be shown would free it while it is still a child, so
    // that case is refused.
    if (n == m_nEnabledLayer) {
        CCLog("CCLayerMultiplex::switchToAndReleaseMe: layer %u is the one shown", n);
        return;
    }
    if (CCLayer* shown = layerAt(m_nEnabledLayer)) {
        removeChild(shown, true);
        shown->release();
        // The slot is set to null rather than erased, so the other layers keep their indices and
        // any later switch to this index is refused.
        m_layers[m_nEnabledLayer] = nullptr;
    }
    m_nEnabledLayer = n;
    addChild(layerAt(n));
}

} // namespace engine
