#pragma once

// The edit box's text entry on the desktop. In place of a native text field
// and on-screen keyboard, the box draws its own field with engine labels and
// takes text from the input-method dispatcher, which the platform layer
// feeds with SDL's text input (typed and composed text, Backspace, and
// Return as the return key). Asking for the keyboard switches SDL's text
// input on and sends the keyboard notices.
//
// While the box is edited the field label shows the text being typed; while
// it is not, the text label shows the text (masked for passwords) or the
// placeholder label the placeholder.

#include <string>

#include "engine/text_input_node/CCIMEDelegate.h"
#include "extensions/GUI/CCEditBox/CCEditBoxImpl.h"

namespace engine {

class CCLabelTTF;

namespace extension {

class CCEditBoxImplLinux : public CCEditBoxImpl {
public:
    explicit CCEditBoxImplLinux(CCEditBox* pEditText);
    // Leaves the keyboard without events (the box is going away).
    ~CCEditBoxImplLinux() override;

    bool initWithSize(const CCSize& size) override;
    void setFont(const char* pFontName, int fontSize) override;
    void setFontColor(const ccColor3B& color) override;
    // The placeholder keeps the text's font, as the native field's does.
    void setPlaceholderFont(const char* pFontName, int fontSize) override;
    void setPlaceholderFontColor(const ccColor3B& color) override;
    void setInputMode(EditBoxInputMode inputMode) override;
    void setInputFlag(EditBoxInputFlag inputFlag) override;
    void setMaxLength(int maxLength) override;
    int getMaxLength() override { return m_nMaxTextLength; }
    void setReturnType(KeyboardReturnType returnType) override;
    bool isEditing() override { return m_bEditing; }
    void setText(const char* pText) override;
    const char* getText(void) override { return m_strText.c_str(); }
    void setPlaceHolder(const char* pText) override;
    void doAnimationWhenKeyboardMove(float duration, float distance) override;
    void openKeyboard() override;
    void closeKeyboard() override;
    void setPosition(const CCPoint& pos) override;
    void setVisible(bool visible) override;
    void setContentSize(const CCSize& size) override;
    void setAnchorPoint(const CCPoint& anchorPoint) override;
    void visit(void) override;
    void onEnter(void) override;
    void onEndEditing() override;

    // What the keyboard sends while the box is edited: text (a line feed is
    // the return key) and the delete key.
    void insertText(const char* text, int len);
    void deleteBackward();
    // The dispatcher gave the keyboard to this box, or took it away.
    void didAttach();
    void didDetach();

    // The labels, for whoever draws or inspects the box.
    CCLabelTTF* getTextLabel() const { return m_pLabel; }
    CCLabelTTF* getPlaceholderLabel() const { return m_pLabelPlaceHolder; }
    CCLabelTTF* getFieldLabel() const { return m_pFieldLabel; }

private:
    // The receiver of keyboard input for this box.
    class TextInput : public CCIMEDelegate {
    public:
        explicit TextInput(CCEditBoxImplLinux* owner) : m_owner(owner) {}
        bool canAttachWithIME() override { return true; }
        bool canDetachWithIME() override { return true; }
        void didAttachWithIME() override { m_owner->didAttach(); }
        void didDetachWithIME() override { m_owner->didDetach(); }
        void insertText(const char* text, int len) override { m_owner->insertText(text, len); }
        void deleteBackward() override { m_owner->deleteBackward(); }
        const char* getContentText() override { return m_owner->getText(); }

    private:
        CCEditBoxImplLinux* m_owner;
    };

    void initInactiveLabels(const CCSize& size);
    void placeInactiveLabels();
    // What the text label shows: the text, or one mark per byte for a
    // password, clipped to the box.
    void setInactiveText(const char* pText);
    // The field label shows the text being typed.
    void refreshField();
    std::string shownText(const std::string& text) const;
    void clipToBox(CCLabelTTF* label);
    // Sends an event to the box's script handler, if it has one.
    void sendScriptEvent(const char* name);
    // Asks the GL view to show or hide the keyboard.
    void setKeyboardShown(bool shown);

    CCLabelTTF* m_pLabel;
    CCLabelTTF* m_pLabelPlaceHolder;
    CCLabelTTF* m_pFieldLabel;
    CCSize m_tContentSize;
    CCPoint m_obPosition;
    CCPoint m_obAnchorPoint;
    TextInput* m_pTextInput;
    int m_nMaxTextLength;
    bool m_bEditing;
    bool m_bSecure;
    std::string m_strText;
    std::string m_strPlaceHolder;
    std::string m_strFontName;
    int m_nFontSize;
    // Kept and ignored: a desktop keyboard has no layouts, return-key
    // captions, autocorrection or automatic capitals to choose.
    EditBoxInputMode m_eInputMode;
    KeyboardReturnType m_eReturnType;
};

} // namespace extension
} // namespace engine
