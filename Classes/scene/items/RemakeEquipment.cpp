/*
 * Runs the smelting dialog, its material picker and the entry functions around them. Each slot k
 * is an image widget "item_img_k:item", and its single child, an item icon named "itemView", is
 * the only record of what the slot holds; filling, emptying and reading the slots all go through
 * that child. Opening queries the battle statistics for the points-an-hour figure, and showing
 * fills the slots automatically. The slots change by hand through the picker, whose close hands
 * the ticked uids back through AssignRemakeItems. A smelt request goes out from the slots, its
 * JSON result plays a colour flash and then refills them, and a waiting-piece message opens or
 * updates the forge dialog.
 */
#include "Classes/scene/items/RemakeEquipment.h"

#include <climits>
#include <cstdio>
#include <list>

#include "Classes/CPActions.h"
#include "Classes/CPSprite.h"
#include "Classes/DPlayerData.h"
#include "Classes/TemplateData.h"
#include "Classes/scene/PlayerBaseData.h"
#include "Classes/scene/battle/BattelStatistics.h"
#include "Classes/scene/items/CreditMakeEquipment.h"
#include "Classes/TemplateData/GuildSkillVipTables.h"
#include "Classes/item/ItemManager.h"
#include "Classes/network/ServerLink.h"
#include "Classes/protocol/AccountMessages.h"
#include "Classes/protocol/FightMessages.h"
#include "Classes/protocol/MercenaryMessages.h"
#include "Classes/scene/items/ChangeGoodEquipment.h"
#include "Classes/scene/main/LayerRoot.h"
#include "Classes/scene/items/MakeEquipment.h"
#include "Classes/scene/items/WorkshopSupport.h"
#include "Classes/scene/hoverlayer/FuncAssemble.h"
#include "Classes/scene/hoverlayer/PopupMessageBox.h"
#include "Classes/scene/hoverlayer/UIHelperOverlayer.h"
#include "Classes/ui_custom/CCStaticRichText.h"
#include "engine/CCDirector.h"
#include "engine/layers_scenes_transitions_nodes/CCScene.h"
#include "engine/platform/CCCommon.h"
#include "extensions/studio/GUI/System/UIHelper.h"
#include "extensions/studio/GUI/UIWidgets/UICheckBox.h"
#include "extensions/studio/GUI/UIWidgets/UIImageView.h"
#include "engine/support/WholeNumber.h"

using namespace engine;
namespace pgs = protocol::game_server;
using ItemPtr = boost::shared_ptr<pgs::ItemBase>;

namespace {
const char* const kRemakeEquipmentLayout = "equip-ronglian.json";
const char* const kPickerLayout = "bag-select.json";
const ccColor3B kWhite = {255, 255, 255};
const int kInfoTag = 10;

UIItemImageView* slotIcon(gui::Widget* image)
{
    // Finds the icon child that marks a filled slot; null means the slot is empty or the image is
    // missing.
    return image ? dynamic_cast<UIItemImageView*>(gui::UIHelper::seekWidgetByName(image, "itemView")) : nullptr;
}

// The add-colour of a result's best piece.
ccColor3B flashColour(int maxColor)
{
    // Values from 1 to 5 have a tint; any other value gives a tint of 0, 0, 0.
    switch (maxColor) {
    case 1: return ccColor3B{3, 20, 10};
    case 2: return ccColor3B{8, 21, 29};
    case 3: return ccColor3B{23, 12, 31};
    case 4: return ccColor3B{27, 16, 5};
    case 5: return ccColor3B{26, 2, 2};
    default: return ccColor3B{0, 0, 0};
    }
}
} // namespace

// --- Entry functions ----------------------------------------------------------------------

void ShowRemakeEquipment(UILayerEx* owner)
{
    RemakeEquipment::Show(owner);
}

void AssignRemakeItems(UILayerEx::UIPopupLayer* popup, unsigned long long* slotUids)
{
    // Does nothing when the popup is not a smelting dialog, for instance when the picker's parent
    // is some other layer.
    if (RemakeEquipment* dialog = dynamic_cast<RemakeEquipment*>(popup)) dialog->AssignRemakeItems(slotUids);
}

// --- RemakeEquipment ----------------------------------------------------------------------

void RemakeEquipment::Show(UILayerEx* owner)
{
    RemakeEquipment* dialog = new RemakeEquipment();
    if (!dialog->init()) {
        delete dialog;
        return;
    }
    dialog->doModle(owner);
    dialog->release();
}

int RemakeEquipment::PointsPerHour(uint32_t fights, uint32_t seconds, uint32_t drops)
{
    // A fight count of 0 counts as 1, so nothing divides by zero. For example, 10 fights in 1800 s
    // with 5 drops give 180 s a fight, 20 fights an hour and 0.5 drops a fight, so 10 points an
    // hour; the seconds a fight come from integer division.
    const uint32_t n = fights == 0 ? 1 : fights;
    const uint32_t q = seconds / n;
    // When the average fight is under a second (q of 0), each fight is taken as one second, which
    // gives 3600 fights an hour.
    const float rate = q != 0 ? 3600.0f / static_cast<float>(q) : 3600.0f;
    const float share = static_cast<float>(drops) / static_cast<float>(n);
    int points = 0;
    // A product that wholeNumber can not turn into an int is logged and shown as INT_MAX.
    if (!engine::wholeNumber(static_cast<double>(rate * share), points)) {
        CCLog("smelting: %u drops in %u fights over %u s give a points rate beyond the int range; shown as the most",
              drops, fights, seconds);
        return INT_MAX;
    }
    return points;
}

bool RemakeEquipment::init()
{
    // The statistics answer gives the points an hour; the statistics popup
    // is not asked for (nor shown for an earlier query's answer).
    SendQueryStatistics(false);
    // Reset at each opening, so the better-equipment list can show at most once per dialog.
    m_betterListShown = false;
    if (!UIPopupLayer::init()) return false;
    if (!initRootWidget(kRemakeEquipmentLayout, false)) {
        CCLog("smelting dialog not shown: the layout \"%s\" could not be loaded", kRemakeEquipmentLayout);
        return false;
    }
    setHelpPage(11);
    addButtonHandler("btn_close", static_cast<SEL_WidgetHandler>(&RemakeEquipment::Onbtn_close));
    addButtonHandler("btn_newequip", static_cast<SEL_WidgetHandler>(&RemakeEquipment::Onbtn_newequip));
    addButtonHandler("btn_newequip_1", static_cast<SEL_WidgetHandler>(&RemakeEquipment::Onbtn_newequip_1));
    addButtonHandler("btn_auto_select", static_cast<SEL_WidgetHandler>(&RemakeEquipment::Onbtn_auto_select));
    addButtonHandler("btn_ronglian", static_cast<SEL_WidgetHandler>(&RemakeEquipment::Onbtn_ronglian));
    for (const char* path : {"item_img_1:item", "item_img_2:item", "item_img_3:item", "item_img_4:item",
                             "item_img_5:item", "item_img_6:item"})
        addButtonHandler(path, static_cast<SEL_WidgetHandler>(&RemakeEquipment::OnSlotClicked));
    // Every slot starts empty before the first fill in onShow.
    for (unsigned int k = 1; k <= kSlotCount; ++k) emptySlot(k);
    // The caption is taken once from the label as loaded; updatePoints appends the current points
    // to it.
    m_pointsCaption = workshop::captionPrefix(seekWidgetByName("lbl_ronglian").get(), 18);
    updatePoints();
    // The VIP level is read only here, at opening, and the VIP rows are built from this value.
    m_vipLevel = DPlayerData::GetInstance()->getCurrentVipLevel();
    updateVipLabels();
    OutClickClose();
    updateInfoLine();
    return true;
}

gui::Widget* RemakeEquipment::slotFrame(unsigned int k)
{
    char name[16];
    std::snprintf(name, sizeof name, "item_img_%u", k);
    // Slot k's frame is the widget "item_img_k"; slotImage reaches its child "item" by path.
    return seekWidgetByName(name).get();
}

gui::Widget* RemakeEquipment::slotImage(unsigned int k)
{
    char path[24];
    std::snprintf(path, sizeof path, "item_img_%u:item", k);
    return seekWidgetByName(path).get();
}

void RemakeEquipment::fillSlot(unsigned int k, const ItemPtr& item)
{
    gui::Widget* image = slotImage(k);
    if (!image || !item) return;
    // The old children go first, so the slot never holds two icons and slotIcon finds the new one.
    image->removeAllChildren();
    if (UIItemImageView* icon = UIItemImageView::create(item, workshop::kTltNull, 0)) {
        icon->setName("itemView");
        image->addChild(icon);
    }
    image->setVisible(true);
    // Only equipment recolours the frame; any other item leaves it as it was.
    if (gui::Widget* frame = slotFrame(k))
        if (auto* e = dynamic_cast<pgs::ItemEquipment*>(item.get())) frame->setColor(e->getColor());
}

void RemakeEquipment::emptySlot(unsigned int k)
{
    if (gui::Widget* image = slotImage(k)) {
        image->setVisible(false);
        image->removeAllChildren();
    }
    if (gui::Widget* frame = slotFrame(k)) frame->setColor(kWhite);
}

void RemakeEquipment::GetSlotUids(unsigned long long* slotUids)
{
    for (unsigned int k = 1; k <= kSlotCount; ++k) {
        UIItemImageView* icon = slotIcon(slotImage(k));
        // Fills the array by position: slot k goes to index k - 1, and an empty slot gives 0.
        slotUids[k - 1] = icon ? icon->getUniqueId() : 0;
    }
}

void RemakeEquipment::updatePoints()
{
    workshop::setLabel(seekWidgetByName("lbl_ronglian").get(),
                       m_pointsCaption + std::to_string(playerBaseData().remakeValue));
}

void RemakeEquipment::updateVipLabels()
{
    const char* const groups[4][3] = {{"Label_20", "Label_21", "Image_41"},
                                      {"Label_22", "Label_23", "Image_42"},
                                      {"Label_20_0", "Label_21_0", "Image_41_0"},
                                      {"Label_22_0", "Label_23_0", "Image_42_0"}};
    // All four rows are hidden first, so a tier that no longer applies never stays visible.
    for (const auto& group : groups)
        for (const char* name : group)
            if (gui::Widget* w = seekWidgetByName(name).get()) w->setVisible(false);
    auto show = [this, &groups](int g, unsigned int level, const char* tip) {
        gui::Widget* levelLabel = seekWidgetByName(groups[g][0]).get();
        workshop::setLabel(levelLabel, workshop::captionPrefix(levelLabel, 4) + std::to_string(level));
        workshop::setLabel(seekWidgetByName(groups[g][1]).get(), tip ? tip : "");
        for (const char* name : groups[g])
            if (gui::Widget* w = seekWidgetByName(name).get()) w->setVisible(true);
    };
    // The smelting yield rows.
    const RemarkVipConfig* current = RemarkVipConfig::GetConfig(m_vipLevel);
    const RemarkVipConfig* next = RemarkVipConfig::GetConfigEx(m_vipLevel);
    // The current tier's row shows only once the level has reached that tier, and the next tier's
    // row only when it lies above the current one; below the first tier, only the next tier shows,
    // in row 1.
    if (current && m_vipLevel >= current->viplv) {
        show(0, current->viplv, current->tip.text());
        if (next && next->viplv > current->viplv) show(1, next->viplv, next->tip.text());
    } else if (next) {
        show(1, next->viplv, next->tip.text());
    }
    // The award rows.
    const VipAwardConfig* award = VipAwardConfig::GetConfigEx(m_vipLevel, false);
    const unsigned int base = award ? award->lv : m_vipLevel;
    const VipAwardConfig* nextAward = VipAwardConfig::GetConfigEx(base, true);
    if (award && m_vipLevel >= award->lv) {
        // An award tier whose rate list is the literal "0,0,0,0,0" gets no current row, though its
        // next tier may still show.
        if (std::string(award->list_rate.text()) != "0,0,0,0,0") show(2, award->lv, award->essence_tip.text());
        if (nextAward && nextAward->lv > award->lv) show(3, nextAward->lv, nextAward->essence_tip.text());
    } else if (nextAward) {
        show(3, nextAward->lv, nextAward->essence_tip.text());
    }
}

void RemakeEquipment::updateInfoLine()
{
    gui::Widget* panel = seekWidgetByName("Image_3").get();
    if (!panel) return;
    // The rich text is made once and kept on the panel under kInfoTag; later calls find it by that
    // tag and only set its text.
    CCStaticRichText* text = dynamic_cast<CCStaticRichText*>(panel->getNodeByTag(kInfoTag));
    if (!text) {
        text = CCStaticRichText::createWithString("", "simhei", 25);
        if (!text) return;
        text->setPosition(CCPoint(100, 180));
        text->setAnchorPoint(CCPoint(0.5f, 0.5f));
        panel->addNode(text, 10, kInfoTag);
    }
    // The count of pieces that can be smelted and the points an hour go into the string-table text
    // between the markup pieces.
    const unsigned int pieces = static_cast<unsigned int>(ItemManager::GetInstance()->GetAllEquipForRemake().size());
    text->setString(workshop::format("SD02_ROOT_RONGLIAN_INFO",
                                     {"<ac>", "</><ac>", pieces, "</>\n<ac>", m_pointsPerHour, "</>"}));
}

void RemakeEquipment::ChangeBattleData(int pointsPerHour)
{
    m_pointsPerHour = pointsPerHour;
    updateInfoLine();
}

void RemakeEquipment::OnSelfClicked(CCObject* sender, gui::TouchEventType event)
{
    UIPopupLayer::OnSelfClicked(sender, event);
}

void RemakeEquipment::onShow()
{
    if (MsgDispatcher* d = GetMsgDispatcher()) {
        // The delegates are registered on show and dropped on close, so these messages reach the
        // dialog only while it is open.
        d->RegMsgDelegate(64, this, msgdispatch_selector(RemakeEquipment::OnRefreshWaitBuildEquip));
        d->RegMsgDelegate(59, this, msgdispatch_selector(RemakeEquipment::OnRecvMsgAnswerStatistics));
        d->RegMsgDelegate(99, this, msgdispatch_selector(RemakeEquipment::OnRecvMsgJsonMsg));
    }
    RegJsonMsgHander("remake_changeequips", this, jsonmsg_selector(RemakeEquipment::JsonHandle_remake_changeequips));
    // The auto-fill runs on every show and replaces whatever the slots held.
    Onbtn_auto_select(nullptr);
}

void RemakeEquipment::onClose()
{
    if (MsgDispatcher* d = GetMsgDispatcher()) d->UnregAllMsgDelegate(this);
    ClearHandleMap();
}

void RemakeEquipment::AssignRemakeItems(unsigned long long* slotUids)
{
    for (unsigned int k = 1; k <= kSlotCount; ++k) {
        // Every slot is emptied first, so a zero uid, or a uid the item manager no longer knows,
        // leaves its slot empty.
        emptySlot(k);
        if (slotUids[k - 1] == 0) continue;
        if (ItemPtr item = ItemManager::GetInstance()->GetItem(slotUids[k - 1])) fillSlot(k, item);
    }
}

void RemakeEquipment::Onbtn_auto_select(gui::Widget*)
{
    for (unsigned int k = 1; k <= kSlotCount; ++k) emptySlot(k);
    DPlayerData* player = DPlayerData::GetInstance();
    unsigned int counter = 1;
    // Pieces fill the slots in the item manager's order, and those beyond the last slot are
    // skipped; the loop still runs on, so the reminder check sees every piece.
    for (const ItemPtr& item : ItemManager::GetInstance()->GetAllEquipForRemake()) {
        auto* e = dynamic_cast<pgs::ItemEquipment*>(item.get());
        if (e && player->bVipRemark && e->m_specialProperty == 0 && e->m_2specialProperty == 0 &&
            e->m_randomPropertyCount == 4) {
            // A first orange piece among the material reminds the player
            // once of the VIP level that smelts better.
            player->bVipRemark = false;
            const RemarkVipConfig* next = RemarkVipConfig::GetConfigEx(m_vipLevel);
            if (next && m_vipLevel < next->viplv)
                ShowMessage(workshop::format("CLINT_CREDIT_MAKE_VIP_MEG", {next->viplv, next->tip.text()}).c_str());
        }
        if (counter <= kSlotCount) fillSlot(counter, item);
        ++counter;
    }
}

void RemakeEquipment::OnSlotClicked(gui::Widget* widget)
{
    gui::Widget* frame = widget ? dynamic_cast<gui::Widget*>(widget->getParent()) : nullptr;
    if (!frame) return;
    const std::string name = frame->getName();
    const size_t underscore = name.rfind('_');
    // The frame's name must end in an underscore and one digit: "item_img_3" gives k = 3, and any
    // other name is ignored.
    if (underscore == std::string::npos || underscore + 2 != name.size()) return;
    const int k = name[underscore + 1] - '0';
    if (k < 1 || k > static_cast<int>(kSlotCount)) return;
    unsigned long long uids[kSlotCount];
    GetSlotUids(uids);
    // A click on a filled slot empties it; a click on an empty one opens the picker with the
    // current uids so that it can tick them.
    if (uids[k - 1] != 0)
        emptySlot(static_cast<unsigned int>(k));
    else
        SelectEquipmentForRemake::Show(GetRootLayer(), uids);
}

void RemakeEquipment::Onbtn_ronglian(gui::Widget*)
{
    for (unsigned int k = 1; k <= kSlotCount; ++k) {
        UIItemImageView* icon = slotIcon(slotImage(k));
        auto* e = icon ? dynamic_cast<pgs::ItemEquipment*>(icon->getItem().get()) : nullptr;
        // A single starred piece among the slots is enough to ask for confirmation; OnRealronglian
        // is the OK callback.
        if (e && e->m_starNum != 0) {
            ShowMessage(StringTableText("RONGLIAN_STAR_TIPS"), this,
                        static_cast<SEL_CallFunc>(&RemakeEquipment::OnRealronglian), MBT_OKCANCEL);
            return;
        }
    }
    OnRealronglian();
}

void RemakeEquipment::OnRealronglian()
{
    pgs::C2S_RemakeEquip remake;
    unsigned long long uids[kSlotCount];
    GetSlotUids(uids);
    for (unsigned long long uid : uids)
        if (uid != 0) remake.itemUniqueIds.push_back(uid);
    // When every slot is empty, no request is sent.
    if (remake.itemUniqueIds.empty()) return;
    g_SendMsg(&remake);
}

void RemakeEquipment::Onbtn_newequip(gui::Widget*)
{
    pgs::C2S_BuildEquip ask;
    // The server's waiting-piece message is handled in OnRefreshWaitBuildEquip.
    ask.mode = pgs::C2S_BuildEquip::kAskWaiting;
    g_SendMsg(&ask);
}

void RemakeEquipment::Onbtn_newequip_1(gui::Widget*)
{
    CreditMakeEquipment::Show(GetRootLayer());
}

void RemakeEquipment::Onbtn_close(gui::Widget*)
{
    close(false, false);
}

void RemakeEquipment::OnRefreshWaitBuildEquip(MsgDispatcher::MsgDelegate::MsgData& msg)
{
    pgs::S2C_RefreshWaitBuildEquip waiting;
    msg.GetMsg(waiting);
    if (!waiting.item) {
        CCLog("smelting dialog: the waiting equipment message carries no item; no forge dialog opens");
        return;
    }
    UILayerEx* owner = GetRootLayer();
    if (!owner) return;
    UILayerEx::UIPopupLayer* head = owner->GetPopupStack();
    // A new forge dialog opens only when this dialog is on top; a forge dialog on top is updated
    // in place, and any other popup on top leaves the message unused.
    if (head == this)
        MakeEquipment::Show(owner, waiting.item);
    else if (MakeEquipment* forge = dynamic_cast<MakeEquipment*>(head))
        forge->UpdateItemDetail(waiting.item);
}

void RemakeEquipment::OnRecvMsgAnswerStatistics(MsgDispatcher::MsgDelegate::MsgData& msg)
{
    pgs::S2C_AnswerStatistics answer;
    msg.GetMsg(answer);
    const pgs::StatisticInfo& s = answer.statistics;
    // The statistics answer goes through PointsPerHour, and the info line is redrawn with the
    // result.
    ChangeBattleData(PointsPerHour(s.fightCount, s.totalSeconds, s.equipDropCount));
}

void RemakeEquipment::OnRecvMsgJsonMsg(MsgDispatcher::MsgDelegate::MsgData& msg)
{
    pgs::S2C_JsonMsg json;
    msg.GetMsg(json);
    if (json.json.empty() || json.json[0] == '\0') return;
    HandleJsonMsg(json);
    // The line is redrawn after every JSON notice, not only the smelting result, so the piece
    // count is taken afresh each time.
    updateInfoLine();
}

void RemakeEquipment::JsonHandle_remake_changeequips(const rapidjson::Value& data)
{
    int maxColor = 0;
    // Both values start from their defaults for each result, so a missing or mistyped field means
    // no colour and no change list.
    m_needChangeEquips = false;
    if (data.IsObject()) {
        auto colour = data.FindMember("maxColor");
        if (colour != data.MemberEnd() && colour->value.IsInt()) maxColor = colour->value.GetInt();
        auto change = data.FindMember("isNeedchangeequips");
        if (change != data.MemberEnd() && change->value.IsBool()) m_needChangeEquips = change->value.GetBool();
    }
    // Without a colour there is no flash, and the step that follows the flash runs at once.
    if (maxColor < 1) {
        OnEndActionEnd();
        return;
    }
    CCScene* scene = CCDirector::sharedDirector()->getRunningScene();
    // The flash goes on the running scene and removes itself after its 0.25 s tint up and 0.25 s
    // fade back.
    if (CPSprite* flash = scene ? CPSprite::create("2Mmaps/img_maps_028.png") : nullptr) {
        flash->setAddColorMode();
        flash->setScaleX(2.4f);
        flash->setScaleY(3.0f);
        flash->setAnchorPoint(CCPoint(0.5f, 0.5f));
        const CCSize size = scene->getContentSize();
        flash->setPosition(CCPoint(size.width / 2, size.height / 2));
        scene->addChild(flash, 10000, 0);
        const ccColor3B c = flashColour(maxColor);
        flash->runAction(CPSequence::create(CPTintTo::createForAddColor(0.25f, c.r, c.g, c.b),
                                            CPTintTo::createForAddColor(0.25f, 0, 0, 0), CPRemoveSelf::create(true),
                                            nullptr));
    }
    // The dialog's own 0.5 s delay matches the flash length, and it runs even when no scene or
    // sprite could be had, so OnEndActionEnd always follows a coloured result.
    runAction(CPSequence::create(CPDelayTime::create(0.5f),
                                 CPCallFunc::create(this, static_cast<SEL_CallFunc>(&RemakeEquipment::OnEndActionEnd)),
                                 nullptr));
}

void RemakeEquipment::OnEndActionEnd()
{
    // The better-equipment list needs three things: the result's flag, IsNeedChangePlayerEquips
    // holding, and no earlier showing of the list in this dialog.
    if (m_needChangeEquips && !m_betterListShown && DPlayerData::GetInstance()->IsNeedChangePlayerEquips()) {
        m_betterListShown = true;
        if (LayerRoot* root = LayerRoot::sharedLayerRoot())
            ChangeGoodEquipment::Show(root, this);
    }
    // The slots are refilled from the pieces that can be smelted now.
    Onbtn_auto_select(nullptr);
}

void RemakeEquipment::OnItemUpdate(SYNC_UPDATE_EVENT_TYPE event, pgs::PACKAGE_TYPE package, unsigned long long uid,
                                   ItemPtr& item, ItemPtr&)
{
    // Only updates and removals in the bag touch the slots; additions are ignored here.
    if (package != pgs::PACKAGE_TYPE_BACKPACK || (event != SUET_UPDATE && event != SUET_REMOVE)) return;
    for (unsigned int k = 1; k <= kSlotCount; ++k) {
        gui::Widget* image = slotImage(k);
        UIItemImageView* icon = slotIcon(image);
        // The first slot that shows the uid is updated, and the search stops there.
        if (!icon || icon->getUniqueId() != uid) continue;
        if (event == SUET_UPDATE && item) {
            if (gui::Widget* frame = slotFrame(k))
                if (auto* e = dynamic_cast<pgs::ItemEquipment*>(item.get())) frame->setColor(e->getColor());
            icon->UpdateUI(item);
            image->setVisible(true);
        } else if (event == SUET_REMOVE) {
            image->setVisible(false);
            if (gui::Widget* frame = slotFrame(k)) frame->setColor(kWhite);
            // Once the icon is removed slotIcon finds none, so GetSlotUids reports the slot as
            // empty.
            icon->removeFromParent();
        }
        return;
    }
}

void RemakeEquipment::OnPropUpdate(pgs::SYNC_PROP_TYPE type, long long, long long)
{
    if (type == pgs::SYNC_PROP_TYPE_remakeValue) updatePoints();
}

// --- SelectEquipmentForRemake -------------------------------------------------------------

void SelectEquipmentForRemake::Show(UILayerEx* owner, unsigned long long* slotUids)
{
    SelectEquipmentForRemake* picker = new SelectEquipmentForRemake();
    if (!picker->init(slotUids)) {
        delete picker;
        return;
    }
    picker->doModle(owner);
    picker->release();
}

bool SelectEquipmentForRemake::init(unsigned long long* slotUids)
{
    if (!UIPopupLayer::init()) return false;
    if (!initRootWidget(kPickerLayout, true)) {
        CCLog("smelting picker not shown: the layout \"%s\" could not be loaded", kPickerLayout);
        return false;
    }
    gui::ListView* list = dynamic_cast<gui::ListView*>(seekWidgetByName("equip_list").get());
    gui::Widget* head = seekWidgetByName("pnl_head").get();
    if (head) {
        head->setVisible(false);
        // The hidden head's height is given to the body and to the list, so the list fills the
        // freed space.
        const float grow = head->getSize().height;
        for (gui::Widget* w : {seekWidgetByName("pnl_body").get(), static_cast<gui::Widget*>(list)})
            if (w) w->setSize(CCSize(w->getSize().width, w->getSize().height + grow));
    }
    bool room = false;
    // room is true when any slot is empty, and it is worked out once, at opening. For example,
    // with every slot full only the ticked rows stay enabled, and they can be unticked; with one
    // slot empty every row is enabled.
    for (unsigned int i = 0; i < RemakeEquipment::kSlotCount; ++i) room = room || slotUids[i] == 0;
    if (list) {
        list->setDirection(gui::SCROLLVIEW_DIR_VERTICAL);
        for (const ItemPtr& item : ItemManager::GetInstance()->GetAllEquipForRemake()) {
            gui::Widget* row = UIItemImageView::createDetail(item, workshop::kTltRemakeSelect, 0);
            if (!row) continue;
            if (gui::CheckBox* box = dynamic_cast<gui::CheckBox*>(gui::UIHelper::seekWidgetByName(row, "chk_box"))) {
                bool ticked = false;
                for (unsigned int i = 0; i < RemakeEquipment::kSlotCount; ++i)
                    ticked = ticked || (slotUids[i] != 0 && slotUids[i] == item->uniqueId);
                box->setSelectedState(ticked);
                // Taps on the box itself are turned off; a row toggles its box through
                // OnListViewEvent.
                box->setTouchEnabled(false);
                box->setEnabled(ticked || room);
            }
            list->pushBackCustomItem(row);
        }
        list->addEventListenerListView(this, static_cast<gui::SEL_ListViewEvent>(&SelectEquipmentForRemake::OnListViewEvent));
    }
    if (gui::Widget* message = seekWidgetByName("lbl_message").get()) message->setVisible(false);
    addButtonHandler("btn_close", static_cast<SEL_WidgetHandler>(&SelectEquipmentForRemake::Onbtn_close));
    OutClickClose();
    return true;
}

void SelectEquipmentForRemake::OnListViewEvent(CCObject* sender, gui::ListViewEventType event)
{
    if (event != gui::LISTVIEW_ONSELECTEDITEM) return;
    gui::ListView* list = dynamic_cast<gui::ListView*>(sender);
    // A selection made while the scroll is pressed is ignored, and a disabled box is never
    // toggled.
    if (!list || CheckScrollViewIsPressed(list)) return;
    const int index = list->getCurSelectedIndex();
    if (index < 0) return;
    gui::Widget* row = list->getItem(static_cast<unsigned int>(index));
    gui::CheckBox* box = row ? dynamic_cast<gui::CheckBox*>(gui::UIHelper::seekWidgetByName(row, "chk_box")) : nullptr;
    if (box && box->isEnabled()) SetCheckBoxStateAndRiseEvent(box, !box->getSelectedState());
}

void SelectEquipmentForRemake::Onbtn_close(gui::Widget* widget)
{
    unsigned long long uids[RemakeEquipment::kSlotCount] = {};
    unsigned int n = 0;
    gui::ListView* list = dynamic_cast<gui::ListView*>(seekWidgetByName("equip_list").get());
    // Ticked rows are taken in list order, at most kSlotCount of them; when more rows are ticked
    // than there are slots, the ones lower in the list are dropped.
    for (unsigned int i = 0; list && i < list->getItems()->count() && n < RemakeEquipment::kSlotCount; ++i) {
        gui::Widget* row = list->getItem(i);
        gui::CheckBox* box = dynamic_cast<gui::CheckBox*>(gui::UIHelper::seekWidgetByName(row, "chk_box"));
        if (!box || !box->getSelectedState()) continue;
        UIItemImageView* icon = dynamic_cast<UIItemImageView*>(UIHelperOverlayer::seekWidgetByName(row, "item_img:itemView").get());
        if (!icon) {
            CCLog("smelting picker: a ticked row has no icon; nothing is handed back");
            // A ticked row without an icon stops the hand-back and the closing altogether.
            return;
        }
        uids[n++] = icon->getUniqueId();
    }
    // The parent's slots are replaced in full, with slot 1 getting the first ticked row; a parent
    // that is not the smelting dialog ignores the call.
    AssignRemakeItems(GetParent(), uids);
    // The picker closes here only when called from the close button; the outside-click path closes
    // it on its own.
    if (widget) close(false, false);
}

void SelectEquipmentForRemake::OnSelfClicked(CCObject* sender, gui::TouchEventType event)
{
    // Every touch phase outside the popup hands the ticks back, but only the end of the touch
    // closes it.
    Onbtn_close(nullptr);
    if (event == gui::TOUCH_EVENT_ENDED) close(false, false);
    (void)sender;
}
