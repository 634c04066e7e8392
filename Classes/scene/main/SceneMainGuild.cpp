// The main scene's own handling of guild results: they change the player's
// guild whichever screen is shown, and move the player between the guild
// home screen and the guild list.
#include "Classes/scene/main/SceneMain.h"

#include "Classes/DPlayerData.h"
#include "Classes/TemplateData.h"
#include "Classes/TemplateData/MessageTexts.h"
#include "Classes/network/ServerLink.h"
#include "Classes/protocol/GuildMessages.h"
#include "Classes/protocol/ItemMessages.h"
#include "Classes/scene/hoverlayer/PopupMessageBox.h"
#include "engine/platform/CCCommon.h"

namespace pgs = protocol::game_server;

void SceneMain::OnRecvMsgFactionExit(MsgDispatcher::MsgDelegate::MsgData& msg)
{
    pgs::S2C_FactionExit exit;
    msg.GetMsg(exit);
    DPlayerData* p = DPlayerData::GetInstance();
    if (exit.roleId != p->m_PlayerData.playerFullData.playerBaseData.roleId) return;
    p->m_PlayerData.factionId = 0;
    p->m_PlayerData.factionName.clear();
    p->m_PlayerData.factionCareer = 0;
    if (const char* key = exit.reasonTextKey()) ShowKeyMessage(key);
    ChangeState(MSS_FACTION_LIST);
}

void SceneMain::OnRecvMsgCreateFaction(MsgDispatcher::MsgDelegate::MsgData& msg)
{
    pgs::S2C_CreateFaction created;
    msg.GetMsg(created);
    if (!created.succeeded()) {
        const std::string text = CreateFactionFailureText(created);
        if (!text.empty()) ShowMessage(text.c_str());
        else
            engine::CCLog("SceneMain: guild creation answered %u, which is not a result this client knows; the "
                          "guild data stays as it was",
                          created.result);
        return;
    }
    // Only an OK that names the new guild founds one; an OK without an id
    // would leave the player in a guild of id 0.
    if (created.factionId == 0) {
        engine::CCLog("SceneMain: guild creation answered %u with guild id 0, which is not a created guild; the "
                      "guild data stays as it was",
                      created.result);
        return;
    }
    DPlayerData* p = DPlayerData::GetInstance();
    p->m_PlayerData.factionId = created.factionId;
    p->m_PlayerData.factionCareer = pgs::FACTION_CAREER_PRESIDENT;
    ChangeState(MSS_FACTION);
}

void SceneMain::SendSpeiclMsg(unsigned int first, unsigned int second)
{
    pgs::C2S_UseItemByTemplate msg;
    msg.firstValue = first;
    msg.secondValue = second;
    msg.useFlag = false; // every field of the request is set
    g_SendMsg(&msg);
}
