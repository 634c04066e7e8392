#pragma once

// The mercenary screen (main-scene state 6, layout "partner"): five head
// places (one per owned mercenary, locked places for the next ones with
// their opening level), and for the selected mercenary its stats, its four
// equipment slots with their better-item badges, its skill, and the buttons
// that make it the fighting mercenary and open its training. Everything is
// drawn from the player data; the screen asks the server for nothing when
// it opens. The main scene calls UpdateEquip, UpdateDetail and
// UpdateNewEquipState on the shown screen when the server changes a
// mercenary.
//
// The selected index is a position in the player's mercenary list; every
// use goes through selectedMercenary(), which answers null for a position
// outside the list, so a stale or odd index draws empty panels and makes
// the buttons do nothing.
//
// Main thread only.
#include "Classes/network/MsgDispatcher.h"
#include "Classes/protocol/PlayerRecords.h"
#include "Classes/scene/hoverlayer/UILayerEx.h"

class LayerPet : public UILayerEx, public MsgDispatcher::MsgDelegate {
public:
    static constexpr int kHeadPlaces = 5;
    static constexpr unsigned int kSlots = 4;

    LayerPet() = default;
    ~LayerPet() override = default;

    static LayerPet* create();

    bool init() override;
    void onEnter() override;
    void onExit() override;
    void OnChangeDeviceOrientation(ScreenOrientation orientation) override;
    void OnPropUpdate(protocol::game_server::SYNC_PROP_TYPE type, long long oldValue, long long newValue) override;
    void OnItemUpdate(SYNC_UPDATE_EVENT_TYPE event, protocol::game_server::PACKAGE_TYPE package,
                      unsigned long long uid, boost::shared_ptr<protocol::game_server::ItemBase>& first,
                      boost::shared_ptr<protocol::game_server::ItemBase>& second) override;

    // The id of the selected mercenary; 0 when the selection is outside the
    // list.
    unsigned int GetCurrentMercID() const;
    int GetSelectedIndex() const { return m_selected; }

    void UpdateTopHead();
    void UpdateDetail();
    // With bind true the slot images are also bound to OnEquipSlotClick.
    void UpdateEquip(bool bind);
    void UpdateSkill();
    void UpdateButtonDisplay();
    void ChangeSelectStatus(unsigned int index);
    // The "new" badge of a slot position (0 to 3): shown when the player
    // data marks a better item for the slot and remove is false.
    void UpdateNewEquipState(unsigned int position, bool remove);
    void ShowChangeAllEquipBtn();

    void OnHeadClick(engine::CCObject* sender, engine::gui::TouchEventType event);
    void OnButtonClick(engine::CCObject* sender, engine::gui::TouchEventType event);
    void OnEquipSlotClick(engine::CCObject* sender, engine::gui::TouchEventType event);
    void OnSkillClick(engine::CCObject* sender, engine::gui::TouchEventType event);
    void OnchangeAllEquip(engine::CCObject* sender, engine::gui::TouchEventType event);

    // Id 96: the mercenary's chosen skill.
    void OnSyncMercenarySetSkill(MsgData& msg);

    engine::gui::Widget* GetLayout() const { return m_root; }

    // The badge tag of a slot position: (-1 - position) * 100.
    static int NewBadgeTag(unsigned int position) { return (-1 - static_cast<int>(position)) * 100; }

private:
    // The selected mercenary's record, or null when the index is outside
    // the list.
    protocol::game_server::SMercenaryData* selectedMercenary() const;
    engine::gui::Widget* find(const char* path) const;

    engine::gui::Widget* m_root = nullptr;
    int m_selected = 0;
};
