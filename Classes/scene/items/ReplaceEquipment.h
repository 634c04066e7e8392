#pragma once

// The equipment picker of one slot: the bag's equipment of the slot's type
// that the wearer's race may use, best first, under a header with the piece
// worn now. Each cell's equip button is served by the main scene, which
// sends the put-on request and closes the picker. Opened by the hero
// equipment screen, the mercenary screen and the item detail's "change".
//
// Main thread only.
#include "Classes/protocol/ProtocolEnums.h"
#include "Classes/scene/hoverlayer/UIPopupLayer.h"

class ReplaceEquipment : public UILayerEx::UIPopupLayer {
public:
    // type: the slot's equipment type; uniqueId: the piece worn there (0:
    // none), in package (PACKAGE_TYPE_INVENTORY for the hero,
    // PACKAGE_TYPE_MERCINVENTORY for a mercenary); race: the wearer's, as the
    // server or the mercenary table gives it (a number that names no race
    // lists only the pieces any race may wear).
    static void Show(UILayerEx* owner, unsigned int type, unsigned long long uniqueId,
                     protocol::game_server::PACKAGE_TYPE package, unsigned int race);
    bool init(unsigned int type, unsigned long long uniqueId, protocol::game_server::PACKAGE_TYPE package,
              unsigned int race);

    void onShow() override {}
    void onClose() override {}
    void OnSelfClicked(engine::CCObject* sender, engine::gui::TouchEventType event) override;
    void Onbtn_close(engine::gui::Widget* widget);

private:
    using UIPopupLayer::init;
};

// Opens the picker (ReplaceEquipment::Show with the same arguments).
void ShowReplaceEquipment(UILayerEx* owner, unsigned int type, unsigned long long uniqueId,
                          protocol::game_server::PACKAGE_TYPE package, unsigned int race);
