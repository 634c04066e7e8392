/*
 * Provides a text input widget that wraps UICCTextField, a CCTextFieldTTF that acts as its own
 * delegate. The delegate callbacks only raise flags for attach, detach, insert and delete, and may
 * refuse input. TextField has update enabled, polls those flags each frame, sends the matching
 * event to its single listener and clears them, so listeners run from update rather than inside
 * IME callbacks. The length limit and password masking live in UICCTextField. TextField forwards
 * those settings and keeps its own copy of the password style text for cloning. g_activeTextField
 * points at the field most recently attached to the IME.
 */
#include "extensions/studio/GUI/UIWidgets/UITextField.h"

#include <cstring>

#include "engine/platform/CCCommon.h"
#include "extensions/studio/GUI/UIWidgets/UIWidgetRenderers.h"

// This is set on attach and cleared when that field detaches or is destroyed. It does not own the
// field.
engine::gui::UICCTextField* g_activeTextField = nullptr;

namespace engine {
namespace gui {

namespace {

bool isContinuationByte(unsigned char c)
{
    // Continuation bytes have the form 10xxxxxx.
    return (c & 0xC0) == 0x80;
}

// The first `count` characters of UTF-8 text, a character starting at each
// byte that is not a continuation byte; continuation bytes before the first
// character start are dropped.
std::string firstCharacters(const std::string& text, size_t count)
{
    size_t begin = 0;
    while (begin < text.size() && isContinuationByte(static_cast<unsigned char>(text[begin]))) {
        ++begin;
    }
    // For "héllo" with a count of 2, 'h' and the lead byte of 'é' are counted. The byte after the
    // lead is a continuation byte. At 'l' the count is already 2, so the result is "hé". A count
    // of 0 returns an empty string.
    size_t characters = 0;
    size_t end = begin;
    for (; end < text.size(); ++end) {
        if (!isContinuationByte(static_cast<unsigned char>(text[end]))) {
            if (characters == count) {
                break;
            }
            ++characters;
        }
    }
    return text.substr(begin, end - begin);
}

} // namespace

// ---- UICCTextField -------------------------------------------------------------

UICCTextField::UICCTextField()
    : m_bMaxLengthEnabled(false)
    , m_nMaxLength(0)
    , m_bPasswordEnabled(false)
    , m_strPasswordStyleText("*")
    , m_bAttachWithIME(false)
    , m_bDetachWithIME(false)
    , m_bInsertText(false)
    , m_bDeleteBackward(false)
{
}

UICCTextField::~UICCTextField()
{
    // This keeps the global from pointing at a destroyed field.
    if (g_activeTextField == this) {
        g_activeTextField = nullptr;
    }
}

UICCTextField* UICCTextField::create(const char* placeHolder, const char* fontName, float fontSize)
{
    UICCTextField* field = new UICCTextField();
    if (!field->CCLabelTTF::initWithString("", fontName, fontSize)) {
        // On failure the field is logged and deleted, and null is returned. A null placeholder
        // leaves the placeholder unset.
        CCLog("UICCTextField: the text field's label (font \"%s\", size %g) could not be set up",
              fontName ? fontName : "", static_cast<double>(fontSize));
        delete field;
        return nullptr;
    }
    field->autorelease();
    if (placeHolder) {
        field->setPlaceHolder(placeHolder);
    }
    return field;
}

void UICCTextField::onEnter()
{
    CCTextFieldTTF::onEnter();
    // The field becomes its own delegate after each base onEnter, so its callbacks below receive
    // the IME events.
    setDelegate(this);
}

bool UICCTextField::onTextFieldAttachWithIME(CCTextFieldTTF*)
{
    g_activeTextField = this;
    m_bAttachWithIME = true;
    // Returning false lets the attach go ahead; the flag is picked up by TextField::update.
    return false;
}

bool UICCTextField::onTextFieldDetachWithIME(CCTextFieldTTF*)
{
    if (g_activeTextField == this) {
        g_activeTextField = nullptr;
    }
    m_bDetachWithIME = true;
    return false;
}

bool UICCTextField::onTextFieldDeleteBackward(CCTextFieldTTF*, const char*, int)
{
    m_bDeleteBackward = true;
    return false;
}

int UICCTextField::weightedLength(const char* text, int len)
{
    int length = 0;
    for (int i = 0; i < len && text[i] != '\0'; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // ASCII bytes count 1, lead bytes count 2 and continuation bytes count 0. So "é" weighs 2,
        // and a three-byte character also weighs 2.
        if (c < 0x80) {
            length += 1;
        } else if (c >= 0xC0) {
            length += 2;
        }
    }
    return length;
}

bool UICCTextField::onTextFieldInsertText(CCTextFieldTTF*, const char* text, int nLen)
{
    // A single newline is let through without raising the insert flag, so it produces no insert
    // event.
    if (nLen == 1 && text[0] == '\n') {
        return false;
    }
    // 0xED followed by a byte with 0x20 set encodes U+D800..U+DFFF, a
    // surrogate, which has no place in UTF-8 text.
    if (nLen >= 3 && static_cast<unsigned char>(text[0]) == 0xED && (static_cast<unsigned char>(text[1]) & 0x20)) {
        return true;
    }
    // The flag is raised even when the length check below refuses the text. With a maximum of 5
    // and 4 characters present, inserting "é" gives 2 + 4 = 6, so it is refused.
    m_bInsertText = true;
    if (m_bMaxLengthEnabled && weightedLength(text, nLen) + getCharCount() > m_nMaxLength) {
        return true;
    }
    return false;
}

void UICCTextField::insertText(const char* text, int len)
{
    if (!text || len <= 0) {
        return;
    }
    std::string input(text, static_cast<size_t>(len));
    if (input != "\n" && m_bMaxLengthEnabled) {
        // The byte budget is the maximum for ASCII input and three times the maximum when the
        // first byte is non-ASCII.
        const int multiple = static_cast<unsigned char>(input[0]) >= 0x80 ? 3 : 1;
        const long long limit = static_cast<long long>(m_nMaxLength) * multiple;
        const long long current = static_cast<long long>(std::strlen(getString()));
        // The cut happens only when the input alone is longer than the budget, so input[limit] is
        // in range. With a maximum of 4, "abcdef" typed into an empty field becomes "abcd". A
        // negative limit skips the cut.
        if (limit >= 0 && current + len > limit && static_cast<long long>(input.size()) > limit) {
            // Cut to the byte budget, backing off to the start of a
            // character rather than keeping part of one.
            size_t cut = static_cast<size_t>(limit);
            while (cut > 0 && isContinuationByte(static_cast<unsigned char>(input[cut]))) {
                --cut;
            }
            input.erase(cut);
        }
    }
    if (input.empty()) {
        return;
    }
    // The base insert consults onTextFieldInsertText, so trimmed text can still be refused there.
    CCTextFieldTTF::insertText(input.c_str(), static_cast<int>(input.size()));
    if (m_bPasswordEnabled && getCharCount() > 0) {
        // Only the drawn label is replaced by the mask; getString still returns the typed text.
        // With no characters left, no mask is set.
        setPasswordText(getString());
    }
}

void UICCTextField::deleteBackward()
{
    CCTextFieldTTF::deleteBackward();
    if (m_bPasswordEnabled && getCharCount() > 0) {
        setPasswordText(getString());
    }
}

void UICCTextField::setPasswordStyleText(const char* styleText)
{
    // Only a single printable ASCII character from '!' to '~' is accepted; anything else keeps the
    // previous style.
    if (!styleText || std::strlen(styleText) != 1) {
        return;
    }
    const unsigned char c = static_cast<unsigned char>(styleText[0]);
    if (c < 0x21 || c > 0x7E) {
        return;
    }
    m_strPasswordStyleText = styleText;
}

void UICCTextField::setPasswordText(const char* text)
{
    std::string mask;
    const size_t length = text ? std::strlen(text) : 0;
    // The mask has one style string per byte, so "ab" shows "**" and "é" shows two masks.
    for (size_t i = 0; i < length; ++i) {
        mask.append(m_strPasswordStyleText);
    }
    CCLabelTTF::setString(mask.c_str());
}

// ---- TextField -----------------------------------------------------------------

TextField::TextField()
    : m_pTextFieldRenderer(nullptr)
    , m_fTouchWidth(0.0f)
    , m_fTouchHeight(0.0f)
    , m_bUseTouchArea(false)
    , m_pTextFieldEventListener(nullptr)
    , m_pfnTextFieldEventSelector(nullptr)
    , m_strPasswordStyleText("")
{
}

TextField::~TextField()
{
    m_pTextFieldEventListener = nullptr;
    m_pfnTextFieldEventSelector = nullptr;
}

TextField* TextField::create()
{
    TextField* widget = new TextField();
    if (widget->init()) {
        widget->autorelease();
        return widget;
    }
    delete widget;
    return nullptr;
}

bool TextField::init()
{
    if (!Widget::init()) {
        return false;
    }
    // Update is enabled so that update() polls the renderer's flags every frame.
    setUpdateEnabled(true);
    return true;
}

void TextField::initRenderer()
{
    m_pTextFieldRenderer = UICCTextField::create("input words here", "Thonburi", 20);
    CCNodeRGBA::addChild(m_pTextFieldRenderer, -1, -1);
}

void TextField::setText(const std::string& text)
{
    std::string shown = text;
    if (isMaxLengthEnabled()) {
        // A negative maximum counts as a very large one: the text stays whole.
        shown = firstCharacters(text, static_cast<size_t>(static_cast<unsigned int>(getMaxLength())));
    }
    m_pTextFieldRenderer->setString(shown.c_str());
    if (isPasswordEnabled() && m_pTextFieldRenderer->getCharCount() > 0) {
        m_pTextFieldRenderer->setPasswordText(m_pTextFieldRenderer->getString());
    }
    // The refit follows because the label's size changes with its text.
    textfieldRendererScaleChangedWithSize();
}

const char* TextField::getStringValue()
{
    return m_pTextFieldRenderer->getString();
}

void TextField::setPlaceHolder(const std::string& value)
{
    m_pTextFieldRenderer->setPlaceHolder(value.c_str());
    textfieldRendererScaleChangedWithSize();
}

const char* TextField::getPlaceHolder()
{
    return m_pTextFieldRenderer->getPlaceHolder();
}

void TextField::setFontSize(int size)
{
    m_pTextFieldRenderer->setFontSize(static_cast<float>(size));
    textfieldRendererScaleChangedWithSize();
}

void TextField::setFontName(const std::string& name)
{
    m_pTextFieldRenderer->setFontName(name.c_str());
    textfieldRendererScaleChangedWithSize();
}

void TextField::setMaxLengthEnabled(bool enabled)
{
    m_pTextFieldRenderer->setMaxLengthEnabled(enabled);
}

bool TextField::isMaxLengthEnabled()
{
    return m_pTextFieldRenderer->isMaxLengthEnabled();
}

void TextField::setMaxLength(int length)
{
    m_pTextFieldRenderer->setMaxLength(length);
}

int TextField::getMaxLength()
{
    return m_pTextFieldRenderer->getMaxLength();
}

void TextField::setPasswordEnabled(bool enabled)
{
    m_pTextFieldRenderer->setPasswordEnabled(enabled);
}

bool TextField::isPasswordEnabled()
{
    return m_pTextFieldRenderer->isPasswordEnabled();
}

void TextField::setPasswordStyleText(const char* styleText)
{
    m_pTextFieldRenderer->setPasswordStyleText(styleText);
    // The value is stored even when the renderer rejected it, so a clone receives the same
    // request.
    m_strPasswordStyleText = styleText ? styleText : "";
}

void TextField::setTouchSize(const CCSize& size)
{
    // From now on hitTest uses a box of this size centred on the widget instead of the base test.
    m_bUseTouchArea = true;
    m_fTouchWidth = size.width;
    m_fTouchHeight = size.height;
}

bool TextField::hitTest(const CCPoint& pt)
{
    if (!m_bUseTouchArea) return Widget::hitTest(pt);
    const CCPoint local = convertToNodeSpace(pt);
    const CCPoint& anchor = getAnchorPoint();
    // With a size of 100x40, anchor (0,0) and a touch size of 200x80, the centre is (50,20). A hit
    // then needs x in -50..150 and y in -20..60, edges included.
    const float centreX = m_size.width * (0.5f - anchor.x);
    const float centreY = m_size.height * (0.5f - anchor.y);
    return local.x >= centreX - m_fTouchWidth / 2 && local.x <= centreX + m_fTouchWidth / 2 &&
           local.y >= centreY - m_fTouchHeight / 2 && local.y <= centreY + m_fTouchHeight / 2;
}

void TextField::attachWithIME()
{
    m_pTextFieldRenderer->attachWithIME();
}

void TextField::didNotSelectSelf()
{
    m_pTextFieldRenderer->detachWithIME();
}

bool TextField::getAttachWithIME()
{
    return m_pTextFieldRenderer->getAttachWithIME();
}

void TextField::setAttachWithIME(bool attach)
{
    m_pTextFieldRenderer->setAttachWithIME(attach);
}

bool TextField::getDetachWithIME()
{
    return m_pTextFieldRenderer->getDetachWithIME();
}

void TextField::setDetachWithIME(bool detach)
{
    m_pTextFieldRenderer->setDetachWithIME(detach);
}

bool TextField::getInsertText()
{
    return m_pTextFieldRenderer->getInsertText();
}

void TextField::setInsertText(bool insertText)
{
    m_pTextFieldRenderer->setInsertText(insertText);
}

bool TextField::getDeleteBackward()
{
    return m_pTextFieldRenderer->getDeleteBackward();
}

void TextField::setDeleteBackward(bool deleteBackward)
{
    m_pTextFieldRenderer->setDeleteBackward(deleteBackward);
}

void TextField::addEventListenerTextField(CCObject* target, SEL_TextFieldEvent selector)
{
    m_pTextFieldEventListener = target;
    m_pfnTextFieldEventSelector = selector;
}

bool TextField::onTouchBegan(CCTouch* touch, CCEvent* event)
{
    const bool pass = Widget::onTouchBegan(touch, event);
    if (m_bHitted) {
        // A hit attaches the field to the IME. didNotSelectSelf detaches it again.
        attachWithIME();
    }
    return pass;
}

void TextField::update(float)
{
    // The flags are handled in a fixed order: attach, detach, insert, delete. Each is cleared
    // after its event, so several inserts within one frame give a single event.
    if (getAttachWithIME()) {
        attachWithIMEEvent();
        setAttachWithIME(false);
    }
    if (getDetachWithIME()) {
        detachWithIMEEvent();
        setDetachWithIME(false);
    }
    if (getInsertText()) {
        insertTextEvent();
        setInsertText(false);
        // The text has changed, so the widget is refit.
        textfieldRendererScaleChangedWithSize();
    }
    if (getDeleteBackward()) {
        deleteBackwardEvent();
        setDeleteBackward(false);
    }
}

void TextField::sendEvent(TextFiledEventType type)
{
    // Nothing is sent unless both the target and the selector are set.
    if (m_pTextFieldEventListener && m_pfnTextFieldEventSelector) {
        (m_pTextFieldEventListener->*m_pfnTextFieldEventSelector)(this, type);
    }
}

void TextField::attachWithIMEEvent()
{
    sendEvent(TEXTFIELD_EVENT_ATTACH_WITH_IME);
}

void TextField::detachWithIMEEvent()
{
    sendEvent(TEXTFIELD_EVENT_DETACH_WITH_IME);
}

void TextField::insertTextEvent()
{
    sendEvent(TEXTFIELD_EVENT_INSERT_TEXT);
}

void TextField::deleteBackwardEvent()
{
    sendEvent(TEXTFIELD_EVENT_DELETE_BACKWARD);
}

void TextField::setAnchorPoint(const CCPoint& pt)
{
    Widget::setAnchorPoint(pt);
    // The label's anchor is kept the same as the widget's.
    m_pTextFieldRenderer->setAnchorPoint(pt);
}

const CCSize& TextField::getContentSize() const
{
    return m_pTextFieldRenderer->getContentSize();
}

CCNode* TextField::getVirtualRenderer()
{
    return m_pTextFieldRenderer;
}

std::string TextField::getDescription() const
{
    return "TextField";
}

void TextField::onSizeChanged()
{
    Widget::onSizeChanged();
    textfieldRendererScaleChangedWithSize();
}

void TextField::textfieldRendererScaleChangedWithSize()
{
    // With the size ignored, the widget takes the label's size. Otherwise the label is stretched
    // to the widget.
    if (m_bIgnoreSize) {
        m_pTextFieldRenderer->setScale(1.0f);
        m_size = getContentSize();
        return;
    }
    renderers::stretchTo(m_pTextFieldRenderer, getContentSize(), m_size);
}

Widget* TextField::createCloneInstance()
{
    return TextField::create();
}

void TextField::copySpecialProperties(Widget* widget)
{
    TextField* model = dynamic_cast<TextField*>(widget);
    if (!model) {
        return;
    }
    setText(model->getStringValue());
    setPlaceHolder(model->getPlaceHolder());
    setFontSize(static_cast<int>(model->m_pTextFieldRenderer->getFontSize()));
    setFontName(model->m_pTextFieldRenderer->getFontName());
    setMaxLengthEnabled(model->isMaxLengthEnabled());
    setMaxLength(model->getMaxLength());
    setPasswordEnabled(model->isPasswordEnabled());
    setPasswordStyleText(model->m_strPasswordStyleText.c_str());
    // The touch box is copied only if the model uses one. The IME flags are copied too, so pending
    // events are sent by the clone's next update.
    if (model->m_bUseTouchArea) setTouchSize(model->getTouchSize());
    setAttachWithIME(model->getAttachWithIME());
    setDetachWithIME(model->getDetachWithIME());
    setInsertText(model->getInsertText());
    setDeleteBackward(model->getDeleteBackward());
}

void TextField::dropEventListener(CCObject* target)
{
    // The listener is cleared only if it is the given target, and the call is always passed on to
    // the base.
    if (target && m_pTextFieldEventListener == target) {
        m_pTextFieldEventListener = nullptr;
        m_pfnTextFieldEventSelector = nullptr;
    }
    Widget::dropEventListener(target);
}

} // namespace gui
} // namespace engine
