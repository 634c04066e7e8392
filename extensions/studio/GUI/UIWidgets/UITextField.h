#pragma once

// The text-input widget and its editable node. The node takes text from the
// keyboard while attached to it, refuses what would pass the maximum length
// (counted while typing as 1 for an ASCII character and 2 for any other),
// refuses text that starts with an encoded surrogate, and can show one mask
// character per byte instead of the text. It raises a flag for each
// keyboard event; the widget turns the flags into listener calls on the
// next frame, at most one of each kind per frame, so the listener can read
// the new text.
//
// g_activeTextField names the node attached to the keyboard, so that a
// touch elsewhere can close the keyboard.
//
// Main thread only.

#include <string>

#include "engine/text_input_node/CCTextFieldTTF.h"
#include "extensions/studio/GUI/BaseClasses/UIWidget.h"

namespace engine {
namespace gui {

class UICCTextField : public CCTextFieldTTF, public CCTextFieldDelegate {
public:
    UICCTextField();
    ~UICCTextField() override;

    // Autoreleased; null (logged) when the label can not be set up.
    static UICCTextField* create(const char* placeHolder, const char* fontName, float fontSize);

    // Becomes its own delegate.
    void onEnter() override;

    bool onTextFieldAttachWithIME(CCTextFieldTTF* sender) override;
    bool onTextFieldDetachWithIME(CCTextFieldTTF* sender) override;
    // True refuses: text beginning with an encoded surrogate, or text that
    // would pass the maximum length.
    bool onTextFieldInsertText(CCTextFieldTTF* sender, const char* text, int nLen) override;
    bool onTextFieldDeleteBackward(CCTextFieldTTF* sender, const char* delText, int nLen) override;

    // Typed text, first cut to a byte budget of the maximum length (never
    // inside a character); shows the mask in password mode.
    void insertText(const char* text, int len) override;
    void deleteBackward() override;

    void setMaxLengthEnabled(bool enabled) { m_bMaxLengthEnabled = enabled; }
    bool isMaxLengthEnabled() const { return m_bMaxLengthEnabled; }
    void setMaxLength(int length) { m_nMaxLength = length; }
    int getMaxLength() const { return m_nMaxLength; }
    void setPasswordEnabled(bool enabled) { m_bPasswordEnabled = enabled; }
    bool isPasswordEnabled() const { return m_bPasswordEnabled; }
    // Only one printable ASCII character other than the blank is taken.
    void setPasswordStyleText(const char* styleText);
    const char* getPasswordStyleText() const { return m_strPasswordStyleText.c_str(); }
    // Shows one mask character per byte of the text; the input stays.
    void setPasswordText(const char* text);

    void setAttachWithIME(bool attach) { m_bAttachWithIME = attach; }
    bool getAttachWithIME() const { return m_bAttachWithIME; }
    void setDetachWithIME(bool detach) { m_bDetachWithIME = detach; }
    bool getDetachWithIME() const { return m_bDetachWithIME; }
    void setInsertText(bool insert) { m_bInsertText = insert; }
    bool getInsertText() const { return m_bInsertText; }
    void setDeleteBackward(bool deleteBackward) { m_bDeleteBackward = deleteBackward; }
    bool getDeleteBackward() const { return m_bDeleteBackward; }

    // The weighted length of len bytes of UTF-8 (stopping at a NUL byte):
    // 1 for each byte below 0x80, 2 for each lead byte, 0 for continuation
    // bytes.
    static int weightedLength(const char* text, int len);

protected:
    bool m_bMaxLengthEnabled;
    int m_nMaxLength;
    bool m_bPasswordEnabled;
    std::string m_strPasswordStyleText;
    bool m_bAttachWithIME;
    bool m_bDetachWithIME;
    bool m_bInsertText;
    bool m_bDeleteBackward;
};

typedef enum {
    TEXTFIELD_EVENT_ATTACH_WITH_IME = 0,
    TEXTFIELD_EVENT_DETACH_WITH_IME = 1,
    TEXTFIELD_EVENT_INSERT_TEXT = 2,
    TEXTFIELD_EVENT_DELETE_BACKWARD = 3,
} TextFiledEventType;

// A text-field listener: a member function of the target taking the sender
// and the event. The target is not retained.
typedef void (CCObject::*SEL_TextFieldEvent)(CCObject*, TextFiledEventType);
#define textfieldeventselector(_SELECTOR) static_cast<engine::gui::SEL_TextFieldEvent>(&_SELECTOR)

class TextField : public Widget {
public:
    TextField();
    ~TextField() override;

    static TextField* create();
    // Also switches the per-frame update on.
    bool init() override;

    // Cut to the maximum length in characters when it is enabled.
    void setText(const std::string& text);
    // The input text, never the mask.
    const char* getStringValue();
    void setPlaceHolder(const std::string& value);
    const char* getPlaceHolder();
    void setFontSize(int size);
    void setFontName(const std::string& name);
    void setMaxLengthEnabled(bool enabled);
    bool isMaxLengthEnabled();
    void setMaxLength(int length);
    int getMaxLength();
    // Takes effect with the next text; the text shown now stays.
    void setPasswordEnabled(bool enabled);
    bool isPasswordEnabled();
    void setPasswordStyleText(const char* styleText);
    // Only stored; hit testing stays the widget's.
    void setTouchSize(const CCSize& size);
    CCSize getTouchSize() const { return CCSize(m_fTouchWidth, m_fTouchHeight); }

    // Opens and closes the keyboard for this field.
    void attachWithIME();
    virtual void didNotSelectSelf();

    bool getAttachWithIME();
    void setAttachWithIME(bool attach);
    bool getDetachWithIME();
    void setDetachWithIME(bool detach);
    bool getInsertText();
    void setInsertText(bool insertText);
    bool getDeleteBackward();
    void setDeleteBackward(bool deleteBackward);

    // A new pair replaces the old; nothing is called unless both are set.
    void addEventListenerTextField(CCObject* target, SEL_TextFieldEvent selector);
    void dropEventListener(CCObject* target) override;
    // Report one event to the listener.
    void attachWithIMEEvent();
    void detachWithIMEEvent();
    void insertTextEvent();
    void deleteBackwardEvent();

    // A touch on the field opens the keyboard.
    bool onTouchBegan(CCTouch* touch, CCEvent* event) override;
    // With a touch size, the field takes touches on that area around its
    // centre (the whole frame it sits in), not only on its text.
    bool hitTest(const CCPoint& pt) override;
    // Turns the flags raised since the last frame into listener calls.
    void update(float dt) override;
    void setAnchorPoint(const CCPoint& pt) override;
    // The size of the shown text (the placeholder while empty).
    const CCSize& getContentSize() const override;
    CCNode* getVirtualRenderer() override;
    std::string getDescription() const override;

protected:
    void initRenderer() override;
    void onSizeChanged() override;
    void textfieldRendererScaleChangedWithSize();
    void sendEvent(TextFiledEventType type);
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

    UICCTextField* m_pTextFieldRenderer;
    float m_fTouchWidth;
    float m_fTouchHeight;
    bool m_bUseTouchArea;
    CCObject* m_pTextFieldEventListener;
    SEL_TextFieldEvent m_pfnTextFieldEventSelector;
    std::string m_strPasswordStyleText;
};

} // namespace gui
} // namespace engine

// The text-input node attached to the keyboard, or null.
extern engine::gui::UICCTextField* g_activeTextField;
