/*
 * Implements a check box drawn from five sprites: a background, its pressed and disabled variants,
 * and a cross with a disabled variant. They are kept in arrays indexed by image constants, along
 * with each image's file name and source. Each image is loaded plain and fitted to the widget
 * size, and the background sets that size in ignore-size mode. A touch that ends while focused
 * flips the selection and then notifies a single listener. The press-state hooks choose which
 * background and cross show, from the selection.
 */
#include "extensions/studio/GUI/UIWidgets/UICheckBox.h"

#include "engine/sprite_nodes/CCSprite.h"
#include "engine/touch_dispatcher/CCTouch.h"
#include "extensions/studio/GUI/UIWidgets/UIWidgetRenderers.h"

namespace engine {
namespace gui {

// Starting selected makes the setSelectedState(false) in init a real change, so the cross gets
// hidden; starting unselected, that call would return early.
CheckBox::CheckBox()
    : m_bIsSelected(true)
    , m_pSelectedStateEventListener(nullptr)
    , m_pfnSelectedStateEventSelector(nullptr)
{
    for (int i = 0; i < kImageCount; ++i) {
        m_pImages[i] = nullptr;
        m_eTexTypes[i] = UI_TEX_TYPE_LOCAL;
    }
}

CheckBox::~CheckBox()
{
    m_pSelectedStateEventListener = nullptr;
    m_pfnSelectedStateEventSelector = nullptr;
}

CheckBox* CheckBox::create()
{
    CheckBox* widget = new CheckBox();
    if (widget->init()) {
        widget->autorelease();
        return widget;
    }
    delete widget;
    return nullptr;
}

bool CheckBox::init()
{
    if (!Widget::init()) {
        return false;
    }
    setSelectedState(false);
    return true;
}

void CheckBox::initRenderer()
{
    for (int i = 0; i < kImageCount; ++i) {
        m_pImages[i] = CCSprite::create();
        CCNodeRGBA::addChild(m_pImages[i], -1, -1);
    }
}

// Out-of-range indexes give null rather than reading past the array.
CCSprite* CheckBox::getRenderer(int index) const
{
    return index >= 0 && index < kImageCount ? m_pImages[index] : nullptr;
}

// ---- Images ------------------------------------------------------------------

void CheckBox::loadTextures(const char* backGround, const char* backGroundSelected, const char* cross,
                            const char* backGroundDisabled, const char* frontCrossDisabled, TextureResType texType)
{
    loadTextureBackGround(backGround, texType);
    loadTextureBackGroundSelected(backGroundSelected, texType);
    loadTextureFrontCross(cross, texType);
    loadTextureBackGroundDisabled(backGroundDisabled, texType);
    loadTextureFrontCrossDisabled(frontCrossDisabled, texType);
}

void CheckBox::loadTextureBackGround(const char* backGround, TextureResType texType)
{
    loadImage(kBackGround, backGround, texType);
}

void CheckBox::loadTextureBackGroundSelected(const char* backGroundSelected, TextureResType texType)
{
    loadImage(kBackGroundSelected, backGroundSelected, texType);
}

void CheckBox::loadTextureFrontCross(const char* cross, TextureResType texType)
{
    loadImage(kFrontCross, cross, texType);
}

void CheckBox::loadTextureBackGroundDisabled(const char* backGroundDisabled, TextureResType texType)
{
    loadImage(kBackGroundDisabled, backGroundDisabled, texType);
}

void CheckBox::loadTextureFrontCrossDisabled(const char* frontCrossDisabled, TextureResType texType)
{
    loadImage(kFrontCrossDisabled, frontCrossDisabled, texType);
}

void CheckBox::loadImage(int index, const char* name, TextureResType texType)
{
    // A null or empty name changes nothing; cloning relies on this for images the model never set.
    if (!name || name[0] == '\0') {
        return;
    }
    m_strFileNames[index] = name;
    m_eTexTypes[index] = texType;
    // Check box images are always loaded plain, never scale-9.
    renderers::loadImage(m_pImages[index], false, name, texType);
    renderers::cascadeColorAndOpacity(this);
    updateAnchorPoint();
    fitImage(index);
}

void CheckBox::fitImage(int index)
{
    CCSprite* image = m_pImages[index];
    // In ignore-size mode images show at native size and only the background's sets the widget
    // size; otherwise each stretches from its own native size to the widget size.
    if (m_bIgnoreSize) {
        image->setScale(1.0f);
        if (index == kBackGround) {
            m_size = image->getContentSize();
        }
        return;
    }
    renderers::stretchTo(image, image->getContentSize(), m_size);
}

void CheckBox::onSizeChanged()
{
    Widget::onSizeChanged();
    for (int i = 0; i < kImageCount; ++i) {
        fitImage(i);
    }
}

// ---- State -------------------------------------------------------------------

void CheckBox::setSelectedState(bool selected)
{
    // Equal states return early, so the cross is left untouched.
    if (selected == m_bIsSelected) {
        return;
    }
    m_bIsSelected = selected;
    // Only the normal cross follows here; the press-state hooks set the other images.
    m_pImages[kFrontCross]->setVisible(m_bIsSelected);
}

void CheckBox::addEventListenerCheckBox(CCObject* target, SEL_SelectedStateEvent selector)
{
    // One listener at a time; a new call replaces the old target and selector.
    m_pSelectedStateEventListener = target;
    m_pfnSelectedStateEventSelector = selector;
}

void CheckBox::selectedEvent()
{
    // Both target and selector must be set; otherwise nothing is sent.
    if (m_pSelectedStateEventListener && m_pfnSelectedStateEventSelector) {
        (m_pSelectedStateEventListener->*m_pfnSelectedStateEventSelector)(this, CHECKBOX_STATE_EVENT_SELECTED);
    }
}

void CheckBox::unSelectedEvent()
{
    if (m_pSelectedStateEventListener && m_pfnSelectedStateEventSelector) {
        (m_pSelectedStateEventListener->*m_pfnSelectedStateEventSelector)(this, CHECKBOX_STATE_EVENT_UNSELECTED);
    }
}

void CheckBox::onTouchEnded(CCTouch* touch, CCEvent*)
{
    m_touchEndPos = touch->getLocation();
    // Only a touch that still has focus toggles; the state flips first, so the listener sees the
    // new state when called.
    if (m_bFocus) {
        releaseUpEvent();
        if (m_bIsSelected) {
            setSelectedState(false);
            unSelectedEvent();
        } else {
            setSelectedState(true);
            selectedEvent();
        }
    }
    // Focus is dropped and the parent is told the end point whether or not the toggle happened.
    setFocused(false);
    if (Widget* parent = getWidgetParent()) {
        parent->checkChildInfo(2, this, m_touchEndPos);
    }
}

// ---- Looks -------------------------------------------------------------------

void CheckBox::onPressStateChangedToNormal()
{
    m_pImages[kBackGround]->setVisible(true);
    m_pImages[kBackGroundSelected]->setVisible(false);
    m_pImages[kBackGroundDisabled]->setVisible(false);
    m_pImages[kFrontCrossDisabled]->setVisible(false);
    m_pImages[kFrontCross]->setVisible(m_bIsSelected);
}

// The cross keeps whatever visibility it had, so a pressed box still shows its selection.
void CheckBox::onPressStateChangedToPressed()
{
    m_pImages[kBackGround]->setVisible(false);
    m_pImages[kBackGroundSelected]->setVisible(true);
    m_pImages[kBackGroundDisabled]->setVisible(false);
    m_pImages[kFrontCrossDisabled]->setVisible(false);
}

void CheckBox::onPressStateChangedToDisabled()
{
    // Disabled swaps the cross for its disabled variant, shown only when selected.
    m_pImages[kBackGround]->setVisible(false);
    m_pImages[kBackGroundSelected]->setVisible(false);
    m_pImages[kBackGroundDisabled]->setVisible(true);
    m_pImages[kFrontCross]->setVisible(false);
    m_pImages[kFrontCrossDisabled]->setVisible(m_bIsSelected);
}

// ---- Node overrides ----------------------------------------------------------

void CheckBox::setFlipX(bool flipX)
{
    for (CCSprite* image : m_pImages) {
        image->setFlipX(flipX);
    }
}

bool CheckBox::isFlipX()
{
    // Read from the background only, as setFlipX keeps all images in step.
    return m_pImages[kBackGround]->isFlipX();
}

void CheckBox::setFlipY(bool flipY)
{
    for (CCSprite* image : m_pImages) {
        image->setFlipY(flipY);
    }
}

bool CheckBox::isFlipY()
{
    return m_pImages[kBackGround]->isFlipY();
}

void CheckBox::setAnchorPoint(const CCPoint& pt)
{
    Widget::setAnchorPoint(pt);
    for (CCSprite* image : m_pImages) {
        image->setAnchorPoint(pt);
    }
}

const CCSize& CheckBox::getContentSize() const
{
    // The background's native size, not the widget size.
    return m_pImages[kBackGround]->getContentSize();
}

CCNode* CheckBox::getVirtualRenderer()
{
    return m_pImages[kBackGround];
}

std::string CheckBox::getDescription() const
{
    return "CheckBox";
}

// ---- Cloning -----------------------------------------------------------------

Widget* CheckBox::createCloneInstance()
{
    return CheckBox::create();
}

void CheckBox::copySpecialProperties(Widget* widget)
{
    CheckBox* model = dynamic_cast<CheckBox*>(widget);
    if (!model) {
        return;
    }
    // Images are replayed in index order; setSelectedState then copies the selection without
    // firing an event.
    for (int i = 0; i < kImageCount; ++i) {
        loadImage(i, model->m_strFileNames[i].c_str(), model->m_eTexTypes[i]);
    }
    setSelectedState(model->m_bIsSelected);
}

void CheckBox::dropEventListener(CCObject* target)
{
    // Only a matching non-null target clears the listener; the base class then drops its own.
    if (target && m_pSelectedStateEventListener == target) {
        m_pSelectedStateEventListener = nullptr;
        m_pfnSelectedStateEventSelector = nullptr;
    }
    Widget::dropEventListener(target);
}

} // namespace gui
} // namespace engine
