/*
 * Builds award icons and captions. addIcon picks the icon by type (0 gold, 1 crystals, otherwise
 * an item template from the item table) and returns the item row. Both public functions then build
 * the caption from the type and that row. Gold, crystals and non-equipment items (itemClass other
 * than 0) get a sprite set in a frame under kAwardFrameTag. Equipment (itemClass 0) gets an item
 * icon fed a built equipment record. LoadAwardImageEx also reads the player's holdings and clamps
 * them to int before formatting.
 */
#include "Classes/scene/activities/AwardImage.h"

#include <climits>

#include <boost/make_shared.hpp>

#include "Classes/CPSprite.h"
#include "Classes/DPlayerData.h"
#include "Classes/TemplateData.h"
#include "Classes/TemplateData/ItemDataManager.h"
#include "Classes/item/ItemBase.h"
#include "Classes/item/ItemManager.h"
#include "Classes/item/UIItemImageView.h"
#include "Classes/scene/TaggedNodes.h"
#include "Classes/utility/TextFormat.h"
#include "engine/platform/CCCommon.h"
#include "extensions/studio/GUI/UIWidgets/UIImageView.h"

using namespace engine;
namespace pgs = protocol::game_server;

namespace {

constexpr TipsLayerType kTipsActivity = 10;

// The frame "equip_frame_01.png" at 0.8 holding the picture at its centre,
// added to the view; nothing when either sprite frame is missing.
void addFramedIcon(gui::ImageView* view, const char* picture)
{
    if (!view || !picture) return;
    CPSprite* content = CPSprite::createWithSpriteFrameName(picture);
    if (!content) return;
    CPSprite* frame = CPSprite::createWithSpriteFrameName("equip_frame_01.png");
    if (!frame) return;
    // The picture is centred in the frame's unscaled size because a child is placed in its
    // parent's local space.
    frame->setScale(0.8f);
    const CCSize size = frame->getContentSize();
    content->setPosition(CCPoint(size.width / 2, size.height / 2));
    frame->addChild(content);
    tagged::add(view, frame, 1, kAwardFrameTag);
}

// A piece of equipment's icon with its stars and special marks; left out
// when the icon cannot be made.
void addEquipmentIcon(gui::ImageView* view, const ItemDataStruct* row, int value, int parm)
{
    UIItemImageView* icon = UIItemImageView::create(row, kTipsActivity, 4, 1);
    if (!icon) {
        CCLog("LoadAwardImage: no icon for the equipment %d; the award shows none", value);
        return;
    }
    boost::shared_ptr<pgs::ItemEquipment> item = boost::make_shared<pgs::ItemEquipment>();
    item->templateId = static_cast<uint32_t>(value);
    item->uniqueId = 0;
    item->m_enhancedLevel = 0;
    item->m_randomPropertyCount = 4;
    // For example, parm 307 gives 3 stars and mark 7, which sets both special flags. 305 sets only
    // the first, 206 only the second, and a parm of 0 or less gives no stars and no marks.
    item->m_starNum = static_cast<uint16_t>(parm > 0 ? parm / 100 : 0);
    const int mark = parm > 0 ? parm % 100 : 0;
    item->m_specialProperty = mark == 5 || mark == 7 ? 1 : 0;
    item->m_2specialProperty = mark == 6 || mark == 7 ? 1 : 0;
    icon->UpdateUI(item);
    icon->setScale(0.8f);
    if (view) view->addChild(icon);
}

int clampedInt(unsigned int v)
{
    // For example, 3000000000 becomes 2147483647.
    return v > static_cast<unsigned int>(INT_MAX) ? INT_MAX : static_cast<int>(v);
}

const ItemDataStruct* itemRow(int value)
{
    return TemplateData::Instance()->GetItemData(static_cast<unsigned int>(value));
}

// Adds the icon; the item row when the award is an item with one.
const ItemDataStruct* addIcon(int type, int value, int parm, gui::ImageView* view)
{
    // Gold and crystals are decided before any table lookup, so they never need an item row.
    if (type == 1) {
        addFramedIcon(view, "img_bg_051.png");
        return nullptr;
    }
    if (type == 0) {
        addFramedIcon(view, "img_bg_money.png");
        return nullptr;
    }
    const ItemDataStruct* row = itemRow(value);
    if (!row) {
        CCLog("LoadAwardImage: the item table has no template %d; the award is left out", value);
        return nullptr;
    }
    if (row->itemClass != 0) addFramedIcon(view, row->textureImage.text());
    else addEquipmentIcon(view, row, value, parm);
    return row;
}

} // namespace

std::string LoadAwardImage(int type, int value, int parm, gui::ImageView* view)
{
    const ItemDataStruct* row = addIcon(type, value, parm, view);
    // Crystals show the value as is. Gold shows it in units of 10000 by integer division; for
    // example, 25000 shows 2.
    if (type == 1) return safeFormat(StringTableText("MERC_CRIS_TXT"), {value});
    if (type == 0) return safeFormat(StringTableText("MERC_GOLD_W_TXT"), {value / 10000});
    if (!row) return std::string();
    // A non-equipment item shows its name, a star and the count; for example, parm 5 gives name*5.
    if (row->itemClass != 0) return safeFormat("%s*%d", {row->name.text(), parm});
    return row->name.text();
}

std::string LoadAwardImageEx(int type, int value, int parm, gui::ImageView* view, int& owned)
{
    const ItemDataStruct* row = addIcon(type, value, parm, view);
    if (type == 1) {
        // owned is written only for crystals, gold and non-equipment items; equipment or a missing
        // row leaves the caller's value unchanged.
        owned = clampedInt(DPlayerData::GetInstance()->GetCristal());
        return safeFormat(StringTableText("MERC_CRIS_W_TXT_EX"), {owned, value});
    }
    if (type == 0) {
        owned = clampedInt(DPlayerData::GetInstance()->GetGold());
        // Both amounts are shown in units of 10000; for example, owned 1234567 and value 50000
        // show 123 and 5.
        return safeFormat(StringTableText("MERC_GOLD_W_TXT_EX"), {owned / 10000, value / 10000});
    }
    if (!row) return std::string();
    if (row->itemClass == 0) return row->name.text();
    owned = clampedInt(ItemManager::GetInstance()->GetItemCountFromBacpackByTemplateId(static_cast<uint32_t>(value)));
    // For example, holding 2 of a needed 5 gives name2/5.
    return safeFormat("%s%d/%d", {row->name.text(), owned, parm});
}
