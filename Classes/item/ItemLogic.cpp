// The game logic of the item classes: template rows, displayed names and
// colours, the equipment score, special-property levels and gem summaries.
#include <cstdio>
#include <vector>

#include "Classes/DPlayerData.h"
#include "Classes/TemplateData.h"
#include "Classes/TemplateData/GemTables.h"
#include "Classes/item/ItemBase.h"

namespace protocol::game_server {

namespace {

// kTopColor is the highest colour index; both tables hold kTopColor + 1 entries, and every lookup
// in this file clamps its index to kTopColor so that larger counts reuse the last entry.
constexpr unsigned int kTopColor = 5;

const engine::ccColor3B kTints[kTopColor + 1] = {
    {255, 255, 255}, {140, 255, 130}, {100, 150, 255}, {255, 0, 255}, {255, 127, 0}, {255, 127, 0},
};
const char* const kColorTags[kTopColor + 1] = {"888888", "88ff88", "8888ff", "ff88ff", "ff8800", "ff0000"};

// printf into 256 bytes, cut when longer, as the interface's formatter does.
template <class... Args>
std::string format256(const char* format, Args... args)
{
    char buffer[256];
    // snprintf keeps at most 255 characters plus the terminator, so a longer result is cut rather
    // than overflowing the buffer.
    std::snprintf(buffer, sizeof buffer, format, args...);
    return buffer;
}

// Spends amount on the per-level costs in order and returns how many are fully paid, with the
// unspent remainder in rest. For example, costs {100, 200, 300} and amount 350 give level 2 and
// rest 50. An empty table gives level 0 with rest equal to amount, and an amount above the sum of
// all costs gives perLevel.size().
uint32_t specialLevel(uint32_t amount, const std::vector<uint32_t>& perLevel, int& rest)
{
    uint32_t left = amount;
    uint32_t level = 0;
    while (level < perLevel.size() && left >= perLevel[level]) {
        left -= perLevel[level];
        ++level;
    }
    rest = static_cast<int>(left);
    return level;
}

} // namespace

const ItemDataStruct* ItemBase::GetConfig() const
{
    return TemplateData::Instance()->GetItemData(templateId);
}

bool ItemBase::IsItemClass(unsigned int itemClass) const
{
    const ItemDataStruct* row = GetConfig();
    return row && row->itemClass == itemClass;
}

std::string ItemBase::getColorName()
{
    const ItemDataStruct* row = GetConfig();
    return row ? row->name.text() : "null";
}

std::string ItemMisc::getColorName()
{
    const ItemDataStruct* row = GetConfig();
    if (!row) return "null";
    if (stackCount == 1) return row->name.text();
    return format256("%s*%u", row->name.text(), stackCount);
}

uint32_t ItemEquipment::GetScore()
{
    // m_score == 0 means the score has not been computed yet. A computed score of 0 is therefore
    // recomputed on every call, and a missing template row returns 1 without being cached.
    if (m_score != 0) return m_score;
    const ItemDataStruct* row = GetConfig();
    if (!row) return 1;
    // x is the scale factor; enhanced level 5 with 3 random properties gives 1 + 5 * 0.02 * 3 =
    // 1.3.
    const float x = static_cast<float>(1.0 + m_enhancedLevel * 0.02 * m_randomPropertyCount);
    auto term = [x](unsigned int value) { return static_cast<uint32_t>(x * static_cast<float>(value)); };
    // hp and mp count for a tenth of their scaled value: hp 500 at x = 1.3 adds 65, while armor
    // 100 adds 130.
    auto tenth = [x](unsigned int value) { return static_cast<uint32_t>(x * static_cast<float>(value) / 10.0f); };
    uint32_t score = term(static_cast<unsigned int>(row->damageMin) + row->damageMax) + term(row->armor) +
                     term(row->accuracy) + term(row->dodge) + term(row->physicalResistance) +
                     term(row->magicResistance) + term(row->critical) + term(row->decCritical) + tenth(row->hp) +
                     tenth(row->mp);
    // Random property values are added without scaling.
    for (uint32_t value : m_randomProperty) score += value;
    m_score = score;
    return score;
}

engine::ccColor3B ItemEquipment::getColor() const
{
    return getColor(m_randomPropertyCount);
}

engine::ccColor3B ItemEquipment::getColor(uint32_t quality)
{
    return kTints[quality < kTopColor ? quality : kTopColor];
}

uint32_t ItemEquipment::getColorIdx() const
{
    // Any special property forces the top colour whatever the random count. Otherwise the random
    // count is returned unclamped, so callers that index tables clamp it themselves.
    if (m_specialProperty != 0 || m_2specialProperty != 0) return kTopColor;
    return m_randomPropertyCount;
}

std::string ItemEquipment::getColorName()
{
    const ItemDataStruct* row = GetConfig();
    if (!row) return "null";
    const uint32_t index = getColorIdx();
    return format256("<c=%s>%s</>", kColorTags[index < kTopColor ? index : kTopColor], row->name.text());
}

bool ItemEquipment::IsSingleSq() const
{
    // True when exactly one of the two special properties is set.
    return (m_specialProperty != 0) != (m_2specialProperty != 0);
}

uint32_t ItemEquipment::getSqType() const
{
    if (m_specialProperty && m_2specialProperty) return EST_SQ_GOD;
    if (m_specialProperty) return EST_SQ_NOR;
    if (m_2specialProperty) return EST_SQ_CRIDET;
    return EST_SQ_NULL;
}

// The item's amount is measured against the player's shared per-level cost table.
uint32_t ItemEquipment::GetSpecialLevel(int& rest) const
{
    return specialLevel(m_specialProperty, DPlayerData::GetInstance()->m_sqExp, rest);
}

uint32_t ItemEquipment::Get2SpecialLevel(int& rest) const
{
    return specialLevel(m_2specialProperty, DPlayerData::GetInstance()->m_sq2Exp, rest);
}

uint32_t ItemEquipment::Credit() const
{
    // Returns 0 for an item with no special property; otherwise it returns the player's sqrhsw
    // value, the same for every such item.
    return getSqType() == EST_SQ_NULL ? 0 : DPlayerData::GetInstance()->sqrhsw;
}

uint32_t ItemEquipment::GetGemCount() const
{
    uint32_t count = 0;
    // Counts only the gem ids that have a gem config; other socket values are not counted.
    for (uint32_t gem : m_jewelProperty)
        if (SGemConfig::GetConfig(gem)) ++count;
    return count;
}

uint32_t ItemEquipment::GetGemLv() const
{
    // With no sockets at all, 268435455 is returned. Any socket whose id has no gem config gives
    // 0; otherwise the result is the lowest gem level.
    uint32_t lowest = 268435455;
    for (uint32_t gem : m_jewelProperty) {
        const SGemConfig* row = SGemConfig::GetConfig(gem);
        if (!row) return 0;
        if (row->level < lowest) lowest = row->level;
    }
    return lowest;
}

void ItemEquipment::GetPropertyData(int, int&, int&) const {}

} // namespace protocol::game_server
