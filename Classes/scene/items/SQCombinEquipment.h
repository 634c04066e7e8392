#pragma once

// Artifact fusion: two artifacts that each carry one special property, one
// of each kind and of the same equipment type, are fused into one for gold
// (by the higher template level) and honour points. The player fills the
// two slots with the picker SelectEquipmentForCombin, confirms, and the
// JSON request "sqcombin" goes out; the server's answer of the same ptype
// empties both slots (the fused piece arrives through the item changes).
// The dialog stays open across fusions and sends nothing when it closes.
//
// Main thread only.
#include <cstdint>
#include <vector>

#include "Classes/network/MsgDispatcher.h"
#include "Classes/scene/items/ArtifactSupport.h"

class SQCombinEquipment : public UILayerEx::UIPopupLayer, public MsgDispatcher::MsgDelegate {
public:
    // uid: the piece put into the first slot (0: both slots empty).
    static void Show(UILayerEx* owner, unsigned long long uid);
    bool init(unsigned long long uid);
    void onShow() override;
    void onClose() override;

    // Puts an item into slot A (index 0) or B (1); any other index shows
    // what is left of the two items and empties both slots.
    void SetSqCombinEquip(int index, unsigned long long uid);

    void Onequip_icon_sw(engine::gui::Widget* widget);
    void Onequip_icon(engine::gui::Widget* widget);
    void Onbtn_help(engine::gui::Widget* widget);
    void Onbtn_close(engine::gui::Widget* widget);
    void Onbtn_queren(engine::gui::Widget* widget);
    void OnCombin(engine::CCObject* sender);
    void OnRecvMsgJsonMsg(MsgDispatcher::MsgDelegate::MsgData& msg);

    // The special-property text of an artifact ("" without one).
    static std::string GetSqStrDesc(const protocol::game_server::ItemPtr& item);

    unsigned long long getFirstUid() const { return m_firstUid; }
    unsigned long long getSecondUid() const { return m_secondUid; }
    uint64_t getPrice() const { return m_price; }
    unsigned int getFirstPickerType() const { return m_firstPickType; }
    unsigned int getSecondPickerType() const { return m_secondPickType; }
    unsigned int getFirstPickerKind() const { return m_firstPickKind; }
    unsigned int getSecondPickerKind() const { return m_secondPickKind; }

private:
    using UIPopupLayer::init;
    // Shows one slot; writes the equipment type its partner's picker asks for.
    void updateDetail(const char* iconName, unsigned long long uid, unsigned int* pickerType, const char* labelName);

    unsigned long long m_firstUid = 0;
    unsigned int m_firstPickType = 10;
    unsigned int m_firstPickKind = 4;
    unsigned long long m_secondUid = 0;
    unsigned int m_secondPickType = 10;
    unsigned int m_secondPickKind = 4;
    uint64_t m_price = 0;
};

// Hands a picker's choice to the fusion dialog (nothing for other popups).
void SetSqCombinEquip(UILayerEx::UIPopupLayer* popup, int index, unsigned long long uid);

class SelectEquipmentForCombin : public artifact::Picker {
public:
    // kind: the special kind wanted (4: either single kind); type: the
    // equipment type (10: any); currentUid: the item in the slot now;
    // index: the slot filled (0 or 1).
    static void Show(UILayerEx* owner, unsigned int kind, unsigned int type, unsigned long long currentUid, int index);
    bool init(unsigned int kind, unsigned int type, unsigned long long currentUid, int index);

protected:
    void handOver(const std::vector<uint64_t>& ticked) override;

private:
    using UIPopupLayer::init;
    unsigned int m_kind = 4;
    unsigned int m_type = 10;
    int m_index = 0;
};
