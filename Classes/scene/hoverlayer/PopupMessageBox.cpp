/*
 * Builds, shows and answers a modal message box from a single layout file. Show creates the box,
 * and init loads the layout and retains the target and user object. init then sizes the title,
 * message and background for the text and box type, and binds the button handlers. Each button
 * first closes the box and then calls a member handler on the target, either plain or with the
 * user object, so each box answers at most once. The ShowMessage variants put boxes on the
 * overlay, while LShowMessage wraps script handlers in a binder that serves as the target.
 */
#include "Classes/scene/hoverlayer/PopupMessageBox.h"

#include "Classes/TemplateData.h"
#include "Classes/scene/hoverlayer/ActivityHooks.h"
#include "Classes/scene/hoverlayer/FuncAssemble.h"
#include "Classes/scene/hoverlayer/MainSceneHooks.h"
#include "Classes/scene/hoverlayer/UIHelperOverlayer.h"
#include "Classes/ui_custom/CCStaticRichText.h"
#include "engine/CCDirector.h"
#include "engine/base/CCString.h"
#include "engine/platform/CCCommon.h"
#include "extensions/studio/GUI/Layouts/UILayout.h"
#include "extensions/studio/GUI/UIWidgets/ScrollWidget/UIScrollView.h"
#include "extensions/studio/GUI/UIWidgets/UIButton.h"
#include "extensions/studio/GUI/UIWidgets/UIImageView.h"
#include "extensions/studio/GUI/UIWidgets/UILabel.h"
#include "scripting/lua/engine_support/CCLuaEngine.h"

using namespace engine;
using engine::gui::Widget;

const char* const PopupMessageBox::kLayoutFile = "alert-yesnook.json";

namespace {

// Growth of the message area beyond which the text scrolls (less where the
// screen has no room for it).
const int kMaxGrowth = 600;

// Every button the layout may hold. setUpButtons turns each one on or off by buttonOn, so a type
// shows only its own buttons.
const char* const kButtons[] = {"btn_close", "btn_cancel", "btn_yes", "btn_gift", "btn_charge", "btn_custom", "btn_xx"};

// The buttons each type turns on (the custom button also comes on for any
// type when a caption is given).
bool buttonOn(MessageBoxType type, const std::string& name)
{
    switch (type) {
    case MBT_OK:
    case MBT_GEMLVUP:
        return name == "btn_close";
    case MBT_OKCANCEL:
        return name == "btn_cancel" || name == "btn_yes";
    case MBT_BOX:
        return name == "btn_cancel" || name == "btn_yes" || name == "btn_xx";
    case MBT_CHARGE_GIFT:
        return name == "btn_close" || name == "btn_gift" || name == "btn_charge";
    case MBT_USEALL:
        return name == "btn_cancel" || name == "btn_yes" || name == "btn_custom";
    case MBT_CANCELCUSTOM:
        return name == "btn_cancel" || name == "btn_custom";
    default:
        return false;
    }
}

void turn(Widget* widget, bool on)
{
    // A button missing from the layout is skipped.
    if (!widget) return;
    // Enabled, visible and touchable are changed together, so a hidden button can not be pressed.
    widget->setEnabled(on);
    widget->setVisible(on);
    widget->setTouchEnabled(on);
}

void setImage(gui::Button* button, const char* frame)
{
    if (button) button->loadTextures(frame, "", "", gui::UI_TEX_TYPE_PLIST);
}

bool sameText(const char* a, CCString* b)
{
    // A null on either side counts as different, so a title never matches a string missing from
    // the table.
    return a && b && std::string(a) == b->getCString();
}

} // namespace

// ---- Building ---------------------------------------------------------------------

PopupMessageBox::~PopupMessageBox()
{
    // Balances the retains that init takes on the target and the user object.
    if (m_pTarget) m_pTarget->release();
    if (m_pUserObject) m_pUserObject->release();
}

void PopupMessageBox::Show(UILayerEx* owner, const char* title, const char* text, const char* customCaption,
                           CCObject* target, MessageBoxHandler ok, MessageBoxHandler cancel, MessageBoxHandler custom,
                           MessageBoxType type, CCObject* userObject)
{
    PopupMessageBox* box = new PopupMessageBox();
    // A failed init frees the box at once; nothing is shown and no handler is called.
    if (!box->init(title, text, customCaption, target, ok, cancel, custom, type, userObject)) {
        delete box;
        return;
    }
    box->doModle(owner);
    // Drops the reference taken by new; from here the box's life rests on what doModle keeps.
    box->release();
}

bool PopupMessageBox::init(const char* title, const char* text, const char* customCaption, CCObject* target,
                           MessageBoxHandler ok, MessageBoxHandler cancel, MessageBoxHandler custom,
                           MessageBoxType type, CCObject* userObject)
{
    // Cleared before any early return, because the destructor releases it whenever it is non-null.
    m_pUserObject = nullptr;
    if (!UIPopupLayer::init()) return false;
    if (!initRootWidget(kLayoutFile, true)) {
        CCLog("message box not shown (its layout %s can not be loaded): %s", kLayoutFile, text ? text : "");
        return false;
    }
    m_pTarget = target;
    // Retained so the target stays alive while the box waits for an answer.
    if (m_pTarget) m_pTarget->retain();
    m_ok = ok;
    m_cancel = cancel;
    m_custom = custom;
    m_type = type;
    m_pUserObject = userObject;
    if (m_pUserObject) m_pUserObject->retain();

    // The title shrink and both growths are filled by the set-up steps and applied to the
    // background afterwards. For example, a 300 high background with 200 of height growth and a 40
    // shrink becomes 460 high.
    int titleShrink = 0, widthGrowth = 0, heightGrowth = 0;
    setUpTitle(title, titleShrink);
    setUpMessage(text, widthGrowth, heightGrowth);
    setUpButtons(customCaption);

    if (gui::ImageView* background = seekWidgetByName("Image_15")) {
        const CCSize size = background->getSize();
        background->ignoreContentAdaptWithSize(false);
        background->setSize(CCSize(size.width, size.height + heightGrowth - titleShrink));
    }

    typedef UIPopupLayer::SEL_WidgetHandler H;
    // Type-specific handlers are bound first, then the common ones. btn_yes shares Onbtn_close, so
    // yes and close both answer with the ok handler.
    if (m_type == MBT_BOX) addButtonHandler("btn_xx", static_cast<H>(&PopupMessageBox::Onbtn_xx));
    if (m_type == MBT_CHARGE_GIFT) {
        addButtonHandler("btn_gift", static_cast<H>(&PopupMessageBox::Onbtn_gift));
        addButtonHandler("btn_charge", static_cast<H>(&PopupMessageBox::Onbtn_charge));
    }
    addButtonHandler("btn_close", static_cast<H>(&PopupMessageBox::Onbtn_close));
    addButtonHandler("btn_cancel", static_cast<H>(&PopupMessageBox::Onbtn_cancel));
    addButtonHandler("btn_yes", static_cast<H>(&PopupMessageBox::Onbtn_close));
    addButtonHandler("btn_custom", static_cast<H>(&PopupMessageBox::Onbtn_custom));

    // Touch is taken by the layer rather than the root widget; OnSelfClicked treats a finished
    // touch on it as cancel.
    GetRootWidget()->setTouchEnabled(false);
    setTouchEnabled(true);
    FuncAssemble::singleton()->RegTouchEvent(this, this,
                                             static_cast<FuncAssemble::SEL_Touch>(&PopupMessageBox::OnSelfClicked));
    return true;
}

void PopupMessageBox::setUpTitle(const char* title, int& titleShrink)
{
    const bool hasTitle = title != nullptr;
    Widget* bar = seekWidgetByName("Image_4");
    // Only a null title disables the bar; an empty string still counts as a title.
    if (bar) bar->setEnabled(hasTitle);
    gui::Label* label = bar ? dynamic_cast<gui::Label*>(UIHelperOverlayer::seekWidgetByName(bar, "lbl_title").get())
                            : nullptr;
    if (!label) return;
    gui::ImageView* image = UIHelperOverlayer::seekWidgetByName(bar, "img_title");
    label->setVisible(hasTitle);
    if (hasTitle) {
        TemplateData* data = TemplateData::Instance();
        // The help and news titles, matched by their string-table text, show a picture caption in
        // place of the label. Any other title is set as label text and the picture is hidden.
        if (image && sameText(title, data->GetString("SD_HELP_TITLE"))) {
            label->setVisible(false);
            image->loadTexture("icon_txt2_gameinfo.png", gui::UI_TEX_TYPE_PLIST);
        } else if (image && sameText(title, data->GetString("SD_NEWS_TITLE"))) {
            label->setVisible(false);
            image->loadTexture("icon_txt2_news.png", gui::UI_TEX_TYPE_PLIST);
        } else {
            label->setText(title);
            if (image) image->setVisible(false);
        }
    } else if (dynamic_cast<gui::ImageView*>(bar) && m_type != MBT_BOX) {
        // With no title, on an image bar, and for any type but MBT_BOX, the background shrinks by
        // the bar's height less 25: a 70 high bar gives 45.
        titleShrink = static_cast<int>(bar->getSize().height - 25);
    }
}

void PopupMessageBox::setUpMessage(const char* text, int& widthGrowth, int& heightGrowth)
{
    widthGrowth = heightGrowth = 0;
    gui::Layout* panel = seekWidgetByName("pnl_message");
    if (!panel) return;
    const CCSize panelSize = panel->getSize();
    UIStaticRichText* message =
        UIStaticRichText::createWithString(text ? text : "", static_cast<unsigned int>(panelSize.width), 3);
    if (!message) return;
    const CCSize messageSize = message->getContentSize();
    // Growth is how far the laid-out text exceeds the panel. A smaller text gives 0, never a
    // negative value.
    widthGrowth = std::max(0, static_cast<int>(messageSize.width - panelSize.width));
    heightGrowth = std::max(0, static_cast<int>(messageSize.height - panelSize.height));
    CCSize size(panelSize.width + widthGrowth, panelSize.height + heightGrowth);
    message->setPosition(CCPoint(size.width / 2, size.height / 2));
    // The box grows by at most 600, and never past the screen's height: a
    // box of 300 on a 640 high screen grows by 340 at most, and a longer
    // text scrolls inside the panel instead of pushing the title bar and
    // the buttons off the screen.
    int maxGrowth = kMaxGrowth;
    if (Widget* root = GetRootWidget()) {
        const float room = CCDirector::sharedDirector()->getWinSize().height - root->getSize().height;
        // Room is the window height minus the layout root's height. A root as tall as the window
        // or taller allows no growth, so any overflow scrolls.
        maxGrowth = std::max(0, std::min(kMaxGrowth, static_cast<int>(room)));
    }
    if (heightGrowth > maxGrowth) {
        // The panel takes the capped height while the scroll's inner container holds the whole
        // text. With 900 of growth and a cap of 340, the panel grows by 340 and the other 560
        // scrolls.
        size.height -= heightGrowth - maxGrowth;
        gui::ScrollView* scroll = gui::ScrollView::create();
        scroll->setSize(size);
        scroll->setInnerContainerSize(messageSize);
        scroll->setTouchEnabled(true);
        scroll->setInertiaScrollEnabled(true);
        scroll->addChild(message);
        panel->addChild(scroll);
        // From here the capped growth is what enlarges the parent widgets and, through init, the
        // background.
        heightGrowth = maxGrowth;
    } else {
        panel->addChild(message);
    }
    panel->setSize(size);
    // Every widget between the panel and this layer grows by the same amounts, so the frames
    // around the message keep enclosing it.
    for (Widget* up = panel->getWidgetParent(); up && up != this; up = up->getWidgetParent()) {
        const CCSize s = up->getSize();
        up->setSize(CCSize(s.width + widthGrowth, s.height + heightGrowth));
    }
    // The title bar rises by the height growth to stay at the top of the taller box.
    if (Widget* bar = seekWidgetByName("Image_4")) bar->setPosition(bar->getPosition() + CCPoint(0, heightGrowth));
    Widget* root = GetRootWidget();
    // The root moves down and left by half of each growth: 200 of height growth moves it down 100.
    root->setPosition(root->getPosition() - CCPoint(widthGrowth / 2.0f, heightGrowth / 2.0f));
}

void PopupMessageBox::setUpButtons(const char* customCaption)
{
    // Every listed button first takes its type's state; the switch below then adjusts images and
    // positions.
    for (const char* name : kButtons) turn(seekWidgetByName(name), buttonOn(m_type, name));
    gui::Button* cancel = seekWidgetByName("btn_cancel");
    gui::Button* yes = seekWidgetByName("btn_yes");
    gui::Button* custom = seekWidgetByName("btn_custom");
    if (custom) {
        const bool captioned = customCaption != nullptr;
        // A caption turns the custom button on for any type. Without a caption it is turned off
        // only where the type does not already show it, so MBT_USEALL and MBT_CANCELCUSTOM keep
        // it.
        if (captioned || !buttonOn(m_type, "btn_custom")) turn(custom, captioned);
        if (captioned) custom->setTitleText(customCaption);
    }
    switch (m_type) {
    case MBT_BOX:
        setImage(cancel, "btn_dkyg.png");
        setImage(yes, "btn_dksg.png");
        break;
    case MBT_USEALL:
        // MBT_USEALL spreads cancel and yes to the fixed x positions 122 and 450. It also lowers
        // the custom button by 22 and shows it as an image with no caption.
        if (cancel) cancel->setPosition(CCPoint(122, cancel->getPosition().y));
        if (yes) {
            yes->setPosition(CCPoint(450, yes->getPosition().y));
            setImage(yes, "btn_syqb.png");
        }
        if (custom) {
            turn(custom, true);
            custom->setPosition(custom->getPosition() - CCPoint(0, 22));
            custom->setTitleText("");
            setImage(custom, "btn_syyg.png");
        }
        break;
    case MBT_GEMLVUP:
        setImage(seekWidgetByName("btn_close"), "btn_sjbs.png");
        break;
    case MBT_CANCELCUSTOM:
        if (custom) {
            // MBT_CANCELCUSTOM puts the custom button where yes sits and shows it as an image with
            // no caption.
            if (yes) custom->setPosition(yes->getPosition());
            turn(custom, true);
            custom->setTitleText("");
            setImage(custom, "btn_qx.png");
        }
        break;
    default:
        break;
    }
}

// ---- Buttons ----------------------------------------------------------------------

void PopupMessageBox::call(const MessageBoxHandler& handler)
{
    // Without a target the box still closes but no handler runs. A plain handler wins over one
    // that takes the object.
    if (!m_pTarget) return;
    if (handler.plain) {
        (m_pTarget->*handler.plain)();
    } else if (handler.withObject) {
        (m_pTarget->*handler.withObject)(m_pUserObject);
    }
}

bool PopupMessageBox::closeToAnswer()
{
    // Because of this guard, a second tap while the box is closing runs no handler.
    if (isClosing()) return false; // answered already
    close(false, false);
    return true;
}

void PopupMessageBox::Onbtn_close(Widget*)
{
    if (!closeToAnswer()) return;
    call(m_ok);
}

void PopupMessageBox::Onbtn_cancel(Widget*)
{
    if (!closeToAnswer()) return;
    call(m_cancel);
}

void PopupMessageBox::Onbtn_custom(Widget*)
{
    if (!closeToAnswer()) return;
    call(m_custom);
}

void PopupMessageBox::Onbtn_xx(Widget*)
{
    // The xx button of MBT_BOX only closes the box and calls no handler.
    closeToAnswer();
}

void PopupMessageBox::Onbtn_gift(Widget*)
{
    if (!closeToAnswer()) return;
    // The gift and charge dialogs open on the main scene's current state layer. Outside the main
    // scene the box just closes.
    if (UILayerEx* layer = mainscene::CurrentStateLayer()) ShowDlgGift(layer);
}

void PopupMessageBox::Onbtn_charge(Widget*)
{
    if (!closeToAnswer()) return;
    if (UILayerEx* layer = mainscene::CurrentStateLayer()) ShowCharge(layer);
}

void PopupMessageBox::OnSelfClicked(CCObject* sender, gui::TouchEventType event)
{
    // Any finished touch on the box layer itself answers as cancel.
    if (event == gui::TOUCH_EVENT_ENDED) Onbtn_cancel(dynamic_cast<Widget*>(sender));
}

// ---- Script binder ----------------------------------------------------------------

PopupMessageBoxBinder* PopupMessageBoxBinder::create(int ok, int cancel, int custom)
{
    // Autoreleased: it lives while a box retains it as the target, and its destructor then frees
    // the script handlers.
    PopupMessageBoxBinder* binder = new PopupMessageBoxBinder(ok, cancel, custom);
    binder->autorelease();
    return binder;
}

PopupMessageBoxBinder::~PopupMessageBoxBinder()
{
    for (int handler : {m_ok, m_cancel, m_custom}) {
        // A zero handler means none was given, so there is nothing to remove.
        if (handler) CCLuaEngine::defaultEngine()->removeScriptHandler(handler);
    }
}

void PopupMessageBoxBinder::run(int handler)
{
    // Runs the script function with no arguments. A zero handler does nothing, so that button only
    // closes the box.
    if (handler) CCLuaEngine::defaultEngine()->getLuaStack()->executeFunctionByHandler(handler, 0);
}

void PopupMessageBoxBinder::okHandler()
{
    run(m_ok);
}

void PopupMessageBoxBinder::cancelHandler()
{
    run(m_cancel);
}

void PopupMessageBoxBinder::customHandler()
{
    run(m_custom);
}

// ---- ShowMessage ------------------------------------------------------------------

namespace {

void showOnOverlay(const char* title, const char* text, const char* caption, CCObject* target, MessageBoxHandler ok,
                   MessageBoxHandler cancel, MessageBoxHandler custom, MessageBoxType type, CCObject* userObject)
{
    // Every ShowMessage variant ends here; without the overlay the text is only logged.
    UILayerEx* owner = UIHelperOverlayer::sharedLayerEx();
    if (!owner) {
        CCLog("message box not shown (no overlay): %s", text ? text : "");
        return;
    }
    PopupMessageBox::Show(owner, title, text, caption, target, ok, cancel, custom, type, userObject);
}

} // namespace

void ShowMessage(const char* text, CCObject* target, SEL_CallFunc ok, MessageBoxType type, SEL_CallFunc cancel)
{
    showOnOverlay(nullptr, text, nullptr, target, ok, cancel, {}, type, nullptr);
}

void ShowMessage(const char* title, const char* text, CCObject* target, SEL_CallFunc ok, MessageBoxType type,
                 SEL_CallFunc cancel)
{
    showOnOverlay(title, text, nullptr, target, ok, cancel, {}, type, nullptr);
}

void ShowMessage(const char* text, CCObject* target, SEL_CallFuncO ok, MessageBoxType type, SEL_CallFuncO cancel,
                 CCObject* userObject)
{
    // This variant shows nothing at all without a user object.
    if (!userObject) return;
    showOnOverlay(nullptr, text, nullptr, target, ok, cancel, {}, type, userObject);
}

void ShowMessage(const char* text, const char* customCaption, CCObject* target, SEL_CallFuncO custom,
                 MessageBoxType type, CCObject* userObject)
{
    showOnOverlay(nullptr, text, customCaption, target, {}, {}, custom, type, userObject);
}

void ShowMessage(const char* text, CCObject* target, SEL_CallFuncO ok, SEL_CallFuncO custom, MessageBoxType type,
                 CCObject* userObject)
{
    // As above, a null user object means no box.
    if (!userObject) return;
    showOnOverlay(nullptr, text, nullptr, target, ok, {}, custom, type, userObject);
}

void ShowKeyMessage(const char* key)
{
    // The text is looked up by key in the string table before it is shown.
    ShowMessage(StringTableText(key));
}

void LShowMessage(const char* text, const char* title, const char* customCaption, int type, int okHandler,
                  int cancelHandler, int customHandler)
{
    // The binder owns the script's handlers from here on, so a refused box
    // releases them with it.
    PopupMessageBoxBinder* binder = PopupMessageBoxBinder::create(okHandler, cancelHandler, customHandler);
    if (!binder) return;
    // Only values from MBT_OK through MBT_CANCELCUSTOM are accepted. Any other value is logged,
    // and the autoreleased binder then frees the script handlers.
    if (type < MBT_OK || type > MBT_CANCELCUSTOM) {
        CCLog("LShowMessage: box type %d is none of %d to %d; no box for \"%s\"", type, MBT_OK, MBT_CANCELCUSTOM,
              text ? text : "");
        return;
    }
    // All three script handlers are bound whatever the type; buttons the type hides are never
    // pressed. The user object is null because the binder's handlers take no argument.
    showOnOverlay(title, text, customCaption, binder,
                  static_cast<SEL_CallFunc>(&PopupMessageBoxBinder::okHandler),
                  static_cast<SEL_CallFunc>(&PopupMessageBoxBinder::cancelHandler),
                  static_cast<SEL_CallFunc>(&PopupMessageBoxBinder::customHandler), static_cast<MessageBoxType>(type),
                  nullptr);
}
