#pragma once

// Artifact inherit: the special properties of one artifact (the main item)
// pass to another piece of the same equipment type and a lower colour,
// chosen with the picker SelectEquipmentForInherit, at a gold price that
// grows with the properties' levels and with the level the receiving piece
// has over the artifact. The server's answer arrives as item change
// notices; once the chosen piece carries a special property the inherit is
// done and its slot no longer opens the picker. On close after a change to
// a piece the hero wears, the server is asked to recompute the hero's
// attributes.
//
// Main thread only.
#include <cstdint>
#include <vector>

#include "Classes/scene/items/ArtifactSupport.h"

class SQInheritEquip : public UILayerEx::UIPopupLayer {
public:
    static void Show(UILayerEx* owner, unsigned long long uid);
    bool init(unsigned long long uid);

    void OnSelfClicked(engine::CCObject* sender, engine::gui::TouchEventType event) override;
    void onShow() override {}
    void onClose() override;
    void OnItemUpdate(SYNC_UPDATE_EVENT_TYPE event, protocol::game_server::PACKAGE_TYPE package,
                      unsigned long long uid, boost::shared_ptr<protocol::game_server::ItemBase>& item,
                      boost::shared_ptr<protocol::game_server::ItemBase>& other) override;

    // The piece chosen in the picker (0: none).
    void SelectInheritEquip(unsigned long long uid);
    void updateDetail(const char* widgetName, const protocol::game_server::ItemPtr& item);

    void Onbtn_close(engine::gui::Widget* widget);
    void Onbtn_do(engine::gui::Widget* widget);
    void OnSlotClicked(engine::gui::Widget* widget);

    // The gold price of passing properties of those levels from an item of
    // one template level to one of another.
    static uint64_t Price(uint32_t sqLevel, uint32_t sq2Level, uint32_t itemLevel, uint32_t targetLevel);

    unsigned long long getMainUid() const { return mainUid; }
    unsigned long long getTargetUid() const { return targetUid; }
    bool isChanged() const { return changed; }
    bool targetCarriesSq() const { return targetHasSq; }

private:
    using UIPopupLayer::init;

    unsigned long long mainUid = 0;
    unsigned long long targetUid = 0;
    bool changed = false;
    bool targetHasSq = false;
    uint32_t sqLevel = 0;
    uint32_t sq2Level = 0;
    uint32_t itemLevel = 0;
    uint32_t targetLevel = 0;
};

class SelectEquipmentForInherit : public artifact::Picker {
public:
    static void Show(UILayerEx* owner, unsigned long long mainUid);
    bool init(unsigned long long mainUid);

protected:
    void handOver(const std::vector<uint64_t>& ticked) override;

private:
    using UIPopupLayer::init;
    // The main item in the header; the list gives up what the header grows.
    void showMainItem(const protocol::game_server::ItemPtr& item);
};
