/*
 * Implements two popups. DlgViewPlayer sends a view request for one player id when it is set up,
 * then fills its portrait, equipment slots, property labels and name line from the server's reply.
 * Its three message handlers are registered in onEnter and all removed in onExit, so replies are
 * handled only while it is on the scene. Its friend panel stays hidden until a "friendsview" JSON
 * notice sets the online flag and relation and calls UpdateFriendsView(true). DlgChatPlayerList
 * lays out a grid of head icons from SceneMain's chat lists. Each icon carries its sender's id,
 * which OnClickViewPlayer reads back to open DlgViewPlayer.
 */
#include "Classes/scene/main/DlgViewPlayer.h"

#include <cstdio>
#include <set>

#include <rapidjson/document.h>

#include "Classes/CPSprite.h"
#include "Classes/DPlayerData.h"
#include "Classes/SpriteBuilders.h"
#include "Classes/TemplateData.h"
#include "Classes/TemplateData/ItemDataManager.h"
#include "Classes/item/UIItemImageView.h"
#include "Classes/lua_package/GameScriptConstants.h"
#include "Classes/network/ServerLink.h"
#include "Classes/protocol/AccountMessages.h"
#include "Classes/protocol/ArenaMessages.h"
#include "Classes/scene/JsonMessageSend.h"
#include "Classes/scene/main/JsonFields.h"
#include "Classes/scene/main/LayerRoot.h"
#include "Classes/scene/main/SceneMain.h"
#include "Classes/scene/TaggedNodes.h"
#include "Classes/scene/hoverlayer/FuncAssemble.h"
#include "Classes/scene/hoverlayer/UIHelperOverlayer.h"
#include "Classes/ui_custom/CCStaticRichText.h"
#include "engine/platform/CCCommon.h"
#include "extensions/studio/GUI/System/UIHelper.h"
#include "extensions/studio/GUI/UIWidgets/ScrollWidget/UIScrollView.h"
#include "extensions/studio/GUI/UIWidgets/UIButton.h"
#include "extensions/studio/GUI/UIWidgets/UIImageView.h"
#include "extensions/studio/GUI/UIWidgets/UILabel.h"
#include "extensions/studio/Json/JsonTextParser.h"
#include "Classes/utility/TextFormat.h"

using namespace engine;
namespace pgs = protocol::game_server;

namespace {

// Root layout of the player view. If it cannot be loaded, init fails and Show deletes the dialog.
const char kViewLayout[] = "equipother.json";
const char kListLayout[] = "chat_player.json";
// Number of equipment slots the reply handler clears. SlotWidgetNumber accepts only 0 to this
// count minus one.
const unsigned int kSlotCount = 10;

// First portrait set, indexed by (race * 2 + sex) % 6 in PortraitFile. kImgsCq below is the second
// set, indexed the same way.
const char* const kImgs[] = {"2Mmaps/img_maps_007.png", "2Mmaps/img_maps_004.png", "2Mmaps/img_maps_006.png",
                             "2Mmaps/img_maps_002.png", "2Mmaps/img_maps_003.png", "2Mmaps/img_maps_008.png"};
const char* const kImgsCq[] = {"CQmaps/img_maps_014.png", "CQmaps/img_maps_015.png", "CQmaps/img_maps_018.png",
                               "CQmaps/img_maps_019.png", "CQmaps/img_maps_016.png", "CQmaps/img_maps_017.png"};

// Pairs a property label's widget name with the index into SPlayerStatus::abilityData whose value
// it shows.
struct PropLabel {
    const char* widget;
    int ability;
};
// UpdatePropView prints each entry as a plain number. Indices 7, 8 and 16 are absent because
// damage shows as a range and battle power has its own caption.
const PropLabel kPropLabels[] = {
    {"lbl_1", 0},   {"lbl_2", 1},   {"lbl_3", 2},   {"lbl_4", 3},   {"lbl_5", 4},    {"lbl_6", 10},  {"lbl_7", 13},
    {"lbl_8", 14},  {"lbl_9", 12},  {"lbl_12", 11}, {"lbl_26", 5},  {"lbl_27", 6},
};

// Sets text only on a gui::Label. A null or other widget is ignored, so a label missing from the
// layout leaves the view unchanged.
void setViewLabel(gui::Widget* w, const std::string& text)
{
    if (gui::Label* label = dynamic_cast<gui::Label*>(w)) label->setText(text);
}

// Formats up to two values into a 64-byte buffer, which snprintf truncates. A format with one
// conversion ignores b.
std::string printed(const char* format, unsigned int a, unsigned int b = 0)
{
    char line[64];
    std::snprintf(line, sizeof line, format, a, b);
    return line;
}

// Casts a DlgViewPlayer member to the touch selector type that FuncAssemble::RegTouchEvent takes.
FuncAssemble::SEL_Touch viewTouch(void (DlgViewPlayer::*fn)(CCObject*, gui::TouchEventType))
{
    return static_cast<FuncAssemble::SEL_Touch>(fn);
}

} // namespace

// --- DlgViewPlayer ---------------------------------------------------------------------

bool& DlgViewPlayer::isKwopImage()
{
    // One flag per process, shared by every DlgViewPlayer. It starts true and is cleared for good
    // once a first-set portrait loads at an unexpected size.
    static bool flag = true;
    return flag;
}

int DlgViewPlayer::SlotWidgetNumber(int slot)
{
    if (slot < 0 || slot >= static_cast<int>(kSlotCount)) return 0;
    // Slots map to widget numbers slot + 1, except slot 3 (equip_12) and slot 8 (equip_14). For
    // example, slot 2 gives equip_3.
    if (slot == 3) return 12;
    if (slot == 8) return 14;
    return slot + 1;
}

const char* DlgViewPlayer::PortraitFile(unsigned int race, unsigned int sex, bool firstSet)
{
    // Six entries hold two sexes per race. Race 1, sex 1 gives index 3; race 3, sex 0 gives 6 % 6
    // = 0, so higher races wrap onto the first entries.
    const unsigned int index = (race * 2 + sex) % 6;
    return firstSet ? kImgs[index] : kImgsCq[index];
}

void DlgViewPlayer::Show(UILayerEx* owner, unsigned long long playerId)
{
    // On a failed init the dialog is deleted directly. On success it is handed to doModle and the
    // reference from new is released.
    DlgViewPlayer* dialog = new DlgViewPlayer();
    if (!dialog->init(playerId)) {
        delete dialog;
        return;
    }
    dialog->doModle(owner);
    dialog->release();
}

bool DlgViewPlayer::init(unsigned long long playerId)
{
    // Both the popup base and the layout must load. A failure is logged and Show deletes the
    // dialog without opening it.
    if (!UIPopupLayer::init() || !initRootWidget(kViewLayout, true)) {
        CCLog("DlgViewPlayer: the layout \"%s\" is missing; the player view does not open", kViewLayout);
        return false;
    }
    OutClickClose();
    // Both buttons are hidden and disabled in this view. A layout lacking either one is skipped.
    for (const char* name : {"btn_more_detail", "btn_changeAllEquip"}) {
        if (gui::Widget* w = seekWidgetByName(name).get()) {
            w->setEnabled(false);
            w->setVisible(false);
        }
    }
    // The relation stays 0 until a "friendsview" notice arrives; the friend panel is hidden until
    // then.
    m_online = false;
    m_relation = 0;
    m_playerId = playerId;
    UpdateFriendsView(false);
    // The request goes out at once; OnRecvMsgViewPlayer fills the view from the reply.
    pgs::C2S_ViewPlayer ask;
    ask.roleId = playerId;
    g_SendMsg(&ask);
    return true;
}

void DlgViewPlayer::onEnter()
{
    UIPopupLayer::onEnter();
    if (MsgDispatcher* d = GetMsgDispatcher()) {
        // These handlers exist only while the dialog is on the scene; onExit unregisters every one
        // of them.
        d->RegMsgDelegate(94, this, msgdispatch_selector(DlgViewPlayer::OnRecvMsgViewPlayer));
        d->RegMsgDelegate(73, this, msgdispatch_selector(DlgViewPlayer::OnRecvMsgArenaChallenge));
        d->RegMsgDelegate(99, this, msgdispatch_selector(DlgViewPlayer::OnRecvMsgJsonMsg));
    }
}

void DlgViewPlayer::onExit()
{
    if (MsgDispatcher* d = GetMsgDispatcher()) d->UnregAllMsgDelegate(this);
    if (UIHelperOverlayer* overlay = UIHelperOverlayer::sharedOverlayer()) overlay->OnUIActiveNotify(this, false);
    UIPopupLayer::onExit();
}

void DlgViewPlayer::OnSelfClicked(CCObject*, gui::TouchEventType event)
{
    // Only a touch that ends on the popup's own area closes it; began and moved events are
    // ignored.
    if (event == gui::TOUCH_EVENT_ENDED) close(false, false);
}

gui::Widget* DlgViewPlayer::optional(const char* name) const
{
    // Returns null when there is no root widget or no widget of that name. OnRecvMsgArenaChallenge
    // relies on this for labels some layouts lack.
    return GetRootWidget() ? gui::UIHelper::seekWidgetByName(GetRootWidget(), name) : nullptr;
}

void DlgViewPlayer::OnRecvMsgViewPlayer(MsgDispatcher::MsgDelegate::MsgData& msg)
{
    pgs::S2C_ViewPlayer view;
    msg.GetMsg(view);
    const pgs::SPlayerBaseData& base = view.baseData;
    m_level = base.level;
    // The name is kept for the private chat that OnClickedChatFriend opens.
    m_name = base.name;

    // The first-set portrait loads while the shared flag is set. If its size is not 465 by 504,
    // the flag is cleared and the second set is loaded, so later views in this process go straight
    // to the second set.
    if (gui::ImageView* job = dynamic_cast<gui::ImageView*>(seekWidgetByName("img_job").get())) {
        bool& first = isKwopImage();
        job->loadTexture(PortraitFile(base.race, base.sex, first));
        if (first) {
            const CCSize size = job->getContentSize();
            if (size.width != 465 || size.height != 504) {
                first = false;
                job->loadTexture(PortraitFile(base.race, base.sex, false));
            }
        }
    }

    // Every slot is emptied first, so a slot the new list does not fill shows nothing left over
    // from an earlier reply.
    for (unsigned int slot = 0; slot < kSlotCount; ++slot)
        UpdateSlotItem(pgs::ItemPtr(), static_cast<int>(slot), ccColor3B{255, 255, 255});
    for (const pgs::ItemPtr& item : view.equipment) {
        // An empty entry of the list carries no item.
        if (!item || item->GetTypeId() != 0) continue;
        // Only type id 0 gets here, and the static_cast to ItemEquipment below relies on that. An
        // item without a config row is skipped. The row's equipType picks the slot, and
        // UpdateSlotItem rejects values outside 0 to 9.
        const ItemDataStruct* row = item->GetConfig();
        if (!row) continue;
        const pgs::ItemEquipment* equipment = static_cast<const pgs::ItemEquipment*>(item.get());
        UpdateSlotItem(item, row->equipType, equipment->getColor());
    }
    UpdatePropView(base, view.status, 1, 1);
}

void DlgViewPlayer::UpdateSlotItem(const pgs::ItemPtr& item, int slot, const ccColor3B& colour)
{
    // A slot outside 0 to 9 gives 0, which is logged and skipped.
    const int number = SlotWidgetNumber(slot);
    if (number == 0) {
        CCLog("DlgViewPlayer: an item for equipment slot %d, which the view does not have; skipped", slot);
        return;
    }
    char name[16];
    std::snprintf(name, sizeof name, "equip_%d", number);
    gui::Widget* slotWidget = seekWidgetByName(name).get();
    if (!slotWidget) return;
    // The frame goes back to white first, so an emptied slot loses the previous item's colour.
    slotWidget->setColor(ccColor3B{255, 255, 255});
    gui::Widget* image = UIHelperOverlayer::seekWidgetByName(slotWidget, "item").get();
    if (!image) return;
    // Old icons are removed so that a repeated reply does not stack icons on one slot.
    image->removeAllChildren();
    if (item) {
        image->setVisible(true);
        // With an item, the placeholder stops taking touches and the icon child is added to it. An
        // empty slot's placeholder is hidden but touch-enabled.
        image->setTouchEnabled(false);
        if (UIItemImageView* icon = UIItemImageView::create(item, static_cast<TipsLayerType>(game_script_constants::TLT_ViewOtherEquip), 1))
            image->addChild(icon);
        slotWidget->setColor(colour);
    } else {
        image->setVisible(false);
        image->setTouchEnabled(true);
    }
}

void DlgViewPlayer::UpdatePropView(const pgs::SPlayerBaseData& base, const pgs::SPlayerStatus& status,
                                   unsigned int showProps, unsigned int showName)
{
    // abilityData is indexed directly with the numbers in kPropLabels and with 7, 8 and 16.
    const uint32_t* a = status.abilityData;
    if (showProps) {
        for (const PropLabel& p : kPropLabels)
            setViewLabel(seekWidgetByName(p.widget).get(), printed("%d", a[p.ability]));
        // Damage shows as a range from entries 7 and 8, for example "120 - 180".
        setViewLabel(seekWidgetByName("lbl_dmg").get(), printed("%u - %u", a[7], a[8]));
        char power[256];
        // The string table's caption is followed by entry 16. The 256-byte buffer truncates an
        // overlong caption.
        std::snprintf(power, sizeof power, "%s: %u", StringTableText("ABILITY_TYPE_BATTLE_POWER"), a[16]);
        setViewLabel(seekWidgetByName("lbl_power").get(), power);
    }
    if (showName) {
        char line[256];
        // Level 35 and name X give "Lv35 X"; a longer result is cut to 255 characters.
        std::snprintf(line, sizeof line, "Lv%u %s", base.level, base.name.c_str());
        setViewLabel(seekWidgetByName("lbl_name").get(), line);
    }
}

void DlgViewPlayer::UpdateFriendsView(bool show)
{
    // A layout without pnl_friend needs nothing done. Hiding the panel also disables it, so it
    // takes no touches.
    gui::Widget* panel = seekWidgetByName("pnl_friend").get();
    if (!panel) return;
    panel->setVisible(show);
    panel->setEnabled(show);
    if (!show) return;
    FuncAssemble* hub = FuncAssemble::singleton();
    if (gui::Widget* apply = seekWidgetByName("btn_apply").get()) {
        // Relation 0 or 2 shows the apply button, and 1 shows the delete button; any other value
        // hides both. Both buttons call OnClickedOpFriend, which branches on m_relation.
        const bool on = m_relation == 0 || m_relation == 2;
        apply->setEnabled(on);
        apply->setVisible(on);
        if (on) hub->RegTouchEvent(apply, this, viewTouch(&DlgViewPlayer::OnClickedOpFriend));
    }
    if (gui::Widget* del = seekWidgetByName("btn_del").get()) {
        const bool on = m_relation == 1;
        del->setEnabled(on);
        del->setVisible(on);
        if (on) hub->RegTouchEvent(del, this, viewTouch(&DlgViewPlayer::OnClickedOpFriend));
    }
    // Private chat is bound whatever the relation.
    if (gui::Widget* chat = seekWidgetByName("btn_privatechat").get())
        hub->RegTouchEvent(chat, this, viewTouch(&DlgViewPlayer::OnClickedChatFriend));
}

void DlgViewPlayer::OnRecvMsgJsonMsg(MsgDispatcher::MsgDelegate::MsgData& msg)
{
    pgs::S2C_JsonMsg json;
    msg.GetMsg(json);
    // An empty text, or one whose first byte is NUL, is dropped before parsing.
    if (json.json.empty() || json.json[0] == '\0') return;
    rapidjson::Document doc;
    if (!engine::extension::parseJsonText(doc, json.json, "server notice") || !doc.IsObject()) return;
    // Text that fails to parse, is not an object, or has a ptype other than "friendsview" is
    // ignored.
    if (jsonfield::getString(doc, "ptype") != "friendsview") return;
    const rapidjson::Value* data = jsonfield::member(doc, "data");
    if (!data || !data->IsObject()) {
        CCLog("DlgViewPlayer: a \"friendsview\" notice without an object; the friend buttons stay as they are");
        return;
    }
    // Missing or mistyped keys read as false and 0 through jsonfield, and relation 0 shows the
    // apply button.
    m_online = jsonfield::getBool(*data, "online");
    m_relation = jsonfield::getInt(*data, "state");
    UpdateFriendsView(true);
}

void DlgViewPlayer::OnRecvMsgArenaChallenge(MsgDispatcher::MsgDelegate::MsgData& msg)
{
    pgs::S2C_ArenaChallenge notice;
    msg.GetMsg(notice);
    // Only the result kViewedGuildName is handled. lbl_power must exist because it anchors the
    // fallback label.
    if (notice.result != pgs::S2C_ArenaChallenge::kViewedGuildName) return;
    gui::Widget* power = optional("lbl_power");
    if (!power) return;
    // The guild name is the server's text: an argument, never a format, and
    // shown as it stands.
    const std::string line =
        safeFormat(StringTableText("SD_FACTION_NAME_VIEWP"), {CCStaticRichText::escape(notice.text)});
    // A lbl_factionName rich text in the layout is used first. Otherwise lbl_activetip beside
    // lbl_power is reused or created, so repeated notices update one label instead of adding more.
    if (UIStaticRichText* rich = dynamic_cast<UIStaticRichText*>(optional("lbl_factionName"))) {
        rich->setText(line.c_str());
        return;
    }
    gui::Widget* parent = dynamic_cast<gui::Widget*>(power->getParent());
    if (!parent) return;
    if (UIStaticRichText* old = dynamic_cast<UIStaticRichText*>(parent->getChildByName("lbl_activetip"))) {
        old->setText(line.c_str());
        return;
    }
    UIStaticRichText* rich = UIStaticRichText::createWithString(line.c_str(), 0, 0);
    if (!rich) return;
    rich->setName("lbl_activetip");
    // Placed 80 left of and 35 above lbl_power in the parent's space, at z 10. For example, power
    // at (300, 200) puts it at (220, 235).
    rich->setPosition(CCPoint(power->getPositionX() - 80, power->getPositionY() + 35));
    parent->addChild(rich, 10);
}

void DlgViewPlayer::OnClickedOpFriend(CCObject* button, gui::TouchEventType event)
{
    if (event != gui::TOUCH_EVENT_ENDED) return;
    char text[160];
    // Deleting resets m_relation to 0 at once and retitles the clicked button to apply, so its
    // next click sends an apply request. The apply branch leaves m_relation unchanged.
    if (m_relation == 1) {
        m_relation = 0;
        // The uid is sent as a quoted decimal string; the buffer holds the longest 20-digit id.
        std::snprintf(text, sizeof text, "{\"ptype\":\"friends\",\"type_\":\"del\",\"uid\":\"%llu\"}", m_playerId);
        sendJsonMessage(text);
        if (gui::Button* b = dynamic_cast<gui::Button*>(button)) b->setTitleText(StringTableText("FRIENDS_BTN_APPLY"));
    } else if (m_relation == 0) {
        std::snprintf(text, sizeof text,
                      "{\"ptype\":\"friends\",\"type_\":\"search\",\"apply\":\"true\",\"uid\":\"%llu\"}", m_playerId);
        sendJsonMessage(text);
    } else {
        // No request belongs to this relation; an empty message would reach
        // the server as a notice without a ptype.
        CCLog("DlgViewPlayer: relation state %d has no friend request; nothing is sent", m_relation);
    }
}

void DlgViewPlayer::OnClickedChatFriend(CCObject*, gui::TouchEventType event)
{
    if (event != gui::TOUCH_EVENT_ENDED) return;
    // Uses the name from the last view reply; it is empty if none has arrived.
    if (SceneMain* scene = SceneMain::sharedSceneMain()) scene->ShowPrivateChat(m_playerId, m_name);
}

// --- DlgChatPlayerList -----------------------------------------------------------------

void DlgChatPlayerList::Show(UILayerEx* owner, bool club)
{
    // Same ownership as DlgViewPlayer::Show: a failed init deletes the dialog, and a successful
    // one is handed to doModle and released.
    DlgChatPlayerList* dialog = new DlgChatPlayerList();
    if (!dialog->init(club)) {
        delete dialog;
        return;
    }
    dialog->doModle(owner);
    dialog->release();
}

bool DlgChatPlayerList::init(bool club)
{
    if (!UIPopupLayer::init() || !initRootWidget(kListLayout, true)) {
        CCLog("DlgChatPlayerList: the layout \"%s\" is missing; the player list does not open", kListLayout);
        return false;
    }
    // When set, onShowNormal lists faction chat senders instead of world chat senders.
    m_club = club;
    typedef UIPopupLayer::SEL_WidgetHandler H;
    addButtonHandler("btnClose", static_cast<H>(&DlgChatPlayerList::Onbtn_close));
    // btn_all and btn_single share Onbtn_type, which tells them apart by widget name.
    addButtonHandler("btn_all", static_cast<H>(&DlgChatPlayerList::Onbtn_type));
    addButtonHandler("btn_single", static_cast<H>(&DlgChatPlayerList::Onbtn_type));
    return true;
}

void DlgChatPlayerList::onShow()
{
    // Opens on the private grid while LayerRoot reports private chat, and on the world or faction
    // grid otherwise.
    LayerRoot* root = LayerRoot::sharedLayerRoot();
    if (root && root->IsInPrivatechat()) onShowPrivate();
    else onShowNormal();
}

void DlgChatPlayerList::onClose()
{
    // Cells are dropped on close, so each show rebuilds them from the current chat lists.
    if (gui::Widget* list = seekWidgetByName("pvp_list").get()) list->removeAllChildren();
}

void DlgChatPlayerList::Onbtn_close(gui::Widget*)
{
    close(false, false);
}

void DlgChatPlayerList::Onbtn_type(gui::Widget* sender)
{
    if (!sender) return;
    if (sender->getName() == std::string("btn_all")) onShowNormal();
    else if (sender->getName() == std::string("btn_single")) onShowPrivate();
}

namespace {

gui::ScrollView* resetGrid(gui::Widget* root)
{
    // Clears the grid and turns on inertia scrolling. Returns null when the root has no scroll
    // view named pvp_list, and the caller then stops.
    gui::ScrollView* list = dynamic_cast<gui::ScrollView*>(UIHelperOverlayer::seekWidgetByName(root, "pvp_list").get());
    if (!list) return nullptr;
    list->removeAllChildren();
    list->setInertiaScrollEnabled(true);
    return list;
}

} // namespace

void DlgChatPlayerList::addCell(const ChatPlayerMsg& msg, int& counter, float& x, float& y)
{
    gui::ScrollView* list = dynamic_cast<gui::ScrollView*>(seekWidgetByName("pvp_list").get());
    if (!list) return;
    gui::Widget* templ = nullptr;
    // The cell layout is loaded for the current orientation and cloned for every cell.
    if (!SceneMain::LoadNewWidgetByScreenOrientation(templ, "chat_player_item") || !templ) {
        CCLog("DlgChatPlayerList: the cell layout \"chat_player_item\" is missing; no cell is shown");
        return;
    }
    gui::Widget* cell = templ->clone();
    if (!cell) return;
    // Five cells per row, 110 apart from x 20, and each row 130 lower. Starting from y 615, the
    // first row sits at 485 and the sixth cell at (20, 355).
    if (counter % 5 == 0) {
        y -= 130;
        x = 20;
    }
    cell->setPosition(CCPoint(x, y));
    x += 110;
    ++counter;
    list->addChild(cell);
    if (gui::Widget* icon = UIHelperOverlayer::seekWidgetByName(cell, "img_icon").get()) {
        icon->removeAllChildren();
        icon->removeAllNodes();
        icon->setVisible(true);
        icon->setEnabled(true);
        if (CPSprite* head = MakeHeroHeadIcon(msg.icon)) {
            head->setScale(1.35f);
            tagged::add(icon, head, 0, -1);
        }
        // The sender's id rides on the icon as a CCUint64 user object, which OnClickViewPlayer
        // reads back.
        icon->setUserObject(CCUint64::create(msg.whoid));
        FuncAssemble::singleton()->RegTouchEvent(
            icon, this, static_cast<FuncAssemble::SEL_Touch>(&DlgChatPlayerList::OnClickViewPlayer));
    }
    char line[256];
    // Level and name are printed with no space between them, for example "Lv12" followed by the
    // name.
    std::snprintf(line, sizeof line, "Lv%u%s", static_cast<unsigned int>(msg.level), msg.who.c_str());
    setViewLabel(UIHelperOverlayer::seekWidgetByName(cell, "labname").get(), line);
}

void DlgChatPlayerList::onShowNormal()
{
    if (!resetGrid(GetRootWidget())) return;
    const uint64_t self = DPlayerData::GetInstance()->GetLocalPlayerid();
    std::set<uint64_t> seen;
    int counter = 0;
    float x = 20, y = 615;
    for (const ChatPlayerMsg& m : m_club ? SceneMain::getClubChatInfoList() : SceneMain::getChatInfoList()) {
        // Skips the local player, ids of 99 or below, and repeats, so each sender gets one cell in
        // order of first appearance.
        if (m.whoid == self || m.whoid <= 99 || !seen.insert(m.whoid).second) continue;
        addCell(m, counter, x, y);
    }
}

void DlgChatPlayerList::onShowPrivate()
{
    if (!resetGrid(GetRootWidget())) return;
    const uint64_t self = DPlayerData::GetInstance()->GetLocalPlayerid();
    int counter = 0;
    float x = 20, y = 615;
    // Counter and position carry across conversations so the grid continues. seen restarts per
    // conversation, so a sender in two conversations gets two cells.
    for (const auto& conversation : SceneMain::getPrivateChatInfoMap()) {
        std::set<uint64_t> seen;
        for (const ChatPlayerMsg& m : conversation.second) {
            if (m.whoid == self || m.whoid <= 99 || !seen.insert(m.whoid).second) continue;
            addCell(m, counter, x, y);
        }
    }
}

void DlgChatPlayerList::OnClickViewPlayer(CCObject* icon, gui::TouchEventType event)
{
    if (event != gui::TOUCH_EVENT_ENDED) return;
    CCNode* node = dynamic_cast<CCNode*>(icon);
    // A touched node without a CCUint64 user object opens nothing.
    CCUint64* id = node ? dynamic_cast<CCUint64*>(node->getUserObject()) : nullptr;
    if (!id) return;
    DlgViewPlayer::Show(GetRootLayer(), id->getValue());
}
