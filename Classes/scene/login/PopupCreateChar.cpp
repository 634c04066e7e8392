/*
 * Builds the character-creation screen and the popup that hosts it. UILayerCreatePlayer loads the
 * "choose-job" layout for the current orientation, wires six role buttons, the name field, the
 * start button and the random-name button, and preselects a role. Picking a role sets m_sex and
 * m_race from the digit at the end of the button's name and swaps the job icons, with an animation
 * after the first pick. Start sends C2S_CreateChar with those values. The random-name button sends
 * a message and stays disabled until a message-73 reply with kRandomName result supplies a new
 * name.
 */
#include "Classes/scene/login/PopupCreateChar.h"

#include <cstdio>
#include <cstdlib>

#include "Classes/AppDelegate.h"
#include "Classes/CPActions.h"
#include "Classes/TemplateData.h"
#include "Classes/network/ServerLink.h"
#include "Classes/protocol/AccountMessages.h"
#include "Classes/protocol/ArenaMessages.h"
#include "Classes/scene/login/SceneLogin.h"
#include "Classes/scene/hoverlayer/FuncAssemble.h"
#include "Classes/scene/hoverlayer/PopupMessageBox.h"
#include "Classes/scene/hoverlayer/UIHelperOverlayer.h"
#include "extensions/studio/GUI/UIWidgets/UIButton.h"
#include "extensions/studio/GUI/UIWidgets/UIImageView.h"
#include "extensions/studio/GUI/UIWidgets/UITextField.h"

using engine::CCLog;
using engine::gui::TouchEventType;
using engine::gui::Widget;

namespace {

Widget* find(Widget* root, const char* name)
{
    // A null root yields null, so every lookup below tolerates a layout that failed to load.
    return root ? UIHelperOverlayer::seekWidgetByName(root, name).get() : nullptr;
}

// Casts a member handler to the FuncAssemble touch-callback type that RegTouchEvent takes.
FuncAssemble::SEL_Touch touch(void (UILayerCreatePlayer::*fn)(engine::CCObject*, TouchEventType))
{
    return static_cast<FuncAssemble::SEL_Touch>(fn);
}

} // namespace

// --- The dialog ----------------------------------------------------------------------

void PopupCreateChar::Show(UILayerEx* owner, std::string name)
{
    auto* dialog = new PopupCreateChar();
    if (!dialog->init(std::move(name))) {
        delete dialog;
        return;
    }
    dialog->doModle(owner);
    dialog->release();
}

bool PopupCreateChar::init(std::string name)
{
    if (!UIPopupLayer::init()) return false;
    // The screen is created with number 0 and the given name, which fills the name field once the
    // layout loads.
    m_layer = UILayerCreatePlayer::create(0, std::move(name));
    if (!m_layer) return false;
    m_layer->setAnchorPoint(engine::CCPoint(0, 0));
    const engine::CCSize size = m_layer->getContentSize();
    // The anchor at (0, 0) with a position of minus half the size centres the screen on the
    // popup's origin.
    m_layer->setPosition(engine::CCPoint(-size.width / 2, -size.height / 2));
    addChild(m_layer);
    return true;
}

// --- The screen ----------------------------------------------------------------------

UILayerCreatePlayer::~UILayerCreatePlayer() = default;

UILayerCreatePlayer* UILayerCreatePlayer::create()
{
    auto* layer = new UILayerCreatePlayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

UILayerCreatePlayer* UILayerCreatePlayer::create(unsigned short number, std::string name)
{
    UILayerCreatePlayer* layer = create();
    if (layer) {
        // Name and number are set after init, which means before onEnter loads the layout and
        // fills the field from m_name.
        layer->m_name = std::move(name);
        layer->m_number = number;
    }
    return layer;
}

bool UILayerCreatePlayer::init()
{
    if (!ExVersion<Widget>::init()) return false;
    m_root = nullptr;
    m_selected = nullptr;
    return true;
}

void UILayerCreatePlayer::onEnter()
{
    ExVersion<Widget>::onEnter();
    // Before the overlay knows an orientation, the application's stands.
    if (!m_root) OnChangeDeviceOrientation(SCREENT_INIT);
    // The message-73 handler is registered here and removed in onExit, so replies arrive only
    // while the screen is in the scene.
    if (MsgDispatcher* d = GetMsgDispatcher())
        d->RegMsgDelegate(73, this, msgdispatch_selector(UILayerCreatePlayer::OnRecvMsgArenaChallenge));
}

void UILayerCreatePlayer::onExit()
{
    if (MsgDispatcher* d = GetMsgDispatcher()) d->UnregAllMsgDelegate(this);
    ExVersion<Widget>::onExit();
}

void UILayerCreatePlayer::OnChangeDeviceOrientation(ScreenOrientation orientation)
{
    // The overlay's current orientation is used first, then the application's screen direction.
    if (orientation == SCREENT_INIT) orientation = exversion::currentOrientation();
    if (orientation == SCREENT_INIT) orientation = static_cast<ScreenOrientation>(AppDelegate::getScrdir());
    Widget* old = m_root;
    // The old root is removed only after a new layout loads, so a failed load keeps the screen
    // that was showing.
    if (SceneLogin::LoadNewWidgetByScreenOrientation(orientation, m_root, "choose-job")) {
        if (old) removeChild(old, true);
        addChild(m_root);
        // The old buttons left with the old root, so no selection carries over.
        m_selected = nullptr;
        // rand() % 5 gives 0 to 4, so btn_05 is never the starting choice.
        const int k = std::rand() % 5; // never the last role at first
        FuncAssemble* hub = FuncAssemble::singleton();
        for (int i = 0; i < 6; ++i) {
            char name[24];
            // The names run btn_00 to btn_05; SelectTarget reads the role from the last digit.
            std::snprintf(name, sizeof name, "btn_0%d", i);
            Widget* button = find(m_root, name);
            if (!button) {
                CCLog("choose-job: the layout has no %s; that role can not be chosen", name);
                continue;
            }
            if (i == k) SelectTarget(button);
            button->setTouchEnabled(true);
            hub->RegTouchEvent(button, this, touch(&UILayerCreatePlayer::OnRoleClick));
        }
        if (auto* field = dynamic_cast<engine::gui::TextField*>(find(m_root, "txt_srjsmc"))) {
            field->setMaxLengthEnabled(true);
            // The name field accepts at most 10 characters.
            field->setMaxLength(10);
            // Touches go to the field's parent, which opens the keyboard through OnTouchInput.
            if (auto* parent = dynamic_cast<Widget*>(field->getParent()))
                hub->RegTouchEvent(parent, this, touch(&UILayerCreatePlayer::OnTouchInput));
        }
        if (Widget* start = find(m_root, "btn_start")) {
            start->setTouchEnabled(true);
            hub->RegTouchEvent(start, this, touch(&UILayerCreatePlayer::OnCreateButtonClick));
        }
        if (auto* random = dynamic_cast<engine::gui::Button*>(find(m_root, "btn_randname")))
            hub->RegTouchEvent(random, this, touch(&UILayerCreatePlayer::OnOtherButtonClick));
        SetRandomName();
    }
    if (m_root) {
        m_root->setAnchorPoint(engine::CCPoint(0, 0));
        const engine::CCSize size = m_root->getContentSize();
        m_root->setPosition(engine::CCPoint(-size.width / 2, -size.height / 2));
    }
}

void UILayerCreatePlayer::SelectTarget(Widget* button)
{
    if (!button) return;
    const std::string name = button->getName();
    // The last digit picks the role. For "btn_03", d = 3 gives sex 1 and race 1; for "btn_04", sex
    // 0 and race 2. A name without a digit outside 0 to 5 leaves sex and race unchanged.
    const int d = name.empty() ? -1 : name.back() - '0';
    // The previous choice's parent is dimmed to 100 and the new one's shown at 255.
    if (m_selected && m_selected != button)
        if (auto* parent = dynamic_cast<engine::CCNodeRGBA*>(m_selected->getParent())) parent->setOpacity(100);
    m_selected = button;
    if (auto* parent = dynamic_cast<engine::CCNodeRGBA*>(button->getParent())) parent->setOpacity(255);
    if (d >= 0 && d <= 5) {
        m_sex = static_cast<unsigned>(d % 2);
        m_race = static_cast<unsigned>(d / 2);
    }
    // After the first pick, img_job slides to x = -150, the icons swap in OnActionRuning, and it
    // slides back to x = 150. m_animating blocks role clicks until OnActionRuning clears it.
    if (m_front) {
        if (Widget* job = find(m_root, "img_job")) {
            m_animating = true;
            job->runAction(CPSequence::create(
                CPMoveTo::create(0.2f, engine::CCPoint(-150, 718)),
                CPCallFunc::create(this, callfunc_selector(UILayerCreatePlayer::OnActionRuning)),
                CPMoveTo::create(0.2f, engine::CCPoint(150, 718)), nullptr));
        }
        m_front->setTouchEnabled(true);
        m_front->setZOrder(1);
        m_front = button;
        m_front->setZOrder(5);
        m_front->setTouchEnabled(false);
    } else {
        // The first pick has no animation, so the icons are updated at once.
        m_front = button;
        m_front->setZOrder(5);
        m_front->setTouchEnabled(false);
        OnActionRuning();
    }
    // The background and line images move to the front button's position.
    for (const char* follower : {"img_bg", "img_line"})
        if (Widget* w = find(m_root, follower)) w->setPosition(m_front->getPosition());
}

void UILayerCreatePlayer::OnActionRuning()
{
    char frame[32];
    if (auto* key = dynamic_cast<engine::gui::ImageView*>(find(m_root, "img_key"))) {
        key->removeAllChildren();
        // Both icon frames are chosen by m_race alone, so the two sexes of a race share icons.
        std::snprintf(frame, sizeof frame, "icon_job_key_%u.png", m_race);
        key->loadTexture(frame, engine::gui::UI_TEX_TYPE_PLIST);
    }
    if (auto* job = dynamic_cast<engine::gui::ImageView*>(find(m_root, "img_job"))) {
        job->removeAllChildren();
        std::snprintf(frame, sizeof frame, "icon_job_%u.png", m_race);
        job->loadTexture(frame, engine::gui::UI_TEX_TYPE_PLIST);
    }
    m_animating = false;
}

void UILayerCreatePlayer::SetRandomName()
{
    if (Widget* random = find(m_root, "btn_randname")) random->setTouchEnabled(true);
    if (auto* field = dynamic_cast<engine::gui::TextField*>(find(m_root, "txt_srjsmc"))) field->setText(m_name);
}

void UILayerCreatePlayer::OnRoleClick(engine::CCObject* sender, TouchEventType type)
{
    // Clicks during the animation or on the current choice are ignored.
    if (type != engine::gui::TOUCH_EVENT_ENDED || m_animating || sender == m_selected) return;
    SelectTarget(dynamic_cast<Widget*>(sender));
}

void UILayerCreatePlayer::OnTouchInput(engine::CCObject*, TouchEventType type)
{
    if (type != engine::gui::TOUCH_EVENT_ENDED) return;
    if (auto* field = dynamic_cast<engine::gui::TextField*>(find(m_root, "txt_srjsmc"))) field->attachWithIME();
}

void UILayerCreatePlayer::OnCreateButtonClick(engine::CCObject*, TouchEventType type)
{
    if (type != engine::gui::TOUCH_EVENT_ENDED) return;
    auto* field = dynamic_cast<engine::gui::TextField*>(find(m_root, "txt_srjsmc"));
    // A null string from the field, or no field at all, counts as empty.
    const std::string text = field && field->getStringValue() ? field->getStringValue() : "";
    if (text.empty()) {
        ShowKeyMessage("SD_Input_Character_Tip");
        return;
    }
    // A false result from checkBadWords is treated as an invalid name, and nothing is sent.
    if (!TemplateData::Instance()->checkBadWords(text, true)) {
        ShowKeyMessage("SD_INVALID_NAME");
        return;
    }
    protocol::game_server::C2S_CreateChar msg;
    msg.sex = m_sex;
    msg.name = text;
    msg.race = m_race;
    g_SendMsg(&msg);
}

void UILayerCreatePlayer::OnOtherButtonClick(engine::CCObject* sender, TouchEventType type)
{
    if (type != engine::gui::TOUCH_EVENT_ENDED) return;
    protocol::game_server::C2S_DeleteCharacter msg;
    g_SendMsg(&msg);
    // The button stays off until a kRandomName reply runs SetRandomName, so requests cannot pile
    // up.
    if (auto* button = dynamic_cast<engine::gui::Button*>(sender)) button->setTouchEnabled(false);
}

void UILayerCreatePlayer::OnRecvMsgArenaChallenge(MsgData& msg)
{
    protocol::game_server::S2C_ArenaChallenge answer;
    msg.GetMsg(answer);
    // Replies with any other result leave the name and the button as they are.
    if (answer.result != protocol::game_server::S2C_ArenaChallenge::kRandomName) return;
    m_name = answer.text;
    SetRandomName();
}
