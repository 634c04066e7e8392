/*
 * Builds a scale-9 button from the button sprite sheet with a rich-text caption widget as its
 * child, and keeps the button's size equal to the caption's content size plus a stored margin.
 * setString replaces the caption text and then applies the margin again, so the size follows the
 * new text.
 */
#include "Classes/ui_custom/UISRTButton.h"

#include "Classes/ui_custom/CCStaticRichText.h"
#include "engine/sprite_nodes/CCSpriteFrameCache.h"

UISRTButton::UISRTButton() = default;
UISRTButton::~UISRTButton() = default;

UISRTButton* UISRTButton::createWithString(const char* text)
{
    UISRTButton* button = new UISRTButton();
    if (!button->init()) {
        delete button;
        return nullptr;
    }
    // The sheet is loaded before loadTextureNormal below names a frame from it as a plist texture.
    engine::CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile("2Mgui/2M_button.plist");
    if (UIStaticRichText* caption = UIStaticRichText::createWithString(text, 0, 0)) {
        caption->setName("labText");
        button->addChild(caption, 1);
        // m_caption is the rich text held by the child widget; setMargin measures it.
        button->m_caption = caption->getStaticRichText();
    }
    button->loadTextureNormal("btn_001_1.png", engine::gui::UI_TEX_TYPE_PLIST);
    button->setScale9Enabled(true);
    button->setCapInsets(engine::CCRect(20, 20, 10, 8));
    // A 100x20 caption gives a 164x52 button.
    button->setMargin(engine::CCSize(64, 32));
    button->setTouchEnabled(true);
    button->autorelease();
    return button;
}

void UISRTButton::setMargin(const engine::CCSize& margin)
{
    m_margin = margin;
    // Without a caption the button is just the margin's size.
    const engine::CCSize caption = m_caption ? m_caption->getContentSize() : engine::CCSize();
    setSize(engine::CCSize(caption.width + margin.width, caption.height + margin.height));
}

void UISRTButton::setString(const char* text)
{
    if (!m_caption || !text) return;
    m_caption->setString(text);
    setMargin(m_margin);
}
