/*
 * A button made of a title node and a Scale9 background. Four dictionaries keyed by control state
 * hold the title string, title colour, label node and background sprite. needsLayout reads the
 * entries for the current state, falling back to the Normal entry. It then sizes the background to
 * the title plus margins, or to the preferred size, and sets the button's content size to the
 * union of both boxes. The touch callbacks track a push, toggle highlighting (which also starts a
 * short zoom action) and send the matching control events.
 */
#include "extensions/GUI/CCControlExtension/CCControlButton.h"

#include "engine/actions/CCActionTransform.h"
#include "engine/base/CCDictionary.h"
#include "engine/base/CCString.h"
#include "engine/label_nodes/CCLabelBMFont.h"
#include "engine/label_nodes/CCLabelTTF.h"
#include "engine/platform/CCCommon.h"
#include "engine/touch_dispatcher/CCTouch.h"
#include "extensions/GUI/CCControlExtension/CCControlUtils.h"
#include "extensions/GUI/CCControlExtension/CCScale9Sprite.h"

namespace engine {
namespace extension {

namespace {

// The tag of the running zoom action.
const int kZoomActionTag = static_cast<int>(0xCCCB0001u);
// The zoom on press lasts this many seconds and scales the button to kZoomScale.
const float kZoomDuration = 0.05f;
const float kZoomScale = 1.1f;

// Stores a retained pointer. The new value is retained before the old one is released, and an
// equal pointer leaves the counts alone.
template <class T>
void retainingSet(T*& member, T* value)
{
    if (member != value) {
        CC_SAFE_RETAIN(value);
        CC_SAFE_RELEASE(member);
        member = value;
    }
}

} // namespace

// The margins start at the CCControlButtonMarginLR and CCControlButtonMarginTB constants until
// setMargins changes them.
CCControlButton::CCControlButton()
    : m_currentTitle(nullptr)
    , m_currentTitleColor(ccWHITE)
    , m_doesAdjustBackgroundImage(false)
    , m_titleLabel(nullptr)
    , m_backgroundSprite(nullptr)
    , m_preferredSize(0, 0)
    , m_zoomOnTouchDown(false)
    , m_labelAnchorPoint(0, 0)
    , m_isPushed(false)
    , m_bParentInited(false)
    , m_titleDispatchTable(nullptr)
    , m_titleColorDispatchTable(nullptr)
    , m_titleLabelDispatchTable(nullptr)
    , m_backgroundSpriteDispatchTable(nullptr)
    , m_marginV(CCControlButtonMarginTB)
    , m_marginH(CCControlButtonMarginLR)
{
}

CCControlButton::~CCControlButton()
{
    CC_SAFE_RELEASE(m_currentTitle);
    CC_SAFE_RELEASE(m_titleLabel);
    CC_SAFE_RELEASE(m_backgroundSprite);
    CC_SAFE_RELEASE(m_titleDispatchTable);
    CC_SAFE_RELEASE(m_titleColorDispatchTable);
    CC_SAFE_RELEASE(m_titleLabelDispatchTable);
    CC_SAFE_RELEASE(m_backgroundSpriteDispatchTable);
}

// ---- creation -----------------------------------------------------------------

namespace {

// Deletes the button and returns null when init fails; on success the button is autoreleased.
template <class Init>
CCControlButton* makeButton(Init init)
{
    CCControlButton* button = new CCControlButton();
    if (!init(button)) {
        delete button;
        return nullptr;
    }
    button->autorelease();
    return button;
}

} // namespace

CCControlButton* CCControlButton::create()
{
    return makeButton([](CCControlButton* b) { return b->init(); });
}

CCControlButton* CCControlButton::create(CCNode* label, CCScale9Sprite* backgroundSprite)
{
    return makeButton([&](CCControlButton* b) { return b->initWithLabelAndBackgroundSprite(label, backgroundSprite); });
}

CCControlButton* CCControlButton::create(std::string title, const char* fontName, float fontSize)
{
    return makeButton(
        [&](CCControlButton* b) { return b->initWithTitleAndFontNameAndFontSize(title, fontName, fontSize); });
}

CCControlButton* CCControlButton::create(CCScale9Sprite* sprite)
{
    return makeButton([&](CCControlButton* b) { return b->initWithBackgroundSprite(sprite); });
}

bool CCControlButton::init()
{
    // The default button has an empty Helvetica 12 label and an empty Scale9 background.
    return initWithLabelAndBackgroundSprite(CCLabelTTF::create("", "Helvetica", 12), CCScale9Sprite::create());
}

bool CCControlButton::initWithTitleAndFontNameAndFontSize(std::string title, const char* fontName, float fontSize)
{
    return initWithLabelAndBackgroundSprite(CCLabelTTF::create(title.c_str(), fontName, fontSize),
                                            CCScale9Sprite::create());
}

bool CCControlButton::initWithBackgroundSprite(CCScale9Sprite* sprite)
{
    // The title is an empty Arial 30 label placed over the given background.
    return initWithLabelAndBackgroundSprite(CCLabelTTF::create("", "Arial", 30), sprite);
}

bool CCControlButton::initWithLabelAndBackgroundSprite(CCNode* node, CCScale9Sprite* backgroundSprite)
{
    CCLabelProtocol* label = dynamic_cast<CCLabelProtocol*>(node);
    CCRGBAProtocol* rgba = dynamic_cast<CCRGBAProtocol*>(node);
    // The node must be both a label and an RGBA node. The log names the first missing piece: node,
    // then background, otherwise the wrong node type.
    if (!label || !rgba || !backgroundSprite) {
        CCLog("CCControlButton: %s; the button is not made",
              !node ? "the title label is missing"
                    : (!backgroundSprite ? "the background sprite is missing"
                                         : "the title node is not a label with a colour"));
        return false;
    }
    if (!CCControl::init()) {
        return false;
    }
    // The flag is set only after CCControl::init. The needsLayout calls that init makes through
    // setEnabled and similar setters therefore return early, before the tables exist.
    m_bParentInited = true;
    // The tables must exist before any per-state setter runs, because those setters return without
    // storing anything when their table is null.
    setTitleDispatchTable(CCDictionary::create());
    setTitleColorDispatchTable(CCDictionary::create());
    setTitleLabelDispatchTable(CCDictionary::create());
    setBackgroundSpriteDispatchTable(CCDictionary::create());

    // Touches are switched on here; CCControl::init leaves that to each concrete control.
    setTouchEnabled(true);
    m_isPushed = false;
    m_zoomOnTouchDown = true;
    CC_SAFE_RELEASE_NULL(m_currentTitle);
    setAdjustBackgroundImage(true);
    // A zero preferred size turns background adjustment on, so the background follows the title
    // size.
    setPreferredSize(CCSize(0, 0));
    m_zoomOnTouchDown = true;

    ignoreAnchorPointForPosition(false);
    setAnchorPoint(CCPoint(0.5f, 0.5f));

    // These set the current label and background. The Normal entries below add them as children of
    // the button.
    setTitleLabel(node);
    setBackgroundSprite(backgroundSprite);

    // The background table is still empty here, so only the layer's own colour and opacity change.
    setColor(ccc3(255, 255, 255));
    setOpacity(255);
    setOpacityModifyRGB(true);

    // A label whose string is null gets an empty Normal title instead.
    setTitleForState(CCString::create(label->getString() ? label->getString() : ""), CCControlStateNormal);
    // The label's own colour becomes the Normal title colour.
    setTitleColorForState(rgba->getColor(), CCControlStateNormal);
    setTitleLabelForState(node, CCControlStateNormal);
    setBackgroundSpriteForState(backgroundSprite, CCControlStateNormal);

    setLabelAnchorPoint(CCPoint(0.5f, 0.5f));
    needsLayout();
    return true;
}

// ---- plain accessors ----------------------------------------------------------

void CCControlButton::setTitleLabel(CCNode* label)
{
    retainingSet(m_titleLabel, label);
}

void CCControlButton::setBackgroundSprite(CCScale9Sprite* sprite)
{
    retainingSet(m_backgroundSprite, sprite);
}

void CCControlButton::setTitleDispatchTable(CCDictionary* table)
{
    retainingSet(m_titleDispatchTable, table);
}

void CCControlButton::setTitleColorDispatchTable(CCDictionary* table)
{
    retainingSet(m_titleColorDispatchTable, table);
}

void CCControlButton::setTitleLabelDispatchTable(CCDictionary* table)
{
    retainingSet(m_titleLabelDispatchTable, table);
}

void CCControlButton::setBackgroundSpriteDispatchTable(CCDictionary* table)
{
    retainingSet(m_backgroundSpriteDispatchTable, table);
}

void CCControlButton::setPreferredSize(CCSize size)
{
    // Zero in both dimensions means the background is sized to the title. Any other size turns
    // adjustment off and is pushed to every stored background.
    if (size.width == 0 && size.height == 0) {
        m_doesAdjustBackgroundImage = true;
    } else {
        m_doesAdjustBackgroundImage = false;
        if (m_backgroundSpriteDispatchTable) {
            CCDictElement* item = nullptr;
            CCDICT_FOREACH(m_backgroundSpriteDispatchTable, item)
            {
                static_cast<CCScale9Sprite*>(item->getObject())->setPreferredSize(size);
            }
        }
    }
    m_preferredSize = size;
    needsLayout();
}

void CCControlButton::setLabelAnchorPoint(CCPoint labelAnchorPoint)
{
    m_labelAnchorPoint = labelAnchorPoint;
    if (m_titleLabel) {
        m_titleLabel->setAnchorPoint(labelAnchorPoint);
    }
}

void CCControlButton::setMargins(int marginH, int marginV)
{
    // The arguments come horizontal first, but they are stored in the opposite order of the
    // members' declaration.
    m_marginV = marginV;
    m_marginH = marginH;
    needsLayout();
}

void CCControlButton::setAdjustBackgroundImage(bool adjustBackgroundImage)
{
    m_doesAdjustBackgroundImage = adjustBackgroundImage;
    needsLayout();
}

void CCControlButton::setEnabled(bool enabled)
{
    CCControl::setEnabled(enabled);
    needsLayout();
}

void CCControlButton::setSelected(bool enabled)
{
    CCControl::setSelected(enabled);
    needsLayout();
}

void CCControlButton::setHighlighted(bool enabled)
{
    // The state switches between Highlighted and Normal before the base stores the flag, so the
    // layouts that follow read the new state.
    m_eState = enabled ? CCControlStateHighlighted : CCControlStateNormal;
    CCControl::setHighlighted(enabled);
    // A zoom that is still running is stopped first, so two scale actions never fight over the
    // button's scale.
    if (CCAction* action = getActionByTag(kZoomActionTag)) {
        stopAction(action);
    }
    needsLayout();
    if (m_zoomOnTouchDown) {
        // The button zooms to 1.1 only while highlighted, enabled and not selected; otherwise it
        // scales back to 1.0. For example, pressing a selected button leaves it at 1.0.
        const float scale = (isHighlighted() && isEnabled() && !isSelected()) ? kZoomScale : 1.0f;
        CCAction* zoom = CCScaleTo::create(kZoomDuration, scale);
        zoom->setTag(kZoomActionTag);
        runAction(zoom);
    }
}

unsigned char CCControlButton::getOpacity()
{
    return _realOpacity;
}

void CCControlButton::setOpacity(unsigned char opacity)
{
    // Every stored background gets the opacity, including the hidden ones for other states.
    CCLayerRGBA::setOpacity(opacity);
    if (m_backgroundSpriteDispatchTable) {
        CCDictElement* item = nullptr;
        CCDICT_FOREACH(m_backgroundSpriteDispatchTable, item)
        {
            static_cast<CCScale9Sprite*>(item->getObject())->setOpacity(opacity);
        }
    }
}

const ccColor3B& CCControlButton::getColor()
{
    return _realColor;
}

void CCControlButton::setColor(const ccColor3B& color)
{
    // As with opacity, all stored backgrounds take the colour, not only the visible one.
    CCLayerRGBA::setColor(color);
    if (m_backgroundSpriteDispatchTable) {
        CCDictElement* item = nullptr;
        CCDICT_FOREACH(m_backgroundSpriteDispatchTable, item)
        {
            static_cast<CCScale9Sprite*>(item->getObject())->setColor(color);
        }
    }
}

// ---- per-state entries ----------------------------------------------------------

CCString* CCControlButton::getTitleForState(CCControlState state)
{
    // Without a table, a fresh empty string is returned.
    if (!m_titleDispatchTable) {
        return CCString::create("");
    }
    CCString* title = static_cast<CCString*>(m_titleDispatchTable->objectForKey(static_cast<intptr_t>(state)));
    if (!title) {
        // A state without its own title uses the Normal title; the result is null when Normal has
        // none either.
        title = static_cast<CCString*>(m_titleDispatchTable->objectForKey(static_cast<intptr_t>(CCControlStateNormal)));
    }
    return title;
}

void CCControlButton::setTitleForState(CCString* title, CCControlState state)
{
    if (!m_titleDispatchTable) {
        return;
    }
    // The old entry is removed first. A null title just leaves the state without an entry, so it
    // falls back to Normal.
    m_titleDispatchTable->removeObjectForKey(static_cast<intptr_t>(state));
    if (title) {
        m_titleDispatchTable->setObject(title, static_cast<intptr_t>(state));
    }
    // Layout runs only when the changed state is the one currently shown.
    if (getState() == state) {
        needsLayout();
    }
}

const ccColor3B CCControlButton::getTitleColorForState(CCControlState state)
{
    if (!m_titleColorDispatchTable) {
        return ccWHITE;
    }
    CCColor3bObject* colour =
        static_cast<CCColor3bObject*>(m_titleColorDispatchTable->objectForKey(static_cast<intptr_t>(state)));
    if (!colour) {
        colour = static_cast<CCColor3bObject*>(
            m_titleColorDispatchTable->objectForKey(static_cast<intptr_t>(CCControlStateNormal)));
    }
    // The colour is white when neither the state nor Normal has an entry.
    return colour ? colour->value : ccWHITE;
}

void CCControlButton::setTitleColorForState(ccColor3B color, CCControlState state)
{
    if (!m_titleColorDispatchTable) {
        return;
    }
    // The colour is wrapped in an autoreleased object so the dictionary can hold it.
    CCColor3bObject* colour = new CCColor3bObject(color);
    colour->autorelease();
    m_titleColorDispatchTable->removeObjectForKey(static_cast<intptr_t>(state));
    m_titleColorDispatchTable->setObject(colour, static_cast<intptr_t>(state));
    if (getState() == state) {
        needsLayout();
    }
}

CCNode* CCControlButton::getTitleLabelForState(CCControlState state)
{
    if (!m_titleLabelDispatchTable) {
        return nullptr;
    }
    CCNode* label = static_cast<CCNode*>(m_titleLabelDispatchTable->objectForKey(static_cast<intptr_t>(state)));
    if (!label) {
        label = static_cast<CCNode*>(m_titleLabelDispatchTable->objectForKey(static_cast<intptr_t>(CCControlStateNormal)));
    }
    return label;
}

void CCControlButton::setTitleLabelForState(CCNode* titleLabel, CCControlState state)
{
    if (!m_titleLabelDispatchTable) {
        return;
    }
    // A label already stored for the state is taken out of the child list before its entry is
    // dropped.
    if (CCNode* previous =
            static_cast<CCNode*>(m_titleLabelDispatchTable->objectForKey(static_cast<intptr_t>(state)))) {
        removeChild(previous, true);
        m_titleLabelDispatchTable->removeObjectForKey(static_cast<intptr_t>(state));
    }
    if (titleLabel) {
        m_titleLabelDispatchTable->setObject(titleLabel, static_cast<intptr_t>(state));
        // New labels stay hidden until needsLayout shows the current state's label. Z-order 1
        // keeps them above backgrounds added at the default order.
        titleLabel->setVisible(false);
        titleLabel->setAnchorPoint(CCPoint(0.5f, 0.5f));
        addChild(titleLabel, 1);
    }
    if (getState() == state) {
        needsLayout();
    }
}

void CCControlButton::setTitleTTFForState(const char* fntFile, CCControlState state)
{
    CCString* title = getTitleForState(state);
    // The new label copies the state's title text (with Normal fallback) and uses size 12.
    CCLabelTTF* label = CCLabelTTF::create(title ? title->getCString() : "", fntFile, 12);
    if (!label) {
        CCLog("CCControlButton: a label in font \"%s\" could not be made; the state keeps its label",
              fntFile ? fntFile : "");
        return;
    }
    setTitleLabelForState(label, state);
}

const char* CCControlButton::getTitleTTFForState(CCControlState state)
{
    CCLabelTTF* label = dynamic_cast<CCLabelTTF*>(getTitleLabelForState(state));
    // An empty string is returned when the state's label is not a TTF label.
    return label ? label->getFontName() : "";
}

void CCControlButton::setTitleTTFSizeForState(float size, CCControlState state)
{
    // Labels of other kinds are left unchanged.
    if (CCLabelTTF* label = dynamic_cast<CCLabelTTF*>(getTitleLabelForState(state))) {
        label->setFontSize(size);
    }
}

float CCControlButton::getTitleTTFSizeForState(CCControlState state)
{
    CCLabelTTF* label = dynamic_cast<CCLabelTTF*>(getTitleLabelForState(state));
    // 0 is returned when the state's label is not a TTF label.
    return label ? label->getFontSize() : 0;
}

void CCControlButton::setTitleBMFontForState(const char* fntFile, CCControlState state)
{
    CCString* title = getTitleForState(state);
    // The label copies the state's title text, or an empty string when there is none.
    CCLabelBMFont* label = CCLabelBMFont::create(title ? title->getCString() : "", fntFile);
    if (!label) {
        CCLog("CCControlButton: a label of the font file \"%s\" could not be made; the state keeps its label",
              fntFile ? fntFile : "");
        return;
    }
    setTitleLabelForState(label, state);
}

const char* CCControlButton::getTitleBMFontForState(CCControlState state)
{
    CCLabelBMFont* label = dynamic_cast<CCLabelBMFont*>(getTitleLabelForState(state));
    return label ? label->getFntFile() : "";
}

CCScale9Sprite* CCControlButton::getBackgroundSpriteForState(CCControlState state)
{
    if (!m_backgroundSpriteDispatchTable) {
        return nullptr;
    }
    CCScale9Sprite* sprite =
        static_cast<CCScale9Sprite*>(m_backgroundSpriteDispatchTable->objectForKey(static_cast<intptr_t>(state)));
    if (!sprite) {
        sprite = static_cast<CCScale9Sprite*>(
            m_backgroundSpriteDispatchTable->objectForKey(static_cast<intptr_t>(CCControlStateNormal)));
    }
    return sprite;
}

void CCControlButton::setBackgroundSpriteForState(CCScale9Sprite* sprite, CCControlState state)
{
    if (!m_backgroundSpriteDispatchTable) {
        return;
    }
    if (CCScale9Sprite* previous = static_cast<CCScale9Sprite*>(
            m_backgroundSpriteDispatchTable->objectForKey(static_cast<intptr_t>(state)))) {
        removeChild(previous, true);
        m_backgroundSpriteDispatchTable->removeObjectForKey(static_cast<intptr_t>(state));
    }
    if (sprite) {
        m_backgroundSpriteDispatchTable->setObject(sprite, static_cast<intptr_t>(state));
        sprite->setVisible(false);
        sprite->setAnchorPoint(CCPoint(0.5f, 0.5f));
        addChild(sprite);
        // The sprite receives the preferred size only when one is set; with a zero size, layout
        // sizes it from the title.
        if (m_preferredSize.width != 0 || m_preferredSize.height != 0) {
            // A size different first, so that the sprite lays its pieces out
            // again even when it already had the preferred size.
            sprite->setPreferredSize(CCSize(m_preferredSize.width + 1, m_preferredSize.height + 1));
            sprite->setPreferredSize(m_preferredSize);
        }
    }
    if (getState() == state) {
        needsLayout();
    }
}

void CCControlButton::setBackgroundSpriteFrameForState(CCSpriteFrame* spriteFrame, CCControlState state)
{
    // A null frame is logged the same way as a frame that cannot be turned into a sprite.
    CCScale9Sprite* sprite = spriteFrame ? CCScale9Sprite::createWithSpriteFrame(spriteFrame) : nullptr;
    if (!sprite) {
        CCLog("CCControlButton: no background could be made of the sprite frame; the state keeps its background");
        return;
    }
    setBackgroundSpriteForState(sprite, state);
}

// ---- layout -------------------------------------------------------------------

void CCControlButton::needsLayout()
{
    // The method returns until initWithLabelAndBackgroundSprite has made the tables.
    if (!m_bParentInited) {
        return;
    }
    // The current nodes are hidden because they may be replaced by another state's entries; only
    // the chosen ones are shown again at the end.
    if (m_titleLabel) {
        m_titleLabel->setVisible(false);
    }
    if (m_backgroundSprite) {
        m_backgroundSprite->setVisible(false);
    }
    setLabelAnchorPoint(m_labelAnchorPoint);

    CCString* title = getTitleForState(m_eState);
    // The new title is retained before the old one is released, as with the other retained
    // members.
    CC_SAFE_RETAIN(title);
    CC_SAFE_RELEASE(m_currentTitle);
    m_currentTitle = title;
    m_currentTitleColor = getTitleColorForState(m_eState);
    // The state's label becomes the current one, falling back to the Normal label.
    setTitleLabel(getTitleLabelForState(m_eState));

    const CCSize size = getContentSize();
    // The text is set only when the node is a label and a title exists; otherwise the node keeps
    // its text.
    if (CCLabelProtocol* label = dynamic_cast<CCLabelProtocol*>(m_titleLabel)) {
        if (m_currentTitle) {
            label->setString(m_currentTitle->getCString());
        }
    }
    if (CCRGBAProtocol* rgba = dynamic_cast<CCRGBAProtocol*>(m_titleLabel)) {
        rgba->setColor(m_currentTitleColor);
    }
    if (m_titleLabel) {
        m_titleLabel->setPosition(CCPoint(size.width / 2, size.height / 2));
    }

    setBackgroundSprite(getBackgroundSpriteForState(m_eState));
    if (m_backgroundSprite) {
        m_backgroundSprite->setPosition(CCPoint(size.width / 2, size.height / 2));
    }

    // The bounding box includes the label's scale. For example, a 80x20 title with margins of 10
    // and 5 gives a 100x30 background.
    const CCSize titleSize = m_titleLabel ? m_titleLabel->boundingBox().size : CCSize(0, 0);
    if (m_backgroundSprite) {
        if (m_doesAdjustBackgroundImage) {
            m_backgroundSprite->setContentSize(
                CCSize(titleSize.width + m_marginH * 2, titleSize.height + m_marginV * 2));
        } else {
            CCSize preferred = m_backgroundSprite->getPreferredSize();
            // A preferred dimension of zero or less takes the title's dimension instead.
            if (preferred.width <= 0) {
                preferred.width = titleSize.width;
            }
            if (preferred.height <= 0) {
                preferred.height = titleSize.height;
            }
            m_backgroundSprite->setContentSize(preferred);
        }
    }

    const CCRect titleRect = m_titleLabel ? m_titleLabel->boundingBox() : CCRect();
    const CCRect backgroundRect = m_backgroundSprite ? m_backgroundSprite->boundingBox() : CCRect();
    // The content size becomes the union of the title and background boxes.
    const CCRect box = CCControlUtils::CCRectUnion(titleRect, backgroundRect);
    setContentSize(box.size);

    // Both nodes are centred again, because the first positions were taken from the content size
    // before it changed.
    const CCSize laidOut = getContentSize();
    if (m_titleLabel) {
        m_titleLabel->setPosition(CCPoint(laidOut.width / 2, laidOut.height / 2));
        m_titleLabel->setVisible(true);
    }
    if (m_backgroundSprite) {
        m_backgroundSprite->setPosition(CCPoint(laidOut.width / 2, laidOut.height / 2));
        m_backgroundSprite->setVisible(true);
    }
}

// ---- touches ------------------------------------------------------------------

bool CCControlButton::ccTouchBegan(CCTouch* touch, CCEvent* event)
{
    (void)event;
    // Returning false leaves the touch unclaimed, so later delegates can receive it.
    if (!isTouchInside(touch) || !isEnabled() || !isVisible() || !hasVisibleParents()) {
        return false;
    }
    m_isPushed = true;
    setHighlighted(true);
    sendActionsForControlEvents(CCControlEventTouchDown);
    return true;
}

void CCControlButton::ccTouchMoved(CCTouch* touch, CCEvent* event)
{
    (void)event;
    // A disabled, unpushed or selected button only drops its highlight here and sends no event.
    if (!isEnabled() || !m_isPushed || isSelected()) {
        if (isHighlighted()) {
            setHighlighted(false);
        }
        return;
    }
    const bool inside = isTouchInside(touch);
    // The four cases depend on where the touch is now and whether the button was highlighted:
    // enter, drag inside, exit, or drag outside.
    if (inside && !isHighlighted()) {
        setHighlighted(true);
        sendActionsForControlEvents(CCControlEventTouchDragEnter);
    } else if (inside && isHighlighted()) {
        sendActionsForControlEvents(CCControlEventTouchDragInside);
    } else if (!inside && isHighlighted()) {
        setHighlighted(false);
        sendActionsForControlEvents(CCControlEventTouchDragExit);
    } else {
        sendActionsForControlEvents(CCControlEventTouchDragOutside);
    }
}

void CCControlButton::ccTouchEnded(CCTouch* touch, CCEvent* event)
{
    (void)event;
    // Inside or outside is decided by where the touch ends, whatever the highlight was.
    m_isPushed = false;
    setHighlighted(false);
    sendActionsForControlEvents(isTouchInside(touch) ? CCControlEventTouchUpInside : CCControlEventTouchUpOutside);
}

void CCControlButton::ccTouchCancelled(CCTouch* touch, CCEvent* event)
{
    (void)touch;
    (void)event;
    // A cancel clears the push and highlight just as an end does, but always sends TouchCancel.
    m_isPushed = false;
    setHighlighted(false);
    sendActionsForControlEvents(CCControlEventTouchCancel);
}

} // namespace extension
} // namespace engine
