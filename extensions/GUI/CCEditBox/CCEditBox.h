#pragma once

// A single-line text input for scripts: a button with a stretchable
// background. A tap opens the keyboard and the box takes text until the
// return key, a tap on another box, or the box leaving the stage ends the
// edit. While it is not edited the box shows its text (masked for
// passwords) or its placeholder. A script handler receives "began",
// "changed", "ended" and "return".
//
// Main thread only.

#include <string>

#include "engine/text_input_node/CCIMEDelegate.h"
#include "extensions/GUI/CCControlExtension/CCControlButton.h"

namespace engine {
namespace extension {

enum EditBoxInputMode {
    // Any text, line breaks included.
    kEditBoxInputModeAny = 0,
    kEditBoxInputModeEmailAddr,
    kEditBoxInputModeNumeric,
    kEditBoxInputModePhoneNumber,
    kEditBoxInputModeUrl,
    kEditBoxInputModeDecimal,
    kEditBoxInputModeSingleLine
};

// One setting per call; earlier settings stay.
enum EditBoxInputFlag {
    // Typed text is shown masked.
    kEditBoxInputFlagPassword = 0,
    kEditBoxInputFlagSensitive,
    kEditBoxInputFlagInitialCapsWord,
    kEditBoxInputFlagInitialCapsSentence,
    kEditBoxInputFlagInitialCapsAllCharacters
};

enum KeyboardReturnType {
    kKeyboardReturnTypeDefault = 0,
    kKeyboardReturnTypeDone,
    kKeyboardReturnTypeSend,
    kKeyboardReturnTypeSearch,
    kKeyboardReturnTypeGo
};

class CCEditBoxImpl;

class CCEditBox : public CCControlButton, public CCIMEDelegate {
public:
    CCEditBox();
    // Deletes the implementation and gives the script handler back.
    ~CCEditBox() override;

    // Autoreleased; the pressed and disabled backgrounds (either may be
    // null) serve the Highlighted and Disabled states. Null (logged) when
    // the box can not be set up.
    static CCEditBox* create(const CCSize& size, CCScale9Sprite* pNormal9SpriteBg,
                             CCScale9Sprite* pPressed9SpriteBg = nullptr,
                             CCScale9Sprite* pDisabled9SpriteBg = nullptr);
    bool initWithSizeAndBackgroundSprite(const CCSize& size, CCScale9Sprite* pNormal9SpriteBg);

    // Replaces the script handler (the earlier one is given back).
    void registerScriptEditBoxHandler(int handler);
    void unregisterScriptEditBoxHandler(void);
    int getScriptEditBoxHandler(void) { return m_nScriptEditBoxHandler; }

    // Null is ignored.
    void setText(const char* pText);
    // The text as it is now (also while editing).
    const char* getText(void);
    // The name must not be null.
    void setFont(const char* pFontName, int fontSize);
    void setFontName(const char* pFontName);
    void setFontSize(int fontSize);
    void setFontColor(const ccColor3B& color);
    void setPlaceholderFont(const char* pFontName, int fontSize);
    void setPlaceholderFontName(const char* pFontName);
    void setPlaceholderFontSize(int fontSize);
    void setPlaceholderFontColor(const ccColor3B& color);
    // Null is ignored.
    void setPlaceHolder(const char* pText);
    const char* getPlaceHolder(void);
    void setInputMode(EditBoxInputMode inputMode);
    // Longest text in UTF-16 units; no limit until set.
    void setMaxLength(int maxLength);
    int getMaxLength();
    void setInputFlag(EditBoxInputFlag inputFlag);
    void setReturnType(KeyboardReturnType returnType);

    using CCControlButton::setPosition;
    void setPosition(const CCPoint& pos) override;
    void setAnchorPoint(const CCPoint& anchorPoint) override;
    void setContentSize(const CCSize& size) override;
    void setVisible(bool visible) override;
    void visit(void) override;
    void onEnter(void) override;
    // Ends an edit in progress.
    void onExit(void) override;

    // Keyboard notices: when the keyboard would cover the box, the box asks
    // the implementation to move the view up by the overlap, and back when
    // it hides.
    void keyboardWillShow(CCIMEKeyboardNotificationInfo& info) override;
    void keyboardDidShow(CCIMEKeyboardNotificationInfo& info) override;
    void keyboardWillHide(CCIMEKeyboardNotificationInfo& info) override;
    void keyboardDidHide(CCIMEKeyboardNotificationInfo& info) override;

    // The action of a tap ending inside: opens the keyboard.
    void touchDownAction(CCObject* sender, unsigned int controlEvent);

protected:
    CCEditBoxImpl* m_pEditBoxImpl;
    EditBoxInputMode m_eEditBoxInputMode;
    EditBoxInputFlag m_eEditBoxInputFlag;
    KeyboardReturnType m_eKeyboardReturnType;
    std::string m_strText;
    std::string m_strPlaceHolder;
    std::string m_strFontName;
    std::string m_strPlaceholderFontName;
    int m_nFontSize;
    int m_nPlaceholderFontSize;
    ccColor3B m_colText;
    ccColor3B m_colPlaceHolder;
    int m_nMaxLength;
    float m_fAdjustHeight;
    int m_nScriptEditBoxHandler;
};

} // namespace extension
} // namespace engine
