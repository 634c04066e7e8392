/*
 * Runs the equipment screen: ten slot frames showing worn pieces, a portrait chosen by race and
 * sex, ability and currency labels, and a gem-suit tip. It also shows "new" badges on slots the
 * player data reports as upgradable and a one-key change button. OnChangeDeviceOrientation loads
 * or swaps the layout, binds touches, tags each slot holder with its slot index and fills every
 * slot and label. Item notices redraw single slots and badges, and sync notices redraw the labels.
 * onEnter shows the badges that onExit removes, and the more-details box joins a string-table text
 * with an optional script function's text.
 */
#include "Classes/scene/items/LayerEquip.h"

#include <cstdio>

#include "Classes/CPActions.h"
#include "Classes/CPSprite.h"
#include "Classes/DPlayerData.h"
#include "Classes/SpriteBuilders.h"
#include "Classes/TemplateData.h"
#include "Classes/TemplateData/GemTables.h"
#include "Classes/item/UIItemImageView.h"
#include "Classes/scene/PlayerBaseData.h"
#include "Classes/scene/items/ReplaceEquipment.h"
#include "Classes/scene/items/WorkshopSupport.h"
#include "Classes/scene/main/SceneMain.h"
#include "Classes/scene/TaggedNodes.h"
#include "Classes/scene/hoverlayer/FuncAssemble.h"
#include "Classes/scene/hoverlayer/PopupMessageBox.h"
#include "Classes/scene/hoverlayer/UIHelperOverlayer.h"
#include "Classes/scene/hoverlayer/UIUtility.h"
#include "Classes/ui_custom/CCStaticRichText.h"
#include "Classes/utility/TextFormat.h"
#include "engine/platform/CCCommon.h"
#include "extensions/studio/GUI/System/UIHelper.h"
#include "extensions/studio/GUI/UIWidgets/UIImageView.h"
#include "extensions/studio/GUI/UIWidgets/UILabel.h"
#include "extensions/studio/GUI/UIWidgets/UILabelBMFont.h"
#include "scripting/lua/engine_support/CCLuaEngine.h"

extern "C" {
#include <lua.h>
}

using namespace engine;
namespace pgs = protocol::game_server;
using ItemPtr = boost::shared_ptr<pgs::ItemBase>;

// Maps a slot index 0 to 9, which is an item's equipment type, to the number in the frame name
// "equip_N". For example, slot 3 is "equip_5" and slot 7 is "equip_12".
const int LayerEquip::slotConvert[10] = {1, 2, 3, 5, 7, 10, 14, 12, 6, 8};

namespace {

const unsigned int kEquipSlots = 10;
// Tag of the badge sprite under a slot frame and of the animation inside that sprite; the badge is
// found and removed by it.
const int kTagBadge = -100;
// The more-details text is filled into this many bytes, the last one the
// terminating NUL.
const size_t kDetailBytes = 2048;

// Portraits indexed by (2 × race + sex) % 6; imgs_cq is the alternative set in the same order.
const char* const imgs[6] = {"2Mmaps/img_maps_007.png", "2Mmaps/img_maps_004.png", "2Mmaps/img_maps_006.png",
                             "2Mmaps/img_maps_002.png", "2Mmaps/img_maps_003.png", "2Mmaps/img_maps_008.png"};
const char* const imgs_cq[6] = {"CQmaps/img_maps_014.png", "CQmaps/img_maps_015.png", "CQmaps/img_maps_018.png",
                                "CQmaps/img_maps_019.png", "CQmaps/img_maps_016.png", "CQmaps/img_maps_017.png"};
// Whether the alternative portraits are used; chosen once for the process.
bool isKwopImage = false;
// Picked with race % 3.
const char* const kRaceNameKeys[3] = {"SD_Warrior", "SD_Mage", "SD_Priest"};

// Indexed by ABILITY_TYPE values.
const uint32_t* abilities()
{
    return DPlayerData::GetInstance()->m_PlayerData.playerStatus.abilityData;
}

// Works for Label and LabelBMFont; any other widget, or null, is ignored.
void setEquipLabel(gui::Widget* w, const std::string& text)
{
    if (gui::Label* l = dynamic_cast<gui::Label*>(w)) l->setText(text.c_str());
    else if (gui::LabelBMFont* b = dynamic_cast<gui::LabelBMFont*>(w)) b->setText(text.c_str());
}

// Formats one number into 32 bytes; snprintf cuts any longer output.
std::string number(const char* format, unsigned int value)
{
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Null for a null root or a slot of 10 or more; otherwise the frame named "equip_" followed by
// slotConvert[slot].
gui::Widget* slotWidget(gui::Widget* root, unsigned int slot)
{
    if (!root || slot >= kEquipSlots) return nullptr;
    char name[32];
    std::snprintf(name, sizeof name, "equip_%d", LayerEquip::slotConvert[slot]);
    return UIHelperOverlayer::seekWidgetByName(root, name).get();
}

// A currency after its label's pictures are restored.
void showEquipCurrency(gui::Widget* label, const char* markName, unsigned int value)
{
    if (!label) return;
    UIHelperOverlayer::TraverseRestore(label);
    ShowTenThousands(label, markName, value);
}

} // namespace

// Redraws one slot from the player data. The frame is reset to white and the holder emptied. Then
// either the worn piece's icon is added and the frame tinted with its colour, or the holder is
// hidden.
void UpdateSlotItem(gui::Widget* root, unsigned int slot)
{
    gui::Widget* frame = slotWidget(root, slot);
    if (!frame) return;
    frame->setColor(ccc3(255, 255, 255));
    gui::ImageView* holder = dynamic_cast<gui::ImageView*>(frame->getChildByName("item"));
    if (!holder) return;
    holder->removeAllChildren();
    ItemPtr item = DPlayerData::GetInstance()->GetEquipmentItemData(slot);
    UIItemImageView* icon = item ? UIItemImageView::create(item, workshop::kTltPlayerBody, 1) : nullptr;
    if (icon) {
        holder->setVisible(true);
        // OnEquipSlotClick accepts either the icon or the holder as sender; the holder itself is
        // touchable only while the slot is empty.
        holder->setTouchEnabled(false);
        holder->addChild(icon);
        if (pgs::ItemEquipment* e = dynamic_cast<pgs::ItemEquipment*>(item.get())) frame->setColor(e->getColor());
    } else {
        holder->setVisible(false);
        holder->setTouchEnabled(true);
    }
}

// The layer is autoreleased when init succeeds; otherwise it is deleted and null is returned.
LayerEquip* LayerEquip::create()
{
    LayerEquip* layer = new LayerEquip();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool LayerEquip::init()
{
    if (!UILayerEx::init()) return false;
    m_root = nullptr;
    return true;
}

void LayerEquip::onEnter()
{
    UILayerEx::onEnter();
    // Each slot's badge is shown or hidden from the player data when the screen appears.
    for (unsigned int slot = 0; slot < kEquipSlots; ++slot) UpdateNewEquipState(slot, false);
}

void LayerEquip::onExit()
{
    // Every badge is cleared before the base exit.
    for (unsigned int slot = 0; slot < kEquipSlots; ++slot) UpdateNewEquipState(slot, true);
    UILayerEx::onExit();
}

gui::Widget* LayerEquip::find(const char* name) const
{
    // Unlike the bag screen, lookups are not cached; every call searches the layout.
    return m_root ? UIHelperOverlayer::seekWidgetByName(m_root, name).get() : nullptr;
}

void LayerEquip::OnChangeDeviceOrientation(ScreenOrientation)
{
    gui::Widget* old = m_root;
    // The loader may replace m_root in place and reports whether it did; a null m_root afterwards
    // means loading failed.
    const bool replaced = SceneMain::LoadNewWidgetByScreenOrientation(m_root, "equip");
    if (!m_root) {
        m_root = old;
        CCLog("equipment screen: the layout \"equip\" could not be loaded; the screen stays as it was");
        return;
    }
    if (!replaced) return;
    // The old layout is detached without cleanup, and the new one is added and restored before it
    // is filled.
    if (old) old->removeFromParentAndCleanup(false);
    addWidget(m_root);
    UIHelperOverlayer::TraverseRestore(m_root);

    const pgs::SPlayerBaseData& b = playerBaseData();
    if (gui::ImageView* portrait = dynamic_cast<gui::ImageView*>(find("img_job"))) {
        // Example: race 1 and sex 1 give index 3.
        const unsigned int index = (2u * b.race + b.sex) % 6u;
        portrait->loadTexture(isKwopImage ? imgs_cq[index] : imgs[index]);
        const CCSize size = portrait->getSize();
        // If the first portrait loaded is not 465 by 504, the alternative set is reloaded and kept
        // for the rest of the process. A texture of exactly that size keeps the first set.
        if (!isKwopImage && (size.width != 465 || size.height != 504)) {
            isKwopImage = true;
            portrait->loadTexture(imgs_cq[index]);
        }
    }
    if (gui::Widget* w = find("ImageView_4906")) w->setEnabled(false);
    SceneMain::ShowEquipEffects(find("img_effects_1"));
    SceneMain::ShowEquipEffects(find("img_effects_2"));

    const FuncAssemble::SEL_Touch onButton = static_cast<FuncAssemble::SEL_Touch>(&LayerEquip::OnButtonClick);
    TraverseAll(m_root, BindButtons(this, onButton, true));
    // Besides its buttons, the root itself reports touches to OnButtonClick.
    FuncAssemble::singleton()->RegTouchEvent(m_root, this, onButton);

    char path[32];
    for (unsigned int slot = 0; slot < kEquipSlots; ++slot) {
        // The holder is the frame's child "item", for example "equip_5:item" for slot 3.
        std::snprintf(path, sizeof path, "equip_%d:item", slotConvert[slot]);
        if (gui::ImageView* holder = dynamic_cast<gui::ImageView*>(find(path))) {
            // The tag carries the slot index back to OnEquipSlotClick.
            holder->setTag(static_cast<int>(slot));
            FuncAssemble::singleton()->RegTouchEvent(holder, this,
                                                     static_cast<FuncAssemble::SEL_Touch>(&LayerEquip::OnEquipSlotClick));
        }
        UpdateSlotItem(m_root, slot);
    }
    // Both the name line and the abilities are drawn.
    UpdatePropView(1, 1);
    ShowChangeAllEquipBtn();
}

void LayerEquip::OnEquipSlotClick(CCObject* sender, gui::TouchEventType event)
{
    if (event != gui::TOUCH_EVENT_ENDED) return;
    const unsigned int race = playerBaseData().race;
    // Clicking a worn piece opens the replacement popup for its template's equipment type, with
    // that piece's unique id.
    if (UIItemImageView* icon = dynamic_cast<UIItemImageView*>(sender)) {
        const ItemDataStruct* row = TemplateData::Instance()->GetItemData(icon->getTemplateId());
        if (!row) {
            ShowMessage("equip slot is clicked but get error data");
            return;
        }
        ReplaceEquipment::Show(this, row->equipType, icon->getUniqueId(), pgs::PACKAGE_TYPE_INVENTORY, race);
        return;
    }
    gui::Widget* holder = dynamic_cast<gui::Widget*>(sender);
    if (!holder) return;
    // An empty holder supplies its tag as the slot, and a unique id of 0 marks that nothing is
    // worn.
    const int slot = holder->getTag();
    // Tags outside 0 to 9 are logged and ignored.
    if (slot < 0 || slot >= static_cast<int>(kEquipSlots)) {
        CCLog("equipment screen: a slot with the tag %d was touched; there is no such slot", slot);
        return;
    }
    ReplaceEquipment::Show(this, static_cast<unsigned int>(slot), 0, pgs::PACKAGE_TYPE_INVENTORY, race);
}

// nameFlag and attributeFlag choose which parts are redrawn; the level, VIP level and currencies
// are redrawn on every call.
void LayerEquip::UpdatePropView(unsigned int nameFlag, unsigned int attributeFlag)
{
    const pgs::SPlayerBaseData& b = playerBaseData();
    const uint32_t* a = abilities();
    DPlayerData* player = DPlayerData::GetInstance();
    if (attributeFlag) {
        const struct {
            const char* label;
            pgs::ABILITY_TYPE type;
        } rows[] = {{"lbl_1", pgs::ABILITY_TYPE_POWER},     {"lbl_2", pgs::ABILITY_TYPE_AGILITY},
                    {"lbl_3", pgs::ABILITY_TYPE_INTELLIGENCE}, {"lbl_4", pgs::ABILITY_TYPE_ENDURANCE},
                    {"lbl_5", pgs::ABILITY_TYPE_ARMOR},     {"lbl_6", pgs::ABILITY_TYPE_MAGIC_DEF},
                    {"lbl_7", pgs::ABILITY_TYPE_ACCURACY},  {"lbl_8", pgs::ABILITY_TYPE_DODGE},
                    {"lbl_9", pgs::ABILITY_TYPE_TENACITY},  {"lbl_12", pgs::ABILITY_TYPE_CRITICAL},
                    {"lbl_26", pgs::ABILITY_TYPE_HP_MAX},   {"lbl_27", pgs::ABILITY_TYPE_MP_MAX}};
        // Each of these labels shows the raw ability value.
        for (const auto& row : rows) setEquipLabel(find(row.label), number("%d", a[row.type]));
        char text[256];
        std::snprintf(text, sizeof text, "%u - %u", a[pgs::ABILITY_TYPE_DAMAGE_MIN], a[pgs::ABILITY_TYPE_DAMAGE_MAX]);
        setEquipLabel(find("lbl_dmg"), text);
        std::snprintf(text, sizeof text, "%s: %u", StringTableText("ABILITY_TYPE_BATTLE_POWER"),
                      a[pgs::ABILITY_TYPE_BATTLE_POWER]);
        setEquipLabel(find("lbl_power"), text);

        UIStaticRichText* tip =
            m_root ? dynamic_cast<UIStaticRichText*>(gui::UIHelper::seekWidgetByName(m_root, "lbl_activetip")) : nullptr;
        // The tip is added once at (320, 320), above everything else, when the layout lacks one;
        // later calls find it by name.
        if (!tip && m_root) {
            tip = UIStaticRichText::createWithString("", 0, 0);
            if (tip) {
                tip->setAnchorPoint(CCPoint(0.5f, 0.5f));
                tip->setName("lbl_activetip");
                tip->setPosition(CCPoint(320, 320));
                m_root->addChild(tip, 999);
            }
        }
        if (tip) {
            const unsigned int level = player->GetGemSuitLevel();
            const unsigned int count = player->GetGemSuitCount();
            // A suit level takes precedence, and the count config is looked up only without a
            // level row. Example: level 0 with 3 gems uses the count config for 3.
            const SGemLevelConfig* levelRow = level ? SGemLevelConfig::GetConfig(level) : nullptr;
            const SGemCountConfig* countRow = levelRow ? nullptr : SGemCountConfig::GetConfig(count);
            if (levelRow) tip->setText(levelRow->name.text());
            else if (countRow) tip->setText(countRow->name.text());
            // Hidden when neither config exists, or when only a count config exists and the count
            // is 0.
            tip->setVisible(levelRow != nullptr || (countRow != nullptr && count != 0));
        }
    }
    if (nameFlag) {
        char text[256];
        // For example, "Lv12 " followed by the player's name.
        std::snprintf(text, sizeof text, "Lv%u %s", b.level, b.name.c_str());
        setEquipLabel(find("lbl_name"), text);
    }
    setEquipLabel(find("lbl_lv"), number("%u", b.level));
    setEquipLabel(find("lbl_vip"), number("%u", player->getCurrentVipLevel()));
    showEquipCurrency(find("lbm_coin"), "img_coin", b.money);
    showEquipCurrency(find("lbm_zuanshi"), "img_zs", b.cristal);
}

std::string LayerEquip::GetAbilityString(unsigned int race, unsigned int value, pgs::ABILITY_TYPE type)
{
    // The main ability is power for warriors, agility for hunters and intelligence for mages; any
    // other pair returns an empty string.
    const bool main = (race == pgs::RACE_TYPE_WARRIOR && type == pgs::ABILITY_TYPE_POWER) ||
                      (race == pgs::RACE_TYPE_HUNTER && type == pgs::ABILITY_TYPE_AGILITY) ||
                      (race == pgs::RACE_TYPE_MAGE && type == pgs::ABILITY_TYPE_INTELLIGENCE);
    if (!main) return std::string();
    char bonus[64], plain[64];
    // The bonus is half the value with integer division, so 135 gives 67. Both parts are in green
    // markup and fill SD_DAMAGE_VALUE in that order.
    std::snprintf(bonus, sizeof bonus, "<c=00ff00>+%u</>", value * 50 / 100);
    std::snprintf(plain, sizeof plain, "<c=00ff00>+%u</>", value);
    return safeFormat(StringTableText("SD_DAMAGE_VALUE"), {bonus, plain});
}

namespace {

// The gem-suit part of the more-details text.
std::string gemSuitText()
{
    DPlayerData* player = DPlayerData::GetInstance();
    const unsigned int level = player->GetGemSuitLevel();
    const unsigned int count = player->GetGemSuitCount();
    std::string text = StringTableText("SD_GEM_NOSUIT");
    auto red = [](const char* tip) { return std::string("<c=ff4444>") + tip + "</>"; };
    auto grey = [](const char* tip) { return std::string("\n<c=888888>") + tip + "</>"; };
    // With a suit level, the text is its tip in red followed by the next level's tip in grey, or
    // just the red tip at the top level.
    const SGemLevelConfig* levelRow = level ? SGemLevelConfig::GetConfig(level) : nullptr;
    if (levelRow) {
        text = red(levelRow->tip.text());
        if (const SGemLevelConfig* next = SGemLevelConfig::GetNextConfig(level)) text += grey(next->tip.text());
        return text;
    }
    // Without a level, the count tip replaces the "no suit" text when a count config exists. The
    // next count's tip follows in grey; past the last count, the first level's tip follows
    // instead.
    if (const SGemCountConfig* countRow = SGemCountConfig::GetConfig(count)) text = red(countRow->tip.text());
    if (const SGemCountConfig* next = SGemCountConfig::GetNextConfig(count)) text += grey(next->tip.text());
    else if (const SGemLevelConfig* first = SGemLevelConfig::GetNextConfig(0)) text += grey(first->tip.text());
    return text;
}

// The text of the script function "GetAttrDetail", when the scripts define
// it; the script stack is left as it was found.
std::string scriptAttrDetail()
{
    CCLuaEngine* engine = CCLuaEngine::defaultEngine();
    CCLuaStack* stack = engine ? engine->getLuaStack() : nullptr;
    lua_State* L = stack ? stack->getLuaState() : nullptr;
    if (!L) return std::string();
    // The stack top is recorded so every path, including a global that is not a function, ends
    // with the stack as it was found.
    const int top = lua_gettop(L);
    std::string result;
    stack->pushGlobal("GetAttrDetail");
    if (lua_isfunction(L, -1)) {
        // The function is called with no arguments and one result. A failure logs the error
        // message the call left on the stack.
        if (stack->protectedCall(0, 1, 0) != 0) {
            const char* error = lua_tostring(L, -1);
            CCLog("%s", error ? error : "GetAttrDetail failed");
        } else if (lua_type(L, -1) == LUA_TSTRING) {
            // Only a string result is used, followed by a newline; any other type gives an empty
            // text.
            result = std::string(lua_tostring(L, -1)) + "\n";
        }
    }
    lua_settop(L, top);
    return result;
}

} // namespace

std::string LayerEquip::BuildMoreDetails()
{
    const pgs::SPlayerBaseData& b = playerBaseData();
    const uint32_t* a = abilities();
    // Four values shown as percentages next to armour, physical defence, magic defence and
    // critical.
    const uint32_t* fix = DPlayerData::GetInstance()->m_ability4Fix;
    const unsigned int race = b.race;
    const unsigned int power = a[pgs::ABILITY_TYPE_POWER];
    const unsigned int agility = a[pgs::ABILITY_TYPE_AGILITY];
    const unsigned int intelligence = a[pgs::ABILITY_TYPE_INTELLIGENCE];
    const unsigned int endurance = a[pgs::ABILITY_TYPE_ENDURANCE];
    // Mages get 0.15 of intelligence and others 0.05, so 200 intelligence gives 30 or 10.
    const float intelligenceFactor = race == pgs::RACE_TYPE_MAGE ? 0.15f : 0.05f;
    // Example: 1234 becomes 12.34.
    auto percent = [](uint32_t value) { return value * 100 / 10000.0; };
    // The values fill SD_MORE_DETAILS by position, so their order must match that text's
    // placeholders. Examples of the derived values: power 250 gives 250 × 60 / 100 = 150, agility
    // 90 gives 18, and endurance 40 gives 400.
    const std::vector<FmtArg> args = {
        b.level,
        b.name,
        StringTableText(kRaceNameKeys[race % 3]),
        a[pgs::ABILITY_TYPE_BATTLE_POWER],
        power,
        power,
        power * 60 / 100,
        GetAbilityString(race, power, pgs::ABILITY_TYPE_POWER),
        agility,
        agility,
        agility * 20 / 100,
        GetAbilityString(race, agility, pgs::ABILITY_TYPE_AGILITY),
        intelligence,
        intelligence,
        static_cast<unsigned int>(static_cast<float>(intelligence) * intelligenceFactor),
        GetAbilityString(race, intelligence, pgs::ABILITY_TYPE_INTELLIGENCE),
        endurance,
        endurance * 10,
        endurance,
        a[pgs::ABILITY_TYPE_HP_MAX],
        a[pgs::ABILITY_TYPE_MP_MAX],
        a[pgs::ABILITY_TYPE_DAMAGE_MIN],
        a[pgs::ABILITY_TYPE_DAMAGE_MAX],
        a[pgs::ABILITY_TYPE_ARMOR],
        percent(fix[0]),
        a[pgs::ABILITY_TYPE_PHYSICS_DEF],
        percent(fix[1]),
        a[pgs::ABILITY_TYPE_MAGIC_DEF],
        percent(fix[2]),
        a[pgs::ABILITY_TYPE_CRITICAL],
        percent(fix[3]),
        180.0,
        a[pgs::ABILITY_TYPE_ACCURACY],
        a[pgs::ABILITY_TYPE_DODGE],
        a[pgs::ABILITY_TYPE_TENACITY],
        gemSuitText(),
    };
    // The text fits the box's buffer; a character the cut would split is
    // left out whole.
    std::string text = utf8Prefix(safeFormat(StringTableText("SD_MORE_DETAILS"), args), kDetailBytes - 1);
    // The script text is appended after the cut, so it does not count toward the limit.
    return text + scriptAttrDetail();
}

void LayerEquip::OnButtonClick(CCObject* sender, gui::TouchEventType event)
{
    if (event != gui::TOUCH_EVENT_ENDED) return;
    gui::Widget* button = dynamic_cast<gui::Widget*>(sender);
    if (!button) return;
    const std::string name = button->getName();
    if (name == "btn_more_detail") {
        // An OK box with no callback.
        ShowMessage(BuildMoreDetails().c_str(), nullptr, static_cast<SEL_CallFunc>(nullptr), MBT_OK);
    } else if (name == "btn_changeAllEquip") {
        DPlayerData::GetInstance()->OneKeyChangePlayerEquips();
    }
}

void LayerEquip::ShowChangeAllEquipBtn()
{
    gui::Widget* button = find("btn_changeAllEquip");
    if (!button) return;
    // While an upgrade is available the button pulses forever, 0.8 s down to scale 0.8 and 0.8 s
    // back. stopAllActions keeps repeated calls from stacking pulses.
    if (DPlayerData::GetInstance()->IsNeedChangePlayerEquips()) {
        button->setEnabled(true);
        button->setVisible(true);
        button->stopAllActions();
        button->runAction(CPRepeatForever::create(static_cast<CCActionInterval*>(
            CPSequence::create(CPScaleTo::create(0.8f, 0.8f), CPScaleTo::create(0.8f, 1.0f), nullptr))));
    } else {
        button->setEnabled(false);
        button->setVisible(false);
    }
}

void LayerEquip::UpdateNewEquipState(unsigned int slot, bool clear)
{
    // clear forces removal whatever the player data says. The badge is added only once, since the
    // existing one is found by tag.
    if (slot >= kEquipSlots) return;
    gui::Widget* frame = slotWidget(m_root, slot);
    if (!frame) return;
    const bool wanted = !clear && DPlayerData::GetInstance()->haveBetterEquip(slot) != 0;
    CCNode* badge = tagged::find(frame, kTagBadge);
    if (wanted && !badge) {
        CPSprite* sprite = CPSprite::createWithSpriteFrameName("icon_img_N.png");
        // If the badge sprite cannot be made, the slot stays unbadged; if only the animation is
        // missing, the sprite is shown without it.
        if (!sprite) return;
        // Ten frames at 0.1 s each, centred on the sprite.
        if (CPSprite* anim = CreateAnimation("new_%02u.png", "new.plist", 0.1f, 10)) {
            const CCSize size = sprite->getContentSize();
            anim->setPosition(CCPoint(size.width / 2, size.height / 2));
            tagged::add(sprite, anim, 10, kTagBadge);
        }
        tagged::add(frame, sprite, 10, kTagBadge);
    } else if (!wanted && badge) {
        tagged::remove(frame, kTagBadge);
    }
}

void LayerEquip::OnItemUpdate(SYNC_UPDATE_EVENT_TYPE, pgs::PACKAGE_TYPE package, unsigned long long, ItemPtr& item,
                              ItemPtr& other)
{
    // When the notice carries no item, the other item supplies the template.
    const ItemPtr& shown = item ? item : other;
    const ItemDataStruct* row = shown ? TemplateData::Instance()->GetItemData(shown->templateId) : nullptr;
    if (package == pgs::PACKAGE_TYPE_INVENTORY) {
        // Only inventory notices redraw a slot, and only for equipment types 0 to 9.
        if (!row || row->equipType >= kEquipSlots) return;
        UpdateSlotItem(m_root, row->equipType);
    }
    // A notice from any package rechecks the badge for that type; UpdateNewEquipState ignores
    // types of 10 or more.
    if (row) UpdateNewEquipState(row->equipType, false);
    ShowChangeAllEquipBtn();
}

void LayerEquip::OnSyncComplete(unsigned int props, unsigned int, unsigned int, unsigned int abilities)
{
    // Labels are redrawn only when abilities changed; props decides whether the name line is
    // redrawn too.
    if (abilities != 0) UpdatePropView(props, abilities);
}
