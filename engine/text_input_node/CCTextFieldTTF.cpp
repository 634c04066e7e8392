/*
 * Turns a TTF label into an editable text field. The typed text lives in m_pInputText, and the
 * label shows that text, a row of bullets when secure entry is on, or the placeholder when the
 * input is empty. As an input-method delegate, the field receives inserted text and the delete key
 * from the dispatcher. Before each change it asks its optional m_pDelegate, whose true answer
 * vetoes the change, the attachment or the detachment. Attaching and detaching also switch the
 * keyboard through the GL view, with imeEx_inputOffset holding the field's height during the show
 * request.
 */
#include "engine/text_input_node/CCTextFieldTTF.h"

#include "engine/CCDirector.h"
#include "engine/platform/CCEGLView.h"
#include "engine/text_input_node/CCIMEDispatcher.h"

namespace engine {

namespace {

// U+2022 BULLET in UTF-8.
const char kBullet[] = "\xE2\x80\xA2";

bool isContinuationByte(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

} // namespace

// Counts bytes that start a character: an ASCII byte adds 1, a multi-byte lead byte adds 2, and
// continuation bytes add nothing. For example, "a" followed by a two-byte é gives 1+2 = 3.
int CCTextFieldTTF::charCountOf(const char* text, size_t len)
{
    int count = 0;
    for (size_t i = 0; i < len; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (isContinuationByte(c)) {
            continue;
        }
        count += (c & 0xC0) == 0xC0 ? 2 : 1;
    }
    return count;
}

CCTextFieldTTF::CCTextFieldTTF()
    : m_pDelegate(nullptr)
    , m_nCharCount(0)
    , m_pInputText(new std::string)
    , m_pPlaceHolder(new std::string)
    , m_ColorSpaceHolder(ccc3(127, 127, 127))
    , m_bSecureTextEntry(false)
{
}

CCTextFieldTTF::~CCTextFieldTTF()
{
    delete m_pInputText;
    delete m_pPlaceHolder;
}

CCTextFieldTTF* CCTextFieldTTF::textFieldWithPlaceHolder(const char* placeholder, const CCSize& dimensions,
                                                         CCTextAlignment alignment, const char* fontName,
                                                         float fontSize)
{
    CCTextFieldTTF* field = new CCTextFieldTTF();
    if (!field->initWithString("", fontName, fontSize, dimensions, alignment)) {
        CCLog("CCTextFieldTTF: the text field's label (font \"%s\") could not be set up", fontName ? fontName : "");
        // release balances the new, since autorelease has not yet been called, so the unfinished
        // field is not kept.
        field->release();
        return nullptr;
    }
    field->autorelease();
    if (placeholder) {
        // The label was set up with empty text, so the placeholder shows at once.
        field->setPlaceHolder(placeholder);
    }
    return field;
}

CCTextFieldTTF* CCTextFieldTTF::textFieldWithPlaceHolder(const char* placeholder, const char* fontName,
                                                         float fontSize)
{
    CCTextFieldTTF* field = new CCTextFieldTTF();
    if (!field->initWithString("", fontName, fontSize)) {
        CCLog("CCTextFieldTTF: the text field's label (font \"%s\") could not be set up", fontName ? fontName : "");
        field->release();
        return nullptr;
    }
    field->autorelease();
    if (placeholder) {
        field->setPlaceHolder(placeholder);
    }
    return field;
}

bool CCTextFieldTTF::initWithPlaceHolder(const char* placeholder, const CCSize& dimensions,
                                         CCTextAlignment alignment, const char* fontName, float fontSize)
{
    if (placeholder) {
        *m_pPlaceHolder = placeholder;
    }
    if (!CCLabelTTF::initWithString(m_pPlaceHolder->c_str(), fontName, fontSize, dimensions, alignment)) {
        return false;
    }
    // The label sets its text through setString, which here is the input:
    // the placeholder must not become typed text.
    setString(nullptr);
    return true;
}

// ---- keyboard ---------------------------------------------------------------

bool CCTextFieldTTF::attachWithIME()
{
    const bool attached = CCIMEDelegate::attachWithIME();
    if (attached) {
        CCDirector* director = CCDirector::existingDirector();
        CCEGLView* view = director ? director->getOpenGLView() : nullptr;
        if (view) {
            // The application layer reads the field's height while the
            // keyboard notices of this request are delivered; 0 would mean
            // "not a game field", so a field at the very bottom says 1.
            if (imeEx_inputOffset == 0) {
                const int y = static_cast<int>(convertToWorldSpace(CCPoint(0, 0)).y);
                // Example: a field whose origin lies at world y 240.7 stores 240, and one at y 0
                // stores 1.
                imeEx_inputOffset = y != 0 ? y : 1;
            }
            // The offset keeps its value only for this call and is reset to 0 right after, so it
            // reads 0 whenever no request is in progress.
            view->setIMEKeyboardState(true);
            imeEx_inputOffset = 0;
        }
    }
    return attached;
}

bool CCTextFieldTTF::detachWithIME()
{
    const bool detached = CCIMEDelegate::detachWithIME();
    if (detached) {
        CCDirector* director = CCDirector::existingDirector();
        CCEGLView* view = director ? director->getOpenGLView() : nullptr;
        if (view) {
            view->setIMEKeyboardState(false);
        }
    }
    return detached;
}

bool CCTextFieldTTF::canAttachWithIME()
{
    // The delegate's callback answers true to refuse, hence the negation; with no delegate the
    // field always agrees.
    return m_pDelegate ? !m_pDelegate->onTextFieldAttachWithIME(this) : true;
}

bool CCTextFieldTTF::canDetachWithIME()
{
    return m_pDelegate ? !m_pDelegate->onTextFieldDetachWithIME(this) : true;
}

// ---- editing ------------------------------------------------------------------

void CCTextFieldTTF::insertText(const char* text, int len)
{
    if (!text || len <= 0) {
        return;
    }
    std::string inserted(text, static_cast<size_t>(len));
    // Only text before the first line feed is kept; the line feed and anything after it are
    // dropped. Example: "ab", line feed, "cd" inserts "ab" and then handles the line feed.
    const size_t lineFeed = inserted.find('\n');
    if (lineFeed != std::string::npos) {
        inserted.erase(lineFeed);
    }
    const int insertLen = static_cast<int>(inserted.size());

    if (insertLen > 0) {
        if (m_pDelegate && m_pDelegate->onTextFieldInsertText(this, inserted.c_str(), insertLen)) {
            // Vetoed: nothing changes, and a line feed that came with the
            // text does not close the keyboard either.
            return;
        }
        m_nCharCount += charCountOf(inserted.data(), inserted.size());
        // The new text is built in a copy, because setString overwrites *m_pInputText from the
        // pointer it is given.
        std::string newText(*m_pInputText);
        newText.append(inserted);
        setString(newText.c_str());
    }

    if (lineFeed == std::string::npos) {
        return;
    }
    // The return key closes the keyboard unless the delegate wants the line
    // feed for itself.
    if (m_pDelegate && m_pDelegate->onTextFieldInsertText(this, "\n", 1)) {
        return;
    }
    detachWithIME();
}

void CCTextFieldTTF::deleteBackward()
{
    const size_t length = m_pInputText->size();
    if (length == 0) {
        return;
    }

    // The last character: the last byte and the continuation bytes before
    // it. The walk stops at the start of the input, even when the input
    // holds nothing but continuation bytes.
    size_t start = length - 1;
    // Example: input "a" plus a two-byte é (3 bytes). start goes from 2 to 1, stops at the lead
    // byte, and deleteLen is 2.
    while (start > 0 && isContinuationByte(static_cast<unsigned char>((*m_pInputText)[start]))) {
        --start;
    }
    const int deleteLen = static_cast<int>(length - start);

    // The delegate sees the bytes about to go, as a pointer into the input and a byte length.
    if (m_pDelegate && m_pDelegate->onTextFieldDeleteBackward(this, m_pInputText->c_str() + start, deleteLen)) {
        return;
    }

    // Removing the first character empties the field, which then shows the placeholder.
    if (start == 0) {
        m_pInputText->clear();
        m_nCharCount = 0;
        CCLabelTTF::setString(m_pPlaceHolder->c_str());
        return;
    }
    const std::string shortened = m_pInputText->substr(0, start);
    // Goes through setString so the character count and the secure-entry bullets are recomputed.
    setString(shortened.c_str());
}

// ---- display --------------------------------------------------------------------

void CCTextFieldTTF::setString(const char* text)
{
    *m_pInputText = text ? text : "";
    m_nCharCount = charCountOf(m_pInputText->data(), m_pInputText->size());

    if (m_pInputText->empty()) {
        CCLabelTTF::setString(m_pPlaceHolder->c_str());
        return;
    }
    if (m_bSecureTextEntry) {
        std::string bullets;
        // Each input byte gets one bullet of 3 bytes, so the reserve covers the whole string.
        bullets.reserve(m_pInputText->size() * (sizeof(kBullet) - 1));
        for (size_t i = 0; i < m_pInputText->size(); ++i) {
            bullets.append(kBullet);
        }
        CCLabelTTF::setString(bullets.c_str());
    } else {
        CCLabelTTF::setString(m_pInputText->c_str());
    }
}

void CCTextFieldTTF::setPlaceHolder(const char* text)
{
    *m_pPlaceHolder = text ? text : "";
    // While text is typed the label keeps showing it; the new placeholder appears once the input
    // is emptied.
    if (m_pInputText->empty()) {
        CCLabelTTF::setString(m_pPlaceHolder->c_str());
    }
}

void CCTextFieldTTF::setSecureTextEntry(bool value)
{
    if (m_bSecureTextEntry == value) {
        return;
    }
    m_bSecureTextEntry = value;
    // Copied first, because setString assigns into *m_pInputText, and a pointer into that same
    // string would otherwise be passed.
    const std::string input(*m_pInputText);
    setString(input.c_str());
}

void CCTextFieldTTF::draw()
{
    // A delegate answering true draws the field itself, and nothing is drawn here.
    if (m_pDelegate && m_pDelegate->onDraw(this)) {
        return;
    }
    if (!m_pInputText->empty()) {
        CCLabelTTF::draw();
        return;
    }
    // The placeholder shows in its own colour for this draw only.
    const ccColor3B color = getColor();
    setColor(m_ColorSpaceHolder);
    CCLabelTTF::draw();
    // The colour is restored after drawing, so getColor keeps answering the text colour between
    // draws.
    setColor(color);
}

} // namespace engine
