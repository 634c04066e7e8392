/*
 * Maps server message fields to displayed text and to configuration rows. A text key goes through
 * the string table, and a guild creation failure gets its founding requirement filled in. Guild
 * level, manor id and shown arena rank go to the matching static table lookups.
 */
#include "Classes/TemplateData/MessageTexts.h"

#include "Classes/TemplateData.h"
#include "Classes/TemplateData/GuildSkillVipTables.h"
#include "Classes/network/PopupDisconnectNotify.h"
#include "engine/base/CCString.h"

using protocol::game_server::CreateFactionTextArg;
using protocol::game_server::S2C_CreateFaction;
using protocol::game_server::S2C_SyncFactionBattleHome;
using protocol::game_server::SFactionInfoClient;
using protocol::game_server::SRankPlayerInfo;

std::string MessageText(const char* key)
{
    if (!key) return std::string();
    return TemplateData::Instance()->GetString(key)->getCString();
}

std::string CreateFactionFailureText(const S2C_CreateFaction& msg)
{
    const char* key = msg.failureTextKey();
    if (!key) return std::string();
    const std::string text = MessageText(key);
    // RequiredLevel and RequiredDiamond fill the text with the founding table's number; None, and
    // any other argument value, return the text as it stands.
    switch (msg.failureTextArg()) {
    case CreateFactionTextArg::RequiredLevel:
        return formatNetText(text, std::to_string(SFactionCreateConfig::getRequireLevel()));
    case CreateFactionTextArg::RequiredDiamond:
        return formatNetText(text, std::to_string(SFactionCreateConfig::getRequireDiamond()));
    case CreateFactionTextArg::None:
        break;
    }
    return text;
}

const SFactionLevelConfig* FactionLevelOf(const SFactionInfoClient& info)
{
    return SFactionLevelConfig::GetConfig(info.level);
}

const SFactionManorConfig* ManorOf(const S2C_SyncFactionBattleHome& home)
{
    return SFactionManorConfig::GetConfig(home.manorId);
}

const AreanAward* ArenaAwardOf(const SRankPlayerInfo& player)
{
    return SAreanAwardConfig::GetConfig(player.shownRank());
}
