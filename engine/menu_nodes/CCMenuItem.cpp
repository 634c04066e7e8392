/*
 * Builds the menu items that a menu selects and activates. The base item holds a target object
 * with a selector and an optional script tap handler, and activate() calls both; selected() and
 * unselected() only track a flag that subclasses turn into visuals. Label items zoom while
 * selected and grey their label while disabled, and font items build TrueType labels from font
 * defaults kept for the whole process. Sprite items show one of three child images by toggling
 * visibility, image items make those sprites from files or frames, and toggle items show one
 * sub-item at a time, advancing to the next on each activation. Every init method calls
 * initWithTarget first, which resets the item to enabled and unselected.
 */
#include "engine/menu_nodes/CCMenuItem.h"

#include <cstdarg>

#include "engine/CCProtocols.h"
#include "engine/actions/CCActionTransform.h"
#include "engine/base/CCArray.h"
#include "engine/base/CCAutoreleased.h"
#include "engine/label_nodes/CCLabelAtlas.h"
#include "engine/label_nodes/CCLabelTTF.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/CCPlatformMacros.h"
#include "engine/script_support/CCScriptSupport.h"
#include "engine/sprite_nodes/CCSprite.h"

namespace engine {

namespace {

// Default size for new font items, read only when an item is built, so changing it leaves existing
// items as they are; setFontSizeObj changes one item.
unsigned int s_globalFontSize = 32;
// Default font name for new font items, copied into each item at creation; setFontName stores an
// empty string when given null.
std::string s_globalFontName = "Marker Felt";

// Child tags that tell a sprite item's normal, selected and disabled images apart among its
// children.
const int kNormalTag = 1;
const int kSelectedTag = 2;
const int kDisabledTag = 3;

} // namespace

// ---- CCMenuItem -------------------------------------------------------------------

CCMenuItem::CCMenuItem()
    : m_bSelected(false)
    , m_bEnabled(false)
    , m_pListener(nullptr)
    , m_pfnSelector(nullptr)
    , m_nScriptTapHandler(0)
{
}

CCMenuItem::~CCMenuItem()
{
    // Drops the script handler so the script engine no longer holds this item's handler id once
    // the item is gone.
    unregisterScriptTapHandler();
}

CCMenuItem* CCMenuItem::create()
{
    // Without a target or selector, activating the item reaches only a script handler, if one is
    // registered.
    return create(nullptr, nullptr);
}

CCMenuItem* CCMenuItem::create(CCObject* rec, SEL_MenuHandler selector)
{
    CCMenuItem* item = new CCMenuItem();
    return autoreleasedOrDeleted(item, item->initWithTarget(rec, selector));
}

bool CCMenuItem::initWithTarget(CCObject* rec, SEL_MenuHandler selector)
{
    // The result of the node init is not checked, and this method returns true in every case, so
    // creation through it never fails.
    CCNodeRGBA::init();
    // A centred anchor makes rect() centred on the item's position, which is what the menu's touch
    // test relies on.
    setAnchorPoint(CCPoint(0.5f, 0.5f));
    m_pListener = rec;
    m_pfnSelector = selector;
    m_bEnabled = true;
    m_bSelected = false;
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

void CCMenuItem::setTarget(CCObject* rec, SEL_MenuHandler selector)
{
    m_pListener = rec;
    m_pfnSelector = selector;
}

CCRect CCMenuItem::rect()
{
    // Box in the parent's space, built from position, anchor and content size alone; for example
    // position (100, 50), size 40x20 and anchor (0.5, 0.5) give x 80, y 40, width 40, height 20.
    // Scale is not applied, so a label zoomed to 1.2 keeps its unscaled box.
    return CCRect(m_obPosition.x - m_obContentSize.width * m_obAnchorPoint.x,
                  m_obPosition.y - m_obContentSize.height * m_obAnchorPoint.y, m_obContentSize.width,
                  m_obContentSize.height);
}

void CCMenuItem::activate()
{
    // A disabled item ignores the tap entirely: neither the selector nor the script handler runs.
    if (!m_bEnabled) {
        return;
    }
    // The selector may take the item out of the tree, its last owner: it
    // lasts until the script has heard the tap too.
    retain();
    // The C++ callback needs both a listener and a selector; it gets this item as the sender.
    if (m_pListener && m_pfnSelector) {
        (m_pListener->*m_pfnSelector)(this);
    }
    // Only items given a script type notify the script engine, and only when an engine is
    // installed.
    if (m_eScriptType != kScriptTypeNone) {
        if (CCScriptEngineProtocol* engine = CCScriptEngineManager::sharedManager()->getScriptEngine()) {
            engine->executeMenuItemEvent(this);
        }
    }
    release();
}

void CCMenuItem::selected()
{
    m_bSelected = true;
}

void CCMenuItem::unselected()
{
    m_bSelected = false;
}

void CCMenuItem::registerScriptTapHandler(int nHandler)
{
    // Registering again frees the old handler in the engine first, so at most one handler id is
    // held at a time.
    unregisterScriptTapHandler();
    m_nScriptTapHandler = nHandler;
}

void CCMenuItem::unregisterScriptTapHandler(void)
{
    // Zero means no handler, so a second unregister does nothing.
    if (m_nScriptTapHandler) {
        if (CCScriptEngineProtocol* engine = CCScriptEngineManager::sharedManager()->getScriptEngine()) {
            engine->removeScriptHandler(m_nScriptTapHandler);
        }
        m_nScriptTapHandler = 0;
    }
}

bool CCMenuItem::isEnabled()
{
    return m_bEnabled;
}

void CCMenuItem::setEnabled(bool enabled)
{
    m_bEnabled = enabled;
}

bool CCMenuItem::isSelected()
{
    return m_bSelected;
}

// ---- CCMenuItemLabel --------------------------------------------------------------

CCMenuItemLabel::CCMenuItemLabel()
    : m_tDisabledColor(ccc3(126, 126, 126))
    , m_pLabel(nullptr)
    , m_tColorBackup(ccWHITE)
    , m_fOriginalScale(1.0f)
{
}

CCMenuItemLabel::~CCMenuItemLabel() {}

CCMenuItemLabel* CCMenuItemLabel::create(CCNode* label, CCObject* target, SEL_MenuHandler selector)
{
    CCMenuItemLabel* item = new CCMenuItemLabel();
    return autoreleasedOrDeleted(item, item->initWithLabel(label, target, selector));
}

CCMenuItemLabel* CCMenuItemLabel::create(CCNode* label)
{
    return create(label, nullptr, nullptr);
}

bool CCMenuItemLabel::initWithLabel(CCNode* label, CCObject* target, SEL_MenuHandler selector)
{
    // Runs before the label is set, so the enabled and selected flags are reset before setEnabled
    // can look at them.
    initWithTarget(target, selector);
    m_fOriginalScale = 1.0f;
    m_tColorBackup = ccWHITE;
    // The label may be null, for example when an atlas map fails to load; the item then keeps its
    // default content size.
    setDisabledColor(ccc3(126, 126, 126));
    setLabel(label);
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

void CCMenuItemLabel::setLabel(CCNode* label)
{
    // A label the item can not take leaves the item as it was.
    if (label == m_pLabel || (label && !canAdopt(label, "CCMenuItemLabel::setLabel"))) {
        return;
    }
    if (label) {
        // The new label is added before the old one is removed; with a (0, 0) anchor it covers the
        // item's box from its bottom-left corner, and the item takes the label's size.
        addChild(label);
        label->setAnchorPoint(CCPoint(0, 0));
        setContentSize(label->getContentSize());
    }
    if (m_pLabel && m_pLabel != label) {
        // Passing null removes the old label but leaves the content size it gave the item.
        removeChild(m_pLabel, true);
    }
    m_pLabel = label;
}

void CCMenuItemLabel::setString(const char* label)
{
    // Only labels that implement the label protocol can change text; any other node is left
    // untouched, size included.
    if (CCLabelProtocol* text = dynamic_cast<CCLabelProtocol*>(m_pLabel)) {
        text->setString(label);
        setContentSize(m_pLabel->getContentSize());
    }
}

void CCMenuItemLabel::activate()
{
    if (m_bEnabled) {
        // Cancels a running zoom and restores the recorded scale before the callback, so a tap
        // never leaves the label enlarged.
        stopAllActions();
        setScale(m_fOriginalScale);
        CCMenuItem::activate();
    }
}

void CCMenuItemLabel::selected()
{
    if (m_bEnabled) {
        CCMenuItem::selected();
        // If a zoom is still running, the scale recorded earlier is kept; reading the scale
        // mid-zoom would compound it, for example 1.1 × 1.2 instead of returning to 1.
        CCAction* action = getActionByTag(kZoomActionTag);
        if (action) {
            stopAction(action);
        } else {
            m_fOriginalScale = getScale();
        }
        // Zooms to 120% of the resting scale over 0.1 seconds, for example 1.0 to 1.2; the shared
        // tag lets unselected and activate find and stop it.
        CCAction* zoom = CCScaleTo::create(0.1f, m_fOriginalScale * 1.2f);
        zoom->setTag(kZoomActionTag);
        runAction(zoom);
    }
}

void CCMenuItemLabel::unselected()
{
    // Like selected(), does nothing on a disabled item, where even the selected flag is left as it
    // was.
    if (m_bEnabled) {
        CCMenuItem::unselected();
        stopActionByTag(kZoomActionTag);
        CCAction* zoom = CCScaleTo::create(0.1f, m_fOriginalScale);
        zoom->setTag(kZoomActionTag);
        runAction(zoom);
    }
}

void CCMenuItemLabel::setEnabled(bool enabled)
{
    // The colour is saved only on a real change, so disabling twice never overwrites the saved
    // colour with the grey one.
    if (m_bEnabled != enabled) {
        // Labels without colour support keep their look; only the flag changes.
        CCRGBAProtocol* label = dynamic_cast<CCRGBAProtocol*>(m_pLabel);
        if (label) {
            if (!enabled) {
                m_tColorBackup = label->getColor();
                label->setColor(m_tDisabledColor);
            } else {
                label->setColor(m_tColorBackup);
            }
        }
    }
    CCMenuItem::setEnabled(enabled);
}

// ---- CCMenuItemAtlasFont ----------------------------------------------------------

CCMenuItemAtlasFont* CCMenuItemAtlasFont::create(const char* value, const char* charMapFile, int itemWidth,
                                                 int itemHeight, char startCharMap)
{
    return create(value, charMapFile, itemWidth, itemHeight, startCharMap, nullptr, nullptr);
}

CCMenuItemAtlasFont* CCMenuItemAtlasFont::create(const char* value, const char* charMapFile, int itemWidth,
                                                 int itemHeight, char startCharMap, CCObject* target,
                                                 SEL_MenuHandler selector)
{
    CCMenuItemAtlasFont* item = new CCMenuItemAtlasFont();
    // The char start value is cast to unsigned char, so a negative char such as -1 becomes 255.
    const bool inited = item->initWithString(value, charMapFile, itemWidth, itemHeight, startCharMap, target, selector);
    return autoreleasedOrDeleted(item, inited);
}

bool CCMenuItemAtlasFont::initWithString(const char* value, const char* charMapFile, int itemWidth, int itemHeight,
                                         char startCharMap, CCObject* target, SEL_MenuHandler selector)
{
    // A map that can not be loaded leaves the item without a label.
    CCLabelAtlas* label = CCLabelAtlas::create(value, charMapFile, static_cast<unsigned int>(itemWidth),
                                               static_cast<unsigned int>(itemHeight),
                                               static_cast<unsigned char>(startCharMap));
    return initWithLabel(label, target, selector);
}

// ---- CCMenuItemFont ---------------------------------------------------------------

CCMenuItemFont::CCMenuItemFont()
    : m_uFontSize(0)
{
}

CCMenuItemFont::~CCMenuItemFont() {}

void CCMenuItemFont::setFontSize(unsigned int s)
{
    // Changes the default for items created later, not this class's existing items.
    s_globalFontSize = s;
}

unsigned int CCMenuItemFont::fontSize()
{
    return s_globalFontSize;
}

void CCMenuItemFont::setFontName(const char* name)
{
    // Null is stored as an empty name.
    s_globalFontName = name ? name : "";
}

const char* CCMenuItemFont::fontName()
{
    return s_globalFontName.c_str();
}

CCMenuItemFont* CCMenuItemFont::create(const char* value)
{
    return create(value, nullptr, nullptr);
}

CCMenuItemFont* CCMenuItemFont::create(const char* value, CCObject* target, SEL_MenuHandler selector)
{
    CCMenuItemFont* item = new CCMenuItemFont();
    return autoreleasedOrDeleted(item, item->initWithString(value, target, selector));
}

bool CCMenuItemFont::initWithString(const char* value, CCObject* target, SEL_MenuHandler selector)
{
    // Each item copies the defaults, so its font survives later changes to them.
    m_strFontName = s_globalFontName;
    m_uFontSize = s_globalFontSize;
    CCLabelTTF* label = CCLabelTTF::create(value, m_strFontName.c_str(), static_cast<float>(m_uFontSize));
    return initWithLabel(label, target, selector);
}

void CCMenuItemFont::recreateLabel()
{
    // Keeps the current text when the label speaks the label protocol, else starts from an empty
    // string.
    CCLabelProtocol* old = dynamic_cast<CCLabelProtocol*>(m_pLabel);
    CCLabelTTF* label =
        CCLabelTTF::create(old ? old->getString() : "", m_strFontName.c_str(), static_cast<float>(m_uFontSize));
    // The new label replaces the old through setLabel, so the item's content size follows the new
    // font size.
    setLabel(label);
}

void CCMenuItemFont::setFontSizeObj(unsigned int s)
{
    m_uFontSize = s;
    // Rebuilds the label at once, so the new size shows and resizes the item.
    recreateLabel();
}

unsigned int CCMenuItemFont::fontSizeObj()
{
    return m_uFontSize;
}

void CCMenuItemFont::setFontNameObj(const char* name)
{
    // Null is stored as an empty name, then the label is rebuilt with it.
    m_strFontName = name ? name : "";
    recreateLabel();
}

const char* CCMenuItemFont::fontNameObj()
{
    return m_strFontName.c_str();
}

// ---- CCMenuItemSprite -------------------------------------------------------------

CCMenuItemSprite::CCMenuItemSprite()
    : m_pNormalImage(nullptr)
    , m_pSelectedImage(nullptr)
    , m_pDisabledImage(nullptr)
{
}

CCMenuItemSprite* CCMenuItemSprite::create(CCNode* normalSprite, CCNode* selectedSprite, CCNode* disabledSprite)
{
    // No target: only a script handler can react to a tap.
    return create(normalSprite, selectedSprite, disabledSprite, nullptr, nullptr);
}

CCMenuItemSprite* CCMenuItemSprite::create(CCNode* normalSprite, CCNode* selectedSprite, CCObject* target,
                                           SEL_MenuHandler selector)
{
    // No disabled image: a disabled item keeps showing its normal image.
    return create(normalSprite, selectedSprite, nullptr, target, selector);
}

CCMenuItemSprite* CCMenuItemSprite::create(CCNode* normalSprite, CCNode* selectedSprite, CCNode* disabledSprite,
                                           CCObject* target, SEL_MenuHandler selector)
{
    CCMenuItemSprite* item = new CCMenuItemSprite();
    const bool inited = item->initWithNormalSprite(normalSprite, selectedSprite, disabledSprite, target, selector);
    return autoreleasedOrDeleted(item, inited);
}

bool CCMenuItemSprite::initWithNormalSprite(CCNode* normalSprite, CCNode* selectedSprite, CCNode* disabledSprite,
                                            CCObject* target, SEL_MenuHandler selector)
{
    initWithTarget(target, selector);
    // The normal image goes first because replaceImage refuses a selected or disabled image that
    // is the same node as the normal one.
    setNormalImage(normalSprite);
    setSelectedImage(selectedSprite);
    setDisabledImage(disabledSprite);
    // A null normal image leaves the content size at whatever the base init left.
    if (m_pNormalImage) {
        setContentSize(m_pNormalImage->getContentSize());
    }
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

void CCMenuItemSprite::replaceImage(CCNode** slot, CCNode* image, int tag)
{
    // Refuses the normal image, the image already in this slot, and images canAdopt rejects; null
    // empties the slot.
    if (image == m_pNormalImage || image == *slot || (image && !canAdopt(image, "CCMenuItemSprite"))) {
        return;
    }
    if (image) {
        // Added before the old image is removed, anchored at (0, 0) so it lines up with the item's
        // box; visibility is left to the callers' updateImagesVisibility().
        addChild(image, 0, tag);
        image->setAnchorPoint(CCPoint(0, 0));
    }
    if (*slot && *slot != image) {
        removeChild(*slot, true);
    }
    *slot = image;
}

void CCMenuItemSprite::setNormalImage(CCNode* image)
{
    if (image == m_pNormalImage) {
        return;
    }
    if (image && !canAdopt(image, "CCMenuItemSprite::setNormalImage")) {
        return;
    }
    if (image) {
        // The new image is added before the old one is removed and cleaned up.
        addChild(image, 0, kNormalTag);
        image->setAnchorPoint(CCPoint(0, 0));
    }
    if (m_pNormalImage) {
        removeChild(m_pNormalImage, true);
    }
    m_pNormalImage = image;
    // Without an image the item keeps its size.
    if (image) {
        // A null image leaves the item at its previous size.
        setContentSize(image->getContentSize());
    }
    // Called after every image change so the new image starts with the visibility the enabled
    // state calls for.
    updateImagesVisibility();
}

void CCMenuItemSprite::setSelectedImage(CCNode* image)
{
    replaceImage(&m_pSelectedImage, image, kSelectedTag);
    updateImagesVisibility();
}

void CCMenuItemSprite::setDisabledImage(CCNode* image)
{
    replaceImage(&m_pDisabledImage, image, kDisabledTag);
    updateImagesVisibility();
}

void CCMenuItemSprite::selected()
{
    CCMenuItem::selected();
    // Without a normal image the images keep their visibility; only the flag changes.
    if (m_pNormalImage) {
        if (m_pDisabledImage) {
            m_pDisabledImage->setVisible(false);
        }
        // With no selected image the normal image stays on show while the item is selected.
        if (m_pSelectedImage) {
            m_pNormalImage->setVisible(false);
            m_pSelectedImage->setVisible(true);
        } else {
            m_pNormalImage->setVisible(true);
        }
    }
}

void CCMenuItemSprite::unselected()
{
    CCMenuItem::unselected();
    // Back to the normal image, again only when one is set.
    if (m_pNormalImage) {
        m_pNormalImage->setVisible(true);
        if (m_pSelectedImage) {
            m_pSelectedImage->setVisible(false);
        }
        if (m_pDisabledImage) {
            m_pDisabledImage->setVisible(false);
        }
    }
}

void CCMenuItemSprite::setEnabled(bool bEnabled)
{
    // Only a real change updates the images.
    if (m_bEnabled != bEnabled) {
        CCMenuItem::setEnabled(bEnabled);
        updateImagesVisibility();
    }
}

void CCMenuItemSprite::updateImagesVisibility()
{
    // A disabled item with no disabled image still shows its normal image, the same as an enabled
    // one.
    if (m_bEnabled || m_pDisabledImage == nullptr) {
        if (m_pNormalImage) {
            m_pNormalImage->setVisible(true);
        }
        if (m_pSelectedImage) {
            m_pSelectedImage->setVisible(false);
        }
        if (m_pDisabledImage) {
            m_pDisabledImage->setVisible(false);
        }
    } else {
        // Disabled with a disabled image: only that image shows, and the selected image is hidden
        // too.
        if (m_pNormalImage) {
            m_pNormalImage->setVisible(false);
        }
        if (m_pSelectedImage) {
            m_pSelectedImage->setVisible(false);
        }
        m_pDisabledImage->setVisible(true);
    }
}

// ---- CCMenuItemImage --------------------------------------------------------------

CCMenuItemImage* CCMenuItemImage::create()
{
    CCMenuItemImage* item = new CCMenuItemImage();
    // An item with no images and no target; images can be set later.
    return autoreleasedOrDeleted(item, item->init());
}

bool CCMenuItemImage::init()
{
    return initWithNormalImage(nullptr, nullptr, nullptr, nullptr, nullptr);
}

CCMenuItemImage* CCMenuItemImage::create(const char* normalImage, const char* selectedImage)
{
    return create(normalImage, selectedImage, nullptr, nullptr, nullptr);
}

CCMenuItemImage* CCMenuItemImage::create(const char* normalImage, const char* selectedImage, const char* disabledImage)
{
    return create(normalImage, selectedImage, disabledImage, nullptr, nullptr);
}

CCMenuItemImage* CCMenuItemImage::create(const char* normalImage, const char* selectedImage, CCObject* target,
                                         SEL_MenuHandler selector)
{
    return create(normalImage, selectedImage, nullptr, target, selector);
}

CCMenuItemImage* CCMenuItemImage::create(const char* normalImage, const char* selectedImage,
                                         const char* disabledImage, CCObject* target, SEL_MenuHandler selector)
{
    CCMenuItemImage* item = new CCMenuItemImage();
    const bool inited = item->initWithNormalImage(normalImage, selectedImage, disabledImage, target, selector);
    return autoreleasedOrDeleted(item, inited);
}

bool CCMenuItemImage::initWithNormalImage(const char* normalImage, const char* selectedImage,
                                          const char* disabledImage, CCObject* target, SEL_MenuHandler selector)
{
    // Each file name given becomes a sprite, and each null name leaves that image unset.
    CCNode* normal = normalImage ? CCSprite::create(normalImage) : nullptr;
    CCNode* selected = selectedImage ? CCSprite::create(selectedImage) : nullptr;
    CCNode* disabled = disabledImage ? CCSprite::create(disabledImage) : nullptr;
    return initWithNormalSprite(normal, selected, disabled, target, selector);
}

void CCMenuItemImage::setNormalSpriteFrame(CCSpriteFrame* frame)
{
    // Wraps the frame in a new sprite that replaces the normal image and resizes the item.
    setNormalImage(CCSprite::createWithSpriteFrame(frame));
}

void CCMenuItemImage::setSelectedSpriteFrame(CCSpriteFrame* frame)
{
    setSelectedImage(CCSprite::createWithSpriteFrame(frame));
}

void CCMenuItemImage::setDisabledSpriteFrame(CCSpriteFrame* frame)
{
    setDisabledImage(CCSprite::createWithSpriteFrame(frame));
}

// ---- CCMenuItemToggle -------------------------------------------------------------

CCMenuItemToggle::CCMenuItemToggle()
    : m_uSelectedIndex(0xffffffff)
    , m_pSubItems(nullptr)
{
}

CCMenuItemToggle::~CCMenuItemToggle()
{
    // Releases the sub-item array retained by setSubItems.
    CC_SAFE_RELEASE(m_pSubItems);
}

CCMenuItemToggle* CCMenuItemToggle::createWithTarget(CCObject* target, SEL_MenuHandler selector, CCMenuItem* item,
                                                     ...)
{
    CCMenuItemToggle* toggle = new CCMenuItemToggle();
    // The init result is not checked; the first item becomes index 0.
    toggle->initWithItem(item);
    va_list args;
    va_start(args, item);
    // The list ends at the first null; each added item is stored, and the first one becomes shown
    // if nothing was shown yet.
    while (CCMenuItem* next = va_arg(args, CCMenuItem*)) {
        toggle->addSubItem(next);
    }
    va_end(args);
    toggle->setTarget(target, selector);
    toggle->autorelease();
    return toggle;
}

CCMenuItemToggle* CCMenuItemToggle::createWithTarget(CCObject* target, SEL_MenuHandler selector,
                                                     CCArray* menuItems)
{
    // A null array is accepted and gives an empty toggle, where nothing shows.
    if (menuItems && !menuItems->holdsOnly<CCMenuItem>()) {
        CCLog("CCMenuItemToggle: every element of the array must be a menu item; no toggle made");
        return nullptr;
    }
    CCMenuItemToggle* toggle = new CCMenuItemToggle();
    toggle->initWithItem(nullptr);
    CCObject* object = nullptr;
    CCARRAY_FOREACH(menuItems, object)
    {
        toggle->addSubItem(static_cast<CCMenuItem*>(object));
    }
    // Resetting the marker makes setSelectedIndex(0) take effect, so the first sub-item is
    // detached and attached again as the shown child.
    toggle->m_uSelectedIndex = 0xffffffff;
    toggle->setSelectedIndex(0);
    toggle->setTarget(target, selector);
    toggle->autorelease();
    return toggle;
}

CCMenuItemToggle* CCMenuItemToggle::create()
{
    CCMenuItemToggle* toggle = new CCMenuItemToggle();
    return autoreleasedOrDeleted(toggle, toggle->initWithItem(nullptr));
}

CCMenuItemToggle* CCMenuItemToggle::create(CCMenuItem* item)
{
    CCMenuItemToggle* toggle = new CCMenuItemToggle();
    return autoreleasedOrDeleted(toggle, toggle->initWithItem(item));
}

bool CCMenuItemToggle::initWithItem(CCMenuItem* item)
{
    initWithTarget(nullptr, nullptr);
    // The new array is retained by setSubItems; its autorelease balances creation.
    setSubItems(CCArray::create());
    if (item) {
        m_pSubItems->addObject(item);
    }
    m_uSelectedIndex = 0xffffffff;
    // With no item the index is out of range, so the marker stays and nothing shows.
    setSelectedIndex(0);
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

void CCMenuItemToggle::addSubItem(CCMenuItem* item)
{
    // Null sub-items are ignored.
    if (item) {
        m_pSubItems->addObject(item);
        // The first sub-item shows as soon as there is one.
        if (m_uSelectedIndex == 0xffffffff) {
            setSelectedIndex(0);
        }
    }
}

void CCMenuItemToggle::setSubItems(CCArray* items)
{
    if (items && !items->holdsOnly<CCMenuItem>()) {
        CCLog("CCMenuItemToggle::setSubItems: every element of the array must be a menu item; nothing changed");
        return;
    }
    // Retains before releasing, so passing the current array again does not free it; the selected
    // index and the shown child are not updated.
    CC_SAFE_RETAIN(items);
    CC_SAFE_RELEASE(m_pSubItems);
    m_pSubItems = items;
}

CCMenuItem* CCMenuItemToggle::selectedItem()
{
    // Null while nothing is shown, including an empty toggle.
    if (m_pSubItems == nullptr || m_uSelectedIndex >= m_pSubItems->count()) {
        return nullptr;
    }
    return static_cast<CCMenuItem*>(m_pSubItems->objectAtIndex(m_uSelectedIndex));
}

void CCMenuItemToggle::setSelectedIndex(unsigned int index)
{
    // Out-of-range indexes and the current index change nothing.
    if (index == m_uSelectedIndex || m_pSubItems == nullptr || index >= m_pSubItems->count()) {
        return;
    }
    m_uSelectedIndex = index;
    if (CCNode* current = getChildByTag(kCurrentItem)) {
        // Detached without cleanup, since the sub-item stays in the array and may be shown again.
        current->removeFromParentAndCleanup(false);
    }
    CCMenuItem* item = static_cast<CCMenuItem*>(m_pSubItems->objectAtIndex(m_uSelectedIndex));
    addChild(item, 0, kCurrentItem);
    const CCSize& s = item->getContentSize();
    // The toggle takes the shown item's size and centres it; for 80x30 the item sits at (40, 15),
    // so with a centred anchor its box starts at the toggle's origin.
    setContentSize(s);
    item->setPosition(CCPoint(s.width / 2, s.height / 2));
}

void CCMenuItemToggle::selected()
{
    CCMenuItem::selected();
    if (CCMenuItem* item = selectedItem()) {
        item->selected();
    }
}

void CCMenuItemToggle::unselected()
{
    CCMenuItem::unselected();
    if (CCMenuItem* item = selectedItem()) {
        item->unselected();
    }
}

void CCMenuItemToggle::activate()
{
    if (m_bEnabled) {
        const unsigned int count = m_pSubItems ? m_pSubItems->count() : 0;
        if (count == 0) {
            // An empty toggle ignores the tap, and the callback does not run.
            return;  // nothing to cycle through
        }
        // Wraps around: with 3 sub-items, index 2 goes to 0, and the marker 0xffffffff plus 1
        // overflows to 0. The callback below sees the new index.
        setSelectedIndex((m_uSelectedIndex + 1) % count);
    }
    // When disabled the index is left alone, and the base activate returns without calling back.
    CCMenuItem::activate();
}

void CCMenuItemToggle::setEnabled(bool enabled)
{
    // On a real change every sub-item follows, hidden ones too, so a sub-item shown later already
    // matches.
    if (m_bEnabled != enabled) {
        CCMenuItem::setEnabled(enabled);
        CCObject* object = nullptr;
        CCARRAY_FOREACH(m_pSubItems, object)
        {
            static_cast<CCMenuItem*>(object)->setEnabled(enabled);
        }
    }
}

} // namespace engine
