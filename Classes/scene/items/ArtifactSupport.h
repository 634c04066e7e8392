#pragma once

// What the artifact popups (devour, inherit) and their pickers share: the
// item slots (a frame image, its child "item" that takes the touches, and
// the item's icon "itemView" under it), the checked cell lists of the
// pickers, and the prices worked out from the workshop values without
// wrapping around.
//
// Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "Classes/item/ItemBase.h"
#include "Classes/item/UIItemImageView.h"
#include "Classes/scene/hoverlayer/UIPopupLayer.h"
#include "extensions/studio/GUI/UIWidgets/ScrollWidget/UIListView.h"
#include "extensions/studio/GUI/UIWidgets/UICheckBox.h"

namespace artifact {

// How many material slots the devour popup has.
constexpr int kMaterialSlots = 6;

// The "item" image of a slot, by its combined name ("item_img_1:item").
engine::gui::ImageView* slotImage(UILayerEx::UIPopupLayer* popup, const char* name);
// The icon in the slot, or null when the slot is empty.
UIItemImageView* slotIcon(UILayerEx::UIPopupLayer* popup, const char* name);
// Fills a slot with the item: for equipment the icon is shown and the
// frame takes the item's colour; anything else (or nothing) hides "item"
// and turns the frame white.
void fillSlot(UILayerEx::UIPopupLayer* popup, const char* name, const protocol::game_server::ItemPtr& item);
// Removes the slot's icon and turns its frame white.
void emptySlot(UILayerEx::UIPopupLayer* popup, const char* name);

// The item of that unique id as equipment (null when it is not).
protocol::game_server::ItemEquipment* asEquipment(const protocol::game_server::ItemPtr& item);

// The level reached in an experience list and the experience inside it; the
// highest level of a list (its length - 1; 0 for an empty list).
uint32_t highestLevel(const std::vector<uint32_t>& perLevel);
// The percentage of the experience inside the level toward the next one
// (0 when the level's entry is missing or 0).
int levelPercent(const std::vector<uint32_t>& perLevel, uint32_t level, uint32_t rest);
// The value of one level of the second special property for an equipment
// type (0 for a type the workshop values do not list).
uint32_t secondSpecialValue(uint32_t equipType);

// a * b and a + b held at the largest 64-bit value instead of wrapping.
uint64_t mulSat(uint64_t a, uint64_t b);
uint64_t addSat(uint64_t a, uint64_t b);
// a * 2^n, held at the largest 64-bit value.
uint64_t timesPowerOfTwo(uint64_t a, uint32_t n);
// A price as the string-table formats take it (unsigned 32 bits): a larger
// one shows as the largest such number rather than as a wrapped small one.
unsigned int shownPrice(uint64_t price);

// The picker pattern shared by the devour and inherit pickers: the
// "bag-select.json" list of "bag-select-item.json" cells with their check
// boxes, flipped by touching a cell (not while the list is dragged); the
// close button and every touch on the dim area hand the ticked cells'
// unique ids to the popup under the picker, and a touch that ends on the
// dim area or the close button closes the picker. A ticked cell without an
// icon stops the hand-over: nothing is handed and the picker stays.
class Picker : public UILayerEx::UIPopupLayer {
public:
    void OnSelfClicked(engine::CCObject* sender, engine::gui::TouchEventType event) override;
    void onShow() override {}
    void onClose() override {}
    void OnListViewEvent(engine::CCObject* sender, engine::gui::ListViewEventType event);
    // Hands the choice over; closes the picker when a widget was given.
    void Onbtn_close(engine::gui::Widget* widget);

    engine::gui::ListView* list() const { return m_list; }

protected:
    // Base init, the layout (a clone) with its vertical list, the handlers.
    bool initPicker();
    // Hides the header; the body and the list take its height.
    void dropHeader();
    // Appends a cell for the item (at the top when atTop; nothing when none
    // can be made); returns its check box or null.
    engine::gui::CheckBox* addCell(const protocol::game_server::ItemPtr& item, TipsLayerType kind, bool atTop = false);
    // Hands the ids of the ticked cells, in list order, to the popup below.
    virtual void handOver(const std::vector<uint64_t>& ticked) = 0;

private:
    engine::gui::ListView* m_list = nullptr;
};

} // namespace artifact
