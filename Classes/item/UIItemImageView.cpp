/*
 * Builds and maintains the item icon widget. Each factory makes the view, then `initByTemplateId`
 * builds the icon holder: the item picture centred in a frame sprite taken from the item table
 * row. Next, `UpdateUI(item)` rebuilds everything tagged as decoration and calls the
 * enhancement/star overload, the drop-safe mark and the stack count. The count and the drop-safe
 * mark register in `m_overlayTags`. `update` then cycles them once per second, but only after the
 * owner schedules the update again, because every refresh unschedules it. It also only runs once
 * `m_overlayIndex` is set to zero or more. `onEnter` adds the looping animation and touch binding;
 * `onExit` and the destructor undo them.
 */
#include "Classes/item/UIItemImageView.h"

#include <cstdio>

#include "Classes/CPActions.h"
#include "Classes/CPAnimate.h"
#include "Classes/CPSprite.h"
#include "Classes/SpriteBuilders.h"
#include "Classes/TemplateData.h"
#include "Classes/TemplateData/GemTables.h"
#include "Classes/item/ItemBase.h"
#include "Classes/item/ItemManager.h"
#include "Classes/scene/hoverlayer/FuncAssemble.h"
#include "Classes/scene/hoverlayer/MainSceneHooks.h"
#include "Classes/ui_custom/CCStaticRichText.h"
#include "engine/base/CCString.h"
#include "engine/label_nodes/CCLabelAtlas.h"
#include "engine/platform/CCCommon.h"
#include "engine/sprite_nodes/CCSprite.h"
#include "engine/sprite_nodes/CCSpriteFrameCache.h"

using engine::ccc3;
using engine::CCLabelAtlas;
using engine::CCLog;
using engine::CCNode;
using engine::CCPoint;
using engine::CCSize;
using engine::CCSprite;
using engine::CCString;
namespace gui = engine::gui;
using protocol::game_server::ItemBase;
using protocol::game_server::ItemEquipment;
using ItemPtr = boost::shared_ptr<ItemBase>;

namespace {

// A jewel slot that is open but holds no gem.
constexpr unsigned int kOpenSlot = 0xFFFFFFFFu;

UIStaticRichText* richLabel(const char* text)
{
    return UIStaticRichText::createWithString(text, 0, 0);
}

} // namespace

UIItemImageView::UIItemImageView() = default;

// Releases the animation sprite that `onEnter` retained. The touch binding is dropped only when
// `onEnter` actually registered one.
UIItemImageView::~UIItemImageView()
{
    if (m_animSprite)
        m_animSprite->release();
    // The hub keeps its binding by widget: drop it with the icon.
    if (m_touchBound && m_iconHolder) {
        if (FuncAssemble* hub = FuncAssemble::existing())
            hub->UnRegTouchEvent(m_iconHolder);
    }
}

// --- Creation ------------------------------------------------------------------------

UIItemImageView* UIItemImageView::create(ItemPtr item, TipsLayerType kind, unsigned int value)
{
    if (!item) {
        CCLog("item icon not made: no item given");
        return nullptr;
    }
    UIItemImageView* view = new UIItemImageView();
    // Only this factory records a unique id. Icons from the other factories keep 0, which makes
    // `OnItemUpdate` ignore them.
    view->m_uniqueId = item->uniqueId;
    if (!view->initByTemplateId(item->templateId, kind, value)) {
        // The view is not autoreleased yet, so a failed init is freed with a plain delete.
        delete view;
        return nullptr;
    }
    view->autorelease();
    // Decorations are built only after init succeeds, because they rely on the icon holder and
    // frame made there.
    view->UpdateUI(item);
    return view;
}

UIItemImageView* UIItemImageView::create(unsigned int templateId, TipsLayerType kind, unsigned int value,
                                         unsigned int count)
{
    UIItemImageView* view = new UIItemImageView();
    if (!view->initByTemplateId(templateId, kind, value)) {
        delete view;
        return nullptr;
    }
    view->autorelease();
    view->UpdateUI(ItemManager::MakeFakeItem(templateId, count));
    return view;
}

UIItemImageView* UIItemImageView::create(const ItemDataStruct* row, TipsLayerType kind, unsigned int value,
                                         unsigned int count)
{
    if (!row) {
        CCLog("item icon not made: no item row given");
        return nullptr;
    }
    // Only the row's template id is used; the row is looked up again inside init.
    return create(row->templateId, kind, value, count);
}

UIItemImageView* UIItemImageView::createForEquipBook(unsigned int templateId, unsigned int index)
{
    UIItemImageView* view = new UIItemImageView();
    view->m_handbookIndex = static_cast<int>(index);
    // Kind 0 is not one of the clickable kinds checked in `onEnter`, so equip-book icons never get
    // a touch binding.
    if (!view->initByTemplateId(templateId, 0, 4)) {
        delete view;
        return nullptr;
    }
    view->autorelease();
    view->UpdateUI(ItemManager::MakeFakeItem(templateId, 1));
    return view;
}

bool UIItemImageView::initByTemplateId(unsigned int templateId, TipsLayerType kind, unsigned int value)
{
    // The base widget must initialise before children are added. Kind and value are stored before
    // the row lookup, so they are set even when the lookup fails.
    if (!ImageView::init())
        return false;
    setCascadeColorEnabled(false);
    setName("itemView");
    m_templateId = templateId;
    m_tipsKind = kind;
    m_detailValue = value;
    const ItemDataStruct* row = TemplateData::Instance()->GetItemData(templateId);
    if (!row) {
        CCLog("item icon not made: the item table has no item %u", templateId);
        return false;
    }
    m_iconHolder = gui::ImageView::create();
    m_iconHolder->ignoreContentAdaptWithSize(false);
    // When the picture sprite is missing, the holder is still added, but it has no frame and keeps
    // its default size. In that case `frame()` returns null and `UpdateUI` skips the tint and the
    // level and lock captions.
    CCSprite* picture = CCSprite::createWithSpriteFrameName(row->textureImage.text());
    if (picture) {
        CCSprite* frame = CCSprite::createWithSpriteFrameName("equip_frame_01.png");
        // The bordered frame is used only at exactly 104×104, shown at scale 1.1. The holder size
        // set below is the unscaled 104×104, not the scaled 114.4. Any other size, or a missing
        // frame, falls back to the plain background sprite.
        if (frame && frame->getContentSize().equals(CCSize(104, 104))) {
            frame->setScale(1.1f);
        } else {
            frame = CCSprite::createWithSpriteFrameName("img_bg_011.png");
        }
        if (frame) {
            const CCSize& size = frame->getContentSize();
            picture->setPosition(CCPoint(size.width / 2, size.height / 2));
            frame->addChild(picture);
            m_iconHolder->addNode(frame, 1, TAGID_frame);
            m_iconHolder->setSize(size);
        }
    }
    addChild(m_iconHolder);
    return true;
}

// --- Decorations ---------------------------------------------------------------------

CCNode* UIItemImageView::frame() const
{
    // Null when there is no holder or the picture could not be found.
    return m_iconHolder ? m_iconHolder->getNodeByTag(TAGID_frame) : nullptr;
}

CCNode* UIItemImageView::anyChildByTag(int tag)
{
    // Widget children are searched first; plain nodes added with `addNode` are searched second.
    if (CCNode* widget = getChildByTag(tag))
        return widget;
    return getNodeByTag(tag);
}

// Matches are collected first and removed afterwards, because removing inside `CCARRAY_FOREACH`
// would change the array being walked and skip entries.
void UIItemImageView::removeAllTagged(gui::Widget* parent, int tag)
{
    if (!parent)
        return;
    std::vector<CCNode*> widgets, nodes;
    CCObject* obj = nullptr;
    CCARRAY_FOREACH(parent->getChildren(), obj)
    {
        if (static_cast<CCNode*>(obj)->getTag() == tag)
            widgets.push_back(static_cast<CCNode*>(obj));
    }
    CCARRAY_FOREACH(parent->getNodes(), obj)
    {
        if (static_cast<CCNode*>(obj)->getTag() == tag)
            nodes.push_back(static_cast<CCNode*>(obj));
    }
    for (CCNode* node : widgets)
        parent->removeChild(node, true);
    for (CCNode* node : nodes)
        parent->removeNode(node);
}

void UIItemImageView::addOverlayTag(int tag)
{
    // Duplicates are refused, so refreshing a label that already exists does not give its tag a
    // second turn in the rotation.
    for (int t : m_overlayTags)
        if (t == tag)
            return;
    m_overlayTags.push_back(tag);
}

void UIItemImageView::addSqAnim(gui::Widget* parent, const char* frameFormat, int tag, float scale, int frameCount)
{
    if (!parent)
        return;
    CPSprite* anim = CreateAnimation(frameFormat, "main-equip.plist", 0.2f, frameCount);
    if (!anim)
        return;
    anim->setScale(scale);
    // Semi-transparent at 200 of 255, drawn at z 10 above the icon.
    anim->setOpacity(200);
    parent->addNode(anim, 10, tag);
}

void UIItemImageView::addSqAnims(gui::Widget* parent, E_SQ_TYPE kind, int tag)
{
    // `EST_SQ_GOD` gets both animations, `EST_SQ_NOR` only the "sq" frames and `EST_SQ_CRIDET`
    // only the "k" frames. Any other kind adds nothing.
    if (kind == protocol::game_server::EST_SQ_GOD || kind == protocol::game_server::EST_SQ_NOR)
        addSqAnim(parent, "sq_%03u.png", tag, 1.0f, 14);
    if (kind == protocol::game_server::EST_SQ_GOD || kind == protocol::game_server::EST_SQ_CRIDET)
        addSqAnim(parent, "k_%03u.png", tag, 1.2f, 15);
}

void UIItemImageView::UpdateUI(ItemPtr item)
{
    m_item = item;
    // The rotation state is reset, so the owner has to schedule the update and set the overlay
    // index again after each refresh.
    unscheduleUpdate();
    m_overlayTags.clear();
    m_overlayIndex = -1;
    m_displayMode = 0;
    m_elapsed = 0;

    if (!item)
        return;
    const ItemDataStruct* row = TemplateData::Instance()->GetItemData(item->templateId);
    if (!row)
        return;
    // The drop-safe mark has its own tag, so the decoration sweep on the next line leaves it
    // alone.
    MakeDropIcon(row, item);
    removeAllTagged(this, TAGID_decoration);
    // The old caption had the decoration tag and has just been removed, so the pointer must not
    // outlive it.
    m_caption = nullptr;

    ItemEquipment* equipment = dynamic_cast<ItemEquipment*>(item.get());
    if (equipment)
        addSqAnims(this, equipment->getSqType(), TAGID_decoration);

    const float frameHeight = m_iconHolder ? m_iconHolder->getSize().height : 0;
    if (CCNode* f = frame()) {
        if (equipment) {
            if (CCSprite* sprite = dynamic_cast<CCSprite*>(f))
                sprite->setColor(equipment->getColor());
        }
        if (m_tipsKind != 10) {
            // The level and the class that may use the item, shrunk to the
            // icon's width (or its slot's) when it is wider.
            char text[128];
            // Race is omitted when `requireRace` is 3 or the detail value is 1 or 3. Level 12
            // otherwise gives "Lv12(" plus the race text plus ")".
            if (row->requireRace != 3 && m_detailValue != 1 && m_detailValue != 3)
                std::snprintf(text, sizeof text, "Lv%u(%s)", row->level,
                              mainscene::getRaceStr(row->requireRace).c_str());
            else
                std::snprintf(text, sizeof text, "Lv%u", row->level);
            if (UIStaticRichText* level = richLabel(text)) {
                // Centred on the frame's bottom edge: a 104-high holder puts it at y = -52.
                level->setPosition(CCPoint(0, -frameHeight / 2));
                addChild(level, 10, TAGID_decoration);
                m_caption = level;
                fitCaption();
            }
            // Bit 0 of `baseFlag` shows the lock text. If the string table lacks the entry, the
            // key itself is shown. With a 104 frame it sits at (-30, 32).
            if (item->baseFlag & 1u) {
                CCString* lock = TemplateData::Instance()->GetString("SD_LOCK_TEXT");
                if (UIStaticRichText* label = richLabel(lock ? lock->getCString() : "SD_LOCK_TEXT")) {
                    label->setPosition(CCPoint(-30, frameHeight / 2 - 20));
                    addChild(label, 10, TAGID_decoration);
                }
            }
        }
    }

    if (equipment) {
        UpdateUI(equipment->m_enhancedLevel, equipment->m_starNum);
        // At most four gem slots. An open slot is skipped but keeps its position, the first 0 ends
        // the row, and a gem with no config is skipped. Slot x positions are -30, -9, 12 and 33.
        for (unsigned int slot = 0; slot < 4; ++slot) {
            const unsigned int gem = equipment->m_jewelProperty[slot];
            if (gem == kOpenSlot)
                continue;
            if (gem == 0)
                break;
            const SGemConfig* config = SGemConfig::GetConfig(gem);
            if (!config)
                continue;
            char file[32];
            // Gem type 2 gives "icon_30.png".
            std::snprintf(file, sizeof file, "icon_%u.png", config->type + 28);
            if (CCSprite* icon = CCSprite::create(file)) {
                icon->setPosition(CCPoint(21.0f * slot - 30, -30));
                addNode(icon, 9, TAGID_decoration);
            }
        }
    }

    MakeStackCountIcon(item);
    // When the item's template is itself a gem config, its gem level goes in the lower-left
    // corner, but only if a frame exists.
    if (const SGemConfig* gem = SGemConfig::GetConfig(item->templateId)) {
        if (frame()) {
            char text[32];
            std::snprintf(text, sizeof text, "Lv%u", gem->level);
            if (UIStaticRichText* level = richLabel(text)) {
                level->setPosition(CCPoint(-27, -30));
                addChild(level, 10, TAGID_decoration);
            }
        }
    }
}

void UIItemImageView::UpdateUI(unsigned int enhancedLevel, unsigned int starCount)
{
    const CCSize holder = m_iconHolder ? m_iconHolder->getSize() : CCSize();
    // The label is made once and reused, anchored top-left at (holder width/2 - 30, holder
    // height/2 - 10). For a 104 holder that is (22, 42). It is not moved if the holder changes
    // later.
    if (!m_enhanceLabel) {
        m_enhanceLabel = CCLabelAtlas::create("", "num_goods1.png", 17, 32, '0');
        if (m_enhanceLabel) {
            addNode(m_enhanceLabel, 10, TAGID_enhance);
            m_enhanceLabel->setAnchorPoint(CCPoint(0, 1));
            m_enhanceLabel->setPosition(CCPoint(holder.width / 2 - 30, holder.height / 2 - 10));
            if (CCStaticRichText* plus = CCStaticRichText::createWithString("+", "simHei", 25)) {
                plus->setAnchorPoint(CCPoint(0, 0));
                plus->setPosition(CCPoint(-14, 3));
                plus->setColor(ccc3(248, 217, 109));
                m_enhanceLabel->addChild(plus);
            }
        } else {
            CCLog("item icon: the enhancement digits \"num_goods1.png\" are missing; the level is not shown");
        }
    }
    if (m_enhanceLabel) {
        char text[16];
        std::snprintf(text, sizeof text, "%d", static_cast<int>(enhancedLevel));
        m_enhanceLabel->setString(text);
        // The text is always updated, but the label is hidden at level 0.
        m_enhanceLabel->setVisible(enhancedLevel != 0);
    }

    removeAllTagged(this, TAGID_star);
    const float n = static_cast<float>(starCount);
    // Stars are rebuilt and centred 18 apart: three stars sit at -18, 0 and 18. Drawing stops at
    // the first star sprite that cannot be made.
    for (unsigned int i = 0; i < starCount; ++i) {
        CCSprite* star = CCSprite::createWithSpriteFrameName("star.png");
        if (!star)
            break;
        star->setPosition(CCPoint(18.0f * i - 9.0f * (n - 1), 30));
        addNode(star, 9, TAGID_star);
    }
}

void UIItemImageView::MakeStackCountIcon(const ItemPtr& item)
{
    // A count below 2 removes the label and gives it no turn in the rotation.
    if (!item || item->stackCount < 2) {
        if (m_countLabel) {
            removeNode(m_countLabel);
            m_countLabel = nullptr;
        }
        return;
    }
    const CCSize holder = m_iconHolder ? m_iconHolder->getSize() : CCSize();
    if (!m_countLabel) {
        m_countLabel = CCLabelAtlas::create("", "num_lv.png", 14, 17, '0');
        if (!m_countLabel) {
            CCLog("item icon: the count digits \"num_lv.png\" are missing; the count is not shown");
            return;
        }
        addNode(m_countLabel, 1, TAGID_icon_count);
        m_countLabel->setAnchorPoint(CCPoint(1, 0));
        // Anchored bottom-right at the holder's corner and scaled 1.8, the same corner the
        // drop-safe mark uses.
        m_countLabel->setPosition(CCPoint(holder.width / 2, -holder.height / 2));
        m_countLabel->setScale(1.8f);
    }
    // The list is emptied by every refresh, so the count takes its turn
    // again whether its label is new or not.
    addOverlayTag(TAGID_icon_count);
    char text[16];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(item->stackCount));
    m_countLabel->setString(text);
}

bool UIItemImageView::MakeDropIcon(const ItemDataStruct*, const ItemPtr& item)
{
    // Bit 1 of `baseFlag` marks the item drop-safe. The row argument is not used. The result is
    // true only when the mark is present afterwards.
    if (!item || !(item->baseFlag & 2u)) {
        removeNodeByTag(TAGID_icon_dropsafe);
        return false;
    }
    if (!getNodeByTag(TAGID_icon_dropsafe)) {
        CCSprite* mark = CCSprite::createWithSpriteFrameName("bind_fang.png");
        if (!mark) {
            CCLog("item icon: the drop-safe mark \"bind_fang.png\" is missing");
            return false;
        }
        const CCSize holder = m_iconHolder ? m_iconHolder->getSize() : CCSize();
        mark->setAnchorPoint(CCPoint(1, 0));
        mark->setPosition(CCPoint(holder.width / 2, -holder.height / 2));
        addNode(mark, 1, TAGID_icon_dropsafe);
    }
    addOverlayTag(TAGID_icon_dropsafe);
    return true;
}

void UIItemImageView::setEquipColor(unsigned int colourIndex, E_SQ_TYPE kind)
{
    // Nothing is tinted and no animation is added unless the frame is a sprite. Earlier
    // special-property animations are not removed first.
    CCSprite* f = dynamic_cast<CCSprite*>(frame());
    if (!f)
        return;
    addSqAnims(this, kind, TAGID_decoration);
    f->setColor(ItemEquipment::getColor(colourIndex));
}

void UIItemImageView::ShowItemWhiteFlash()
{
    const ItemDataStruct* row = TemplateData::Instance()->GetItemData(m_templateId);
    if (!row)
        return;
    CPSprite* flash = CPSprite::createWithSpriteFrameName(row->textureImage.text());
    if (!flash)
        return;
    // The flash starts at the world position of the view's own origin.
    WhiteFlash(flash, convertToWorldSpace(CCPoint(0, 0)));
}

void UIItemImageView::PreClickProcess()
{
    // The view neither owns nor deletes this object, so the owner must keep it alive while it is
    // set.
    if (m_preClick)
        (*m_preClick)();
}

void UIItemImageView::StopScaleAction()
{
    if (m_iconHolder)
        m_iconHolder->stopAllActions();
}

const CCSize& UIItemImageView::getContentSize() const
{
    // Layout sees the holder's size rather than the outer widget's own.
    return m_iconHolder ? m_iconHolder->getSize() : ImageView::getContentSize();
}

// --- Stage and notices ---------------------------------------------------------------

void UIItemImageView::onEnter()
{
    ImageView::onEnter();
    // The name pointer is stored without a copy, so its string must outlive the view. The
    // animation is rebuilt on every enter from "ani_<name>.plist" and drawn at z -10, behind the
    // icon.
    if (m_animationName) {
        if (m_animSprite) {
            removeNode(m_animSprite);
            m_animSprite->release();
            m_animSprite = nullptr;
        }
        char file[256];
        std::snprintf(file, sizeof file, "ani_%s.plist", m_animationName);
        if (CPAnimate* animate = CPAnimate::createAnimateByName(m_animationName, file, nullptr)) {
            m_animSprite = CPSprite::create();
            if (m_animSprite) {
                m_animSprite->retain();  // kept beyond this frame
                m_animSprite->runAction(CPRepeatForever::create(animate));
                addNode(m_animSprite, -10, TAGID_decoration);
            }
        }
    }
    // Only kinds 1, 2, 6, 7 and 9 bind the click, and only when both a target and a handler exist.
    // `onExit` only disables touch; the binding itself is dropped in the destructor.
    if (m_iconHolder && (m_tipsKind == 1 || m_tipsKind == 2 || m_tipsKind == 6 || m_tipsKind == 7 || m_tipsKind == 9)) {
        const mainscene::TouchHandler click = mainscene::ItemIconClickHandler();
        if (click.target && click.handler) {
            FuncAssemble::singleton()->RegTouchEvent(m_iconHolder, click.target, click.handler);
            m_iconHolder->setTouchEnabled(true);
            m_touchBound = true;
        }
    }
    if (m_iconHolder) {
        ignoreContentAdaptWithSize(false);
        setSize(m_iconHolder->getSize());
    }
    // Fitted again here because the parent slot, whose width may limit the caption, is known only
    // once the view is on stage.
    fitCaption();
}

void UIItemImageView::fitCaption()
{
    if (!m_caption)
        return;
    // Example: a holder 104 wide in a slot 80 wide at scale 0.5 gives a slot room of 160, so the
    // room stays 104. A 130-wide caption is then scaled to 0.8.
    float room = m_iconHolder ? m_iconHolder->getSize().width : 0;
    auto* slot = dynamic_cast<engine::gui::Widget*>(getParent());
    if (slot && slot->getSize().width > 0 && getScaleX() > 0) {
        const float slotRoom = slot->getSize().width / getScaleX();
        if (room <= 0 || slotRoom < room)
            room = slotRoom;
    }
    const float width = m_caption->getSize().width;
    m_caption->setScale(room > 0 && width > room ? room / width : 1.0f);
}

void UIItemImageView::onExit()
{
    if (m_animSprite) {
        removeNode(m_animSprite);
        m_animSprite->release();
        m_animSprite = nullptr;
    }
    if (m_iconHolder)
        m_iconHolder->setTouchEnabled(false);
    ImageView::onExit();
}

void UIItemImageView::update(float dt)
{
    // Time accumulates only while two or more overlays share the corner or display mode 3 is set.
    // The timer resets to 0, so time beyond the second is dropped.
    if (m_overlayTags.size() >= 2 || m_displayMode == 3) {
        m_elapsed += dt;
        if (m_elapsed >= 1.0f) {
            if (m_overlayTags.size() >= 2)
                OnRunIcoChangeCallback();
            if (m_displayMode == 3) {
                CCNode* a = anyChildByTag(-6);
                CCNode* b = anyChildByTag(-9);
                // The two tags swap each second: `b` takes `a`'s old visibility and `a` takes the
                // opposite. A missing `a` counts as hidden.
                const bool aWasVisible = a && a->isVisible();
                if (a)
                    a->setVisible(!aWasVisible);
                if (b)
                    b->setVisible(aWasVisible);
            }
            m_elapsed = 0;
        }
    }
    ImageView::update(dt);
}

void UIItemImageView::OnRunIcoChangeCallback()
{
    const int count = static_cast<int>(m_overlayTags.size());
    // An index of -1, the value after every refresh, keeps the rotation idle until the owner sets
    // it to 0 or more.
    if (m_overlayIndex < 0 || m_overlayIndex > count)
        return;
    // With two tags the index goes 0 → 1 → 2, then wraps to 0: each tick shows the tag at the
    // index and hides the others.
    if (m_overlayIndex == count)
        m_overlayIndex = 0;
    if (count == 0)
        return;
    for (int i = 0; i < count; ++i) {
        if (CCNode* node = anyChildByTag(m_overlayTags[static_cast<size_t>(i)]))
            node->setVisible(i == m_overlayIndex);
    }
    ++m_overlayIndex;
}

void UIItemImageView::OnItemUpdate(SYNC_UPDATE_EVENT_TYPE event, protocol::game_server::PACKAGE_TYPE,
                                   unsigned long long uid, ItemPtr& first, ItemPtr&)
{
    // Icons without a unique id, other items and removal events are ignored. The updated item
    // replaces the shown one and every decoration is rebuilt.
    if (m_uniqueId == 0 || uid != m_uniqueId || event == SUET_REMOVE)
        return;
    UpdateUI(first);
}
