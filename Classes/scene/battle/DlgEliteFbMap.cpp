/*
 * Runs the dungeon dialogs. The choice dialog shows both challenge counts and either opens the
 * normal map chooser or sends "elite_open". The elite map list asks for "elite_maps" in init,
 * builds one row per map from the reply and stores each map's level and star requirement in
 * m_requirements for the join check, while "pointex" notices update the challenge counts in the
 * player data. The drop preview retains the map dialog and takes item icons from its retained
 * cache, which the map dialog releases on close and on destruction. The text input dialog passes
 * the typed text to a member handler on a retained target.
 */
#include "Classes/scene/battle/DlgEliteFbMap.h"

#include <climits>

#include "Classes/TemplateData/TemplateVIPSet.h"
#include "Classes/item/UIItemImageView.h"
#include "Classes/lua_package/GameScriptConstants.h"
#include "Classes/scene/battle/BattleDialogSupport.h"
#include "Classes/scene/battle/DlgEliteTeamers.h"
#include "Classes/scene/battle/LayerBattle.h"
#include "Classes/scene/hoverlayer/FuncAssemble.h"
#include "Classes/scene/hoverlayer/PopupMessageBox.h"
#include "Classes/scene/hoverlayer/UIHelperOverlayer.h"
#include "engine/platform/CCCommon.h"
#include "extensions/studio/GUI/Layouts/UILayout.h"
#include "extensions/studio/GUI/UIWidgets/ScrollWidget/UIListView.h"
#include "extensions/studio/GUI/UIWidgets/UIImageView.h"
#include "extensions/studio/GUI/UIWidgets/UITextField.h"

using namespace engine;

namespace {

// The help page of the elite map list.
const int kEliteHelpPage = 18;

} // namespace

// --- Dungeon choice --------------------------------------------------------------------------

DlgFbSelect* DlgFbSelect::Show(UILayerEx* owner)
{
    return battleui::showDialog<DlgFbSelect>(owner);
}

bool DlgFbSelect::init()
{
    if (!UIPopupLayer::init() || !initRootWidget("fb_select.json", false)) return false;
    addButtonHandler("btn_close", static_cast<SEL_WidgetHandler>(&DlgFbSelect::Onbtn_close));
    addButtonHandler("btn_normalfb", static_cast<SEL_WidgetHandler>(&DlgFbSelect::Onbtn_Click));
    addButtonHandler("btn_elitefb", static_cast<SEL_WidgetHandler>(&DlgFbSelect::Onbtn_Click));
    DPlayerData* p = DPlayerData::GetInstance();
    // The normal count comes from the player base data, the elite count from the player data that
    // pointex updates.
    battleui::setText(seekWidgetByName("lab_ptfbtimes").get(),
                      battleui::keyText("SD02_BATTLE_MAP_CHALLENGE_TIMES", playerBaseData().bossChallengeTimes));
    battleui::setText(seekWidgetByName("lab_jyfbtimes").get(),
                      battleui::keyText("SD02_BATTLE_MAP_CHALLENGE_TIMES", p->elitenum));
    OutClickClose();
    return true;
}

void DlgFbSelect::Onbtn_close(gui::Widget*)
{
    close(false, false);
}

void DlgFbSelect::Onbtn_Click(gui::Widget* widget)
{
    if (!widget) return;
    // Name and root layer are copied before close and used by the branches after it; any other
    // button only closes.
    const std::string name = widget->getName();
    UILayerEx* owner = GetRootLayer();
    close(false, false);
    if (name == "btn_normalfb")
        BattleMapNFBSelectShow(owner);
    else if (name == "btn_elitefb")
        battleui::sendJson("elite_open");
}

// --- Elite map list --------------------------------------------------------------------------

DlgEliteFbMap* DlgEliteFbMap::Show(UILayerEx* owner)
{
    return battleui::showDialog<DlgEliteFbMap>(owner);
}

DlgEliteFbMap::~DlgEliteFbMap()
{
    // ClearUIItemImageView empties the map after releasing, so running it here after onClose
    // releases nothing twice.
    ClearUIItemImageView();
}

bool DlgEliteFbMap::init()
{
    if (!UIPopupLayer::init() || !initRootWidget("jyfb_view.json", false)) return false;
    // The help button gets its page tag; Onbtn_Click, bound to it below, returns early for any
    // name but btn_buy.
    if (gui::Widget* help = seekWidgetByName("btn_help").get()) help->setTag(kEliteHelpPage);
    OutClickClose();
    addButtonHandler("btn_close", static_cast<SEL_WidgetHandler>(&DlgEliteFbMap::Onbtn_close));
    addButtonHandler("btn_buy", static_cast<SEL_WidgetHandler>(&DlgEliteFbMap::Onbtn_Click));
    addButtonHandler("btn_help", static_cast<SEL_WidgetHandler>(&DlgEliteFbMap::Onbtn_Click));
    // The list is filled only by the reply; until then the label shows the cached elite count.
    battleui::sendJson("elite_maps");
    showChallengesLeft();
    return true;
}

void DlgEliteFbMap::onEnter()
{
    RegJsonMsgHander("elite_maps", this, jsonmsg_selector(DlgEliteFbMap::JsonHandle_elite_maps));
    RegJsonMsgHander("pointex", this, jsonmsg_selector(DlgEliteFbMap::JsonHandle_pointex));
    BattleJsonDialog::onEnter();
}

void DlgEliteFbMap::onClose()
{
    ClearUIItemImageView();
    battleui::emptyList(seekWidgetByName("jyfbmap_list").get());
}

void DlgEliteFbMap::Onbtn_close(gui::Widget*)
{
    close(false, false);
}

void DlgEliteFbMap::showChallengesLeft()
{
    battleui::setText(seekWidgetByName("lab_lefttime").get(),
                      battleui::keyText("SD02_BATTLE_MAP_CHALLENGE_TIMES", DPlayerData::GetInstance()->elitenum));
}

void DlgEliteFbMap::JsonHandle_elite_maps(const rapidjson::Value& data)
{
    gui::ListView* list = dynamic_cast<gui::ListView*>(seekWidgetByName("jyfbmap_list").get());
    battleui::emptyList(list);
    // Requirements are cleared with the rows, so after a bad reply every join is refused with a
    // log.
    m_requirements.clear();
    if (!data.IsArray()) {
        CCLog("elite maps: the map list is not an array; the list stays empty");
        return;
    }
    if (!list) return;
    // One model row is loaded per reply and cloned for each map.
    gui::Widget* model = FuncAssemble::singleton()->LoadWidgetFromJsonFile("jyfb_item.json");
    if (!model) {
        CCLog("elite maps: the row layout \"jyfb_item.json\" cannot be loaded; no maps shown");
        return;
    }
    for (rapidjson::SizeType i = 0; i < data.Size(); ++i) {
        const rapidjson::Value& map = data[i];
        const int64_t id64 = battleui::jsonInt(map, "id");
        const int64_t level64 = battleui::jsonInt(map, "level");
        // The id must fit an int because it becomes the widget tags.
        const int64_t star64 = battleui::jsonInt(map, "star");
        // The requirement keeps level and star level in one number: each
        // must fit its part of it.
        if (id64 < INT_MIN || id64 > INT_MAX || level64 < 0 || level64 > kMaxRequiredLevel || star64 < 0 ||
            star64 > 999) {
            CCLog("elite maps: map %lld asks for level %lld and star level %lld, out of range; the map is left out",
                  static_cast<long long>(id64), static_cast<long long>(level64), static_cast<long long>(star64));
            continue;
        }
        gui::Widget* row = model->clone();
        if (!row) continue;
        const int id = static_cast<int>(id64);
        const int level = static_cast<int>(level64);
        const int star = static_cast<int>(star64);
        if (gui::ImageView* picture = dynamic_cast<gui::ImageView*>(battleui::child(row, "img_map")))
            picture->loadTexture(battleui::format("map/jyfb_%03d.jpg", id).c_str());
        battleui::setText(battleui::child(row, "lbl_mapname"), battleui::jsonString(map, "name"));
        battleui::setText(battleui::child(row, "lab_limit_lv"),
                          battleui::keyText("SD_ELITE_MAP_LV", level, battleui::jsonString(map, "tip").c_str()));
        battleui::setText(
            battleui::child(row, "lab_teamtimes"),
            battleui::keyText("SD_ELITE_MAP_TEAMNUM", static_cast<int>(battleui::jsonInt(map, "teamnum"))));
        // Both buttons carry the map id as tag; WidgetOnbtn_Click tells them apart by name.
        for (const char* name : {"but_join", "btn_Lookgive"}) {
            if (gui::Widget* button = battleui::child(row, name)) {
                button->setTag(id);
                button->setTouchEnabled(true);
                FuncAssemble::singleton()->RegTouchEvent(
                    button, this, static_cast<FuncAssemble::SEL_Touch>(&DlgEliteFbMap::WidgetOnbtn_Click));
            }
        }
        row->setTag(id);
        // Packed as level * 1000 + star: level 45 and star 12 give 45012, which WidgetOnbtn_Click
        // splits back; a star above 999 would spill into the level, hence the range check above. A
        // repeated id keeps the later map's requirement.
        m_requirements[id] = level * 1000 + star;
        list->pushBackCustomItem(row);
    }
}

void DlgEliteFbMap::WidgetOnbtn_Click(CCObject* sender, gui::TouchEventType event)
{
    if (event != gui::TOUCH_EVENT_ENDED) return;
    gui::Widget* button = dynamic_cast<gui::Widget*>(sender);
    if (!button) return;
    const int id = button->getTag();
    const std::string name = button->getName();
    if (name == "btn_Lookgive") {
        DlgEliteDrop::Show(GetRootLayer(), this, id);
    } else if (name == "but_join") {
        std::map<int, int>::const_iterator it = m_requirements.find(id);
        // Only maps from the last accepted reply can be joined.
        if (it == m_requirements.end()) {
            CCLog("elite maps: map %d is not in the list the server sent; nothing joined", id);
            return;
        }
        // 45012 gives level 45 and 12 stars. Level is checked first, so only the first unmet
        // requirement is shown.
        const int level = it->second / 1000;
        const int stars = it->second - level * 1000;
        if (level > static_cast<int>(playerBaseData().level)) {
            ShowMessage(battleui::keyText("SD_ELITE_MAP_LVLIMIT", level).c_str());
        } else if (stars > static_cast<int>(DPlayerData::GetInstance()->GetEquipStarLevel())) {
            ShowMessage(battleui::keyText("SD_ELITE_MAP_STARLIMIT", stars).c_str());
        } else {
            DlgEliteMapTesms::Show(GetRootLayer(), id);
        }
    }
}

void DlgEliteFbMap::Onbtn_Click(gui::Widget* widget)
{
    // btn_help is bound here too and falls through this check without effect.
    if (!widget || widget->getName() != std::string("btn_buy")) return;
    DPlayerData* p = DPlayerData::GetInstance();
    // Crystals are checked before the VIP row, so a player short of crystals sees the cost message
    // even with no purchases left.
    if (p->GetCristal() < p->elitbuycost) {
        ShowMessage(battleui::keyText("SD_ELITE_KICK_COST", p->elitbuycost).c_str());
        return;
    }
    const unsigned int vip = p->getCurrentVipLevel();
    const VIPSet* row = TemplateVIPSet::GetVIPSet(vip);
    if (!row) {
        CCLog("elite maps: VIP level %u has no row in the VIP table; no challenge bought", vip);
        return;
    }
    // The VIP row's eliteChallenge caps purchases: with 5 allowed and 3 bought, the prompt offers
    // 2 more; at the cap the buy is refused.
    if (row->eliteChallenge > p->elitebuynum) {
        const std::string text =
            battleui::keyText("BAT_ELITE_BUY_CHALLENGE_TIMES", p->elitbuycost, row->eliteChallenge - p->elitebuynum);
        ShowMessage(text.c_str(), this, static_cast<SEL_CallFunc>(&DlgEliteFbMap::ConfirmBuyChallengeTimes),
                    MBT_OKCANCEL);
    } else {
        ShowMessage(battleui::textOf("BAT_ELITE_BUY_NOTIMES").c_str());
    }
}

void DlgEliteFbMap::ConfirmBuyChallengeTimes()
{
    // The local counts are not changed here; they follow the server's pointex notices.
    battleui::sendJson("elite_buy");
}

void DlgEliteFbMap::JsonHandle_pointex(const rapidjson::Value& data)
{
    if (!data.IsObject()) return;
    const std::string type = battleui::jsonString(data, "type");
    const int64_t value = battleui::jsonInt(data, "value");
    // Values outside 0 to UINT32_MAX leave the player data untouched, so the narrowing below never
    // wraps.
    if (value < 0 || value > static_cast<int64_t>(UINT32_MAX)) {
        CCLog("elite maps: the %s value %lld is out of range; kept as it was", type.c_str(),
              static_cast<long long>(value));
        return;
    }
    DPlayerData* p = DPlayerData::GetInstance();
    // Only the remaining count is shown, so only it refreshes the label; belitenum is read by the
    // next buy check. Other types are ignored.
    if (type == "elitenum") {
        p->elitenum = static_cast<uint32_t>(value);
        showChallengesLeft();
    } else if (type == "belitenum") {
        p->elitebuynum = static_cast<uint32_t>(value);
    }
}

UIItemImageView* DlgEliteFbMap::GetItemImageView(uint32_t templateId)
{
    UIItemImageView* icon = nullptr;
    std::map<uint32_t, UIItemImageView*>::iterator it = m_icons.find(templateId);
    if (it != m_icons.end()) {
        icon = it->second;
    } else {
        icon = UIItemImageView::create(templateId, game_script_constants::TLT_RemakeSelect, 4, 1);
        if (!icon) {
            CCLog("elite drops: item %u is not in the item table; no icon", templateId);
            return nullptr;
        }
        // Retained once, on creation, so the cache holds one reference per template until
        // ClearUIItemImageView.
        icon->retain();
        m_icons[templateId] = icon;
    }
    // A cached icon may still sit in an earlier preview's row; it is detached without cleanup so
    // the caller can add it to a new parent.
    icon->removeFromParentAndCleanup(false);
    return icon;
}

void DlgEliteFbMap::ClearUIItemImageView()
{
    // Each cached icon holds the one reference taken in GetItemImageView.
    for (std::map<uint32_t, UIItemImageView*>::value_type& entry : m_icons) entry.second->release();
    m_icons.clear();
}

// --- Drop preview ----------------------------------------------------------------------------

DlgEliteDrop* DlgEliteDrop::Show(UILayerEx* owner, DlgEliteFbMap* mapDialog, int mapId)
{
    return battleui::showDialog<DlgEliteDrop>(owner, mapDialog, mapId);
}

DlgEliteDrop::~DlgEliteDrop()
{
    // Releases the reference taken in init.
    if (m_mapDialog) m_mapDialog->release();
}

bool DlgEliteDrop::init(DlgEliteFbMap* mapDialog, int mapId)
{
    // A null map dialog fails before any reference is taken.
    if (!mapDialog) return false;
    if (!UIPopupLayer::init() || !initRootWidget("map_view.json", false)) return false;
    m_mapDialog = mapDialog;
    // Keeps the map dialog, and with it the icon cache, alive as long as the preview; the
    // destructor releases it.
    m_mapDialog->retain();
    battleui::sendJson("elite_drop", [mapId](battleui::JsonWriter& w) {
        w.Key("data");
        // The map id is sent as a string, e.g. "7".
        w.String(std::to_string(mapId).c_str());
    });
    OutClickClose();
    addButtonHandler("btn_close", static_cast<SEL_WidgetHandler>(&DlgEliteDrop::Onbtn_close));
    return true;
}

void DlgEliteDrop::onEnter()
{
    RegJsonMsgHander("elite_drop", this, jsonmsg_selector(DlgEliteDrop::JsonHandle_elite_drop));
    BattleJsonDialog::onEnter();
}

void DlgEliteDrop::onClose()
{
    battleui::emptyList(seekWidgetByName("map_list").get());
}

void DlgEliteDrop::Onbtn_close(gui::Widget*)
{
    close(false, false);
}

void DlgEliteDrop::JsonHandle_elite_drop(const rapidjson::Value& data)
{
    gui::ListView* list = dynamic_cast<gui::ListView*>(seekWidgetByName("map_list").get());
    battleui::emptyList(list);
    if (!list || !m_mapDialog) return;
    if (!data.IsObject() || !data.HasMember("item") || !data["item"].IsArray()) {
        CCLog("elite drops: the drop notice has no \"item\" array; nothing shown");
        return;
    }
    const rapidjson::Value& items = data["item"];
    gui::Layout* row = nullptr;
    for (rapidjson::SizeType k = 0; k < items.Size(); ++k) {
        // Four icons per row; a new row starts at every fourth position counted over all entries,
        // so a skipped entry leaves a gap: [11, "x", 13] puts 11 at column 0 and 13 at column 2.
        const int column = static_cast<int>(k % 4);
        if (column == 0) {
            row = gui::Layout::create();
            if (!row) return;
            row->setAnchorPoint(CCPoint(0, 0));
            row->setSize(CCSize(420, 125));
            list->pushBackCustomItem(row);
        }
        const int64_t templateId = battleui::jsonInt(items[k]);
        if (!battleui::jsonIsInt(items[k]) || templateId <= 0 || templateId > static_cast<int64_t>(UINT32_MAX)) {
            CCLog("elite drops: entry %u is not an item template id; left out", k);
            continue;
        }
        UIItemImageView* icon = m_mapDialog->GetItemImageView(static_cast<uint32_t>(templateId));
        if (!icon) continue;
        icon->setAnchorPoint(CCPoint(0, 0));
        // x = 80 + 130 * column, so columns 0 to 3 sit at 80, 210, 340 and 470.
        icon->setPosition(CCPoint(static_cast<float>(80 + 130 * column), 70));
        // The child tag is the column.
        row->addChild(icon, 999, column);
    }
}

// --- Text input ------------------------------------------------------------------------------

DlgELiteNormalInput* DlgELiteNormalInput::Show(UILayerEx* owner, const std::string& title, const std::string& tip,
                                               const std::string& text, CCObject* target, SEL_TextHandler handler)
{
    return battleui::showDialog<DlgELiteNormalInput>(owner, title, tip, text, target, handler);
}

DlgELiteNormalInput::~DlgELiteNormalInput()
{
    // Balances the retain in init.
    if (m_target) m_target->release();
}

bool DlgELiteNormalInput::init(const std::string& title, const std::string& tip, const std::string& text,
                               CCObject* target, SEL_TextHandler handler)
{
    if (!UIPopupLayer::init() || !initRootWidget("team_set.json", false)) return false;
    battleui::setText(seekWidgetByName("lab_title").get(), title);
    battleui::setText(seekWidgetByName("lab_tip").get(), tip);
    if (gui::TextField* field = dynamic_cast<gui::TextField*>(seekWidgetByName("textfighting").get())) {
        field->setText(text);
        // Touching the field's parent opens the keyboard through OnTouchInput.
        if (gui::Widget* parent = dynamic_cast<gui::Widget*>(field->getParent())) {
            parent->setTouchEnabled(true);
            FuncAssemble::singleton()->RegTouchEvent(
                parent, this, static_cast<FuncAssemble::SEL_Touch>(&DlgELiteNormalInput::OnTouchInput));
        }
    }
    OutClickClose();
    m_target = target;
    // Retained so the handler's target lives until this dialog is destroyed.
    if (m_target) m_target->retain();
    m_handler = handler;
    addButtonHandler("btn_close", static_cast<SEL_WidgetHandler>(&DlgELiteNormalInput::Onbtn_close));
    addButtonHandler("btn_confirm", static_cast<SEL_WidgetHandler>(&DlgELiteNormalInput::Onbtn_Click));
    return true;
}

void DlgELiteNormalInput::OnTouchInput(CCObject*, gui::TouchEventType event)
{
    if (event != gui::TOUCH_EVENT_ENDED) return;
    if (gui::TextField* field = dynamic_cast<gui::TextField*>(seekWidgetByName("textfighting").get()))
        field->attachWithIME();
}

void DlgELiteNormalInput::Onbtn_Click(gui::Widget*)
{
    if (gui::TextField* field = dynamic_cast<gui::TextField*>(seekWidgetByName("textfighting").get())) {
        // A null string from the field is passed on as empty.
        const char* typed = field->getStringValue();
        // The handler runs only with both target and handler set; the dialog closes either way.
        if (m_target && m_handler) (m_target->*m_handler)(std::string(typed ? typed : ""));
    }
    close(false, false);
}

void DlgELiteNormalInput::Onbtn_close(gui::Widget*)
{
    close(false, false);
}

