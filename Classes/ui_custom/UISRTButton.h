#pragma once

// A button whose caption is a rich text: a scale-9 background from the
// button sheet sized to the caption plus a margin.
//
// Main thread only.
#include "extensions/studio/GUI/UIWidgets/UIButton.h"

class CCStaticRichText;

class UISRTButton : public engine::gui::Button {
public:
    UISRTButton();
    ~UISRTButton() override;

    // A new autoreleased button showing the text; null when the button
    // fails to initialise.
    static UISRTButton* createWithString(const char* text);

    // The space added around the caption; the button takes the caption's
    // size plus the margin.
    void setMargin(const engine::CCSize& margin);
    const engine::CCSize& getMargin() const { return m_margin; }
    // A new caption; the size follows it.
    void setString(const char* text);
    CCStaticRichText* getStaticRichText() const { return m_caption; }

private:
    CCStaticRichText* m_caption = nullptr; // held through the caption widget
    engine::CCSize m_margin;
};
