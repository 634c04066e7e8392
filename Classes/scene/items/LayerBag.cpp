/*
 * Drives the bag screen's two tabs: a grid of equipment icons in a scroll view and a list of the
 * other items, both taken from the item store. setFilter rebuilds both tabs from scratch. It sorts
 * the list with CompareItemBagItem and places the grid icons through RelayoutItems, which also
 * writes the bag use. OnChangeDeviceOrientation loads or swaps the layout, empties the name cache
 * kept by find and forces that rebuild. After that, OnItemUpdate patches one icon or cell per
 * notice and OnPropUpdate rewrites the capacity text.
 */
#include "Classes/scene/items/LayerBag.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "Classes/DPlayerData.h"
#include "Classes/SpriteBuilders.h"
#include "Classes/TemplateData.h"
#include "Classes/TemplateData/GemTables.h"
#include "Classes/gdefine.h"
#include "Classes/item/ItemManager.h"
#include "Classes/network/ServerLink.h"
#include "Classes/protocol/ItemMessages.h"
#include "Classes/scene/items/BagPopups.h"
#include "Classes/scene/items/WorkshopSupport.h"
#include "Classes/scene/main/SceneMain.h"
#include "Classes/scene/hoverlayer/FuncAssemble.h"
#include "Classes/scene/hoverlayer/MainSceneHooks.h"
#include "Classes/scene/hoverlayer/PopupMessageBox.h"
#include "Classes/scene/hoverlayer/UIHelperOverlayer.h"
#include "Classes/utility/TextFormat.h"
#include "engine/platform/CCCommon.h"
#include "Classes/CPSprite.h"
#include "extensions/studio/GUI/System/UIHelper.h"
#include "extensions/studio/GUI/UIWidgets/ScrollWidget/UIListView.h"
#include "extensions/studio/GUI/UIWidgets/ScrollWidget/UIScrollView.h"
#include "extensions/studio/GUI/UIWidgets/UIButton.h"
#include "extensions/studio/GUI/UIWidgets/UIImageView.h"
#include "extensions/studio/GUI/UIWidgets/UILabel.h"

using namespace engine;
namespace pgs = protocol::game_server;
using ItemPtr = boost::shared_ptr<pgs::ItemBase>;

namespace {

// Grid geometry for RelayoutItems: five icons per row, 108 units between neighbouring icons in
// both directions, the first column's x, the gap above the first row, and the offset from a row's
// top down to an icon's y.
const int kColumns = 5;
const float kPitch = 108;
const float kFirstColumnX = 66;
const float kTopMargin = 24;
const float kHalfCell = 42;
// Templates that head the items list, by rank, and the ones whose cell
// carries the "new" badge.
const unsigned int kBadgeStackTemplate = 6;
// Template 6 carries the badge only while the backpack holds at least this many; OnItemUpdate
// removes the badge once the count drops below it.
const unsigned int kBadgeStackCount = 10;

// The ranks of the templates that head the items list, made on first use.
struct BagPriority {
    // Rank per template id; a lower rank sorts earlier, and templates without an entry come after
    // all ranked ones.
    std::map<unsigned int, int> rank;
    BagPriority()
    {
        // Ranks follow the array order from 1: template 6 gets 1, 59 gets 2, and template 2 gets
        // 6.
        const unsigned int order[] = {6, 59, 52, 51, 50, 2};
        int r = 1;
        for (unsigned int id : order) rank[id] = r++;
    }
};
gdefine<BagPriority> g_bagPriority;

const std::map<unsigned int, int>& priorityTable()
{
    return g_bagPriority->rank;
}

// Sets the text only when the widget is a Label; a null widget or any other kind is ignored.
void setBagLabel(gui::Widget* w, const std::string& text)
{
    if (gui::Label* l = dynamic_cast<gui::Label*>(w)) l->setText(text.c_str());
}

// Template 6 is badged by its backpack count, templates 2 and 60 through 84 always are, and every
// other template never is.
bool wantsBadge(unsigned int templateId)
{
    if (templateId == kBadgeStackTemplate)
        return ItemManager::GetInstance()->GetItemCountFromBacpackByTemplateId(kBadgeStackTemplate) >= kBadgeStackCount;
    return templateId == 2 || (templateId >= 60 && templateId <= 84);
}

// The icon a cell of the items list holds.
UIItemImageView* bagCellIcon(gui::Widget* cell)
{
    // The holder is looked for among the cell's direct children first, then anywhere in the cell.
    // The icon must be the holder's child named "itemView", otherwise the result is null.
    gui::Widget* holder = cell ? cell->getChildByName("item_img") : nullptr;
    if (!holder) holder = cell ? gui::UIHelper::seekWidgetByName(cell, "item_img") : nullptr;
    return holder ? dynamic_cast<UIItemImageView*>(holder->getChildByName("itemView")) : nullptr;
}

// Null when the id is not in the store or its template has no gem config.
const SGemConfig* gemOf(unsigned long long uid)
{
    ItemPtr item = ItemManager::GetInstance()->GetMiscItem(uid);
    return item ? SGemConfig::GetConfig(item->templateId) : nullptr;
}

} // namespace

// Ranked templates come first, in ascending rank; then gems come before non-gems, with gems in
// descending level. For example, gems of level 5 and 3 put the level 5 gem first, and template 59
// precedes any gem because it is ranked. Two unranked non-gems compare false both ways.
bool CompareItemBagItem(unsigned long long a, unsigned long long b)
{
    ItemManager* store = ItemManager::GetInstance();
    ItemPtr ia = store->GetMiscItem(a);
    ItemPtr ib = store->GetMiscItem(b);
    // Ids that do not resolve compare false both ways; setFilter only passes ids that resolve.
    if (!ia || !ib) return false;
    const std::map<unsigned int, int>& table = priorityTable();
    auto ra = table.find(ia->templateId);
    auto rb = table.find(ib->templateId);
    if (ra != table.end() && rb != table.end()) return ra->second < rb->second;
    if (ra != table.end()) return true;
    if (rb != table.end()) return false;
    const SGemConfig* ga = SGemConfig::GetConfig(ia->templateId);
    const SGemConfig* gb = SGemConfig::GetConfig(ib->templateId);
    // Only a gem against a non-gem returns true here; a non-gem against a gem, or two non-gems,
    // fall to false on the next line.
    if (ga && !gb) return true;
    if (!ga || !gb) return false;
    return ga->level > gb->level;
}

// Higher gem level first; when either id is not a gem the result is false both ways.
bool CompareItemGem(unsigned long long a, unsigned long long b)
{
    const SGemConfig* ga = gemOf(a);
    const SGemConfig* gb = gemOf(b);
    return ga && gb && ga->level > gb->level;
}

// The layer is autoreleased when init succeeds; otherwise it is deleted and null is returned.
LayerBag* LayerBag::create()
{
    LayerBag* layer = new LayerBag();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool LayerBag::init()
{
    if (!UILayerEx::init()) return false;
    // OnChangeDeviceOrientation later resets this to -1 so that its own setFilter call is not
    // skipped.
    m_filter = kFilterAll;
    m_root = nullptr;
    return true;
}

void LayerBag::onEnter()
{
    UILayerEx::onEnter();
    // The dim, not bright, tab marks the one shown, as in OnButtonClick. Before a layout is
    // loaded, find returns null and nothing changes.
    if (gui::Widget* equip = find("btn_equip")) equip->setBright(false);
    if (gui::Widget* item = find("btn_item")) item->setBright(true);
}

void LayerBag::onExit()
{
    UILayerEx::onExit();
}

gui::Widget* LayerBag::find(const char* name) const
{
    // Before a layout is loaded nothing is found and nothing is cached.
    if (!m_root) return nullptr;
    // The grid holds hundreds of icons: a name is searched for once per
    // layout, not once per notice.
    auto known = m_widgets.find(name);
    if (known != m_widgets.end()) return known->second;
    // Misses are cached as null too, so a widget added later under an already searched name stays
    // unseen until OnChangeDeviceOrientation clears the cache.
    gui::Widget* widget = UIHelperOverlayer::seekWidgetByName(m_root, name).get();
    m_widgets[name] = widget;
    return widget;
}

gui::ScrollView* LayerBag::equipGrid() const
{
    return dynamic_cast<gui::ScrollView*>(find("scv_equipList"));
}

gui::ListView* LayerBag::itemList() const
{
    return dynamic_cast<gui::ListView*>(find("scv_itemList"));
}

void LayerBag::OnChangeDeviceOrientation(ScreenOrientation)
{
    gui::Widget* old = m_root;
    // The loader may replace m_root in place and reports whether it did; a null m_root afterwards
    // means loading failed.
    const bool replaced = SceneMain::LoadNewWidgetByScreenOrientation(m_root, "bag");
    if (!m_root) {
        m_root = old;
        CCLog("bag screen: the layout \"bag\" could not be loaded; the screen stays as it was");
        return;
    }
    // The same layout stays, so its widgets, bindings and tabs are already in place.
    if (!replaced) return;
    // The cached pointers belong to the old layout and must be dropped before any find on the new
    // one.
    m_widgets.clear();
    if (old) old->removeFromParentAndCleanup(false);
    addWidget(m_root);
    UIHelperOverlayer::TraverseRestore(m_root);
    TraverseAll(m_root, BindButtons(this, static_cast<FuncAssemble::SEL_Touch>(&LayerBag::OnButtonClick), true));

    // setFilter returns early when the filter is unchanged. -1 matches no filter value, so both
    // tabs are rebuilt into the new layout under kFilterAll.
    m_filter = -1;
    setFilter(kFilterAll);

    // The tab's "new" badge is made once per layout at (60, 15), and its visibility follows the
    // player data's flag.
    if (gui::Widget* button = find("btn_item")) {
        gui::Widget* badge = button->getChildByName("imgN");
        if (!badge) {
            gui::ImageView* image = gui::ImageView::create();
            image->setName("imgN");
            image->setScale(0.9f);
            image->loadTexture("icon_img_N.png", gui::UI_TEX_TYPE_PLIST);
            image->setPosition(CCPoint(60, 15));
            button->addChild(image);
            badge = image;
        }
        const bool on = DPlayerData::GetInstance()->IsHaveNShow();
        badge->setVisible(on);
        badge->setTouchEnabled(!on);
    }
}

void LayerBag::showItemTabBadge()
{
    // Only toggles visibility; until OnChangeDeviceOrientation has made the badge there is nothing
    // to change.
    gui::Widget* button = find("btn_item");
    if (gui::Widget* badge = button ? button->getChildByName("imgN") : nullptr)
        badge->setVisible(DPlayerData::GetInstance()->IsHaveNShow());
}

UIItemImageView* LayerBag::MakeBagItemIcon(ItemPtr item)
{
    if (!item) return nullptr;
    pgs::ItemEquipment* e = dynamic_cast<pgs::ItemEquipment*>(item.get());
    // Only equipment is filtered, and other items always get an icon. Filter values 1 to 99 match
    // neither branch and pass everything.
    if (e && m_filter != kFilterAll) {
        // Example: filter 203 keeps only pieces of colour index 3. Filter 105 keeps only equipment
        // type 5, and it drops any piece without a template row.
        if (m_filter >= kFilterColour) {
            if (e->getColorIdx() != static_cast<unsigned int>(m_filter - kFilterColour)) return nullptr;
        } else if (m_filter >= kFilterType) {
            const ItemDataStruct* row = TemplateData::Instance()->GetItemData(e->templateId);
            if (!row || row->equipType != static_cast<unsigned int>(m_filter - kFilterType)) return nullptr;
        }
    }
    UIItemImageView* icon = UIItemImageView::create(item, workshop::kTltBag, 0);
    if (!icon) return nullptr;
    // The frame sits under the icon at z -1 and takes the piece's colour; for other items it stays
    // untinted.
    if (CPSprite* frame = CreateSprite("widgets.plist:equip_frame_01.png")) {
        if (e) frame->setColor(e->getColor());
        icon->addNode(frame, -1, -1);
    }
    icon->setScale(0.8f);
    return icon;
}

void LayerBag::setItemCount(gui::Widget* cell, unsigned int templateId)
{
    // The count is the backpack total for the template, not the stack size of this one item.
    const unsigned int count = ItemManager::GetInstance()->GetItemCountFromBacpackByTemplateId(templateId);
    setBagLabel(gui::UIHelper::seekWidgetByName(cell, "labnum"),
                safeFormat(StringTableText("SD02_GEM_NOW_HAVE"), {count}));
}

gui::Widget* LayerBag::makeItemCell(const ItemPtr& item, const ItemDataStruct& row)
{
    UIItemImageView* icon = MakeBagItemIcon(item);
    if (!icon) return nullptr;
    // The cell layout is loaded on every call and then cloned. If loading fails, the item gets no
    // cell and the icon made above is not used.
    gui::Widget* model = FuncAssemble::singleton()->LoadWidgetFromJsonFile("bag-select-item-bagitem.json");
    if (!model) {
        CCLog("bag screen: the cell layout \"bag-select-item-bagitem.json\" could not be loaded; item %llu is not listed",
              static_cast<unsigned long long>(item->uniqueId));
        return nullptr;
    }
    gui::Widget* cell = model->clone();
    if (!cell) return nullptr;
    if (gui::Widget* holder = gui::UIHelper::seekWidgetByName(cell, "item_img")) holder->addChild(icon);
    setBagLabel(gui::UIHelper::seekWidgetByName(cell, "labname"), row.name.text());
    setItemCount(cell, item->templateId);
    setBagLabel(gui::UIHelper::seekWidgetByName(cell, "labtip"), row.itemDescription.text());
    // The touch is registered on the whole cell; OnItemWidgetClick then finds the icon inside it.
    FuncAssemble::singleton()->RegTouchEvent(cell, this,
                                             static_cast<FuncAssemble::SEL_Touch>(&LayerBag::OnItemWidgetClick));
    return cell;
}

void LayerBag::setFilter(int filter)
{
    // An unchanged filter rebuilds nothing.
    if (filter == m_filter) return;
    m_filter = filter;
    ItemManager* store = ItemManager::GetInstance();

    if (gui::ListView* list = itemList()) {
        list->removeAllItems();
        std::vector<unsigned long long> ids;
        // Only ids that resolve are sorted, so the comparator's false-on-missing case never arises
        // here.
        for (uint64_t id : store->GetMiscList())
            if (store->GetMiscItem(id)) ids.push_back(id);
        // stable_sort keeps the store's order among items the comparator treats as equal, such as
        // two unranked non-gems.
        std::stable_sort(ids.begin(), ids.end(), CompareItemBagItem);
        for (unsigned long long id : ids) {
            ItemPtr item = store->GetMiscItem(id);
            const ItemDataStruct* row = item ? TemplateData::Instance()->GetItemData(item->templateId) : nullptr;
            // Items without a template row, or whose cell cannot be built, are left out of the
            // list.
            if (!row) continue;
            gui::Widget* cell = makeItemCell(item, *row);
            if (!cell) continue;
            if (wantsBadge(item->templateId)) {
                if (gui::Widget* holder = gui::UIHelper::seekWidgetByName(cell, "item_img")) {
                    gui::ImageView* badge = gui::ImageView::create();
                    badge->setName("imgN");
                    badge->loadTexture("icon_img_N.png", gui::UI_TEX_TYPE_PLIST);
                    // Placed in the cell's icon holder at (-40, 40); OnItemUpdate finds it there
                    // by the name "imgN" to remove it.
                    badge->setPosition(CCPoint(-40, 40));
                    holder->addChild(badge);
                }
            }
            list->pushBackCustomItem(cell);
        }
        // After a rebuild the list is disabled and the grid enabled, whichever tab was shown
        // before.
        list->setEnabled(false);
    }

    if (gui::ScrollView* grid = equipGrid()) {
        grid->removeAllChildren();
        // Icons that fail the filter are not added, so the grid's child count is the number shown.
        for (uint64_t id : store->GetEquipList())
            if (UIItemImageView* icon = MakeBagItemIcon(store->GetItem(id))) grid->addChild(icon);
        RelayoutItems(grid);
        grid->setEnabled(true);
    }
}

void LayerBag::setCapacityText(unsigned int shown)
{
    const unsigned int capacity = DPlayerData::GetInstance()->m_PlayerData.playerFullData.playerBaseData.packageCapacity;
    char text[32];
    // Example: 37 icons shown and a capacity of 60 give "37/60".
    std::snprintf(text, sizeof text, "%d/%d", static_cast<int>(shown), static_cast<int>(capacity));
    setBagLabel(find("bag_capacity"), text);
}

void LayerBag::RelayoutItems(gui::ScrollView* view)
{
    if (!view) return;
    const CCSize size = view->getSize();
    CCArray* children = view->getChildren();
    const unsigned int count = children ? children->count() : 0;
    // One row is needed per five icons, rounded up. Example: 7 icons need ceil(7/5) = 2 rows, so 2
    // × 108 + 24 = 240. An empty grid needs only the top margin of 24.
    const float needed = count == 0 ? kTopMargin : std::ceil(count / static_cast<float>(kColumns)) * kPitch + kTopMargin;
    float height = size.height;
    // The inner container is never shorter than the view, so with few icons the rows still start
    // at the view's top.
    if (size.height < needed) {
        view->setInnerContainerSize(CCSize(size.width, needed));
        height = needed;
    } else {
        view->setInnerContainerSize(size);
    }
    for (unsigned int i = 0; i < count; ++i) {
        CCNode* child = static_cast<CCNode*>(children->objectAtIndex(i));
        // Example in a view 400 high: icon 6 is in column 1 and row 1, at x = 108 + 66 = 174 and y
        // = 400 − 24 − 42 − 108 = 226. Icon 0 sits at (66, 334).
        child->setPosition(CCPoint((i % kColumns) * kPitch + kFirstColumnX,
                                   height - kTopMargin - kHalfCell - static_cast<float>(i / kColumns) * kPitch));
    }
    // The capacity back is shown only while the equipment grid is the view laid out. The text is
    // written either way, counting this view's children.
    if (gui::Widget* back = find("bag_capacity_back")) back->setVisible(std::string(view->getName()) == "scv_equipList");
    setCapacityText(count);
}

void LayerBag::OnButtonClick(CCObject* sender, gui::TouchEventType type)
{
    // Only the end of a touch acts.
    if (type != gui::TOUCH_EVENT_ENDED) return;
    gui::Widget* button = dynamic_cast<gui::Widget*>(sender);
    if (!button) return;
    const std::string name = button->getName();
    gui::Widget* equipTab = find("btn_equip");
    gui::Widget* itemTab = find("btn_item");
    if (name == "btn_sellmul") {
        SellMulti::Show(this);
    } else if (name == "btn_filter") {
        // The popup receives the current filter.
        BagFilter::Show(this, m_filter);
    } else if (name == "btn_buycap") {
        ShowMessage(StringTableText("SD_BuyBagCapacity"), this,
                    static_cast<SEL_CallFunc>(&LayerBag::OnConfirmBuyBagCapacity), MBT_OKCANCEL);
    } else if (name == "btn_equip") {
        gui::ScrollView* grid = equipGrid();
        if (grid) grid->setEnabled(true);
        if (gui::ListView* list = itemList()) list->setEnabled(false);
        // Relaying out also rewrites the bag use from the grid's icon count.
        RelayoutItems(grid);
        if (equipTab) {
            equipTab->setTouchEnabled(false);
            equipTab->setBright(false);
        }
        if (itemTab) {
            itemTab->setTouchEnabled(true);
            itemTab->setBright(true);
        }
    } else if (name == "btn_item") {
        if (gui::ListView* list = itemList()) list->setEnabled(true);
        if (gui::ScrollView* grid = equipGrid()) grid->setEnabled(false);
        if (equipTab) {
            equipTab->setTouchEnabled(true);
            equipTab->setBright(true);
        }
        if (itemTab) {
            itemTab->setTouchEnabled(false);
            itemTab->setBright(false);
        }
    }
}

void LayerBag::OnConfirmBuyBagCapacity()
{
    // The server decides the step and the price and reports the new
    // capacity through the property notice.
    pgs::C2S_BuyPackageCapacity buy;
    g_SendMsg(&buy);
}

void LayerBag::OnItemWidgetClick(CCObject* sender, gui::TouchEventType type)
{
    if (type != gui::TOUCH_EVENT_ENDED) return;
    // The sender is the cell, since makeItemCell registers the touch on the cell.
    UIItemImageView* icon = bagCellIcon(dynamic_cast<gui::Widget*>(sender));
    if (!icon) return;
    const mainscene::TouchHandler click = mainscene::ItemIconClickHandler();
    // The click is forwarded as an ended touch with the icon as sender. When the main scene has no
    // handler set, it does nothing.
    if (click.target && click.handler) (click.target->*click.handler)(icon, gui::TOUCH_EVENT_ENDED);
}

void LayerBag::OnItemUpdate(SYNC_UPDATE_EVENT_TYPE event, pgs::PACKAGE_TYPE package, unsigned long long uniqueId,
                            ItemPtr& item, ItemPtr&)
{
    // Other event kinds are ignored.
    if (event != SUET_ADD && event != SUET_REMOVE && event != SUET_UPDATE) return;
    // Backpack notices drive the grid; notices from every other package drive the items list.
    if (package == pgs::PACKAGE_TYPE_BACKPACK) {
        gui::ScrollView* grid = equipGrid();
        if (!grid) return;
        UIItemImageView* found = nullptr;
        // Removals and updates need the existing icon, found by unique id; the first match wins.
        if (event != SUET_ADD) {
            CCArray* children = grid->getChildren();
            for (unsigned int i = 0; children && i < children->count() && !found; ++i) {
                UIItemImageView* icon = dynamic_cast<UIItemImageView*>(static_cast<CCObject*>(children->objectAtIndex(i)));
                if (icon && icon->getUniqueId() == uniqueId) found = icon;
            }
        }
        if (event == SUET_ADD) {
            // An added piece is appended and laid out under the current filter; it is not sorted
            // in.
            if (UIItemImageView* icon = MakeBagItemIcon(item)) {
                grid->addChild(icon);
                RelayoutItems(grid);
            }
        } else if (event == SUET_REMOVE) {
            if (found) {
                grid->removeChild(found, true);
                RelayoutItems(grid);
            }
        } else if (found && item) {
            found->UpdateUI(item);
        }
    } else {
        gui::ListView* list = itemList();
        if (!list) return;
        if (event == SUET_ADD) {
            // The list holds what is not equipment: a piece put on by the
            // hero or a mercenary arrives in their packages and stays out.
            const bool equipment = dynamic_cast<pgs::ItemEquipment*>(item.get()) != nullptr;
            const ItemDataStruct* row =
                item && !equipment ? TemplateData::Instance()->GetItemData(item->templateId) : nullptr;
            // The new cell goes at the end of the list and gets no "new" badge; only setFilter
            // adds those.
            if (row) {
                if (gui::Widget* cell = makeItemCell(item, *row)) list->pushBackCustomItem(cell);
            }
        } else {
            CCArray* cells = list->getItems();
            // The loop stops at the first cell whose icon has the id, so removing by index cannot
            // disturb the iteration.
            for (unsigned int i = 0; cells && i < cells->count(); ++i) {
                gui::Widget* cell = dynamic_cast<gui::Widget*>(static_cast<CCObject*>(cells->objectAtIndex(i)));
                UIItemImageView* icon = bagCellIcon(cell);
                if (!icon || icon->getUniqueId() != uniqueId) continue;
                if (event == SUET_REMOVE) {
                    list->removeItem(static_cast<int>(i));
                } else {
                    // When the notice carries no item, the template is taken from the icon.
                    const unsigned int templateId = item ? item->templateId : icon->getTemplateId();
                    setItemCount(cell, templateId);
                    // The badge of template 6 goes once the backpack holds fewer than 10; nothing
                    // here adds it back.
                    if (templateId == kBadgeStackTemplate &&
                        ItemManager::GetInstance()->GetItemCountFromBacpackByTemplateId(templateId) < kBadgeStackCount) {
                        gui::Widget* holder = gui::UIHelper::seekWidgetByName(cell, "item_img");
                        if (gui::Widget* badge = holder ? holder->getChildByName("imgN") : nullptr)
                            badge->removeFromParent();
                    }
                }
                break;
            }
        }
    }
    // Reached only when the tab's widget exists; the earlier returns skip it.
    showItemTabBadge();
}

void LayerBag::OnPropUpdate(pgs::SYNC_PROP_TYPE type, long long, long long newValue)
{
    // Only capacity changes are handled.
    if (type != pgs::SYNC_PROP_TYPE_packageCapacity) return;
    gui::ScrollView* grid = equipGrid();
    gui::Widget* label = find("bag_capacity");
    if (!grid || !label) return;
    char text[32];
    // The notice's new value is used rather than the player data, over the grid's current icon
    // count.
    std::snprintf(text, sizeof text, "%d/%d", static_cast<int>(grid->getChildrenCount()), static_cast<int>(newValue));
    setBagLabel(label, text);
}
