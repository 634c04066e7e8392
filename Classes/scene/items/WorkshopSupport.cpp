/*
 * Gives the workshop popups their shared helpers: locating an owned item and its place, formatting
 * string-table texts, filling labels, laying out an item detail that scrolls when too tall, and
 * sending the refresh requests for the hero and for a mercenary. Each function works alone and
 * keeps no state between calls.
 */
#include "Classes/scene/items/WorkshopSupport.h"

#include "Classes/DPlayerData.h"
#include "Classes/TemplateData.h"
#include "Classes/item/ItemManager.h"
#include "Classes/network/ServerLink.h"
#include "Classes/protocol/AccountMessages.h"
#include "Classes/protocol/ItemMessages.h"
#include "Classes/scene/main/SceneMain.h"
#include "Classes/ui_custom/CCStaticRichText.h"
#include "engine/platform/CCCommon.h"
#include "extensions/studio/GUI/UIWidgets/ScrollWidget/UIScrollView.h"
#include "extensions/studio/GUI/UIWidgets/UILabel.h"
#include "extensions/studio/GUI/UIWidgets/UILabelBMFont.h"

namespace pgs = protocol::game_server;

namespace workshop {

// place must not be null; it is written only when the item is found, so a miss leaves the caller's
// default in it.
pgs::ItemPtr findOwnedItem(uint64_t uniqueId, Place* place)
{
    if (pgs::ItemPtr item = ItemManager::GetInstance()->GetItem(uniqueId)) {
        *place = kInBag;
        return item;
    }
    if (pgs::ItemPtr item = DPlayerData::GetInstance()->GetEquipment(uniqueId)) {
        *place = kWornByHero;
        return item;
    }
    if (pgs::ItemPtr item = DPlayerData::GetInstance()->GetMercenaryEquipment(uniqueId)) {
        *place = kWornByMercenary;
        return item;
    }
    return pgs::ItemPtr();
}

std::string format(const char* key, std::initializer_list<FmtArg> args)
{
    return safeFormat(StringTableText(key), args);
}

void showDetail(const protocol::game_server::ItemPtr& item, engine::gui::Widget* panel,
                engine::gui::Widget* typeWidget, engine::gui::ImageView* iconHolder, int skip, TipsLayerType kind)
{
    // The panel's size is taken before the detail is drawn, because it is the room the detail must
    // fit.
    const engine::CCSize room = panel ? panel->getSize() : engine::CCSize();
    // The panel keeps its room: the detail drawn in it, its only child,
    // scrolls instead when taller.
    UIItemImageView::MakeItemDetail(item, panel, typeWidget, iconHolder, skip, kind, -8, false);
    if (!panel) return;
    engine::CCArray* children = panel->getChildren();
    // Only a panel whose single child is a UIStaticRichText is handled; any other result is left
    // as drawn.
    auto* text = children && children->count() == 1 ? dynamic_cast<UIStaticRichText*>(children->lastObject()) : nullptr;
    if (!text) return;
    const engine::CCSize textSize = text->getSize();
    const float margin = 8;
    // The needed height is the text plus 8 above and 8 below: text 300 needs 316, so a panel of
    // 250 gets a scroll view and a panel of 320 is left alone.
    const float height = textSize.height + 2 * margin;
    if (height <= room.height) return;
    engine::gui::ScrollView* scroll = engine::gui::ScrollView::create();
    if (!scroll) {
        engine::CCLog("item detail of %.0f points in a panel of %.0f: no scroll view could be made, the detail "
                      "runs past the panel",
                      static_cast<double>(textSize.height), static_cast<double>(room.height));
        return;
    }
    scroll->setSize(room);
    scroll->setDirection(engine::gui::SCROLLVIEW_DIR_VERTICAL);
    scroll->setInertiaScrollEnabled(true);
    scroll->setInnerContainerSize(engine::CCSize(room.width, height));
    // The retain keeps the text alive while removeChild with cleanup detaches it from the panel,
    // until the scroll view holds it.
    text->retain();
    panel->removeChild(text, true);
    // The text keeps its x and is centred 8 below the top of the inner container: 316 - 8 - 150 =
    // 158 for text 300.
    text->setPosition(engine::CCPoint(text->getPosition().x, height - margin - textSize.height / 2));
    scroll->addChild(text);
    text->release();
    panel->addChild(scroll);
    // The view starts scrolled to the top so the first lines of the detail show.
    scroll->jumpToTop();
}

void setLabel(engine::gui::Widget* widget, const std::string& text)
{
    if (auto* label = dynamic_cast<engine::gui::Label*>(widget))
        label->setText(text);
    else if (auto* bm = dynamic_cast<engine::gui::LabelBMFont*>(widget))
        bm->setText(text.c_str());
}

std::string captionPrefix(engine::gui::Widget* label, size_t bytes)
{
    std::string caption;
    // A widget that is neither label kind gives an empty caption.
    if (auto* l = dynamic_cast<engine::gui::Label*>(label))
        caption = l->getStringValue();
    else if (auto* bm = dynamic_cast<engine::gui::LabelBMFont*>(label))
        caption = bm->getStringValue();
    return utf8Prefix(caption, bytes);
}

void sendRefreshHeroAttributes()
{
    pgs::C2S_RefreshEquipProperty refresh;
    refresh.uniqueId = 0;
    g_SendMsg(&refresh);
}

} // namespace workshop

namespace workshop {

void sendMercenaryRefresh(unsigned int mercenaryId)
{
    // Without a main scene nothing is sent, and the log records the skipped mercenary id.
    if (SceneMain* scene = SceneMain::sharedSceneMain())
        scene->SendSpeiclMsg(1, mercenaryId);
    else
        engine::CCLog("no main scene: the attribute refresh of mercenary %u is not asked for", mercenaryId);
}

} // namespace workshop
