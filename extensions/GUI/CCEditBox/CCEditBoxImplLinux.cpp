#include "extensions/GUI/CCEditBox/CCEditBoxImplLinux.h"

#include "engine/CCDirector.h"
#include "engine/label_nodes/CCLabelTTF.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/CCEGLView.h"
#include "engine/script_support/CCScriptSupport.h"

namespace engine {
namespace extension {

CCEditBoxImpl* __createSystemEditBox(CCEditBox* pEditBox)
{
    return new CCEditBoxImplLinux(pEditBox);
}

namespace {

// Space kept between the box's left edge and its text.
const float kTextInset = 5.0f;
// The labels lie above the box's background and title.
const int kLabelZOrder = 9999;
// U+25CF BLACK CIRCLE, one per byte of a password.
const char kPasswordMark[] = "\xE2\x97\x8F";
const ccColor3B kPlaceholderColour = {166, 166, 166};

bool isContinuationByte(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

// The length of UTF-8 text in UTF-16 units: characters beyond the basic
// plane take two.
int utf16Length(const char* text, size_t len)
{
    int units = 0;
    for (size_t i = 0; i < len; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (isContinuationByte(c)) {
            continue;
        }
        units += (c & 0xF8) == 0xF0 ? 2 : 1;
    }
    return units;
}

// Holds the box, and with it its implementation, through an event whose
// script handlers may let go of it; the last release may destroy both.
class BoxHold {
public:
    explicit BoxHold(CCObject* box) : m_box(box) { m_box->retain(); }
    ~BoxHold() { m_box->release(); }
    BoxHold(const BoxHold&) = delete;
    BoxHold& operator=(const BoxHold&) = delete;

private:
    CCObject* m_box;
};

} // namespace

CCEditBoxImplLinux::CCEditBoxImplLinux(CCEditBox* pEditText)
    : CCEditBoxImpl(pEditText)
    , m_pLabel(nullptr)
    , m_pLabelPlaceHolder(nullptr)
    , m_pFieldLabel(nullptr)
    , m_tContentSize(0, 0)
    , m_obPosition(0, 0)
    , m_obAnchorPoint(0.5f, 0.5f)
    , m_pTextInput(new TextInput(this))
    , m_nMaxTextLength(-1)
    , m_bEditing(false)
    , m_bSecure(false)
    , m_nFontSize(0)
    , m_eInputMode(kEditBoxInputModeSingleLine)
    , m_eReturnType(kKeyboardReturnTypeDefault)
{
}

CCEditBoxImplLinux::~CCEditBoxImplLinux()
{
    // Leaving the dispatcher drops the keyboard without a detach call, so
    // no script hears of a box that is being destroyed.
    const bool hadKeyboard = m_bEditing;
    m_bEditing = false;
    delete m_pTextInput;
    if (hadKeyboard) {
        setKeyboardShown(false);
    }
}

bool CCEditBoxImplLinux::initWithSize(const CCSize& size)
{
    initInactiveLabels(size);
    if (!m_pLabel || !m_pLabelPlaceHolder || !m_pFieldLabel) {
        return false;
    }
    setContentSize(size);
    return true;
}

void CCEditBoxImplLinux::initInactiveLabels(const CCSize& size)
{
    const int fontSize = static_cast<int>(size.height * 2 / 3);
    m_pLabel = CCLabelTTF::create("", m_strFontName.c_str(), static_cast<float>(fontSize > 0 ? fontSize : 1));
    m_pLabelPlaceHolder =
        CCLabelTTF::create("", m_strFontName.c_str(), static_cast<float>(fontSize > 0 ? fontSize : 1));
    m_pFieldLabel = CCLabelTTF::create("", m_strFontName.c_str(), static_cast<float>(fontSize > 0 ? fontSize : 1));
    if (!m_pLabel || !m_pLabelPlaceHolder || !m_pFieldLabel) {
        m_pLabel = m_pLabelPlaceHolder = m_pFieldLabel = nullptr;
        return;
    }
    m_pLabel->setAnchorPoint(CCPoint(0, 0.5f));
    m_pLabel->setColor(ccWHITE);
    m_pLabel->setVisible(false);
    m_pEditBox->addChild(m_pLabel, kLabelZOrder);

    m_pLabelPlaceHolder->setAnchorPoint(CCPoint(0, 0.5f));
    m_pLabelPlaceHolder->setColor(kPlaceholderColour);
    m_pEditBox->addChild(m_pLabelPlaceHolder, kLabelZOrder);

    m_pFieldLabel->setAnchorPoint(CCPoint(0, 0.5f));
    m_pFieldLabel->setColor(ccWHITE);
    m_pFieldLabel->setVisible(false);
    m_pEditBox->addChild(m_pFieldLabel, kLabelZOrder);

    setFont(m_strFontName.c_str(), fontSize);
    setPlaceholderFont(m_strFontName.c_str(), fontSize);
}

void CCEditBoxImplLinux::placeInactiveLabels()
{
    const CCPoint at(kTextInset, m_tContentSize.height / 2.0f);
    for (CCLabelTTF* label : {m_pLabel, m_pLabelPlaceHolder, m_pFieldLabel}) {
        if (label) {
            label->setPosition(at);
        }
    }
}

void CCEditBoxImplLinux::setFont(const char* pFontName, int fontSize)
{
    m_strFontName = pFontName ? pFontName : "";
    m_nFontSize = fontSize;
    // An empty name is the system font; an unknown one falls back to it.
    for (CCLabelTTF* label : {m_pLabel, m_pLabelPlaceHolder, m_pFieldLabel}) {
        if (label) {
            label->setFontName(m_strFontName.c_str());
            label->setFontSize(static_cast<float>(fontSize));
        }
    }
}

void CCEditBoxImplLinux::setFontColor(const ccColor3B& color)
{
    if (m_pLabel) {
        m_pLabel->setColor(color);
    }
    if (m_pFieldLabel) {
        m_pFieldLabel->setColor(color);
    }
}

void CCEditBoxImplLinux::setPlaceholderFont(const char* pFontName, int fontSize)
{
    (void)pFontName;
    (void)fontSize;
}

void CCEditBoxImplLinux::setPlaceholderFontColor(const ccColor3B& color)
{
    if (m_pLabelPlaceHolder) {
        m_pLabelPlaceHolder->setColor(color);
    }
}

void CCEditBoxImplLinux::setInputMode(EditBoxInputMode inputMode)
{
    // The mode chooses an on-screen keyboard layout (e-mail, numbers, phone
    // pad, URL, decimal pad); the desktop keyboard has one layout.
    m_eInputMode = inputMode;
}

void CCEditBoxImplLinux::setInputFlag(EditBoxInputFlag inputFlag)
{
    switch (inputFlag) {
    case kEditBoxInputFlagPassword:
        m_bSecure = true;
        if (m_bEditing) {
            refreshField();
        } else if (!m_strText.empty()) {
            setInactiveText(m_strText.c_str());
        }
        break;
    default:
        // Autocorrection and automatic capitals belong to the on-screen
        // keyboard; desktop typing has neither.
        break;
    }
}

void CCEditBoxImplLinux::setMaxLength(int maxLength)
{
    m_nMaxTextLength = maxLength;
}

void CCEditBoxImplLinux::setReturnType(KeyboardReturnType returnType)
{
    // The return type only captions the on-screen return key; the desktop's
    // Return key has no caption.
    m_eReturnType = returnType;
}

void CCEditBoxImplLinux::setText(const char* pText)
{
    m_strText = pText ? pText : "";
    if (m_bEditing) {
        refreshField();
        return;
    }
    setInactiveText(m_strText.c_str());
    if (m_pLabel && m_pLabelPlaceHolder) {
        m_pLabel->setVisible(!m_strText.empty());
        m_pLabelPlaceHolder->setVisible(m_strText.empty());
    }
}

void CCEditBoxImplLinux::setPlaceHolder(const char* pText)
{
    m_strPlaceHolder = pText ? pText : "";
    if (m_pLabelPlaceHolder) {
        m_pLabelPlaceHolder->setString(m_strPlaceHolder.c_str());
    }
}

void CCEditBoxImplLinux::doAnimationWhenKeyboardMove(float duration, float distance)
{
    // The desktop keyboard covers no part of the window: the view stays.
    (void)duration;
    (void)distance;
}

void CCEditBoxImplLinux::openKeyboard()
{
    if (m_bEditing || !m_pLabel) {
        return;
    }
    BoxHold hold(m_pEditBox);
    m_pLabel->setVisible(false);
    m_pLabelPlaceHolder->setVisible(false);
    refreshField();
    m_pFieldLabel->setVisible(true);
    // didAttach() starts the edit.
    if (!m_pTextInput->attachWithIME()) {
        CCLog("CCEditBox: the keyboard is held by another text entry that does not let it go; the box is not "
              "edited");
        onEndEditing();
        return;
    }
    // A "began" handler may have ended the edit already.
    if (m_bEditing) {
        setKeyboardShown(true);
    }
}

void CCEditBoxImplLinux::closeKeyboard()
{
    if (m_bEditing) {
        BoxHold hold(m_pEditBox);
        // didDetach() ends the edit.
        m_pTextInput->detachWithIME();
    }
}

void CCEditBoxImplLinux::didAttach()
{
    BoxHold hold(m_pEditBox);
    m_bEditing = true;
    sendScriptEvent("began");
}

void CCEditBoxImplLinux::didDetach()
{
    if (!m_bEditing) {
        return;
    }
    BoxHold hold(m_pEditBox);
    m_bEditing = false;
    // The box keeps the edited text.
    const std::string text = m_strText;
    setText(text.c_str());
    // Every way an edit ends is reported as both.
    sendScriptEvent("ended");
    sendScriptEvent("return");
    onEndEditing();
    setKeyboardShown(false);
}

void CCEditBoxImplLinux::insertText(const char* text, int len)
{
    if (!m_bEditing || !text || len <= 0) {
        return;
    }
    BoxHold hold(m_pEditBox);
    const std::string typed(text, static_cast<size_t>(len));
    const size_t lineFeed = typed.find('\n');
    const std::string part = typed.substr(0, lineFeed);
    if (!part.empty()) {
        const int units = utf16Length(m_strText.data(), m_strText.size()) + utf16Length(part.data(), part.size());
        // Text that does not fit is refused as a whole.
        if (m_nMaxTextLength < 0 || units <= m_nMaxTextLength) {
            m_strText += part;
            refreshField();
            sendScriptEvent("changed");
        }
    }
    if (lineFeed != std::string::npos) {
        // The return key ends the edit.
        closeKeyboard();
    }
}

void CCEditBoxImplLinux::deleteBackward()
{
    if (!m_bEditing || m_strText.empty()) {
        return;
    }
    BoxHold hold(m_pEditBox);
    size_t cut = m_strText.size() - 1;
    while (cut > 0 && isContinuationByte(static_cast<unsigned char>(m_strText[cut]))) {
        --cut;
    }
    m_strText.erase(cut);
    refreshField();
    sendScriptEvent("changed");
}

void CCEditBoxImplLinux::setPosition(const CCPoint& pos)
{
    // The labels are the box's children and move with it.
    m_obPosition = pos;
}

void CCEditBoxImplLinux::setVisible(bool visible)
{
    // The labels are the box's children and hide with it.
    (void)visible;
}

void CCEditBoxImplLinux::setContentSize(const CCSize& size)
{
    m_tContentSize = size;
    placeInactiveLabels();
}

void CCEditBoxImplLinux::setAnchorPoint(const CCPoint& anchorPoint)
{
    m_obAnchorPoint = anchorPoint;
    setPosition(m_obPosition);
}

void CCEditBoxImplLinux::visit(void)
{
    // The field is drawn by the box's own node tree.
}

void CCEditBoxImplLinux::onEnter(void)
{
    if (!m_strText.empty()) {
        setInactiveText(m_strText.c_str());
    }
}

void CCEditBoxImplLinux::onEndEditing()
{
    if (!m_pLabel) {
        return;
    }
    m_pFieldLabel->setVisible(false);
    if (!m_strText.empty()) {
        m_pLabel->setVisible(true);
        m_pLabelPlaceHolder->setVisible(false);
        setInactiveText(m_strText.c_str());
    } else {
        m_pLabel->setVisible(false);
        m_pLabelPlaceHolder->setVisible(true);
    }
}

std::string CCEditBoxImplLinux::shownText(const std::string& text) const
{
    if (!m_bSecure) {
        return text;
    }
    std::string marks;
    for (size_t i = 0; i < text.size(); ++i) {
        marks += kPasswordMark;
    }
    return marks;
}

void CCEditBoxImplLinux::setInactiveText(const char* pText)
{
    if (!m_pLabel) {
        return;
    }
    m_pLabel->setString(shownText(pText ? pText : "").c_str());
    clipToBox(m_pLabel);
}

void CCEditBoxImplLinux::refreshField()
{
    if (!m_pFieldLabel) {
        return;
    }
    m_pFieldLabel->setString(shownText(m_strText).c_str());
    clipToBox(m_pFieldLabel);
}

void CCEditBoxImplLinux::clipToBox(CCLabelTTF* label)
{
    const float limit = m_pEditBox->getContentSize().width - kTextInset * 2;
    CCRect rect = label->getTextureRect();
    if (rect.size.width > limit) {
        rect.size.width = limit > 0 ? limit : 0;
        label->setTextureRect(rect);
    }
}

void CCEditBoxImplLinux::sendScriptEvent(const char* name)
{
    const int handler = m_pEditBox->getScriptEditBoxHandler();
    if (handler == 0) {
        return;
    }
    CCScriptEngineProtocol* engine = CCScriptEngineManager::sharedManager()->getScriptEngine();
    if (!engine) {
        return;
    }
    // The box goes as a plain object; scripts cast it to the edit box. The
    // callers hold the box through the whole event.
    engine->executeEvent(handler, name, m_pEditBox, nullptr);
}

void CCEditBoxImplLinux::setKeyboardShown(bool shown)
{
    CCDirector* director = CCDirector::existingDirector();
    if (CCEGLView* view = director ? director->getOpenGLView() : nullptr) {
        view->setIMEKeyboardState(shown);
    }
}

} // namespace extension
} // namespace engine
