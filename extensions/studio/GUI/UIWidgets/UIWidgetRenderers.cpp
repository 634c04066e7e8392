/*
 * Helpers the leaf widgets call on their renderer nodes, which arrive as plain CCNode pointers.
 * The scale9 flag picks the sprite class that loadImage and applyCapInsets cast to.
 * setPreferredSize always treats the node as scale-9. The flip helpers check the type at run time
 * and leave any other node alone. cascadeColorAndOpacity is the step that brings a sprite's colour
 * and opacity back in line with its widget after initialising it resets them.
 */
#include "extensions/studio/GUI/UIWidgets/UIWidgetRenderers.h"

#include "engine/platform/CCCommon.h"
#include "engine/sprite_nodes/CCSprite.h"
#include "extensions/GUI/CCControlExtension/CCScale9Sprite.h"

namespace engine {
namespace gui {
namespace renderers {

using extension::CCScale9Sprite;

void loadImage(CCNode* renderer, bool scale9, const char* name, TextureResType type, bool clearFirst)
{
    // A null or empty name leaves the renderer as it was, so a widget given no image keeps showing
    // what it had.
    if (!renderer || !name || name[0] == '\0') {
        return;
    }
    if (scale9) {
        // The cast is unchecked, so the caller's scale9 flag must match the node's real class.
        CCScale9Sprite* sprite = static_cast<CCScale9Sprite*>(renderer);
        switch (type) {
        case UI_TEX_TYPE_LOCAL:
            sprite->initWithFile(name);
            break;
        case UI_TEX_TYPE_PLIST:
            // The plain sprite says so itself; the scale-9 one does not.
            if (!sprite->initWithSpriteFrameName(name)) {
                CCLog("Widget image: sprite frame \"%s\" is not in the sprite-frame cache; load the sheet that "
                      "holds it first",
                      name);
            }
            break;
        default:
            break;
        }
        return;
    }
    CCSprite* sprite = static_cast<CCSprite*>(renderer);
    switch (type) {
    case UI_TEX_TYPE_LOCAL:
        sprite->initWithFile(name);
        break;
    case UI_TEX_TYPE_PLIST:
        // Only this path clears the texture; the file path and both scale-9 paths leave the old
        // texture to be replaced by the init call.
        if (clearFirst) {
            sprite->setTexture(nullptr);
        }
        sprite->initWithSpriteFrameName(name);
        break;
    default:
        break;
    }
}

void applyCapInsets(CCNode* renderer, bool scale9, const CCRect& capInsets)
{
    if (!renderer || !scale9) {
        return;
    }
    // The sprite keeps its content size across new insets but answers its
    // original size as the preferred one; keep the two the same.
    CCScale9Sprite* sprite = static_cast<CCScale9Sprite*>(renderer);
    const CCSize size = sprite->getContentSize();
    // The size is read before the insets change and then written back as the preferred size. So a
    // 200x50 scale-9 widget stays 200x50 instead of falling back to its image's original size.
    sprite->setCapInsets(capInsets);
    sprite->setPreferredSize(size);
}

bool stretchTo(CCNode* renderer, const CCSize& textureSize, const CCSize& widgetSize)
{
    // This guards the divisions below, where a zero side would give an infinite scale. Example: a
    // 100x40 texture on a 300x40 widget gets scale 3 by 1.
    if (textureSize.width <= 0.0f || textureSize.height <= 0.0f) {
        renderer->setScale(1.0f);
        return false;
    }
    renderer->setScaleX(widgetSize.width / textureSize.width);
    renderer->setScaleY(widgetSize.height / textureSize.height);
    return true;
}

void setPreferredSize(CCNode* renderer, const CCSize& size)
{
    static_cast<CCScale9Sprite*>(renderer)->setPreferredSize(size);
}

void setFlipX(CCNode* renderer, bool flip)
{
    // dynamic_cast lets a scale-9 or other node pass as a no-op instead of being misread as a
    // sprite.
    if (CCSprite* sprite = dynamic_cast<CCSprite*>(renderer)) {
        sprite->setFlipX(flip);
    }
}

void setFlipY(CCNode* renderer, bool flip)
{
    if (CCSprite* sprite = dynamic_cast<CCSprite*>(renderer)) {
        sprite->setFlipY(flip);
    }
}

bool isFlipX(CCNode* renderer)
{
    CCSprite* sprite = dynamic_cast<CCSprite*>(renderer);
    return sprite && sprite->isFlipX();
}

bool isFlipY(CCNode* renderer)
{
    CCSprite* sprite = dynamic_cast<CCSprite*>(renderer);
    return sprite && sprite->isFlipY();
}

void followScale9(Widget* widget, bool scale9, bool& prevIgnoreSize)
{
    // Example: a widget with ignore-size on that goes scale-9 stores true here and turns
    // ignore-size off. Going back to plain sets it on again.
    if (scale9) {
        const bool ignoreBefore = widget->isIgnoreContentAdaptWithSize();
        widget->ignoreContentAdaptWithSize(false);
        prevIgnoreSize = ignoreBefore;
    } else {
        widget->ignoreContentAdaptWithSize(prevIgnoreSize);
    }
}

void cascadeColorAndOpacity(Widget* widget)
{
    // Setting the widget's own colour and opacity back on it re-runs their propagation to its
    // children, which refreshes a renderer that was just initialised. The values themselves do not
    // change.
    const ccColor3B color = widget->getColor();
    widget->setColor(color);
    widget->setOpacity(widget->getOpacity());
}

} // namespace renderers
} // namespace gui
} // namespace engine
