/*
 * Runs the overlay layer that sits above every screen and the services it offers them. Its init
 * registers server message handlers and schedules update, which each frame advances the paced
 * clock, restores released textures when asked, sends the heartbeat, runs pool and widget-cache
 * housekeeping, turns the screen when a new orientation was requested and refreshes the texture
 * statistics. The state that outlives one overlay (orientations, frame size, purchase guard,
 * timers) lives in overlayGlobals(), which the static UIHelperOverlayer entry points and
 * ImplHelperOverlayer share. The disconnect popup is a single instance reached through
 * DisconnectPopupView::s_open, which InstallOverlayServices hands to the network code.
 */
#include "Classes/scene/hoverlayer/ImplHelperOverlayer.h"

#include <algorithm>
#include <cstring>
#include <string>

#include <rapidjson/document.h>

#include "Classes/AppDelegate.h"
#include "Classes/CPActions.h"
#include "Classes/CPObjectPool.h"
#include "Classes/CPSprite.h"
#include "Classes/DPlayerData.h"
#include "Classes/ScriptEntryPoints.h"
#include "Classes/TemplateData.h"
#include "Classes/network/NetServices.h"
#include "Classes/network/ServerLink.h"
#include "Classes/protocol/AccountMessages.h"
#include "Classes/scene/hoverlayer/FuncAssemble.h"
#include "Classes/scene/hoverlayer/MainSceneHooks.h"
#include "Classes/scene/hoverlayer/PopupHelpTips.h"
#include "Classes/scene/hoverlayer/PopupMessageBox.h"
#include "Classes/scene/hoverlayer/PromptMessage.h"
#include "Classes/ui_custom/CCStaticRichText.h"
#include "Classes/ui_custom/CCTTFTextureManager.h"
#include "Classes/ui_custom/UICFunCounter.h"
#include "engine/CCDirector.h"
#include "engine/CCProtocols.h"
#include "engine/actions/CCActionEase.h"
#include "engine/actions/CCActionInterval.h"
#include "engine/layers_scenes_transitions_nodes/CCScene.h"
#include "engine/misc_nodes/CCRenderTexture.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/CCEGLView.h"
#include "engine/textures/CCTexture2D.h"
#include "extensions/studio/GUI/UIWidgets/UITextField.h"
#include "extensions/studio/Json/DictionaryHelper.h"
#include "extensions/studio/Reader/GUIReader.h"
#include "extensions/studio/Reader/SceneReader.h"
#include "extensions/studio/Trigger/ObjectFactory.h"
#include "extensions/studio/Action/UIActionManager.h"
#include "extensions/GUI/CCControlExtension/CCScale9Sprite.h"
#include "engine/sprite_nodes/CCSpriteFrameCache.h"
#include "extensions/studio/GUI/Layouts/UILayout.h"
#include "proj.linux/LocalPackages.h"
#include "proj.linux/PlatformBridge.h"
#include "extensions/studio/Json/JsonTextParser.h"

using namespace engine;
using namespace protocol::game_server;

namespace {

// The overlay's child that shows the texture statistics, when there is one.
constexpr int kStatisticsTag = 999;

// Degrees a rotation from one orientation (row) to another (column) turns.
const float kAngles[4][4] = {
    {0, -90, 180, 90},
    {90, 0, -90, 180},
    {180, 90, 0, -90},
    {-90, 180, 90, 0},
};

// Clamps into the rows and columns of kAngles: -1 gives 0 and 5 gives 3.
int clampOrientation(int o)
{
    return o < 0 ? 0 : (o > 3 ? 3 : o);
}

// The running scene drawn into a sprite (flipped, as render textures are),
// or null when it can not be drawn.
CPSprite* captureRunningScene()
{
    CCDirector* director = CCDirector::sharedDirector();
    CCScene* scene = director ? director->getRunningScene() : nullptr;
    if (!scene)
        return nullptr;
    // The texture is as big as the visible area, cut to whole pixels.
    const CCSize size = director->getVisibleSize();
    CCRenderTexture* texture = CCRenderTexture::create(static_cast<int>(size.width), static_cast<int>(size.height),
                                                       kCCTexture2DPixelFormat_RGBA8888, 0x88F0);
    if (!texture)
        return nullptr;
    texture->beginWithClear(0, 0, 0, 0);
    scene->visit();
    texture->end();
    CCTexture2D* picture = texture->getSprite() ? texture->getSprite()->getTexture() : nullptr;
    CPSprite* sprite = picture ? CPSprite::createWithTexture(picture) : nullptr;
    if (!sprite)
        return nullptr;
    // The flip undoes the upside-down picture a render texture holds.
    sprite->setFlipY(true);
    sprite->setScale(0.999f);
    sprite->setCascadeOpacityEnabled(true);
    picture->setAntiAliasTexParameters();
    return sprite;
}

// The disconnect popup's look: a plate with a rich-text line in a frame.
class DisconnectPopupView : public UILayerEx::UIPopupLayer {
    // The popup is set up only with its text.
    using UIPopupLayer::init;

public:
    // The one popup on screen, or null; it does not own the view, and the destructor clears it.
    static DisconnectPopupView* s_open;

    static void open(const std::string& text)
    {
        // A second notice while one is open only swaps the text, so at most one popup exists.
        if (s_open) {
            s_open->setText(text);
            return;
        }
        UILayerEx* owner = UIHelperOverlayer::sharedLayerEx();
        if (!owner) {
            CCLog("disconnect notice not shown (no overlay): %s", text.c_str());
            return;
        }
        DisconnectPopupView* view = new DisconnectPopupView();
        if (!view->init(text)) {
            delete view;
            return;
        }
        // The release balances the new; from here the view lives only while something else holds
        // it.
        view->doModle(owner);
        view->release();
        s_open = view;
    }

    static void closeOpen()
    {
        DisconnectPopupView* view = s_open;
        if (!view)
            return;
        // Cleared before closing, so an open() during the close builds a new popup.
        s_open = nullptr;
        UILayerEx* owner = view->GetRootLayer();
        UIPopupLayer* head = owner ? owner->GetPopupStack() : nullptr;
        if (head && head != view) {
            // Only the head of a chain closes; closing it at once takes the
            // dialogs below it, this popup among them.
            CCLog("disconnect popup: closing the dialogs opened above it too");
            head->close(true, true);
            return;
        }
        view->close(true, true);
    }

    ~DisconnectPopupView() override
    {
        if (s_open == this)
            s_open = nullptr;
    }

    bool init(const std::string& text)
    {
        if (!UIPopupLayer::init())
            return false;
        gui::Layout* plate = gui::Layout::create();
        // The 350x150 plate is moved by half its size so its centre sits on the layer's origin;
        // (175, 75) below is the plate's centre.
        plate->setSize(CCSize(350, 150));
        plate->setBackGroundImage("imgs/img_plate_13.jpg");
        plate->setPosition(CCPoint(-175, -75));
        addChild(plate);
        m_label = CCStaticRichText::createWithString("", "simhei", 25);
        if (!m_label)
            return false;
        m_label->setMaxLineWidth(320);
        m_label->setString(text);
        m_label->setPosition(CCPoint(175, 75));
        // Loads the atlas that the two frame sprites are taken from; without it the frames can not
        // be made and only the plate and text show.
        CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile("widgets/widgets.plist");
        const CCSize labelSize = m_label->getContentSize();
        extension::CCScale9Sprite* outer =
            extension::CCScale9Sprite::createWithSpriteFrameName("f9_img_03.png", CCRect(15, 15, 1, 1));
        extension::CCScale9Sprite* inner =
            extension::CCScale9Sprite::createWithSpriteFrameName("f9_img_02.png", CCRect(7, 7, 1, 1));
        if (outer && inner) {
            // The frames grow with the text: a 320x50 label gives an inner frame of 352x85 and an
            // outer one of 382x115.
            const CCSize innerSize(labelSize.width * 1.1f, labelSize.height * 1.1f + 30);
            inner->setContentSize(innerSize);
            outer->setContentSize(CCSize(innerSize.width + 30, innerSize.height + 30));
            inner->setPosition(CCPoint(outer->getContentSize().width / 2, outer->getContentSize().height / 2));
            outer->addChild(inner);
            outer->setPosition(CCPoint(175, 75));
            plate->addNode(outer, 10, -11);
        }
        // The label goes above the frames (z 11 over 10).
        plate->addNode(m_label, 11, -1);
        return true;
    }

    void setText(const std::string& text)
    {
        if (m_label)
            m_label->setString(text);
    }
    const std::string& text() const
    {
        // A static empty string keeps the returned reference valid when there is no label.
        static const std::string none;
        return m_label ? m_label->getString() : none;
    }

private:
    CCStaticRichText* m_label = nullptr;
};

DisconnectPopupView* DisconnectPopupView::s_open = nullptr;

// The target of the back-key boxes. A box holds its target while it lives;
// a separate object keeps the overlay itself out of that.
class BackKeyTarget : public CCObject {
public:
    // Returned autoreleased; a message box that keeps it holds it for as long as the box lives.
    static BackKeyTarget* create()
    {
        BackKeyTarget* t = new BackKeyTarget();
        t->autorelease();
        return t;
    }
    void BackToLogin()
    {
        // Each handler goes through the current overlay, so a press after the overlay is gone does
        // nothing.
        if (ImplHelperOverlayer* overlay = ImplHelperOverlayer::sharedImplOverlayer())
            overlay->BackToLogin();
    }
    void Quit()
    {
        if (ImplHelperOverlayer* overlay = ImplHelperOverlayer::sharedImplOverlayer())
            overlay->Quit();
    }
    void QuitCancel()
    {
        if (ImplHelperOverlayer* overlay = ImplHelperOverlayer::sharedImplOverlayer())
            overlay->QuitCancel();
    }
};

std::string tableString(const char* key)
{
    CCString* text = TemplateData::Instance()->GetString(key);
    // A missing key gives an empty string, not null.
    return text ? text->getCString() : std::string();
}

} // namespace

// ---- UIHelperOverlayer statics that need the implementation ----------------------

void UIHelperOverlayer::CaptureAndFadeOut(float seconds)
{
    ImplHelperOverlayer* overlay = ImplHelperOverlayer::sharedImplOverlayer();
    OverlayGlobals& g = overlayGlobals();
    // Without an overlay the time is 0, so a capture runs only while captureUntil is not above 0.
    const float now = overlay ? overlay->getRunningTime() : 0;
    if (now < g.captureUntil)
        return;
    // The guard is set before the capture, so a failed capture also blocks new ones for the given
    // seconds.
    g.captureUntil = now + seconds;
    CPSprite* sprite = captureRunningScene();
    CCScene* scene = CCDirector::sharedDirector()->getRunningScene();
    if (!sprite || !scene)
        return;
    const CCPoint origin = CCDirector::sharedDirector()->getVisibleOrigin();
    const CCSize size = CCDirector::sharedDirector()->getVisibleSize();
    sprite->setPosition(CCPoint(origin.x + size.width / 2, origin.y + size.height / 2));
    sprite->runAction(CPSequence::create(CPFadeOut::create(seconds), CPRemoveSelf::create(true), nullptr));
    // Shown above the scene's other children at z 999 and removed when the fade ends.
    scene->addChild(sprite, 999);
}

bool UIHelperOverlayer::EnableRotation(bool on)
{
    overlayGlobals().rotationEnabled = on;
    setScreenRotationEnabled(on);
    return true;
}

void UIHelperOverlayer::SetNewDeviceOrientation(ScreenOrientation orientation)
{
    SetNewDeviceOrientation(static_cast<int>(orientation));
}

void UIHelperOverlayer::SetNewDeviceOrientation(int orientation)
{
    // Only records the request; update() sees it differ from the current orientation and calls
    // rotate().
    overlayGlobals().requestedOrientation = static_cast<ScreenOrientation>(clampOrientation(orientation));
    CCLog("ImplHelperOverlayer::SetNewDeviceOrientation");
}

void UIHelperOverlayer::showPayView(unsigned int amount, const char* productId)
{
    OverlayGlobals& g = overlayGlobals();
    // Once the paced clock passes the guard a stuck purchase flag is dropped: a request at 100 s
    // blocks others until after 105 s unless the server answers first.
    if (g.pacedTime > g.purchaseGuardUntil)
        g.purchaseBusy = false;
    if (!productId || g.purchaseBusy)
        return;
    g.purchaseGuardUntil = static_cast<float>(g.pacedTime + 5);
    g.purchaseBusy = true;
    C2S_QueryCharge query;
    query.amount = amount;
    query.productInfo = productId;
    g_SendMsg(&query);
}

void UIHelperOverlayer::ShowHelpTips(CCObject* sender)
{
    gui::Widget* widget = dynamic_cast<gui::Widget*>(sender);
    if (!widget)
        return;
    std::string layout;
    // The help key is "layout:widget" in lower case, the "_h" variant folded into the base name:
    // widget "btn_help" in layout "bag_h" gives "bag:btn_help". Without a layout name the parent
    // widget's name stands in.
    if (const char* name = FuncAssemble::singleton()->GetRootWidgetJsonameFromSubWidget(widget)) {
        layout = name;
        if (layout.size() >= 2 && layout.compare(layout.size() - 2, 2, "_h") == 0)
            layout.resize(layout.size() - 2);
    } else if (gui::Widget* parent = dynamic_cast<gui::Widget*>(widget->getParent())) {
        layout = parent->getName();
    }
    std::string key = layout + ":" + widget->getName();
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    PopupHelpTips::ShowHelpTips(key);
}

// ---- ImplHelperOverlayer -----------------------------------------------------------

std::function<long long()>& ImplHelperOverlayer::wallClock()
{
    // Empty unless something installs a clock; update() then uses std::time for the heartbeat.
    static std::function<long long()> clock;
    return clock;
}

ImplHelperOverlayer::~ImplHelperOverlayer()
{
    OverlayGlobals* g = existingOverlayGlobals();
    if (g) {
        // Cleared before the teardown so that sharedImplOverlayer() finds no overlay while the
        // disconnect runs; closing marks the teardown for the duration.
        if (g->overlay == this)
            g->overlay = nullptr;
        g->closing = true;
    }
    if (m_registered) {
        // Only handlers that init actually registered are removed.
        if (ServerLink* link = ServerLink::instance())
            link->UnregAllMsgDelegate(this);
    }
    // The UI goes with the overlay. The close notice that the disconnect
    // dispatches, and any popup or box its handlers ask for, find no
    // overlay: nothing is made that the teardown below would not free.
    g_Disconnect();
    FuncAssemble::purge();
    ClearCPObjectPool();
    extension::SceneReader::purge();
    extension::GUIReader::purge();
    extension::ActionManager::purge();
    CCTTFTextureManager::releaseTTFTextureManager();
    extension::ObjectFactory::destroyInstance();
    // The popup was freed with the UI; only the pointer is dropped, the view is not touched.
    DisconnectPopupView::s_open = nullptr;
    if (g)
        g->closing = false;
}

ImplHelperOverlayer* ImplHelperOverlayer::sharedImplOverlayer()
{
    OverlayGlobals* g = existingOverlayGlobals();
    // Null before the globals exist or when no overlay is set.
    return g ? g->overlay : nullptr;
}

void ImplHelperOverlayer::markNeedRestore()
{
    overlayGlobals().restoreFlag = true;
}

bool ImplHelperOverlayer::inViewPort(CCNode* node)
{
    return NodeInViewPort(node);
}

bool ImplHelperOverlayer::init()
{
    if (!gui::TouchGroup::init())
        return false;
    // The message handlers are registered only when a server link exists; m_registered tells the
    // destructor whether to unregister.
    setInitialized();
    if (ServerLink* link = ServerLink::instance()) {
        link->RegMsgDelegate(S2C_JsonMsg::kMsgId, this, msgdispatch_selector(ImplHelperOverlayer::OnRecvMsgJson));
        link->RegMsgDelegate(10, this, msgdispatch_selector(ImplHelperOverlayer::OnRecvMsgPromptMessage));
        link->RegMsgDelegate(S2C_QueryCharge::kMsgId, this, msgdispatch_selector(ImplHelperOverlayer::OnRecvQueryCharge));
        link->RegMsgDelegate(S2C_OnCurrencyChange::kMsgId, this,
                             msgdispatch_selector(ImplHelperOverlayer::OnRecvCurrencyChange));
        m_registered = true;
    } else {
        CCLog("overlay: no server link yet; server prompts, recharge and currency notices are not handled");
    }
    m_runningTime = 0;
    m_ownTouch = false;
    CCDirector* director = CCDirector::sharedDirector();
    if (director)
        setContentSize(director->getVisibleSize());
    setKeypadEnabled(true);
    // A priority of -99 puts the overlay ahead of ordinary touch layers in the one-by-one touch
    // queue.
    setTouchPriority(-99);
    setTouchEnabled(true);
    setTouchMode(kCCTouchesOneByOne);

    OverlayGlobals& g = overlayGlobals();
    const int startDirection = AppDelegate::getScrdir();
    if (director && director->getOpenGLView()) {
        const CCSize frame = director->getOpenGLView()->getFrameSize();
        // The frame is kept in portrait terms: starting in orientation 1 or 3 with a 960x640 frame
        // stores width 640 and height 960, which rotate() swaps back for landscape.
        const bool landscapeStart = startDirection == 1 || startDirection == 3;
        g.portraitFrameWidth = static_cast<int>(landscapeStart ? frame.height : frame.width);
        g.portraitFrameHeight = static_cast<int>(landscapeStart ? frame.width : frame.height);
    }
    g.currentOrientation = static_cast<ScreenOrientation>(startDirection);
    // An unset request takes the start orientation, so the first update does not rotate; a request
    // made before init is kept and acted on.
    if (g.requestedOrientation == SCREENT_INIT)
        g.requestedOrientation = g.currentOrientation;
    g.rotationEnabled = true;
    if (gui::Widget* root = getRootWidget())
        root->setZOrder(1);
    // Any earlier update schedule is removed before adding one.
    unscheduleUpdate();
    scheduleUpdate();
    return true;
}

void ImplHelperOverlayer::update(float dt)
{
    OverlayGlobals& g = overlayGlobals();
    g.pacedTime += dt;

    // A requested restore runs once: it rebuilds released textures in the running scene and the
    // counters, then logs the totals.
    if (g.restoreFlag) {
        g.restoreFlag = false;
        if (CCScene* scene = CCDirector::sharedDirector()->getRunningScene())
            TraverseRestore(scene);
        UICFunCounter::RestoreAll();
        CCLog("finaly restore texSize=%d texCount=%d", static_cast<int>(CCTexture2D::getTexSize()),
              CCTexture2D::getTexCount());
    }

    // Heartbeat: the unsigned difference is huge when the clock went back.
    const long long now = wallClock() ? wallClock()() : static_cast<long long>(std::time(nullptr));
    // Pings when kPingInterval has passed since the last one; if the clock went back, the wrapped
    // difference makes it ping at once.
    if (static_cast<unsigned long long>(now) - g.lastPing >= kPingInterval) {
        g.lastPing = static_cast<unsigned long long>(now);
        C2S_Ping ping;
        ping.counter = g.pingSequence;
        // The demo-map flag is cleared for the send and restored right after.
        const bool demo = g_GetInDemoMap();
        g_SetInDemoMap(false);
        g_SendMsg(&ping);
        g_SetInDemoMap(demo);
        ++g.pingSequence;
    }

    UpdateCPObjectPool();
    FuncAssemble::singleton()->UpdateWidgetCache();

    // Rotation comes after the widget-cache housekeeping within the frame.
    if (g.currentOrientation != g.requestedOrientation)
        rotate();

    m_runningTime += dt;
    refreshStatistics();
}

void ImplHelperOverlayer::rotate()
{
    OverlayGlobals& g = overlayGlobals();
    // Both values are clamped before they index kAngles; the current orientation is taken as the
    // target even when no turn follows.
    g.currentOrientation = static_cast<ScreenOrientation>(clampOrientation(g.currentOrientation));
    g.requestedOrientation = static_cast<ScreenOrientation>(clampOrientation(g.requestedOrientation));
    const int from = g.currentOrientation, to = g.requestedOrientation;
    g.currentOrientation = g.requestedOrientation;
    if (from == to)
        return;

    CCDirector* director = CCDirector::sharedDirector();
    CCScene* running = director->getRunningScene();
    // The captured picture and the parent both start turned and ease back: going from 0 to 1 the
    // angle is -90, the picture starts at 180 and ends at 90 while the parent starts at -90 and
    // eases to 0.
    const float angle = kAngles[from][to];

    CCNode* holder = nullptr;
    if (CPSprite* sprite = captureRunningScene()) {
        holder = CCNode::create();
        holder->addChild(sprite);
        sprite->setPosition(CCPoint(0, 0));
        sprite->runAction(CPSequence::create(CPFadeOut::create(0.5f), CPRemoveSelf::create(true), nullptr));
        // The holder outlives its picture's half-second fade only until the same moment and then
        // removes itself.
        holder->runAction(CPSequence::create(CPDelayTime::create(0.5f), CPRemoveSelf::create(true), nullptr));
        // A half turn is handled apart, as -2 * 180 would start the picture a full turn round.
        if (angle == 180) {
            sprite->setRotation(0);
            sprite->runAction(CCEaseExponentialOut::create(CPRotateTo::create(0.5f, 180)));
        } else {
            sprite->setRotation(-2 * angle);
            sprite->runAction(CCEaseExponentialOut::create(CPRotateTo::create(0.5f, -angle)));
        }
        if (running)
            running->addChild(holder, 999);
    }

    // The window turns: width and height swap for the new orientation.
    CCEGLView* view = director->getOpenGLView();
    // Odd orientations are landscape and use a 960x640 design size; even ones use 640x960.
    const bool landscape = to % 2 == 1;
    CCSize design = landscape ? CCSize(960, 640) : CCSize(640, 960);
    if (view) {
        if (landscape)
            view->setFrameSize(static_cast<float>(g.portraitFrameHeight), static_cast<float>(g.portraitFrameWidth));
        else
            view->setFrameSize(static_cast<float>(g.portraitFrameWidth), static_cast<float>(g.portraitFrameHeight));
        view->setDesignResolutionSize(design.width, design.height, kResolutionShowAll);
    }
    director->OnChangeDeviceOrientation();

    if (CCNode* parent = getParent()) {
        parent->setContentSize(design);
        parent->setAnchorPoint(CCPoint(0.5f, 0.5f));
        parent->stopAllActions();
        parent->setRotation(angle);
        parent->runAction(CCEaseExponentialOut::create(CPRotateTo::create(0.5f, 0)));
    }
    // Positioned after the view change so it is centred on the new visible area.
    if (holder) {
        const CCPoint origin = director->getVisibleOrigin();
        const CCSize size = director->getVisibleSize();
        holder->setPosition(CCPoint(origin.x + size.width / 2, origin.y + size.height / 2));
    }
    if (running) {
        // Every node of the running scene is offered the new orientation.
        OrientChangeFunctor notify(g.requestedOrientation);
        TraverseAll(running, notify);
    }
}

void ImplHelperOverlayer::refreshStatistics()
{
    OverlayGlobals& g = overlayGlobals();
    CCNode* child = getChildByTag(kStatisticsTag);
    if (AppDelegate::getShowDisplayStats()) {
        // Updated at most about once per second of overlay running time; only a rich-text child at
        // kStatisticsTag is filled in, with the byte count in kilobytes (5242880 bytes show as
        // 5120k).
        if (m_runningTime - g.statisticsTime > 1.0) {
            g.statisticsTime = m_runningTime;
            if (CCStaticRichText* text = dynamic_cast<CCStaticRichText*>(child)) {
                char buf[96];
                std::snprintf(buf, sizeof buf, "curTexSize=%dk\ncurTexCount=%d",
                              static_cast<int>(CCTexture2D::getTexSize() >> 10), CCTexture2D::getTexCount());
                text->setString(buf);
                text->setVisible(true);
            }
        }
    } else if (g.statisticsTime != 0) {
        // Turning the statistics off hides the child once; the zero time keeps this branch from
        // repeating every frame.
        g.statisticsTime = 0;
        if (child)
            child->setVisible(false);
    }
}

// ---- Touches and keys ----------------------------------------------------------------

bool ImplHelperOverlayer::ccTouchBegan(CCTouch* touch, CCEvent* event)
{
    // Any touch first ends text input; the global is cleared before the detach.
    if (g_activeTextField) {
        gui::UICCTextField* field = g_activeTextField;
        g_activeTextField = nullptr;
        field->detachWithIME();
    }
    // Remembered so that ccTouchEnded forwards only touches the group claimed.
    m_ownTouch = gui::TouchGroup::ccTouchBegan(touch, event);
    return m_ownTouch;
}

void ImplHelperOverlayer::ccTouchMoved(CCTouch* touch, CCEvent* event)
{
    gui::TouchGroup::ccTouchMoved(touch, event);
}

void ImplHelperOverlayer::ccTouchEnded(CCTouch* touch, CCEvent* event)
{
    if (!m_ownTouch)
        return;
    gui::TouchGroup::ccTouchEnded(touch, event);
}

void ImplHelperOverlayer::keyBackClicked()
{
    // On the main scene the back key offers a return to login with no cancel handler; elsewhere it
    // offers to quit.
    if (mainscene::SceneMainExists()) {
        ShowMessage(tableString("SD_BackToLogin").c_str(), BackKeyTarget::create(),
                    static_cast<SEL_CallFunc>(&BackKeyTarget::BackToLogin), MBT_OKCANCEL,
                    static_cast<SEL_CallFunc>(nullptr));
        return;
    }
    // The keypad stays off while the quit box is up; Quit and QuitCancel turn it back on.
    setKeypadEnabled(false);
    ShowMessage(tableString("SD_QuitTips").c_str(), BackKeyTarget::create(),
                static_cast<SEL_CallFunc>(&BackKeyTarget::Quit), MBT_OKCANCEL,
                static_cast<SEL_CallFunc>(&BackKeyTarget::QuitCancel));
}

void ImplHelperOverlayer::BackToLogin()
{
    AppDelegate::ReturnToLogin();
}

void ImplHelperOverlayer::Quit()
{
    showExitView();
    setKeypadEnabled(true);
}

void ImplHelperOverlayer::QuitCancel()
{
    setKeypadEnabled(true);
}

void ImplHelperOverlayer::keyMenuClicked()
{
    showUserCenter();
    OverlayGlobals& g = overlayGlobals();
    const float now = static_cast<float>(GetGameTime());
    CCDirector* director = CCDirector::sharedDirector();
    // Menu presses are counted in a window that opens on the first press after a 2 s gap and does
    // not slide; that press only resets the count and turns both displays off. Presses 4 and 5
    // inside the window turn on the engine's stats, press 6 also the overlay's texture statistics.
    if (now - g.menuKeyWindowStart > 2.0f) {
        g.menuKeyWindowStart = now;
        g.menuKeyCount = 0;
        director->setDisplayStats(false);
        AppDelegate::setShowDisplayStats(false);
        return;
    }
    ++g.menuKeyCount;
    if (g.menuKeyCount > 3)
        director->setDisplayStats(true);
    if (g.menuKeyCount >= 6)
        AppDelegate::setShowDisplayStats(true);
}

// ---- Server messages -----------------------------------------------------------------

void ImplHelperOverlayer::OnRecvMsgJson(MsgDispatcher::MsgData& msg)
{
    S2C_JsonMsg json;
    msg.GetMsg(json);
    // Scripts see the text first; only what they decline is tried as a recharge notice.
    if (offerJsonTextToScripts(json.json)) {
        msg.SetHandled();
        return;
    }
    if (HandleChargeNotifyText(json.json))
        msg.SetHandled();
}

bool HandleChargeNotifyText(const std::string& text)
{
    rapidjson::Document doc;
    if (!extension::parseJsonText(doc, text, "server notice") || !doc.IsObject())
        return false;  // not ours: later handlers and the scripts have it
    extension::DictionaryHelper* helper = extension::DictionaryHelper::shareHelper();
    const char* ptype = helper->getStringValue_json(doc, "ptype");
    if (!ptype || std::strcmp(ptype, "ChargeNotify") != 0)
        return false;
    const extension::JsonValue& data = helper->getSubDictionary_json(doc, "data");
    int amount = helper->getIntValue_json(data, "amount");
    const int realAmount = helper->getIntValue_json(data, "realAmount");
    const char* orderId = helper->getStringValue_json(data, "orderId", "");
    // A recharge notice without order id or amount still counts as handled, so it goes no further.
    if (!*orderId || amount == 0) {
        CCLog("recharge notice without order id or amount; nothing reported");
        return true;
    }
    // The amount is reported divided by ten, an amount of 650 gives 65, while realAmount goes
    // through as received.
    amount /= 10;
    // Orders whose id starts with "gm_" are reported with platform "GM" and skip onOrderSucceeded.
    const bool gm = std::strncmp(orderId, "gm_", 3) == 0;
    const std::string platform = gm ? "GM" : getPlatformStr();
    LocalAnalytics::record("onChargeRequest", std::string(orderId) + "|钻石|" + std::to_string(amount) + "|CNY|" +
                                                  std::to_string(realAmount) + "|" + platform);
    LocalAnalytics::record("onChargeSuccess", orderId);
    if (!gm) {
        DPlayerData* player = DPlayerData::GetInstance();
        onOrderSucceeded(orderId, amount, realAmount, player ? static_cast<int>(player->GetCristal()) : 0);
    }
    return true;
}

void ImplHelperOverlayer::OnRecvMsgPromptMessage(MsgDispatcher::MsgData& msg)
{
    HandlePromptMessage(msg);
}

void ImplHelperOverlayer::OnRecvQueryCharge(MsgDispatcher::MsgData& msg)
{
    // Any reply ends the purchase guard of showPayView, even one with a zero amount that shows
    // nothing.
    overlayGlobals().purchaseBusy = false;
    S2C_QueryCharge query;
    msg.GetMsg(query);
    if (query.amount == 0)
        return;
    // The bridge takes the three texts third, first, second: in the store
    // build the first one names the store's product.
    ::showPayView(static_cast<int>(query.amount), static_cast<unsigned int>(query.roleId),
                  static_cast<unsigned int>(query.roleId >> 32), query.chargeUrl.c_str(), query.roleName.c_str(),
                  query.callbackInfo.c_str());
}

void ImplHelperOverlayer::OnRecvCurrencyChange(MsgDispatcher::MsgData& msg)
{
    S2C_OnCurrencyChange change;
    msg.GetMsg(change);
    const std::string bound = "[绑定]";
    // Types 0 and 2 are logged as rewards ("amount|reason"), 1 and 3 as purchases
    // ("reason|1|amount"); 2 and 3 put the marker text before the reason. Other types are not
    // logged.
    switch (change.changeType) {
    case 0:
    case 2:
        LocalAnalytics::record("onReward", std::to_string(change.amount) + "|" +
                                               (change.changeType == 2 ? bound : std::string()) + change.reason);
        break;
    case 1:
    case 3:
        LocalAnalytics::record("onPurchase", (change.changeType == 3 ? bound : std::string()) + change.reason +
                                                 "|1|" + std::to_string(change.amount));
        break;
    default:
        break;
    }
}

// ---- Notices from screens ----------------------------------------------------------

void ImplHelperOverlayer::OnChangeDeviceOrientation(ScreenOrientation)
{
    // The overlay's own running actions are stopped on a turn.
    stopAllActions();
}

ScreenOrientation ImplHelperOverlayer::GetCurDeviceOrientation()
{
    return overlayGlobals().currentOrientation;
}

void ImplHelperOverlayer::OnUIActiveNotify(CCNode*, bool) {}

void ImplHelperOverlayer::OnUISpecialNotify(const std::string&, const std::string&) {}

void OrientChangeFunctor::operator()(CCCopying* node)
{
    RotatableProtocol* screen = dynamic_cast<RotatableProtocol*>(node);
    if (!screen)
        return;
    // The screens are ExVersion<T> of a few engine classes; each knows
    // whether it is on stage and its last orientation.
    auto apply = [&](auto* ex) {
        // Returns false, so the next type is tried, when the node is not of this type or already
        // has the orientation.
        if (!ex || ex->getLastOrientation() == m_orientation)
            return false;
        // Only screens on stage are told and updated; others keep their last orientation.
        if (ex->isEntered()) {
            screen->OnChangeDeviceOrientation(m_orientation);
            ex->setLastOrientation(m_orientation);
        }
        return true;
    };
    if (apply(dynamic_cast<ExVersion<gui::TouchGroup>*>(node)))
        return;
    if (apply(dynamic_cast<ExVersion<gui::Widget>*>(node)))
        return;
    apply(dynamic_cast<ExVersion<CCLayer>*>(node));
}

// ---- Services ------------------------------------------------------------------------

void InstallOverlayServices()
{
    // Wires the network code and the app delegate to the overlay's clock, disconnect popup, font
    // reload and orientation request.
    NetServices& net = netServices();
    net.gameTime = [] { return UIHelperOverlayer::GetGameTime(); };
    net.openDisconnectPopup = [](const std::string& text) { DisconnectPopupView::open(text); };
    net.setDisconnectPopupText = [](const std::string& text) {
        if (DisconnectPopupView::s_open)
            DisconnectPopupView::s_open->setText(text);
    };
    net.closeDisconnectPopup = [] { DisconnectPopupView::closeOpen(); };
    AppDelegate::hooks().reloadFontTexture = [] { CCTTFTextureManager::reloadFontTexture(); };
    AppDelegate::hooks().setNewDeviceOrientation = [](int orientation) {
        UIHelperOverlayer::SetNewDeviceOrientation(orientation);
    };
}

std::string OverlayDisconnectPopupText()
{
    // Empty when no disconnect popup is open.
    return DisconnectPopupView::s_open ? DisconnectPopupView::s_open->text() : std::string();
}
