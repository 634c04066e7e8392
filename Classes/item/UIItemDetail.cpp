// The item tip: an equipment's values written once as rich-text markup into
// a panel, and the bag's selection cell built around it.
//
// String-table texts used as formats ("SD_RACE_REQUER", "ST_SPECIAL_NAME",
// ...) come from data files; they are filled by a formatter that takes only
// the arguments given here, so a text with more or other conversions than
// expected shows blanks instead of reading beyond them.
#include <algorithm>
#include <cstdio>
#include <initializer_list>

#include "Classes/DPlayerData.h"
#include "Classes/TemplateData.h"
#include "Classes/TemplateData/GemTables.h"
#include "Classes/item/ItemBase.h"
#include "Classes/item/UIItemImageView.h"
#include "Classes/scene/hoverlayer/FuncAssemble.h"
#include "Classes/scene/hoverlayer/MainSceneHooks.h"
#include "Classes/ui_custom/CCStaticRichText.h"
#include "Classes/utility/TextFormat.h"
#include "engine/base/CCString.h"
#include "engine/platform/CCCommon.h"
#include "engine/sprite_nodes/CCSprite.h"
#include "engine/sprite_nodes/CCSpriteFrameCache.h"
#include "extensions/studio/GUI/System/UIHelper.h"
#include "extensions/studio/GUI/UIWidgets/UIButton.h"
#include "extensions/studio/GUI/UIWidgets/UICheckBox.h"
#include "extensions/studio/GUI/UIWidgets/UILabel.h"

using engine::CCLog;
using engine::CCPoint;
using engine::CCSize;
using engine::CCSprite;
namespace gui = engine::gui;
using protocol::game_server::ItemBase;
using protocol::game_server::ItemEquipment;
using ItemPtr = boost::shared_ptr<ItemBase>;

namespace {

// Indexed by equipment type 0 to 9. Each name is used as label text and to build the string-table
// key "ST_SPECIAL_<name>".
const char* const equipNameConvertor[10] = {"MAIN_WEAPON", "SUB_WEAPON", "HEAD",     "BODY",  "LEG",
                                            "GLOVE",       "RING",       "NECKLACE", "WAIST", "BOOTS"};
// Sprite frame names for the ten equipment types, loaded from the plist cache by type index.
const char* const equipIdConvertor[10] = {"icon_txt2_zswq.png", "icon_txt2_fswq.png", "icon_txt2_tk.png",
                                          "icon_txt2_xj.png",   "icon_txt2_ht.png",   "icon_txt2_st.png",
                                          "icon_txt2_jz.png",   "icon_txt2_xl.png",   "icon_txt2_yd.png",
                                          "icon_txt2_xz.png"};
// Per-type factor applied to a special property level: type 3 at level 4 shows 4 * 1.5 = 6.0.
const double specialBaseProperty[10] = {2.0, 3.0, 0.1, 1.5, 2.0, 5.0, 5.0, 10.0, 3.0, 5.0};
// Star attribute type 0 selects the damage text and type 1 the critical text.
const char* const equipStarNameConvertor[2] = {"DAMAGE", "CRITICAL"};
// Indexed by requireRace % 3. A race value of 3 writes no requirement line at all.
const char* const kRaceTextKeys[3] = {"SD_Warrior", "SD_Mage", "SD_Priest"};

bool typeInTable(unsigned int type, const char* what)
{
    // Types 10 and above are logged and refused, so callers return empty text instead of indexing
    // past the ten-entry tables.
    if (type < 10)
        return true;
    CCLog("%s: equipment type %u is outside the ten equipment types; no text", what, type);
    return false;
}

} // namespace

const char* EquipTypeImage(unsigned int equipType)
{
    return equipType < 10 ? equipIdConvertor[equipType] : nullptr;
}

// Looks up the type's special text, optionally places it as the single argument of the caller's
// format, then fills the result with level * factor. For example, type 0 at level 3 passes 6.0.
std::string BuildSpecailDesc(const char* format, unsigned int t, int level)
{
    if (!typeInTable(t, "special property text"))
        return std::string();
    std::string desc = StringTableText(("ST_SPECIAL_" + std::string(equipNameConvertor[t])).c_str());
    if (format)
        desc = safeFormat(format, {desc});
    return safeFormat(desc, {level * specialBaseProperty[t]});
}

std::string Build2SpecailDescWithValue(unsigned int t, unsigned int value)
{
    if (!typeInTable(t, "second special property text"))
        return std::string();
    char key[32];
    // The key is built from the raw type number. The value is in hundredths of a percent, so 1250
    // shows as "+12.50%"; text beyond 511 characters is cut.
    std::snprintf(key, sizeof key, "SYNC_PROP_SQ2_%u", t);
    char out[512];
    std::snprintf(out, sizeof out, "%s  +%.02f%%", StringTableText(key), value / 100.0);
    return out;
}

std::string BuildStarDesc(unsigned short attrType, unsigned int value)
{
    // Only attribute types 0 and 1 have texts; a value of 350 is passed as 3.5.
    if (attrType > 1) {
        CCLog("star attribute text: attribute type %u is neither damage (0) nor critical (1); no text", attrType);
        return std::string();
    }
    const std::string format =
        StringTableText(("ST_STAR_ATTR_" + std::string(equipStarNameConvertor[attrType])).c_str());
    return safeFormat(format, {value / 100.0});
}

// Builds the tip markup in a fixed order: name, race, score, base stats, stars, random properties,
// and then, by skip, the other parts. skip below 1 adds special properties and the gem set block,
// below 2 the gem stat lines, and below 3 the gem icons. kind 9 drops the star factor, shows the
// star attribute as unknown and replaces random values with their count; kinds 8 and 9 leave out
// the activation lines.
std::string UIItemImageView::BuildItemDetailText(ItemEquipment& e, const ItemDataStruct& row, int skip,
                                                 TipsLayerType kind)
{
    DPlayerData* player = DPlayerData::GetInstance();
    const unsigned int type = row.equipType;
    const SEquipStarConfig* starRow = SEquipStarConfig::GetConfig(e.m_starNum);
    // BASE_ATTR is in ten-thousandths, so 500 gives a factor of 1.05.
    const double starFactor = (starRow && kind != 9) ? 1.0 + starRow->BASE_ATTR / 10000.0 : 1.0;
    const double f = starFactor * (1.0 + 0.02 * e.m_enhancedLevel * e.m_randomPropertyCount);
    const SGemEquipConfig* gemSet = SGemEquipConfig::GetConfig(e.GetGemLv());
    const unsigned int p = gemSet ? gemSet->ratio : 0;
    // shown(b) = f * b plus a gem-set bonus of b * p / 100 in integer division, truncated. For
    // example, f 1.365 (1.05 * 1.3), b 200 and p 10 give 273 + 20 = 293.
    auto shown = [&](unsigned int b) { return static_cast<unsigned int>(f * b + (b * p / 100)); };

    std::string m;
    char line[1024];
    const std::string name = e.getColorName();
    if (e.m_enhancedLevel == 0)
        std::snprintf(line, sizeof line, "<c=ffcc88><s=30>Lv%u %s</></>\n", row.level, name.c_str());
    else
        std::snprintf(line, sizeof line, "<c=ffcc88><s=30>Lv%u %s+%u</></>\n", row.level, name.c_str(),
                      e.m_enhancedLevel);
    m += line;

    // The line is green when the player's race matches the requirement and red otherwise,
    // including when there is no player data.
    if (row.requireRace != 3) {
        const bool own = player && player->m_PlayerData.playerFullData.playerBaseData.race == row.requireRace;
        m += std::string("<c=") + (own ? "44ff44" : "ff4444") + "><s=20>" +
             safeFormat(StringTableText("SD_RACE_REQUER"), {StringTableText(kRaceTextKeys[row.requireRace % 3])}) +
             "</></>\n";
    }
    // The score comes from GetScore, which ignores the star and gem-set factors that the stat
    // lines below apply.
    std::snprintf(line, sizeof line, "<c=ff00ff><s=20>%s%u</></>\n", StringTableText("SD_EQUIP_SCORE"), e.GetScore());
    m += line;
    if (row.damageMin != 0 || row.damageMax != 0) {
        std::snprintf(line, sizeof line, "<s=30>%s%u - %u</>\n", StringTableText("SD_DAMAGE"), shown(row.damageMin),
                      shown(row.damageMax));
        m += line;
    }
    const struct {
        unsigned int value;
        const char* key;
    } values[] = {
        {row.armor, "SD_EQUIP_armor"},
        {row.accuracy, "SD_EQUIP_accuracy"},
        {row.dodge, "SD_EQUIP_dodge"},
        {row.critical, "SD_EQUIP_critical"},
        {row.hp, "SD_EQUIP_hp"},
        {row.mp, "SD_EQUIP_mp"},
        {row.decCritical, "SD_EQUIP_decCritical"},
        {row.physicalResistance, "SD_EQUIP_physicalResistance"},
        {row.magicResistance, "SD_EQUIP_magicResistance"},
    };
    // Zero stats are skipped. hp and mp are shown at full scaled value, while the score counts
    // only a tenth of them.
    for (const auto& v : values) {
        if (v.value == 0)
            continue;
        std::snprintf(line, sizeof line, "%s %u\n", StringTableText(v.key), shown(v.value));
        m += line;
    }
    // Stars appear only when m_starNum has a star config, with one star image per star.
    if (starRow) {
        for (unsigned int i = 0; i < e.m_starNum; ++i)
            m += "<img=2M_icon_img_hd:star.png>";
        const std::string attr = kind == 9 ? StringTableText("ST_STAR_ATTR_UNKNOWN")
                                           : safeFormat(StringTableText("ST_STAR_ATTR_NAME"),
                                                        {BuildStarDesc(e.m_starAttrType, e.m_starAttrValue)});
        m += "<s=20>" + attr + "</>\n";
    }
    if (kind == 9) {
        m += safeFormat(StringTableText("SD_EquipBuyInfo"), {e.m_randomPropertyCount});
    } else {
        const char* const keys[4] = {"SD_EQUIP_STR", "SD_EQUIP_DEX", "SD_EQUIP_INT", "SD_EQUIP_STA"};
        // Slots 0 to 3 of m_randomProperty are shown as the STR, DEX, INT and STA lines; zero
        // slots are skipped.
        for (unsigned int i = 0; i < 4; ++i) {
            if (e.m_randomProperty[i] == 0)
                continue;
            std::snprintf(line, sizeof line, "<c=ffdd00><s=20>%s +%u</></>\n", StringTableText(keys[i]),
                          e.m_randomProperty[i]);
            m += line;
        }
    }
    auto red = [&](const std::string& s) { m += "<c=ff0000><s=20>" + s + "</></>\n"; };
    if (skip < 1 && e.m_specialProperty != 0) {
        int rest = 0;
        const unsigned int L = e.GetSpecialLevel(rest);
        red(safeFormat(StringTableText("ST_SPECIAL_NAME"), {L, rest}));
        red(BuildSpecailDesc(nullptr, type, static_cast<int>(L)));
        if (kind != 8 && kind != 9 && player) {
            // A is the item's level capped by the player's full enhanced level. For example, L 4
            // with a full enhanced level of 2 marks level 2 as activated and hints level 3 with
            // the _0 text. L 1 with a full enhanced level of 5 marks level 1 and hints level 2
            // with the _1 text.
            const unsigned int A = std::min(L, player->getFullEnhancedLevel());
            if (A != 0)
                m += "<c=88ff88><s=20>" + BuildSpecailDesc(nullptr, type, static_cast<int>(A)) +
                     StringTableText("SQ_ACTIVATED") + "</></>\n";
            // The next-level hint appears only while A + 1 is below the number of entries in the
            // player's level cost table.
            if (A + 1 < player->m_sqExp.size()) {
                if (L < A + 1)
                    m += "<c=888888><s=20>" + BuildSpecailDesc(nullptr, type, static_cast<int>(L + 1)) +
                         safeFormat(StringTableText("SQ_NOT_ACTIVATED_1"), {L + 1}) + "</></>\n";
                else
                    m += "<c=888888><s=20>" + BuildSpecailDesc(nullptr, type, static_cast<int>(A + 1)) +
                         safeFormat(StringTableText("SQ_NOT_ACTIVATED_0"), {A + 1}) + "</></>\n";
            }
        }
    }
    if (skip < 1 && e.m_2specialProperty != 0) {
        int rest = 0;
        const unsigned int L = e.Get2SpecialLevel(rest);
        // v is the per-level value for this slot type; it is 0 when there is no player data or the
        // type lies beyond the table. Level L shows v * L.
        const unsigned int v = player && row.equipType < player->m_sq2evalue.size() ? player->m_sq2evalue[row.equipType] : 0;
        red(safeFormat(StringTableText("ST_SPECIAL2_NAME"), {L, rest}));
        red(Build2SpecailDescWithValue(type, v * L));
        if (player && L + 1 < player->m_sq2Exp.size())
            m += "<c=888888><s=20>" + Build2SpecailDescWithValue(type, v * (L + 1)) +
                 safeFormat(StringTableText("SQ_NOT_ACTIVATED_2"), {L + 1}) + "</></>\n";
    }
    if (skip < 1) {
        std::string block;
        if (gemSet)
            block += safeFormat(StringTableText("SD_GEM_EQUIP"), {gemSet->tip.text()}) + "\n";
        if (const SGemEquipConfig* next = SGemEquipConfig::GetNextConfig(e.GetGemLv()))
            block += safeFormat(StringTableText("SD_GEM_EQUIPNEXT"), {next->tip.text(), next->level});
        // The wrapper and trailing newline are added even when neither gem-set text exists.
        m += "<s=20>" + block + "\n</>";
    }
    if (skip < 2) {
        for (unsigned int gem : e.m_jewelProperty) {
            const ItemDataStruct* gemRow = TemplateData::Instance()->GetItemData(gem);
            const SGemConfig* config = SGemConfig::GetConfig(gem);
            // Sockets whose id has no item row or no gem config write no line.
            if (!gemRow || !config)
                continue;
            std::string attrs;
            const struct {
                unsigned int value;
                const char* key;
            } parts[] = {{config->power, "SD_EQUIP_STR"}, {config->agile, "SD_EQUIP_DEX"},
                         {config->intelligence, "SD_EQUIP_INT"}};
            for (const auto& part : parts)
                if (part.value != 0)
                    attrs += std::string(StringTableText(part.key)) + "+" + std::to_string(part.value) + " ";
            if (config->endurance != 0)
                attrs += std::string(StringTableText("SD_EQUIP_STA")) + "+" + std::to_string(config->endurance);
            m += "<c=ff00ff><s=20>" + std::string(gemRow->name.text()) + " " + attrs + "</></>\n";
        }
    }
    if (skip < 3) {
        for (unsigned int gem : e.m_jewelProperty) {
            // A socket value of 0 adds nothing, and 0xFFFFFFFF adds the plain btn_34 image without
            // an item picture.
            if (gem == 0)
                continue;
            if (gem == 0xFFFFFFFFu) {
                m += "<img=btn_34.png> ";
                continue;
            }
            if (const ItemDataStruct* gemRow = TemplateData::Instance()->GetItemData(gem))
                m += "<img=btn_34.png,item:" + std::string(gemRow->textureImage.text()) + "::0.56> ";
        }
    }
    return m;
}

int UIItemImageView::MakeItemDetail(ItemPtr item, gui::Widget* panel, gui::Widget* typeWidget,
                                    gui::ImageView* iconHolder, int skip, TipsLayerType kind, int offsetY, bool grow)
{
    // Returns 0 on every path. Anything other than equipment with a template row changes no
    // widget.
    ItemEquipment* e = dynamic_cast<ItemEquipment*>(item.get());
    if (!e)
        return 0;
    const ItemDataStruct* row = TemplateData::Instance()->GetItemData(e->templateId);
    if (!row)
        return 0;

    // The type widget is filled as an image or as a label, whichever it is, and only for types 0
    // to 9.
    if (typeWidget && row->equipType < 10) {
        if (gui::ImageView* image = dynamic_cast<gui::ImageView*>(typeWidget))
            image->loadTexture(equipIdConvertor[row->equipType], gui::UI_TEX_TYPE_PLIST);
        else if (gui::Label* label = dynamic_cast<gui::Label*>(typeWidget))
            label->setText(equipNameConvertor[row->equipType]);
    }

    if (iconHolder) {
        iconHolder->setColor(e->getColor());
        if (gui::ImageView* icon = dynamic_cast<gui::ImageView*>(iconHolder->getChildByName("item"))) {
            icon->setVisible(true);
            // Earlier decorations are removed by tag first, so repeated calls do not stack frames
            // or animations.
            removeAllTagged(icon, TAGID_decoration);
            CCSprite* picture = CCSprite::createWithSpriteFrameName(row->textureImage.text());
            if (picture) {
                CCSprite* frame = CCSprite::createWithSpriteFrameName("equip_frame_01.png");
                // Falls back to the other frame when the first is missing or not 104 x 104 in
                // size.
                if (!frame || !frame->getContentSize().equals(CCSize(104, 104)))
                    frame = CCSprite::createWithSpriteFrameName("img_bg_011.png");
                if (frame) {
                    const CCSize& size = frame->getContentSize();
                    picture->setPosition(CCPoint(size.width / 2, size.height / 2));
                    frame->addChild(picture);
                    frame->setColor(e->getColor());
                    icon->addNode(frame, 1, TAGID_decoration);
                }
                icon->setSize(picture->getContentSize());
            }
            // The animations use the same tag, so the next call removes them with the frame.
            addSqAnims(icon, e->getSqType(), TAGID_decoration);
        }
    }

    if (!panel)
        return 0;
    const std::string markup = BuildItemDetailText(*e, *row, skip, kind);
    const CCSize size = panel->getSize();
    // The panel's previous text is discarded on each call.
    panel->removeAllChildren();
    UIStaticRichText* rich = UIStaticRichText::createWithString(markup.c_str(), static_cast<unsigned int>(size.width), 5);
    if (!rich) {
        CCLog("item tip of item %u not shown: its text could not be laid out", e->templateId);
        return 0;
    }
    const CCSize textSize = rich->getSize();
    // The text sits 4 units in from the left edge, with its top at the panel top shifted by
    // offsetY. For example, panel height 200, text height 100 and offsetY -8 give y = 200 - 50 - 8
    // = 142.
    rich->setPosition(CCPoint(textSize.width / 2 + 4, size.height - textSize.height / 2 + offsetY));
    panel->addChild(rich);
    // With grow set, the panel becomes text height + 16 when the text needs more than the panel
    // height minus 8. For example, panel 100 and text 120 give 136.
    if (grow && size.height < textSize.height + 8)
        panel->setSize(CCSize(size.width, textSize.height + 16));
    return 0;
}

gui::Widget* UIItemImageView::createDetail(ItemPtr item, TipsLayerType kind, unsigned int value)
{
    // Returns null if the view, the template row, the layout or its clone cannot be made.
    UIItemImageView* view = create(item, kind, value);
    if (!view)
        return nullptr;
    if (!TemplateData::Instance()->GetItemData(item->templateId))
        return nullptr;
    gui::Widget* layout = FuncAssemble::singleton()->LoadWidgetFromJsonFile("bag-select-item.json");
    if (!layout) {
        CCLog("bag cell not made: the layout \"bag-select-item.json\" could not be loaded");
        return nullptr;
    }
    gui::Widget* cell = layout->clone();
    if (!cell)
        return nullptr;
    view->setName("itemView");
    gui::ImageView* itemImg = dynamic_cast<gui::ImageView*>(gui::UIHelper::seekWidgetByName(cell, "item_img"));
    if (itemImg) {
        itemImg->removeAllChildren();
        itemImg->addChild(view);
    }
    gui::CheckBox* check = dynamic_cast<gui::CheckBox*>(gui::UIHelper::seekWidgetByName(cell, "chk_box"));
    gui::Button* sell = dynamic_cast<gui::Button*>(gui::UIHelper::seekWidgetByName(cell, "btn_sell"));
    // Both controls start disabled. kind 5 enables the sell button with the bag's sell handler,
    // and kinds 3 and 4 enable the checkbox; the sell button's tag holds value.
    if (check)
        check->setEnabled(false);
    if (sell) {
        sell->setEnabled(false);
        sell->setTag(static_cast<int>(value));
    }
    if (kind == 5 && sell) {
        sell->setEnabled(true);
        const mainscene::TouchHandler click = mainscene::BagSellHandler();
        if (click.target && click.handler)
            FuncAssemble::singleton()->RegTouchEvent(sell, click.target, click.handler);
    } else if ((kind == 3 || kind == 4) && check) {
        check->setEnabled(true);
        const mainscene::CheckHandler checkHandler = mainscene::BagCheckHandler();
        if (checkHandler.target && checkHandler.handler)
            check->addEventListenerCheckBox(checkHandler.target, checkHandler.handler);
    }

    gui::Widget* panel = gui::UIHelper::seekWidgetByName(cell, "pnl_equip_props");
    gui::Widget* typeImg = gui::UIHelper::seekWidgetByName(cell, "img_type");
    const float before = panel ? panel->getSize().height : 0;
    // Skip level 3 limits the panel to the lines up to the stars and random properties; the -8
    // offset and grow flag let the panel enlarge.
    MakeItemDetail(item, panel, typeImg, itemImg, 3, 0, -8, true);
    // d is how much the panel grew. The cell and its background grow by d, and the panel, type
    // image and item image move up by d so they keep their place below the cell's top edge.
    const float d = panel ? panel->getSize().height - before : 0;
    if (d > 0) {
        const CCSize cellSize = cell->getSize();
        cell->setSize(CCSize(cellSize.width, cellSize.height + d));
        for (gui::Widget* w : {panel, typeImg, static_cast<gui::Widget*>(itemImg)})
            if (w)
                w->setPosition(w->getPosition() + CCPoint(0, d));
        if (gui::Widget* bg = gui::UIHelper::seekWidgetByName(cell, "Image_9")) {
            const CCSize bgSize = bg->getSize();
            bg->setSize(CCSize(bgSize.width, bgSize.height + d));
        }
    }
    return cell;
}
