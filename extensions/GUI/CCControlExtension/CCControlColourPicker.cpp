/*
 * Builds a colour picker from one sprite sheet: a panel sprite, a hue picker and a
 * saturation/brightness picker, all drawn through a single batch node. m_hsv holds the current
 * colour. A hue change stores the hue, recolours the layer, sends ValueChanged and then refreshes
 * the disc for the new hue. A saturation/brightness change stores s and v, recolours and sends.
 * setColor works the other way, from RGB to HSV, and places both pickers without sending. The
 * three nodes are kept through retaining setters and are detached and released in the destructor.
 */
#include "extensions/GUI/CCControlExtension/CCControlColourPicker.h"

#include "engine/platform/CCCommon.h"
#include "engine/platform/CCFileUtils.h"
#include "engine/sprite_nodes/CCSprite.h"
#include "engine/sprite_nodes/CCSpriteBatchNode.h"
#include "engine/sprite_nodes/CCSpriteFrameCache.h"
#include "extensions/GUI/CCControlExtension/CCControlHuePicker.h"
#include "extensions/GUI/CCControlExtension/CCControlSaturationBrightnessPicker.h"

namespace engine {
namespace extension {

namespace {

const char kSheetPlist[] = "extensions/CCControlColourPickerSpriteSheet.plist";
const char kSheetTexture[] = "extensions/CCControlColourPickerSpriteSheet.png";
const unsigned int kBatchCapacity = 29;

} // namespace

CCControlColourPicker::CCControlColourPicker()
    : m_colourPicker(nullptr), m_huePicker(nullptr), m_background(nullptr)
{
    // Zeroed here as well, so the fields are defined even when init is never called or stops
    // early.
    m_hsv.h = 0;
    m_hsv.s = 0;
    m_hsv.v = 0;
}

CCControlColourPicker::~CCControlColourPicker()
{
    if (m_background) {
        // Each node is detached from its parent before the retains taken by the setters are
        // dropped below.
        m_background->removeFromParentAndCleanup(true);
    }
    if (m_huePicker) {
        m_huePicker->removeFromParentAndCleanup(true);
    }
    if (m_colourPicker) {
        m_colourPicker->removeFromParentAndCleanup(true);
    }
    CC_SAFE_RELEASE(m_background);
    CC_SAFE_RELEASE(m_huePicker);
    CC_SAFE_RELEASE(m_colourPicker);
}

CCControlColourPicker* CCControlColourPicker::create()
{
    CCControlColourPicker* picker = new CCControlColourPicker();
    if (!picker->init()) {
        // Deleted directly because it was never autoreleased.
        delete picker;
        return nullptr;
    }
    picker->autorelease();
    return picker;
}

CC_RETAINING_SETTER(CCControlColourPicker, colourPicker, CCControlSaturationBrightnessPicker*, m_colourPicker)
CC_RETAINING_SETTER(CCControlColourPicker, HuePicker, CCControlHuePicker*, m_huePicker)
CC_RETAINING_SETTER(CCControlColourPicker, Background, CCSprite*, m_background)

bool CCControlColourPicker::init()
{
    if (!CCControl::init()) {
        return false;
    }
    CCSpriteFrameCache* frames = CCSpriteFrameCache::sharedSpriteFrameCache();
    // The frames are registered before the batch is built so that the panel's and the pickers'
    // sprites can be looked up by frame name.
    frames->addSpriteFramesWithFile(kSheetPlist);
    CCSpriteBatchNode* batch = CCSpriteBatchNode::create(kSheetTexture, kBatchCapacity);
    // Only a missing texture is logged; every later failure in init just returns false.
    if (!batch) {
        CCLog("CCControlColourPicker: the sprite sheet \"%s\" (with \"%s\") can not be loaded; install it with the "
              "resources",
              kSheetPlist, kSheetTexture);
        return false;
    }

    m_hsv.h = 0;
    m_hsv.s = 0;
    m_hsv.v = 0;
    CCSprite* background = CCControlUtils::addSpriteToTargetWithPosAndAnchor(
        "menuColourPanelBackground.png", batch, CCPoint(0, 0), CCPoint(0.5f, 0.5f));
    if (!background) {
        return false;
    }
    // The panel is centred on (0, 0), so panelOrigin is its bottom-left corner. For example, a 150
    // by 150 panel gives (-75, -75), which places the hue picker at (-67, -67) and the disc at
    // (-47, -47).
    const CCSize panelSize = background->getContentSize();
    const CCPoint panelOrigin(background->getPosition().x - panelSize.width * 0.5f,
                              background->getPosition().y - panelSize.height * 0.5f);

    CCControlHuePicker* huePicker = new CCControlHuePicker();
    CCControlSaturationBrightnessPicker* colourPicker = new CCControlSaturationBrightnessPicker();
    if (!huePicker->initWithTargetAndPos(batch, CCPoint(panelOrigin.x + 8, panelOrigin.y + 8)) ||
        !colourPicker->initWithTargetAndPos(batch, CCPoint(panelOrigin.x + 28, panelOrigin.y + 28))) {
        // Releasing the reference from new frees both pickers, because neither has been handed to
        // a setter yet.
        huePicker->release();
        colourPicker->release();
        return false;
    }
    setBackground(background);
    setHuePicker(huePicker);
    setcolourPicker(colourPicker);
    // The setters have retained both pickers, so dropping the references from new leaves each one
    // owned through its field.
    huePicker->release();
    colourPicker->release();

    setTouchEnabled(true);
    addChild(batch);
    // Each picker's ValueChanged reaches this control, which then sends its own ValueChanged from
    // the handlers below.
    m_huePicker->addTargetWithActionForControlEvents(
        this, cccontrol_selector(CCControlColourPicker::hueSliderValueChanged), CCControlEventValueChanged);
    m_colourPicker->addTargetWithActionForControlEvents(
        this, cccontrol_selector(CCControlColourPicker::colourSliderValueChanged), CCControlEventValueChanged);
    updateHueAndControlPicker();
    addChild(m_huePicker);
    addChild(m_colourPicker);
    setContentSize(panelSize);
    return true;
}

void CCControlColourPicker::setColor(const ccColor3B& colorValue)
{
    CCLayerRGBA::setColor(colorValue);
    RGBA rgba;
    // Each byte is scaled to 0..1 for HSVfromRGB (255 gives 1.0, 128 about 0.502). Alpha is fixed
    // at 1.
    rgba.r = colorValue.r / 255.0f;
    rgba.g = colorValue.g / 255.0f;
    rgba.b = colorValue.b / 255.0f;
    rgba.a = 1.0f;
    m_hsv = CCControlUtils::HSVfromRGB(rgba);
    // Both markers move, but no event is sent, unlike the slider handlers.
    updateHueAndControlPicker();
}

void CCControlColourPicker::setEnabled(bool bEnabled)
{
    CCControl::setEnabled(bEnabled);
    if (m_huePicker) {
        m_huePicker->setEnabled(bEnabled);
    }
    if (m_colourPicker) {
        m_colourPicker->setEnabled(bEnabled);
    }
}

void CCControlColourPicker::applyHSVColour()
{
    const RGBA rgb = CCControlUtils::RGBfromHSV(m_hsv);
    // The base setColor is called directly. The override would convert the rounded bytes back into
    // HSV and overwrite m_hsv.
    CCLayerRGBA::setColor(ccc3(CCControlUtils::componentToByte(rgb.r), CCControlUtils::componentToByte(rgb.g),
                               CCControlUtils::componentToByte(rgb.b)));
}

void CCControlColourPicker::updateControlPicker()
{
    if (m_huePicker) {
        m_huePicker->setHue(static_cast<float>(m_hsv.h));
    }
    if (m_colourPicker) {
        m_colourPicker->updateWithHSV(m_hsv);
    }
}

// Moves the disc's dragger as well, which is needed only when the whole colour is set from
// outside.
void CCControlColourPicker::updateHueAndControlPicker()
{
    updateControlPicker();
    if (m_colourPicker) {
        m_colourPicker->updateDraggerWithHSV(m_hsv);
    }
}

void CCControlColourPicker::hueSliderValueChanged(CCObject* sender, unsigned int controlEvent)
{
    (void)controlEvent;
    m_hsv.h = static_cast<CCControlHuePicker*>(sender)->getHue();
    applyHSVColour();
    sendActionsForControlEvents(CCControlEventValueChanged);
    // Runs after the event so the disc shows the new hue while its dragger stays where it is.
    updateControlPicker();
}

void CCControlColourPicker::colourSliderValueChanged(CCObject* sender, unsigned int controlEvent)
{
    (void)controlEvent;
    CCControlSaturationBrightnessPicker* picker = static_cast<CCControlSaturationBrightnessPicker*>(sender);
    m_hsv.s = picker->getSaturation();
    m_hsv.v = picker->getBrightness();
    applyHSVColour();
    // The hue is unchanged, so the pickers need no refresh.
    sendActionsForControlEvents(CCControlEventValueChanged);
}

bool CCControlColourPicker::ccTouchBegan(CCTouch* touch, CCEvent* event)
{
    (void)touch;
    (void)event;
    // Claims no touch sequence, so this layer gets no moved or ended calls.
    return false;
}

} // namespace extension
} // namespace engine
