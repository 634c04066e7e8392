#pragma once

// The better-equipment list, opened after a smelting result when pieces in
// the bag are marked better than the ones the hero wears: one row a piece
// (icon, type, level, quality and score) and the offer to put them all on
// at once. Either button closes it and lets the next smelting result open
// it again.
//
// Main thread only.
#include "Classes/scene/hoverlayer/UIPopupLayer.h"

class RemakeEquipment;

class ChangeGoodEquipment : public UILayerEx::UIPopupLayer {
public:
    // Opens the list on the owner; nothing opens when the layout can not be
    // had or a marked piece is not equipment.
    static void Show(UILayerEx* owner, RemakeEquipment* remake);

    ~ChangeGoodEquipment() override;
    bool init(RemakeEquipment* remake);
    void onShow() override {}
    void onClose() override {}

    // Puts every marked piece on, then closes.
    void Onbtn_dazao(engine::gui::Widget* widget);
    // Closes without putting anything on.
    void Onbtn_refresh(engine::gui::Widget* widget);

private:
    using UIPopupLayer::init;
    // Lets the smelting dialog open the list again, when it is still open.
    void releaseRemake();

    // Kept (retained) so that a dialog closed in the meantime is told apart
    // from a live one.
    RemakeEquipment* m_remake = nullptr;
};
