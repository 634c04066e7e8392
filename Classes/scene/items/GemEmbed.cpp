/*
 * Drives gem work on one owned piece of equipment through two popups. GemEmbed draws the piece and
 * its four sockets and caches each socket's value in m_sockets. OnTouchSlot reads that cache to
 * choose between opening the picker, offering to make the next socket and offering to take a gem
 * out. SelectGemForEmbed lists the bag's gems by type and level; a touched gem goes through the
 * main scene's item click router to SendGemEmbedMsg, which sends the embed request and closes the
 * picker. GemEmbed redraws only from item notices for its unique id.
 */
#include "Classes/scene/items/GemEmbed.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "Classes/TemplateData.h"
#include "Classes/TemplateData/GemTables.h"
#include "Classes/item/ItemManager.h"
#include "Classes/network/ServerLink.h"
#include "Classes/protocol/ItemMessages.h"
#include "Classes/scene/items/EquipmentEntryPoints.h"
#include "Classes/scene/items/WorkshopSupport.h"
#include "Classes/scene/hoverlayer/FuncAssemble.h"
#include "Classes/scene/hoverlayer/MainSceneHooks.h"
#include "Classes/scene/hoverlayer/PopupMessageBox.h"
#include "Classes/scene/hoverlayer/UIHelperOverlayer.h"
#include "Classes/ui_custom/CCStaticRichText.h"
#include "engine/platform/CCCommon.h"
#include "extensions/studio/GUI/System/UIHelper.h"
#include "extensions/studio/GUI/UIWidgets/ScrollWidget/UIListView.h"
#include "extensions/studio/GUI/UIWidgets/UIImageView.h"

using namespace engine;
namespace pgs = protocol::game_server;
using ItemPtr = boost::shared_ptr<pgs::ItemBase>;

namespace {
const char* const kEmbedLayout = "gem-embed.json";
const char* const kSelectLayout = "gem-select.json";
const char* const kGemCellLayout = "bag-select-item-gem.json";
// The bytes of a gem description before its bonus line.
const size_t kDescriptionSkip = 9;

std::string socketPath(unsigned int s)
{
    char path[32];
    // Socket index s from 0 to 3 maps to panels numbered from 1; for example, s = 2 gives
    // "item_Panel_03:item_img_0". These are the same paths that init registers by hand.
    std::snprintf(path, sizeof path, "item_Panel_0%u:item_img_0", s + 1);
    return path;
}

// A named descendant, without the missing-name log (for optional widgets).
gui::Widget* optionalChild(gui::Widget* root, const char* name)
{
    // A null root gives null, so chains of optional lookups need no checks in between.
    return root ? gui::UIHelper::seekWidgetByName(root, name) : nullptr;
}

void setParentShown(gui::Widget* w, bool on)
{
    // Shows or hides the row that holds the widget rather than the widget itself.
    if (w && w->getParent()) w->getParent()->setVisible(on);
}
} // namespace

// --- Entry functions ----------------------------------------------------------------------

void ShowGemEmbed(UILayerEx* owner, unsigned long long uniqueId)
{
    GemEmbed::Show(owner, uniqueId);
}

void SendGemEmbedMsg(UILayerEx::UIPopupLayer* popup, unsigned long long gemId)
{
    // Only a SelectGemForEmbed popup carries the equipment id and socket that the request needs;
    // for any other popup nothing is sent.
    SelectGemForEmbed* picker = dynamic_cast<SelectGemForEmbed*>(popup);
    if (!picker) return;
    pgs::C2S_GemEmbedEquip embed;
    embed.uniqueId = picker->getEquipmentId();
    embed.gemId = gemId;
    embed.slotIndex = picker->getSocket();
    g_SendMsg(&embed);
    // The picker closes right after sending; the GemEmbed popup underneath redraws only when the
    // item notice for the piece arrives.
    picker->close(false, false);
}

// --- GemEmbed -----------------------------------------------------------------------------

std::string GemEmbed::GemBonusText(const std::string& description, size_t skip, const std::string& split)
{
    // A description no longer than the skip has no bonus line and yields an empty string.
    if (description.size() <= skip) return std::string();
    size_t start = skip;
    // A multi-byte character cut by the skip is skipped whole.
    while (start < description.size() && (static_cast<unsigned char>(description[start]) & 0xC0) == 0x80) ++start;
    std::string rest = description.substr(start);
    // The split text is a set of characters, each one or more bytes long.
    size_t end = rest.size();
    for (size_t i = 0; i < split.size();) {
        size_t len = 1;
        const unsigned char lead = static_cast<unsigned char>(split[i]);
        // The lead byte gives the character's length: 0xF0 and above means four bytes, 0xE0 three,
        // 0xC0 two, and anything else one.
        if (lead >= 0xF0) len = 4;
        else if (lead >= 0xE0) len = 3;
        else if (lead >= 0xC0) len = 2;
        // A lead byte near the end of split is cut to the bytes that remain, so substr never
        // reaches past it.
        len = std::min(len, split.size() - i);
        const size_t at = rest.find(split.substr(i, len));
        if (at != std::string::npos) end = std::min(end, at);
        i += len;
    }
    // The text ends at the earliest occurrence of any split character, or runs to the end when
    // none occurs or split is empty. Example: description "Gem: ATK+50, lasting" with skip 5 and
    // split "," gives rest "ATK+50, lasting", a comma at 6, and the result "ATK+50".
    return rest.substr(0, end);
}

void GemEmbed::Show(UILayerEx* owner, unsigned long long uniqueId)
{
    GemEmbed* popup = new GemEmbed();
    // A failed init deletes the popup directly; after doModle, release gives up the reference that
    // new created.
    if (!popup->init(uniqueId)) {
        delete popup;
        return;
    }
    popup->doModle(owner);
    popup->release();
}

bool GemEmbed::init(unsigned long long uniqueId)
{
    if (!UIPopupLayer::init()) return false;
    if (!initRootWidget(kEmbedLayout, true)) {
        CCLog("gem popup not shown: the layout \"%s\" could not be loaded", kEmbedLayout);
        return false;
    }
    if (gui::Widget* help = seekWidgetByName("btn_help").get()) help->setTag(5);
    m_wornByHero = false;
    m_changed = false;
    m_uniqueId = uniqueId;
    // The four socket values start cleared, and updateDetail below fills them from the item's
    // jewel properties.
    std::fill(std::begin(m_sockets), std::end(m_sockets), 0u);
    workshop::Place place = workshop::kInBag;
    ItemPtr item = workshop::findOwnedItem(uniqueId, &place);
    if (!item) {
        CCLog("gem popup not shown: item %llu is neither in the bag nor worn", uniqueId);
        return false;
    }
    m_wornByHero = place == workshop::kWornByHero;
    updateDetail(item);
    // Tags 1 to 4 let OnTouchSlot turn a touched widget back into a socket index.
    for (unsigned int s = 0; s < 4; ++s)
        if (gui::Widget* w = seekWidgetByName(socketPath(s).c_str()).get()) w->setTag(static_cast<int>(s + 1));
    addButtonHandler("btn_close", static_cast<SEL_WidgetHandler>(&GemEmbed::Onbtn_close));
    addButtonHandler("btn_do", static_cast<SEL_WidgetHandler>(&GemEmbed::Onbtn_do));
    addButtonHandler("btn_help", static_cast<SEL_WidgetHandler>(&GemEmbed::Onbtn_help));
    for (const char* path : {"item_Panel_01:item_img_0", "item_Panel_02:item_img_0", "item_Panel_03:item_img_0",
                             "item_Panel_04:item_img_0"})
        addButtonHandler(path, static_cast<SEL_WidgetHandler>(&GemEmbed::OnTouchSlot));
    OutClickClose();
    return true;
}

void GemEmbed::updateDetail(const ItemPtr& item)
{
    pgs::ItemEquipment* e = dynamic_cast<pgs::ItemEquipment*>(item.get());
    // Anything other than equipment draws nothing and leaves m_sockets as they were.
    if (!e) return;
    const ItemDataStruct* row = TemplateData::Instance()->GetItemData(e->templateId);
    const ccColor3B colour = e->getColor();
    if (gui::Widget* title = seekWidgetByName("Label_53").get()) {
        const unsigned int level = row ? row->level : 0;
        const char* name = row ? row->name.text() : "";
        char text[256];
        // Example: template level 30 and enhancement 2 give "Lv30 <name> +2"; enhancement 0 drops
        // the suffix. A missing template row shows level 0 and an empty name.
        if (e->m_enhancedLevel == 0)
            std::snprintf(text, sizeof text, "Lv%u %s", level, name);
        else
            std::snprintf(text, sizeof text, "Lv%u %s +%u", level, name, e->m_enhancedLevel);
        workshop::setLabel(title, text);
        title->setColor(colour);
    }
    if (gui::Widget* holder = seekWidgetByName("item_img_main:item").get()) {
        // The main icon is rebuilt on every redraw, so earlier icons never pile up.
        holder->removeAllChildren();
        holder->setVisible(true);
        if (UIItemImageView* icon = UIItemImageView::create(item, workshop::kTltNull, 0)) holder->addChild(icon);
        if (auto* frame = dynamic_cast<CCRGBAProtocol*>(holder->getParent())) frame->setColor(colour);
    }

    const std::string split = StringTableText("SD_SPLIT_POINT");
    unsigned int filled = 0;
    for (unsigned int s = 0; s < 4; ++s) {
        const uint32_t value = e->m_jewelProperty[s];
        // The value is cached before the widget lookup, so OnTouchSlot sees every socket's value
        // even when that socket's widget is missing.
        m_sockets[s] = value;
        gui::Widget* socket = seekWidgetByName(socketPath(s).c_str()).get();
        if (!socket) continue;
        // The gem image and the no-socket mark start hidden on each pass; only the branch below
        // that matches the socket's state shows one of them.
        gui::Widget* gemImage = optionalChild(socket, "item");
        if (gemImage) {
            gemImage->setVisible(false);
            gemImage->removeAllChildren();
        }
        gui::Widget* noSocket = optionalChild(socket, "Image_noSock");
        if (noSocket) noSocket->setVisible(false);
        gui::Widget* panel = dynamic_cast<gui::Widget*>(socket->getParent());
        gui::Widget* name = optionalChild(panel, "ug_name");
        gui::Widget* bonus = optionalChild(panel, "lbl_add");
        // The two sentinel values are never looked up as templates.
        const ItemDataStruct* gem = value != kSocketEmpty && value != kSocketNotMade
                                        ? TemplateData::Instance()->GetItemData(value)
                                        : nullptr;
        if (value == kSocketNotMade) {
            if (noSocket) noSocket->setVisible(true);
            workshop::setLabel(name, StringTableText("SD_EMBED_TIP"));
            workshop::setLabel(bonus, " ");
            setParentShown(bonus, false);
        } else if (gem) {
            if (gemImage) {
                gemImage->setVisible(true);
                if (UIItemImageView* icon = UIItemImageView::create(gem, workshop::kTltNull, 4, 1))
                    gemImage->addChild(icon);
            }
            workshop::setLabel(name, gem->name.text());
            workshop::setLabel(bonus, GemBonusText(gem->itemDescription.text(), kDescriptionSkip, split));
            setParentShown(name, true);
            setParentShown(bonus, true);
            // filled counts only sockets whose gem the item table knows.
            ++filled;
        } else {
            // An empty socket, or a gem the item table does not know.
            workshop::setLabel(name, " ");
            workshop::setLabel(bonus, " ");
            setParentShown(name, false);
            setParentShown(bonus, false);
        }
    }
    // The embed-all button is usable only while at least one socket holds a known gem.
    if (gui::Widget* all = seekWidgetByName("btn_do").get()) all->setEnabled(filled > 0);

    // The set bonus the gems give now, and what the next one needs.
    std::string tip;
    const uint32_t level = e->GetGemLv();
    // A gem level of 0 has no current bonus line; instead, the next level's requirement gets its
    // own line before the next bonus.
    if (level != 0) {
        if (const SGemEquipConfig* now = SGemEquipConfig::GetConfig(level))
            tip += workshop::format("SD_GEM_EQUIP", {now->tip.text()}) + "\n";
    }
    if (const SGemEquipConfig* next = SGemEquipConfig::GetNextConfig(level)) {
        if (level == 0) tip += workshop::format("SD_GEM_EQUIPNEXT2", {next->level}) + "\n";
        tip += workshop::format("SD_GEM_EQUIPNEXT1", {next->tip.text(), next->level});
    }
    const std::string markup = "<s=20>" + tip + "\n</>";
    UIStaticRichText* label = dynamic_cast<UIStaticRichText*>(optionalChild(GetRootWidget(), "lbl_activetip"));
    // The rich text label is made once and named lbl_activetip, so later redraws find it by name
    // and only replace its text.
    if (!label && GetRootWidget()) {
        label = UIStaticRichText::createWithString("", 400, 5);
        if (label) {
            label->setAnchorPoint(CCPoint(0, 0));
            label->setName("lbl_activetip");
            label->setPosition(CCPoint(160, 260));
            GetRootWidget()->addChild(label, 999);
        }
    }
    if (label) label->setText(markup.c_str());
}

void GemEmbed::OnTouchSlot(gui::Widget* widget)
{
    // Ignores widgets that carry none of the socket tags set in init.
    if (!widget || widget->getTag() < 1 || widget->getTag() > 4) return;
    const unsigned int s = static_cast<unsigned int>(widget->getTag() - 1);
    const uint32_t value = m_sockets[s];
    if (value == kSocketEmpty) {
        // The picker keeps this piece's id and the socket index for SendGemEmbedMsg.
        SelectGemForEmbed::Show(GetRootLayer(), m_uniqueId, s);
    } else if (value == kSocketNotMade) {
        // Sockets are made in order, whichever unmade one was touched.
        unsigned int made = 0;
        // made counts the sockets already made. Example: sockets holding gem, empty, not made, not
        // made give made = 2, so touching either of the last two offers SD_EMBED_TIP_2, and its OK
        // calls OnOpenSlot2.
        for (uint32_t v : m_sockets) made += v != kSocketNotMade ? 1 : 0;
        static const SEL_CallFunc makers[4] = {
            static_cast<SEL_CallFunc>(&GemEmbed::OnOpenSlot0), static_cast<SEL_CallFunc>(&GemEmbed::OnOpenSlot1),
            static_cast<SEL_CallFunc>(&GemEmbed::OnOpenSlot2), static_cast<SEL_CallFunc>(&GemEmbed::OnOpenSlot3)};
        // The touched socket is not made, so made is at most 3; the check keeps the makers index
        // in range.
        if (made > 3) return;
        char key[32];
        std::snprintf(key, sizeof key, "SD_EMBED_TIP_%u", made);
        ShowMessage(StringTableText(key), this, makers[made], MBT_OKCANCEL);
    } else if (const ItemDataStruct* gem = TemplateData::Instance()->GetItemData(value)) {
        // The socket index travels in a CCUint64 to OnUnembed when the custom button is chosen; a
        // gem unknown to the item table offers nothing.
        ShowMessage(gem->itemDescription.text(), StringTableText("SD_UNEMBED"), this,
                    static_cast<SEL_CallFuncO>(&GemEmbed::OnUnembed), MBT_CANCELCUSTOM, CCUint64::create(s));
    }
}

void GemEmbed::makeSlot(uint32_t socket)
{
    pgs::C2S_MakeSlotEquip make;
    make.uniqueId = m_uniqueId;
    // The popup shows the new socket only once the item notice for the piece arrives.
    make.slotIndex = socket;
    g_SendMsg(&make);
}

void GemEmbed::OnOpenSlot0()
{
    makeSlot(0);
}

void GemEmbed::OnOpenSlot1()
{
    makeSlot(1);
}

void GemEmbed::OnOpenSlot2()
{
    makeSlot(2);
}

void GemEmbed::OnOpenSlot3()
{
    makeSlot(3);
}

void GemEmbed::OnUnembed(CCObject* socket)
{
    CCUint64* box = dynamic_cast<CCUint64*>(socket);
    // A missing box or a socket number above 3 is refused before any request goes out.
    if (!box || box->getValue() > 3) {
        CCLog("gem popup: a take-out answer without a socket number; nothing sent");
        return;
    }
    pgs::C2S_GemEmbedEquip out;
    out.uniqueId = m_uniqueId;
    out.gemId = ~0ull;
    out.slotIndex = static_cast<uint32_t>(box->getValue());
    g_SendMsg(&out);
}

void GemEmbed::Onbtn_do(gui::Widget*)
{
    // This is the only place m_changed is set in this popup, so only this button makes onClose ask
    // for the hero refresh.
    m_changed = true;
    pgs::C2S_GemEmbedEquip all;
    all.uniqueId = m_uniqueId;
    all.gemId = 0;
    all.slotIndex = 0xFFFFFFFFu;
    g_SendMsg(&all);
}

void GemEmbed::Onbtn_close(gui::Widget*)
{
    close(false, false);
}

void GemEmbed::Onbtn_help(gui::Widget*) {}

void GemEmbed::OnSelfClicked(CCObject* sender, gui::TouchEventType event)
{
    UIPopupLayer::OnSelfClicked(sender, event);
}

void GemEmbed::onClose()
{
    if (m_wornByHero && m_changed) workshop::sendRefreshHeroAttributes();
}

void GemEmbed::OnItemUpdate(SYNC_UPDATE_EVENT_TYPE event, pgs::PACKAGE_TYPE, unsigned long long uid, ItemPtr& item,
                            ItemPtr&)
{
    if (!GetRootLayer() || uid != m_uniqueId) return;
    // updateDetail also refreshes m_sockets, so later socket touches act on the new state.
    if (event == SUET_UPDATE)
        updateDetail(item);
    else if (event == SUET_REMOVE)
        close(false, false);
}

// --- SelectGemForEmbed --------------------------------------------------------------------

void SelectGemForEmbed::Show(UILayerEx* owner, unsigned long long equipmentId, unsigned int socket)
{
    SelectGemForEmbed* popup = new SelectGemForEmbed();
    if (!popup->init(equipmentId, socket)) {
        delete popup;
        return;
    }
    popup->doModle(owner);
    popup->release();
}

bool SelectGemForEmbed::init(unsigned long long equipmentId, unsigned int socket)
{
    if (!UIPopupLayer::init()) return false;
    if (!initRootWidget(kSelectLayout, true)) {
        CCLog("gem picker not shown: the layout \"%s\" could not be loaded", kSelectLayout);
        return false;
    }
    // Kept for SendGemEmbedMsg, which reads them back through getEquipmentId and getSocket.
    m_equipmentId = equipmentId;
    m_socket = socket;
    // -1 lists every gem type; it is the same value the btnall filter carries.
    ShowGemByType(-1);
    if (gui::Widget* message = seekWidgetByName("lbl_message").get()) message->setVisible(false);
    addButtonHandler("btn_close", static_cast<SEL_WidgetHandler>(&SelectGemForEmbed::Onbtn_close));
    OutClickClose();
    const struct {
        const char* name;
        int type;
    } filters[] = {{"btnall", -1}, {"btnred", 1}, {"btngreen", 2}, {"btnblue", 3}, {"btnyrellow", 4}};
    for (const auto& f : filters) {
        gui::Widget* button = seekWidgetByName(f.name).get();
        if (!button) continue;
        // The tag holds the gem type that the button filters by, read back in OnBtnGemTypeClick.
        button->setTag(f.type);
        FuncAssemble::singleton()->RegTouchEvent(
            button, this, static_cast<FuncAssemble::SEL_Touch>(&SelectGemForEmbed::OnBtnGemTypeClick));
    }
    return true;
}

void SelectGemForEmbed::ShowGemByType(int type)
{
    gui::ListView* list = dynamic_cast<gui::ListView*>(seekWidgetByName("item_list").get());
    if (!list) return;
    // Cleared first, so switching filters replaces the list rather than adding to it.
    list->removeAllItems();
    ItemManager* store = ItemManager::GetInstance();
    std::vector<uint64_t> gems;
    for (uint64_t uid : store->GetMiscList()) {
        ItemPtr item = store->GetMiscItem(uid);
        // Only misc items with a gem config are listed; a type of -1 skips the type filter.
        const SGemConfig* gem = item ? SGemConfig::GetConfig(item->templateId) : nullptr;
        if (!gem) continue;
        if (type != -1 && gem->type != static_cast<unsigned int>(type)) continue;
        gems.push_back(uid);
    }
    // Higher levels first; equal levels keep the bag's order.
    std::stable_sort(gems.begin(), gems.end(), [store](uint64_t a, uint64_t b) {
        // Each uid here already had an item and a gem config found above, which this comparator
        // dereferences without checking.
        return SGemConfig::GetConfig(store->GetMiscItem(a)->templateId)->level >
               SGemConfig::GetConfig(store->GetMiscItem(b)->templateId)->level;
    });
    // Loaded once per listing and cloned for each cell.
    gui::Widget* cellLayout = FuncAssemble::singleton()->LoadWidgetFromJsonFile(kGemCellLayout);
    if (!cellLayout) {
        CCLog("gem picker: the layout \"%s\" could not be loaded; the list stays empty", kGemCellLayout);
        return;
    }
    for (uint64_t uid : gems) {
        ItemPtr item = store->GetMiscItem(uid);
        const ItemDataStruct* row = TemplateData::Instance()->GetItemData(item->templateId);
        // A gem missing from the item table gets no cell.
        if (!row) continue;
        gui::Widget* cell = cellLayout->clone();
        if (!cell) continue;
        if (gui::Widget* holder = UIHelperOverlayer::seekWidgetByName(cell, "item_img").get())
            if (gui::Widget* icon = MakeGemIcon(item)) holder->addChild(icon);
        workshop::setLabel(UIHelperOverlayer::seekWidgetByName(cell, "labname").get(), row->name.text());
        workshop::setLabel(UIHelperOverlayer::seekWidgetByName(cell, "labnum").get(),
                           workshop::format("SD02_GEM_NOW_HAVE", {store->GetItemCountFromBacpackByTemplateId(item->templateId)}));
        workshop::setLabel(UIHelperOverlayer::seekWidgetByName(cell, "labtip").get(), row->itemDescription.text());
        cell->setTouchEnabled(true);
        // The cell itself takes the touch; OnItemWidgetClick then finds the icon inside it.
        FuncAssemble::singleton()->RegTouchEvent(
            cell, this, static_cast<FuncAssemble::SEL_Touch>(&SelectGemForEmbed::OnItemWidgetClick));
        list->pushBackCustomItem(cell);
    }
}

gui::Widget* SelectGemForEmbed::MakeGemIcon(const ItemPtr& item)
{
    UIItemImageView* icon = UIItemImageView::create(item, workshop::kTltEmbedSelect, 2);
    if (!icon) return nullptr;
    // OnItemWidgetClick finds the icon by this name under item_img.
    icon->setName("itemView");
    icon->setScale(0.8f);
    return icon;
}

void SelectGemForEmbed::OnBtnGemTypeClick(CCObject* sender, gui::TouchEventType event)
{
    if (event != gui::TOUCH_EVENT_ENDED) return;
    // The button's tag is the gem type set in init, with -1 meaning all types.
    if (gui::Widget* button = dynamic_cast<gui::Widget*>(sender)) ShowGemByType(button->getTag());
}

void SelectGemForEmbed::OnItemWidgetClick(CCObject* sender, gui::TouchEventType event)
{
    if (event != gui::TOUCH_EVENT_ENDED) return;
    gui::Widget* cell = dynamic_cast<gui::Widget*>(sender);
    // A cell without its icon, for example when MakeGemIcon failed, does nothing.
    gui::Widget* icon = cell ? UIHelperOverlayer::seekWidgetByName(cell, "item_img:itemView").get() : nullptr;
    if (!icon) return;
    // The main scene's item click router decides what the touch does; for
    // a gem of this picker it calls SendGemEmbedMsg.
    const mainscene::TouchHandler router = mainscene::ItemIconClickHandler();
    if (router.target && router.handler)
        (router.target->*router.handler)(icon, gui::TOUCH_EVENT_ENDED);
    else
        CCLog("gem picker: no item click router in this scene; the gem is not embedded");
}

void SelectGemForEmbed::Onbtn_close(gui::Widget*)
{
    close(false, false);
}

void SelectGemForEmbed::OnSelfClicked(CCObject* sender, gui::TouchEventType event)
{
    UIPopupLayer::OnSelfClicked(sender, event);
}
