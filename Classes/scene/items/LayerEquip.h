#pragma once

// The hero equipment screen (main-scene state 2): the ten slots with the
// worn pieces, the attribute panel (primary and secondary attributes,
// battle power, name, level, VIP level, gold and crystals), the gem-suit
// tip, the change-all button and a badge on each slot for which the bag
// holds a better piece. An empty slot opens the equipment picker of its
// type; a worn piece's icon opens its item detail through the main scene.
//
// The screen follows the item notices (slots, badges, change-all button)
// and the end of each status sync that changed an attribute (the panel).
//
// Main thread only.
#include <string>

#include <boost/shared_ptr.hpp>

#include "Classes/item/ItemBase.h"
#include "Classes/network/MsgDispatcher.h"
#include "Classes/scene/hoverlayer/UILayerEx.h"

class LayerEquip : public UILayerEx, public MsgDispatcher::MsgDelegate {
public:
    // The widget number n of each slot ("equip_%d"), by slot (equipment
    // type 0 to 9).
    static const int slotConvert[10];

    static LayerEquip* create();
    bool init() override;
    void onEnter() override;
    void onExit() override;
    void OnChangeDeviceOrientation(ScreenOrientation orientation) override;

    void OnEquipSlotClick(engine::CCObject* sender, engine::gui::TouchEventType event);
    void OnButtonClick(engine::CCObject* sender, engine::gui::TouchEventType event);
    // Refreshes the panel: the name with the level when nameFlag is set,
    // the attributes and the gem-suit tip when attributeFlag is set, the
    // level, VIP level and currencies always.
    void UpdatePropView(unsigned int nameFlag, unsigned int attributeFlag);
    // The damage bonus line of a race's main attribute; empty for any other
    // attribute.
    std::string GetAbilityString(unsigned int race, unsigned int value, protocol::game_server::ABILITY_TYPE type);
    void ShowChangeAllEquipBtn();
    // Shows the better-equipment badge of a slot, or removes it (clear, or
    // no better piece marked).
    void UpdateNewEquipState(unsigned int slot, bool clear);
    // The text of the "more details" box.
    std::string BuildMoreDetails();

    void OnItemUpdate(SYNC_UPDATE_EVENT_TYPE event, protocol::game_server::PACKAGE_TYPE package,
                      unsigned long long uniqueId, boost::shared_ptr<protocol::game_server::ItemBase>& item,
                      boost::shared_ptr<protocol::game_server::ItemBase>& other) override;
    void OnSyncComplete(unsigned int props, unsigned int items, unsigned int relations, unsigned int abilities) override;

    engine::gui::Widget* getLayout() const { return m_root; }

private:
    engine::gui::Widget* find(const char* name) const;

    engine::gui::Widget* m_root = nullptr;
};

// Shows the piece the hero wears in the slot (0 to 9) in the layout under
// root; nothing for another slot or a layout without the slot.
void UpdateSlotItem(engine::gui::Widget* root, unsigned int slot);
