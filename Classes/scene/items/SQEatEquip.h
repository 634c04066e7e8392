#pragma once

// Artifact devour: up to six other artifacts from the bag are fed to one
// piece of equipment (the main item), whose special-property levels and
// experience bars show above the material slots, with the gold the devour
// costs. The server's answer arrives as item change notices, which redraw
// the popup in place. On close after such a change to a piece the hero
// wears, the server is asked to recompute the hero's attributes.
//
// SelectEquipmentForSQEat is its material picker: the bag's artifacts that
// can still give experience to the main item, several at a time.
//
// Main thread only.
#include <cstdint>
#include <vector>

#include "Classes/scene/items/ArtifactSupport.h"

class SQEatEquip : public UILayerEx::UIPopupLayer {
public:
    static void Show(UILayerEx* owner, unsigned long long uid);
    bool init(unsigned long long uid);

    void OnSelfClicked(engine::CCObject* sender, engine::gui::TouchEventType event) override;
    void onShow() override {}
    void onClose() override;
    void OnItemUpdate(SYNC_UPDATE_EVENT_TYPE event, protocol::game_server::PACKAGE_TYPE package,
                      unsigned long long uid, boost::shared_ptr<protocol::game_server::ItemBase>& item,
                      boost::shared_ptr<protocol::game_server::ItemBase>& other) override;

    // Six unique ids from the picker, slot by slot (0 empties a slot).
    void AssignEatItems(unsigned long long* slotUids);
    void updateMainDetail(const protocol::game_server::ItemPtr& item);
    void updateDetail(const char* widgetName, const protocol::game_server::ItemPtr& item);

    void Onbtn_close(engine::gui::Widget* widget);
    void Onbtn_do(engine::gui::Widget* widget);
    void Onbtn_auto_select(engine::gui::Widget* widget);
    void OnSlotClicked(engine::gui::Widget* widget);

    // Whether a bag piece may be devoured by the main item: another piece of
    // equipment, not bound, with a special property of a kind the main item
    // can still gain (any kind for EST_SQ_GOD; none for 0).
    static bool isMaterial(const protocol::game_server::ItemPtr& item, unsigned long long mainUid,
                           uint32_t eatSqType);
    // The unique ids of the filled material slots, in slot order.
    std::vector<uint64_t> materialIds();
    // The gold the filled slots cost.
    uint64_t price();

    unsigned long long getMainUid() const { return mainUid; }
    bool isChanged() const { return changed; }
    bool isHeroWorn() const { return heroWorn; }
    uint32_t getSqLevel() const { return sqLevel; }
    uint32_t getSq2Level() const { return sq2Level; }
    uint32_t getEatSqType() const { return eatSqType; }

private:
    using UIPopupLayer::init;
    // The levels, bars and labels of one special property of the main item.
    void showLevel(uint32_t level, uint32_t rest, const std::vector<uint32_t>& perLevel, const char* format,
                   const char* levelLabel, const char* bar, const char* expLabel);
    void updateEatType();
    void updatePrice();

    unsigned long long mainUid = 0;
    bool changed = false;
    bool heroWorn = false;
    uint32_t sqLevel = 0;
    uint32_t sq2Level = 0;
    uint32_t itemLevel = 0;
    uint32_t sqType = 0;
    uint32_t eatSqType = 0;
};

class SelectEquipmentForSQEat : public artifact::Picker {
public:
    static void Show(UILayerEx* owner, unsigned long long mainUid, unsigned long long* slotUids,
                     E_SQ_TYPE eatSqType);
    bool init(unsigned long long mainUid, unsigned long long* slotUids, E_SQ_TYPE eatSqType);

protected:
    void handOver(const std::vector<uint64_t>& ticked) override;

private:
    using UIPopupLayer::init;
    uint32_t eatSqType = 0;
};
