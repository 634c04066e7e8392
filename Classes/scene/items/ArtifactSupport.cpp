/*
 * Implements the item slots, experience and price helpers used by the artifact popups, and the
 * Picker base class. A slot is found by name in a popup: slotImage finds the image, fillSlot
 * rebuilds that image's only child as an icon named "itemView" (which slotIcon looks up), and the
 * image's parent is the frame whose colour follows the item. The arithmetic helpers stop at the
 * largest 64-bit or 32-bit value instead of wrapping. A Picker runs initPicker before cells are
 * added with addCell. Touching a cell flips its check box, and Onbtn_close gathers the ticked ids
 * for the subclass's handOver.
 */
#include "Classes/scene/items/ArtifactSupport.h"

#include <limits>

#include "Classes/DPlayerData.h"
#include "Classes/TemplateData.h"
#include "Classes/scene/hoverlayer/FuncAssemble.h"
#include "Classes/scene/hoverlayer/UIUtility.h"
#include "engine/platform/CCCommon.h"
#include "extensions/studio/GUI/System/UIHelper.h"
#include "extensions/studio/GUI/UIWidgets/UIImageView.h"

using namespace engine;
namespace pgs = protocol::game_server;

namespace artifact {

namespace {
// The ceiling for the saturating helpers below; kMax - b and kMax / a are the bounds they test
// against.
const uint64_t kMax = std::numeric_limits<uint64_t>::max();
const ccColor3B kWhite = {255, 255, 255};

// The frame is the image's parent, so the frame is coloured rather than the image. A null item, or
// a parent that is not a widget, gives null.
gui::Widget* frameOf(gui::Widget* item)
{
    return item ? dynamic_cast<gui::Widget*>(item->getParent()) : nullptr;
}
} // namespace

gui::ImageView* slotImage(UILayerEx::UIPopupLayer* popup, const char* name)
{
    return popup ? dynamic_cast<gui::ImageView*>(popup->seekWidgetByName(name).get()) : nullptr;
}

UIItemImageView* slotIcon(UILayerEx::UIPopupLayer* popup, const char* name)
{
    gui::ImageView* image = slotImage(popup, name);
    // Only finds icons that fillSlot added, because fillSlot names them "itemView"; any other
    // child is ignored.
    return image ? dynamic_cast<UIItemImageView*>(image->getChildByName("itemView")) : nullptr;
}

pgs::ItemEquipment* asEquipment(const pgs::ItemPtr& item)
{
    return dynamic_cast<pgs::ItemEquipment*>(item.get());
}

void fillSlot(UILayerEx::UIPopupLayer* popup, const char* name, const pgs::ItemPtr& item)
{
    gui::ImageView* image = slotImage(popup, name);
    if (!image) return;
    // The old icon is cleared first, so refilling a slot never stacks two icons, and a failed fill
    // leaves the slot empty.
    image->removeAllChildren();
    gui::Widget* frame = frameOf(image);
    pgs::ItemEquipment* equipment = asEquipment(item);
    // Only equipment gets an icon. A null item or a non-equipment item takes the empty branch, and
    // so does a create that returns null.
    UIItemImageView* icon = equipment ? UIItemImageView::create(item, 0, 0) : nullptr;
    if (!icon) {
        image->setVisible(false);
        if (frame) frame->setColor(kWhite);
        return;
    }
    icon->setName("itemView");
    image->addChild(icon);
    image->setVisible(true);
    // equipment is non-null here, because icon was only created when it was.
    if (frame) frame->setColor(equipment->getColor());
}

void emptySlot(UILayerEx::UIPopupLayer* popup, const char* name)
{
    gui::ImageView* image = slotImage(popup, name);
    if (!image) return;
    image->removeAllChildren();
    if (gui::Widget* frame = frameOf(image)) frame->setColor(kWhite);
}

uint32_t highestLevel(const std::vector<uint32_t>& perLevel)
{
    // Levels are indices into perLevel, so a list of 5 entries gives a highest level of 4.
    return perLevel.empty() ? 0 : static_cast<uint32_t>(perLevel.size() - 1);
}

int levelPercent(const std::vector<uint32_t>& perLevel, uint32_t level, uint32_t rest)
{
    if (level >= perLevel.size() || perLevel[level] == 0) return 0;
    // Widened to 64 bits so that rest * 100 cannot wrap. For example, perLevel[level] = 200 with
    // rest = 50 gives 25, while rest = 300 gives 150, which is held at 100 below.
    const uint64_t p = static_cast<uint64_t>(rest) * 100 / perLevel[level];
    return p > 100 ? 100 : static_cast<int>(p);
}

uint32_t secondSpecialValue(uint32_t equipType)
{
    const std::vector<uint32_t>& values = DPlayerData::GetInstance()->m_sq2evalue;
    // A type past the end of the list gives 0 instead of reading beyond the values.
    return equipType < values.size() ? values[equipType] : 0;
}

uint64_t mulSat(uint64_t a, uint64_t b)
{
    // a == 0 is tested first, so the division never divides by zero. For example, with a = 2^33
    // and b = 2^32, kMax / a is below 2^31, so the product is held at kMax.
    if (a != 0 && b > kMax / a) return kMax;
    return a * b;
}

uint64_t addSat(uint64_t a, uint64_t b)
{
    // kMax - b cannot underflow, so the test itself never wraps; for example, a = kMax - 1 and b =
    // 2 give kMax.
    return a > kMax - b ? kMax : a + b;
}

uint64_t timesPowerOfTwo(uint64_t a, uint32_t n)
{
    // Zero stays zero even when n >= 64, where the clamp below would otherwise give kMax.
    if (a == 0) return 0;
    // Shifting a 64-bit value by 64 or more is undefined in C++, so such an n is held at kMax
    // before any shift happens.
    if (n >= 64) return kMax;
    return mulSat(a, uint64_t(1) << n);
}

unsigned int shownPrice(uint64_t price)
{
    const uint64_t most = std::numeric_limits<unsigned int>::max();
    return static_cast<unsigned int>(price > most ? most : price);
}

// --- Picker ---------------------------------------------------------------------------------

bool Picker::initPicker()
{
    if (!UIPopupLayer::init()) return false;
    if (!initRootWidget("bag-select.json", true)) {
        CCLog("picker not shown: the layout \"bag-select.json\" could not be loaded");
        return false;
    }
    // m_list stays null when the layout has no "equip_list" list view; addCell and Onbtn_close
    // then find no cells.
    m_list = dynamic_cast<gui::ListView*>(seekWidgetByName("equip_list").get());
    if (m_list) {
        m_list->setDirection(gui::SCROLLVIEW_DIR_VERTICAL);
        m_list->removeAllItems();
        m_list->addEventListenerListView(this, listvieweventselector(Picker::OnListViewEvent));
    }
    addButtonHandler("btn_close", static_cast<SEL_WidgetHandler>(&Picker::Onbtn_close));
    // Touches go to the layer itself, which RegTouchEvent routes to OnSelfClicked, instead of
    // being taken by the root widget.
    if (GetRootWidget()) GetRootWidget()->setTouchEnabled(false);
    setTouchEnabled(true);
    FuncAssemble::singleton()->RegTouchEvent(this, this, static_cast<FuncAssemble::SEL_Touch>(&Picker::OnSelfClicked));
    return true;
}

void Picker::dropHeader()
{
    gui::Widget* head = seekWidgetByName("pnl_head").get();
    if (!head) return;
    head->setVisible(false);
    const float h = head->getSize().height;
    // The head's height is added to both the body and the list so they fill the space it leaves;
    // either one is skipped if it is not found.
    for (const char* name : {"pnl_body", "equip_list"})
        if (gui::Widget* w = seekWidgetByName(name).get()) w->setSize(CCSize(w->getSize().width, w->getSize().height + h));
}

gui::CheckBox* Picker::addCell(const pgs::ItemPtr& item, TipsLayerType kind, bool atTop)
{
    if (!m_list || !item) return nullptr;
    gui::Widget* cell = UIItemImageView::createDetail(item, kind, 0);
    if (!cell) return nullptr;
    cell->setTouchEnabled(true);
    // Inserting at index 0 puts this cell first; otherwise cells keep the order in which they were
    // added.
    if (atTop)
        m_list->insertCustomItem(cell, 0);
    else
        m_list->pushBackCustomItem(cell);
    gui::CheckBox* box = dynamic_cast<gui::CheckBox*>(gui::UIHelper::seekWidgetByName(cell, "chk_box"));
    // The cell takes the touch and flips the box (OnListViewEvent).
    if (box) box->setTouchEnabled(false);
    return box;
}

void Picker::OnListViewEvent(CCObject* sender, gui::ListViewEventType event)
{
    if (event != gui::LISTVIEW_ONSELECTEDITEM) return;
    gui::ListView* list = dynamic_cast<gui::ListView*>(sender);
    // A selection that ends a drag, or that arrives while the list is held, does not flip the box.
    if (!list || CheckScrollViewIsPressed(list)) return;
    const int index = list->getCurSelectedIndex();
    gui::Widget* cell = index >= 0 ? list->getItem(static_cast<unsigned int>(index)) : nullptr;
    gui::CheckBox* box =
        cell ? dynamic_cast<gui::CheckBox*>(gui::UIHelper::seekWidgetByName(cell, "chk_box")) : nullptr;
    // A disabled box stays as it is; any other box flips and fires its listener, just as a tap
    // would.
    if (box && box->isEnabled()) SetCheckBoxStateAndRiseEvent(box, !box->getSelectedState());
}

void Picker::Onbtn_close(gui::Widget* widget)
{
    // Ids are collected in list order, which is the order handOver receives them in.
    std::vector<uint64_t> ticked;
    CCArray* cells = m_list ? m_list->getItems() : nullptr;
    for (unsigned int i = 0; cells && i < cells->count(); ++i) {
        gui::Widget* cell = dynamic_cast<gui::Widget*>(cells->objectAtIndex(i));
        gui::CheckBox* box =
            cell ? dynamic_cast<gui::CheckBox*>(gui::UIHelper::seekWidgetByName(cell, "chk_box")) : nullptr;
        if (!box || !box->getSelectedState()) continue;
        gui::Widget* image = gui::UIHelper::seekWidgetByName(cell, "item_img");
        UIItemImageView* icon = image ? dynamic_cast<UIItemImageView*>(image->getChildByName("itemView")) : nullptr;
        // Returning here skips handOver and close, so ids already gathered are dropped and the
        // picker stays open.
        if (!icon) {
            CCLog("picker: a chosen cell has no item icon; nothing is handed over");
            return;
        }
        ticked.push_back(icon->getUniqueId());
    }
    handOver(ticked);
    // OnSelfClicked passes null, so it decides on closing by itself.
    if (widget) close(false, false);
}

void Picker::OnSelfClicked(CCObject*, gui::TouchEventType event)
{
    // Every touch event on the dim area, not only the end of a touch, hands the ticked ids over,
    // so handOver can run several times during one touch.
    Onbtn_close(nullptr);
    if (event == gui::TOUCH_EVENT_ENDED) close(false, false);
}

} // namespace artifact
