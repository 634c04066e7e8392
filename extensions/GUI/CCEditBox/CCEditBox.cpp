/*
 * A text-entry control built on a control button: it draws scale-9 backgrounds per state and owns
 * a platform text-entry object, created by __createSystemEditBox during initialisation and deleted
 * with the box. Most setters store the value and forward it to the text entry when there is one;
 * position, anchor, size, visibility, visit and onEnter are mirrored too, so the entry follows the
 * drawn box. A touch that ends inside opens the keyboard. Keyboard notifications compute how far
 * the box must rise to clear the keyboard and animate by that distance, and by its negative on
 * hide. A script handler id is kept and removed from the script engine when replaced or on
 * destruction.
 */
#include "extensions/GUI/CCEditBox/CCEditBox.h"

#include "engine/base/CCAffineTransform.h"
#include "engine/platform/CCCommon.h"
#include "engine/script_support/CCScriptSupport.h"
#include "extensions/GUI/CCControlExtension/CCScale9Sprite.h"
#include "extensions/GUI/CCEditBox/CCEditBoxImpl.h"

namespace engine {
namespace extension {

namespace {

// The box counts as this much lower when it is checked against the
// keyboard, so that it does not sit flush on the keyboard's edge.
const float kKeyboardMargin = 4.0f;

// The box's rectangle in world space.
CCRect worldRect(CCEditBox* box)
{
    // The content rectangle through the node-to-world transform; under rotation this is the
    // axis-aligned box around it.
    const CCSize size = box->getContentSize();
    return CCRectApplyAffineTransform(CCRect(0, 0, size.width, size.height), box->nodeToWorldTransform());
}

} // namespace

// Font sizes of -1 mean not set yet: setFontName and setPlaceholderFontName forward nothing until
// a size is known.
CCEditBox::CCEditBox()
    : m_pEditBoxImpl(nullptr)
    , m_eEditBoxInputMode(kEditBoxInputModeSingleLine)
    , m_eEditBoxInputFlag(kEditBoxInputFlagInitialCapsAllCharacters)
    , m_eKeyboardReturnType(kKeyboardReturnTypeDefault)
    , m_nFontSize(-1)
    , m_nPlaceholderFontSize(-1)
    , m_colText(ccWHITE)
    , m_colPlaceHolder(ccc3(166, 166, 166))
    , m_nMaxLength(0)
    , m_fAdjustHeight(0.0f)
    , m_nScriptEditBoxHandler(0)
{
}

CCEditBox::~CCEditBox()
{
    // The text entry belongs to this box and is deleted with it; the script handler is removed
    // from the script engine.
    delete m_pEditBoxImpl;
    m_pEditBoxImpl = nullptr;
    unregisterScriptEditBoxHandler();
}

CCEditBox* CCEditBox::create(const CCSize& size, CCScale9Sprite* pNormal9SpriteBg,
                             CCScale9Sprite* pPressed9SpriteBg, CCScale9Sprite* pDisabled9SpriteBg)
{
    CCEditBox* box = new CCEditBox();
    // On failure the box is deleted, not autoreleased, and the extra backgrounds are never
    // applied.
    if (!box->initWithSizeAndBackgroundSprite(size, pNormal9SpriteBg)) {
        delete box;
        return nullptr;
    }
    // Only the backgrounds actually given are set for their states.
    if (pPressed9SpriteBg) {
        box->setBackgroundSpriteForState(pPressed9SpriteBg, CCControlStateHighlighted);
    }
    if (pDisabled9SpriteBg) {
        box->setBackgroundSpriteForState(pDisabled9SpriteBg, CCControlStateDisabled);
    }
    box->autorelease();
    return box;
}

bool CCEditBox::initWithSizeAndBackgroundSprite(const CCSize& size, CCScale9Sprite* pNormal9SpriteBg)
{
    if (!initWithBackgroundSprite(pNormal9SpriteBg)) {
        return false;
    }
    // Created only after the button part succeeds, and before the calls below, so that setPosition
    // reaches it.
    m_pEditBoxImpl = __createSystemEditBox(this);
    if (!m_pEditBoxImpl || !m_pEditBoxImpl->initWithSize(size)) {
        CCLog("CCEditBox: the text entry of the edit box could not be set up");
        delete m_pEditBoxImpl;
        m_pEditBoxImpl = nullptr;
        return false;
    }
    setZoomOnTouchDown(false);
    setPreferredSize(size);
    setPosition(CCPoint(0, 0));
    // A touch that ends inside the box opens the keyboard, whatever the handler's name.
    addTargetWithActionForControlEvent(this, cccontrol_selector(CCEditBox::touchDownAction),
                                       CCControlEventTouchUpInside);
    return true;
}

void CCEditBox::touchDownAction(CCObject* sender, unsigned int controlEvent)
{
    (void)sender;
    (void)controlEvent;
    if (m_pEditBoxImpl) {
        m_pEditBoxImpl->openKeyboard();
    }
}

void CCEditBox::registerScriptEditBoxHandler(int handler)
{
    // A new handler replaces the old one, which is removed from the script engine first.
    unregisterScriptEditBoxHandler();
    m_nScriptEditBoxHandler = handler;
}

void CCEditBox::unregisterScriptEditBoxHandler(void)
{
    // 0 means none; the id is cleared even when there is no script engine to remove it from.
    if (m_nScriptEditBoxHandler != 0) {
        if (CCScriptEngineProtocol* engine = CCScriptEngineManager::sharedManager()->getScriptEngine()) {
            engine->removeScriptHandler(m_nScriptEditBoxHandler);
        }
        m_nScriptEditBoxHandler = 0;
    }
}

void CCEditBox::setText(const char* pText)
{
    if (!pText) {
        return;
    }
    // The text is kept here and forwarded, but getText reads from the text entry instead.
    m_strText = pText;
    if (m_pEditBoxImpl) {
        m_pEditBoxImpl->setText(pText);
    }
}

const char* CCEditBox::getText(void)
{
    // Answers the text entry's current text, or an empty string when there is no text entry or it
    // has no text.
    if (m_pEditBoxImpl) {
        if (const char* text = m_pEditBoxImpl->getText()) {
            return text;
        }
    }
    return "";
}

void CCEditBox::setFont(const char* pFontName, int fontSize)
{
    // A null name is stored as empty and not forwarded, though the size is still kept.
    m_strFontName = pFontName ? pFontName : "";
    m_nFontSize = fontSize;
    if (pFontName && m_pEditBoxImpl) {
        m_pEditBoxImpl->setFont(pFontName, fontSize);
    }
}

void CCEditBox::setFontName(const char* pFontName)
{
    m_strFontName = pFontName ? pFontName : "";
    // Forwarded only once a size is known. For example, setFontSize(20) before any name only
    // stores 20; a later setFontName("Arial") sends Arial at 20.
    if (m_pEditBoxImpl && m_nFontSize != -1) {
        m_pEditBoxImpl->setFont(m_strFontName.c_str(), m_nFontSize);
    }
}

void CCEditBox::setFontSize(int fontSize)
{
    m_nFontSize = fontSize;
    // Forwarded only once a name is known.
    if (m_pEditBoxImpl && !m_strFontName.empty()) {
        m_pEditBoxImpl->setFont(m_strFontName.c_str(), m_nFontSize);
    }
}

void CCEditBox::setFontColor(const ccColor3B& color)
{
    m_colText = color;
    if (m_pEditBoxImpl) {
        m_pEditBoxImpl->setFontColor(color);
    }
}

void CCEditBox::setPlaceholderFont(const char* pFontName, int fontSize)
{
    m_strPlaceholderFontName = pFontName ? pFontName : "";
    m_nPlaceholderFontSize = fontSize;
    if (pFontName && m_pEditBoxImpl) {
        m_pEditBoxImpl->setPlaceholderFont(pFontName, fontSize);
    }
}

void CCEditBox::setPlaceholderFontName(const char* pFontName)
{
    m_strPlaceholderFontName = pFontName ? pFontName : "";
    // Same rule as setFontName: no forwarding until a placeholder size is set.
    if (m_pEditBoxImpl && m_nPlaceholderFontSize != -1) {
        m_pEditBoxImpl->setPlaceholderFont(m_strPlaceholderFontName.c_str(), m_nPlaceholderFontSize);
    }
}

void CCEditBox::setPlaceholderFontSize(int fontSize)
{
    m_nPlaceholderFontSize = fontSize;
    // Same rule as setFontSize: no forwarding until a placeholder name is set.
    if (m_pEditBoxImpl && !m_strPlaceholderFontName.empty()) {
        m_pEditBoxImpl->setPlaceholderFont(m_strPlaceholderFontName.c_str(), m_nPlaceholderFontSize);
    }
}

void CCEditBox::setPlaceholderFontColor(const ccColor3B& color)
{
    m_colPlaceHolder = color;
    if (m_pEditBoxImpl) {
        m_pEditBoxImpl->setPlaceholderFontColor(color);
    }
}

void CCEditBox::setPlaceHolder(const char* pText)
{
    if (!pText) {
        return;
    }
    m_strPlaceHolder = pText;
    if (m_pEditBoxImpl) {
        m_pEditBoxImpl->setPlaceHolder(pText);
    }
}

const char* CCEditBox::getPlaceHolder(void)
{
    // The stored copy, not the text entry's; it is empty until a placeholder is set.
    return m_strPlaceHolder.c_str();
}

void CCEditBox::setInputMode(EditBoxInputMode inputMode)
{
    m_eEditBoxInputMode = inputMode;
    if (m_pEditBoxImpl) {
        m_pEditBoxImpl->setInputMode(inputMode);
    }
}

void CCEditBox::setMaxLength(int maxLength)
{
    m_nMaxLength = maxLength;
    if (m_pEditBoxImpl) {
        m_pEditBoxImpl->setMaxLength(maxLength);
    }
}

int CCEditBox::getMaxLength()
{
    return m_nMaxLength;
}

void CCEditBox::setInputFlag(EditBoxInputFlag inputFlag)
{
    m_eEditBoxInputFlag = inputFlag;
    if (m_pEditBoxImpl) {
        m_pEditBoxImpl->setInputFlag(inputFlag);
    }
}

void CCEditBox::setReturnType(KeyboardReturnType returnType)
{
    // Only forwarded; without a text entry nothing happens.
    if (m_pEditBoxImpl) {
        m_pEditBoxImpl->setReturnType(returnType);
    }
}

void CCEditBox::setPosition(const CCPoint& pos)
{
    // Node changes are mirrored on the text entry so it stays over the drawn box.
    CCControlButton::setPosition(pos);
    if (m_pEditBoxImpl) {
        m_pEditBoxImpl->setPosition(pos);
    }
}

void CCEditBox::setAnchorPoint(const CCPoint& anchorPoint)
{
    CCControlButton::setAnchorPoint(anchorPoint);
    if (m_pEditBoxImpl) {
        m_pEditBoxImpl->setAnchorPoint(anchorPoint);
    }
}

void CCEditBox::setContentSize(const CCSize& size)
{
    CCControlButton::setContentSize(size);
    if (m_pEditBoxImpl) {
        m_pEditBoxImpl->setContentSize(size);
    }
}

void CCEditBox::setVisible(bool visible)
{
    CCControlButton::setVisible(visible);
    if (m_pEditBoxImpl) {
        m_pEditBoxImpl->setVisible(visible);
    }
}

void CCEditBox::visit(void)
{
    CCControlButton::visit();
    if (m_pEditBoxImpl) {
        m_pEditBoxImpl->visit();
    }
}

void CCEditBox::onEnter(void)
{
    CCControlButton::onEnter();
    if (m_pEditBoxImpl) {
        m_pEditBoxImpl->onEnter();
    }
}

void CCEditBox::onExit(void)
{
    CCControlButton::onExit();
    if (m_pEditBoxImpl) {
        // Leaving the scene closes the keyboard rather than forwarding onExit.
        m_pEditBoxImpl->closeKeyboard();
    }
}

// Computes how far the view must rise so that the keyboard does not cover the box. Example: a box
// spanning y 100 to 140 in world space and a keyboard ending at y 0 to 300; the box is tested from
// y 96, the two overlap, and the rise is 300 - 96 = 204.
void CCEditBox::keyboardWillShow(CCIMEKeyboardNotificationInfo& info)
{
    // A distance kept from an earlier keyboard must not move the view back
    // a second time.
    m_fAdjustHeight = 0.0f;
    // A keyboard without area (the desktop's) covers nothing.
    if (info.end.size.width <= 0 || info.end.size.height <= 0) {
        return;
    }
    CCRect rect = worldRect(this);
    rect.origin.y -= kKeyboardMargin;
    // A box clear of the keyboard needs no move, and the distance stays 0.
    if (!rect.intersectsRect(info.end)) {
        return;
    }
    m_fAdjustHeight = info.end.getMaxY() - rect.getMinY();
    if (m_pEditBoxImpl) {
        m_pEditBoxImpl->doAnimationWhenKeyboardMove(info.duration, m_fAdjustHeight);
    }
}

// Nothing more to do once the keyboard is shown; the move started in keyboardWillShow.
void CCEditBox::keyboardDidShow(CCIMEKeyboardNotificationInfo& info)
{
    (void)info;
}

void CCEditBox::keyboardWillHide(CCIMEKeyboardNotificationInfo& info)
{
    if (m_pEditBoxImpl) {
        // Moves back by the distance found at the last show, which is 0 when that show found no
        // overlap.
        m_pEditBoxImpl->doAnimationWhenKeyboardMove(info.duration, -m_fAdjustHeight);
    }
}

void CCEditBox::keyboardDidHide(CCIMEKeyboardNotificationInfo& info)
{
    (void)info;
}

} // namespace extension
} // namespace engine
