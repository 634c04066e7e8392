/*
 * Shows the arena ranking in a popup whose four tab buttons each map to a tab number, with 3
 * meaning all players. SendRequestMsg is the single gate for tab changes. It drops a click on the
 * current tab or while an answer is pending, serves a tab already kept in m_cache at once, and
 * otherwise sends one request and marks it pending. The answer (message 75) is filed under m_tab,
 * which cannot change while a request is pending, and UpdateList lays it into the cloned cells in
 * order. onClose detaches and frees the cells and empties the cache.
 */
#include "Classes/scene/social/DlgArenaRank.h"

#include <cstring>

#include "Classes/CPSprite.h"
#include "Classes/TemplateData.h"
#include "Classes/TemplateData/PlayerAndSceneTables.h"
#include "Classes/network/ServerLink.h"
#include "Classes/protocol/ItemMessages.h"
#include "Classes/scene/social/MercenaryArenaHelpers.h"
#include "Classes/scene/main/SceneMain.h"
#include "Classes/scene/TaggedNodes.h"
#include "Classes/scene/hoverlayer/FuncAssemble.h"
#include "Classes/ui_custom/CCStaticRichText.h"
#include "engine/platform/CCCommon.h"
#include "extensions/studio/GUI/UIWidgets/ScrollWidget/UIListView.h"

using namespace engine;
namespace pgs = protocol::game_server;

namespace {

// The rich-text widget of that name in the cell, made at the position in
// the panel when the cell has none yet.
UIStaticRichText* cellText(gui::Widget* cell, gui::Widget* panel, const char* name, const CCPoint& position, int tag)
{
    // The name is looked up first, so a reused cell keeps the text made on its first fill instead
    // of gaining another one.
    UIStaticRichText* text = dynamic_cast<UIStaticRichText*>(petarena::findQuiet(cell, name));
    // The text is created only when it is absent and a panel exists; with no panel the result is
    // null and the caller skips that text.
    if (!text && panel) {
        text = UIStaticRichText::createWithString("", 0, 0);
        if (text) {
            text->setName(name);
            text->setPosition(position);
            panel->addChild(text, 999, tag);
        }
    }
    // The anchor is set to the centre in both cases, so the given position is the text's centre.
    if (text) text->setAnchorPoint(CCPoint(0.5f, 0.5f));
    return text;
}

} // namespace

DlgArenaRank::~DlgArenaRank()
{
    // onClose releases and nulls m_cells, so this release runs only when the popup is destroyed
    // without having been closed.
    if (m_cells) m_cells->release();
}

void DlgArenaRank::Show(UILayerEx* owner)
{
    DlgArenaRank* dialog = new DlgArenaRank();
    // On a failed init the object is deleted directly and nothing is shown.
    if (!dialog->init()) {
        delete dialog;
        return;
    }
    dialog->doModle(owner);
    // Balances the reference from new once the popup has been handed to doModle.
    dialog->release();
}

bool DlgArenaRank::init()
{
    if (!UIPopupLayer::init() || !initRootWidget("pvp-rank.json", true)) return false;
    // m_tab starts at 0, which is a race tab, so the opening SendRequestMsg(kTabAll) below passes
    // its same-tab check.
    m_tab = 0;
    m_cache.clear();
    m_pending = false;
    // Any array from an earlier init is released before a new one is taken.
    if (m_cells) m_cells->release();
    m_cells = CCArray::createWithCapacity(kCells);
    m_cells->retain();
    gui::Widget* model = nullptr;
    SceneMain::LoadNewWidgetByScreenOrientation(model, "pvp_item");
    // Without the row layout no cell is cloned; GetItemCellWidget then returns null, and
    // UpdateList stops before its first row.
    if (!model) CCLog("DlgArenaRank: the row layout \"pvp_item\" cannot be loaded; the ranking shows no rows");
    for (unsigned int i = 0; model && i < kCells; ++i) {
        if (gui::Widget* cell = model->clone()) m_cells->addObject(cell);
    }
    typedef SEL_WidgetHandler H;
    addButtonHandler("Button_60", static_cast<H>(&DlgArenaRank::Onbtn_close));
    for (const char* tab : {"btn_All", "btn_Zs", "btn_Fs", "btn_Lr"})
        addButtonHandler(tab, static_cast<H>(&DlgArenaRank::Onbtn_type));
    // With the cache just cleared and nothing pending, this always sends the request for tab 3 and
    // sets m_pending.
    SendRequestMsg(kTabAll);
    return true;
}

void DlgArenaRank::onEnter()
{
    UIPopupLayer::onEnter();
    // The delegate is registered only between onEnter and onExit.
    if (MsgDispatcher* d = GetMsgDispatcher())
        d->RegMsgDelegate(75, this, msgdispatch_selector(DlgArenaRank::OnRecvMsgArenaRankList));
}

void DlgArenaRank::onExit()
{
    if (MsgDispatcher* d = GetMsgDispatcher()) d->UnregAllMsgDelegate(this);
    UIPopupLayer::onExit();
}

void DlgArenaRank::onClose()
{
    // Each cell is detached from its list before the array drops it, and m_cells is nulled so
    // GetItemCellWidget and the destructor see no cells.
    if (m_cells) {
        CCObject* object = nullptr;
        CCARRAY_FOREACH(m_cells, object)
        {
            if (gui::Widget* cell = dynamic_cast<gui::Widget*>(object)) cell->removeFromParent();
        }
        m_cells->removeAllObjects();
        m_cells->release();
        m_cells = nullptr;
    }
    m_cache.clear();
}

void DlgArenaRank::Onbtn_close(gui::Widget*)
{
    close(false, false);
}

void DlgArenaRank::Onbtn_type(gui::Widget* button)
{
    if (!button) return;
    // A button whose name is not in this table is ignored.
    static const struct {
        const char* name;
        int tab;
    } kTabs[] = {{"btn_All", kTabAll}, {"btn_Zs", 0}, {"btn_Fs", 1}, {"btn_Lr", 2}};
    for (const auto& t : kTabs) {
        if (std::strcmp(button->getName(), t.name) == 0) {
            SendRequestMsg(t.tab);
            return;
        }
    }
}

void DlgArenaRank::SendRequestMsg(int tab)
{
    // A click while an answer is awaited is dropped, not queued. Example: opening sends tab 3, and
    // pressing btn_Zs before the reply does nothing. After the reply, btn_Zs sets m_tab to 0 and
    // asks for tab 0. btn_All then finds tab 3 in m_cache and redraws without a request.
    if (tab == m_tab || m_pending) return;
    // m_tab is set before the request, and no other tab can be chosen until the answer arrives, so
    // OnRecvMsgArenaRankList files the answer under the tab that asked.
    m_tab = tab;
    auto kept = m_cache.find(tab);
    if (kept != m_cache.end()) {
        UpdateList(kept->second);
        return;
    }
    // Every field of the request is set: the kind, the tab and the flag,
    // which this request does not use and sends as false.
    pgs::C2S_UseItemByTemplate ask;
    ask.firstValue = kRankingRequest;
    ask.secondValue = static_cast<uint32_t>(tab);
    ask.useFlag = false;
    g_SendMsg(&ask);
    m_pending = true;
}

void DlgArenaRank::OnRecvMsgArenaRankList(MsgData& msg)
{
    pgs::S2C_ArenaRankList list;
    msg.GetMsg(list);
    // The answer replaces any earlier copy for the current tab, and the list is drawn from the
    // kept copy.
    pgs::S2C_ArenaRankList& kept = m_cache[m_tab];
    kept = list;
    UpdateList(kept);
}

gui::Widget* DlgArenaRank::GetItemCellWidget(int index)
{
    if (!m_cells || index < 0 || static_cast<unsigned int>(index) >= m_cells->count()) return nullptr;
    return dynamic_cast<gui::Widget*>(m_cells->objectAtIndex(static_cast<unsigned int>(index)));
}

void DlgArenaRank::UpdateList(pgs::S2C_ArenaRankList& list)
{
    // Cleared before anything else, so the gate in SendRequestMsg opens even when the list widget
    // is missing.
    m_pending = false;
    gui::ListView* rows = dynamic_cast<gui::ListView*>(seekWidgetByName("pvp_list").get());
    if (!rows) return;
    while (rows->getItems() && rows->getItems()->count() > 0) rows->removeLastItem();
    // Player i goes into cell i, and the loop stops at the first index without a cell, so at most
    // thirty players show.
    for (size_t i = 0; i < list.players.size(); ++i) {
        gui::Widget* cell = GetItemCellWidget(static_cast<int>(i));
        if (!cell) break;
        // Detaching first lets a cell still held by a parent be pushed into the list again.
        cell->removeFromParent();
        fillCell(cell, list.players[i]);
        rows->pushBackCustomItem(cell);
    }
}

void DlgArenaRank::fillCell(gui::Widget* cell, const pgs::SRankPlayerInfo& player)
{
    // Medals go by the 0-based rank: 0 shows img_mingci, 1 shows Image_yin and 2 shows Image_tong.
    // Any other rank hides all three.
    const char* const medals[3] = {"img_mingci", "Image_yin", "Image_tong"};
    for (uint32_t m = 0; m < 3; ++m)
        if (gui::Widget* w = petarena::find(cell, medals[m])) w->setVisible(player.rank == m);
    gui::Widget* panel = petarena::find(cell, "pnl_info1");
    if (UIStaticRichText* text =
            cellText(cell, panel, "sr_player_info", CCPoint(160, 25), 9527))
        text->setText(petarena::format("SD02_ARENA_MY_INFO", player.level, player.name.c_str(), player.shownRank(),
                                       player.battlePower, player.mercenaryBattlePower)
                          .c_str());
    // The award is looked up by the shown rank, not by the 0-based rank the medals use.
    if (const AreanAward* award = SAreanAwardConfig::GetConfig(player.shownRank())) {
        if (UIStaticRichText* text = cellText(cell, panel, "sr_award_info", CCPoint(230, 85), 9528))
            text->setText(award->tip.c_str());
    }
    if (gui::Widget* icon = petarena::find(cell, "img_icon")) {
        // Both the widget children and the plain nodes left from the previous player are cleared
        // before the new head goes in.
        icon->removeAllChildren();
        icon->removeAllNodes();
        icon->setVisible(true);
        if (CPSprite* head = CPSprite::createWithSpriteFrameName(petarena::heroHeadImage(player.headIndex))) {
            const CCSize size = icon->getSize();
            head->setPosition(CCPoint(size.width / 2, size.height / 2));
            head->setScale(1.35f);
            icon->addNode(head);
        }
        icon->setEnabled(true);
        icon->setTouchEnabled(true);
        FuncAssemble::singleton()->RegTouchEvent(
            icon, this, static_cast<FuncAssemble::SEL_Touch>(&DlgArenaRank::OnClickViewPlayer));
        // The role id rides on the icon as its user object and is read back by OnClickViewPlayer.
        icon->setUserObject(CCUint64::create(player.roleId));
    }
    if (gui::Widget* merc = petarena::find(cell, "img_merc")) {
        merc->setVisible(player.mercenaryTemplateId != 0);
        // A reused cell drops the frame of its former player.
        tagged::remove(merc, petarena::kTagMercenaryFrame);
        if (player.mercenaryTemplateId != 0) {
            if (CPSprite* frame = petarena::framedMercenary(player.mercenaryTemplateId, 0.5f, 1.25f)) {
                const CCSize size = merc->getSize();
                frame->setPosition(CCPoint(size.width / 2, size.height / 2));
                tagged::add(merc, frame, 1, petarena::kTagMercenaryFrame);
            }
        }
    }
    // The attack button is hidden and disabled in every row.
    if (gui::Widget* attack = petarena::find(cell, "btn_attack")) {
        attack->setVisible(false);
        attack->setEnabled(false);
    }
}

void DlgArenaRank::OnClickViewPlayer(CCObject* sender, gui::TouchEventType event)
{
    // Only a finished touch opens the view; a head without a CCUint64 user object does nothing.
    if (event != gui::TOUCH_EVENT_ENDED) return;
    gui::Widget* head = dynamic_cast<gui::Widget*>(sender);
    CCUint64* id = head ? dynamic_cast<CCUint64*>(head->getUserObject()) : nullptr;
    if (id) petarena::ShowPlayerView(GetRootLayer(), id->getValue());
}
