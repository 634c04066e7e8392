#pragma once

// An editable text label. It takes keyboard text while it is attached to the
// input-method dispatcher, shows a placeholder in its own colour while the
// input is empty, can hide its input behind bullets, and lets a delegate veto
// every step (attach, detach, insert, delete, draw).
//
// The character count measures the input in display widths: one for each
// single-byte character, two for each multi-byte (wide) character.
//
// Main thread only.

#include <string>

#include "engine/label_nodes/CCLabelTTF.h"
#include "engine/text_input_node/CCIMEDelegate.h"

namespace engine {

class CCTextFieldTTF;

// Answers true to veto the step.
class CCTextFieldDelegate {
public:
    virtual ~CCTextFieldDelegate() {}

    virtual bool onTextFieldAttachWithIME(CCTextFieldTTF* sender)
    {
        (void)sender;
        return false;
    }
    virtual bool onTextFieldDetachWithIME(CCTextFieldTTF* sender)
    {
        (void)sender;
        return false;
    }
    // text holds nLen bytes (not terminated).
    virtual bool onTextFieldInsertText(CCTextFieldTTF* sender, const char* text, int nLen)
    {
        (void)sender;
        (void)text;
        (void)nLen;
        return false;
    }
    // delText points at the last character of the input, nLen bytes long.
    virtual bool onTextFieldDeleteBackward(CCTextFieldTTF* sender, const char* delText, int nLen)
    {
        (void)sender;
        (void)delText;
        (void)nLen;
        return false;
    }
    virtual bool onDraw(CCTextFieldTTF* sender)
    {
        (void)sender;
        return false;
    }
};

class CCTextFieldTTF : public CCLabelTTF, public CCIMEDelegate {
public:
    CCTextFieldTTF();
    ~CCTextFieldTTF() override;

    // Autoreleased fields with an empty input and the placeholder (when
    // given); null when the label can not be initialised.
    static CCTextFieldTTF* textFieldWithPlaceHolder(const char* placeholder, const CCSize& dimensions,
                                                    CCTextAlignment alignment, const char* fontName, float fontSize);
    static CCTextFieldTTF* textFieldWithPlaceHolder(const char* placeholder, const char* fontName, float fontSize);
    // Stores the placeholder (when given) and shows it.
    bool initWithPlaceHolder(const char* placeholder, const CCSize& dimensions, CCTextAlignment alignment,
                             const char* fontName, float fontSize);

    // Attaches to the keyboard and asks the GL view to show it; while the
    // request runs, imeEx_inputOffset tells the height of the field.
    bool attachWithIME() override;
    // Detaches and asks the GL view to hide the keyboard.
    bool detachWithIME() override;

    virtual CCTextFieldDelegate* getDelegate() { return m_pDelegate; }
    virtual void setDelegate(CCTextFieldDelegate* pDelegate) { m_pDelegate = pDelegate; }
    virtual int getCharCount() { return m_nCharCount; }
    virtual const ccColor3B& getColorSpaceHolder() { return m_ColorSpaceHolder; }
    virtual void setColorSpaceHolder(const ccColor3B& color) { m_ColorSpaceHolder = color; }
    // Null clears it. While the input is empty the label shows it at once.
    virtual void setPlaceHolder(const char* text);
    virtual const char* getPlaceHolder(void) { return m_pPlaceHolder->c_str(); }
    // Bullets ("•", one per byte of the input) instead of the text.
    virtual void setSecureTextEntry(bool value);
    virtual bool isSecureTextEntry() { return m_bSecureTextEntry; }

    bool canAttachWithIME() override;
    bool canDetachWithIME() override;
    // Appends the text up to its first line feed; a line feed then closes
    // the keyboard.
    void insertText(const char* text, int len) override;
    // Removes the last character (all of its bytes).
    void deleteBackward() override;
    const char* getContentText() override { return m_pInputText->c_str(); }

    // The input becomes the text (null: empty); the label shows it, or the
    // placeholder when it is empty.
    void setString(const char* text) override;
    // The input text (not what is shown).
    const char* getString(void) override { return m_pInputText->c_str(); }
    void draw() override;

    // Display width of UTF-8 text: a continuation byte counts 0, the lead
    // byte of a multi-byte character 2, any other byte 1.
    static int charCountOf(const char* text, size_t len);

protected:
    CCTextFieldDelegate* m_pDelegate;
    int m_nCharCount;
    std::string* m_pInputText;
    std::string* m_pPlaceHolder;
    ccColor3B m_ColorSpaceHolder;
    bool m_bSecureTextEntry;

private:
    CCTextFieldTTF(const CCTextFieldTTF&) = delete;
    CCTextFieldTTF& operator=(const CCTextFieldTTF&) = delete;
};

} // namespace engine
