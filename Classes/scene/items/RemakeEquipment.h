#pragma once

// The smelting dialog: up to six pieces of bag equipment melted into
// smelting points. It chooses the six weakest pieces by itself (and when
// it opens, and after every result), lets the player pick pieces by hand
// (SelectEquipmentForRemake), estimates the points an hour of idle
// fighting earns, shows the VIP privileges that raise the yield, flashes
// the colour of a result's best piece, and offers the forge and the
// honour-point forge. The pieces go only through the server: slots follow
// the item notices, and the dialog sends nothing when it closes.
//
// Main thread only.
#include <cstdint>
#include <string>

#include <boost/shared_ptr.hpp>

#include "Classes/item/ItemBase.h"
#include "Classes/network/JsonMsgDispatcher.h"
#include "Classes/network/MsgDispatcher.h"
#include "Classes/scene/hoverlayer/UIPopupLayer.h"
#include "extensions/studio/GUI/UIWidgets/ScrollWidget/UIListView.h"

class RemakeEquipment : public UILayerEx::UIPopupLayer, public MsgDispatcher::MsgDelegate, public JsonMsgDispatcher {
public:
    static constexpr unsigned int kSlotCount = 6;

    // Opens the dialog on the owner's popup chain; nothing opens when its
    // layout can not be had.
    static void Show(UILayerEx* owner);

    // The points an hour of the statistics answer: n fights (1 for 0) of
    // total seconds, drops: rate = 3600 / (seconds / n) (3600 when that is
    // 0), times drops / n, truncated.
    static int PointsPerHour(uint32_t fights, uint32_t seconds, uint32_t drops);

    bool init() override;
    void OnSelfClicked(engine::CCObject* sender, engine::gui::TouchEventType event) override;
    void onShow() override;
    void onClose() override;
    void OnItemUpdate(SYNC_UPDATE_EVENT_TYPE event, protocol::game_server::PACKAGE_TYPE package,
                      unsigned long long uid, boost::shared_ptr<protocol::game_server::ItemBase>& item,
                      boost::shared_ptr<protocol::game_server::ItemBase>& other) override;
    void OnPropUpdate(protocol::game_server::SYNC_PROP_TYPE type, long long oldValue, long long newValue) override;

    // Fills the six slots from six unique ids (0: empty), in slot order.
    void AssignRemakeItems(unsigned long long* slotUids);
    void ChangeBattleData(int pointsPerHour);
    // After a smelting result: the better-equipment offer, then a new
    // automatic choice.
    void OnEndActionEnd();

    void Onbtn_close(engine::gui::Widget* widget);
    void Onbtn_newequip(engine::gui::Widget* widget);
    void Onbtn_newequip_1(engine::gui::Widget* widget);
    void Onbtn_auto_select(engine::gui::Widget* widget);
    void Onbtn_ronglian(engine::gui::Widget* widget);
    void OnSlotClicked(engine::gui::Widget* widget);
    void OnRealronglian();

    void OnRefreshWaitBuildEquip(MsgDispatcher::MsgDelegate::MsgData& msg);
    void OnRecvMsgAnswerStatistics(MsgDispatcher::MsgDelegate::MsgData& msg);
    void OnRecvMsgJsonMsg(MsgDispatcher::MsgDelegate::MsgData& msg);
    void JsonHandle_remake_changeequips(const rapidjson::Value& data);

    // The unique ids in the six slots (0: empty).
    void GetSlotUids(unsigned long long* slotUids);
    bool isBetterListShown() const { return m_betterListShown; }
    void setBetterListShown(bool shown) { m_betterListShown = shown; }
    bool needsChangeEquips() const { return m_needChangeEquips; }
    int getPointsPerHour() const { return m_pointsPerHour; }

private:
    void fillSlot(unsigned int k, const boost::shared_ptr<protocol::game_server::ItemBase>& item);
    void emptySlot(unsigned int k);
    engine::gui::Widget* slotFrame(unsigned int k);
    engine::gui::Widget* slotImage(unsigned int k);
    void updatePoints();
    void updateVipLabels();
    void updateInfoLine();

    bool m_betterListShown = false;
    bool m_needChangeEquips = false;
    int m_pointsPerHour = 0;
    unsigned int m_vipLevel = 0;
    // The caption of "lbl_ronglian" in the layout.
    std::string m_pointsCaption;
};

// The material picker of the smelting dialog: the smeltable bag pieces,
// the dialog's choice ticked; the ticks go back to the dialog under it.
class SelectEquipmentForRemake : public UILayerEx::UIPopupLayer {
public:
    static void Show(UILayerEx* owner, unsigned long long* slotUids);

    bool init(unsigned long long* slotUids);
    void OnListViewEvent(engine::CCObject* sender, engine::gui::ListViewEventType event);
    // Hands the ticked rows (list order, at most six) to the dialog under
    // the picker, and closes the picker when the button asked.
    void Onbtn_close(engine::gui::Widget* widget);
    void OnSelfClicked(engine::CCObject* sender, engine::gui::TouchEventType event) override;
    void onShow() override {}
    void onClose() override {}

private:
    using UIPopupLayer::init;
};

// The same as RemakeEquipment::Show.
void ShowRemakeEquipment(UILayerEx* owner);
// Hands slot ids to the popup when it is the smelting dialog.
void AssignRemakeItems(UILayerEx::UIPopupLayer* popup, unsigned long long* slotUids);
