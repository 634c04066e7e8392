#pragma once

// The bag screen (main-scene state 3): the equipment tab, a grid of item
// icons five to a row, and the items tab, a list of cells with icon, name,
// owned count and description for everything that is not equipment. Above
// them: the bag use (shown icons over capacity), the capacity purchase, and
// the filter and multi-sell popups.
//
// Both tabs are rebuilt whole only when the layout loads and when the
// filter changes; between rebuilds they follow the item notices of the
// main scene one icon or one cell at a time (an addition is appended, not
// sorted in; a changed icon is redrawn, not filtered again).
//
// Main thread only.
#include <map>
#include <string>

#include <boost/shared_ptr.hpp>

#include "Classes/item/ItemBase.h"
#include "Classes/item/UIItemImageView.h"
#include "Classes/network/MsgDispatcher.h"
#include "Classes/scene/hoverlayer/UILayerEx.h"

namespace engine::gui {
class ScrollView;
class ListView;
}

class LayerBag : public UILayerEx, public MsgDispatcher::MsgDelegate {
public:
    // Filter values: 0 (and 1 to 99) every piece, 100 + k equipment type k,
    // 200 + n colour index n. Other items are never filtered.
    static constexpr int kFilterAll = 0;
    static constexpr int kFilterType = 100;
    static constexpr int kFilterColour = 200;

    static LayerBag* create();
    bool init() override;
    void onEnter() override;
    void onExit() override;
    void OnChangeDeviceOrientation(ScreenOrientation orientation) override;

    // Rebuilds both tabs under the filter; nothing when it is the current
    // one.
    void setFilter(int filter);
    int getFilter() const { return m_filter; }
    // Sizes the grid's inner container to its icons, places them and shows
    // the bag use.
    void RelayoutItems(engine::gui::ScrollView* view);
    // A bag icon of the item when it passes the filter, else null.
    UIItemImageView* MakeBagItemIcon(boost::shared_ptr<protocol::game_server::ItemBase> item);

    void OnButtonClick(engine::CCObject* sender, engine::gui::TouchEventType type);
    void OnConfirmBuyBagCapacity();
    void OnItemWidgetClick(engine::CCObject* sender, engine::gui::TouchEventType type);

    void OnItemUpdate(SYNC_UPDATE_EVENT_TYPE event, protocol::game_server::PACKAGE_TYPE package,
                      unsigned long long uniqueId, boost::shared_ptr<protocol::game_server::ItemBase>& item,
                      boost::shared_ptr<protocol::game_server::ItemBase>& other) override;
    void OnPropUpdate(protocol::game_server::SYNC_PROP_TYPE type, long long oldValue, long long newValue) override;

    engine::gui::Widget* getLayout() const { return m_root; }

private:
    engine::gui::Widget* find(const char* name) const;
    engine::gui::ScrollView* equipGrid() const;
    engine::gui::ListView* itemList() const;
    // One cell of the items list, or null (no template row, no icon, no
    // cell layout).
    engine::gui::Widget* makeItemCell(const boost::shared_ptr<protocol::game_server::ItemBase>& item,
                                      const ItemDataStruct& row);
    void setItemCount(engine::gui::Widget* cell, unsigned int templateId);
    void setCapacityText(unsigned int shown);
    void showItemTabBadge();

    engine::gui::Widget* m_root = nullptr;
    int m_filter = kFilterAll;
    // The layout's widgets by name, as found (null: not in the layout).
    mutable std::map<std::string, engine::gui::Widget*> m_widgets;
};

// The order of the items list and of the gem picker, on unique ids of the
// item store's other items (true: a before b; false when either id does
// not resolve).
bool CompareItemBagItem(unsigned long long a, unsigned long long b);
bool CompareItemGem(unsigned long long a, unsigned long long b);
