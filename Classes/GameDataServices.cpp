#include "Classes/GameDataServices.h"

#include "engine/base_nodes/CCNode.h"
#include "engine/platform/CCCommon.h"

namespace {
GameDataServices g_services;
}

GameDataServices& gameDataServices()
{
    return g_services;
}

void resetGameDataServices()
{
    g_services = GameDataServices();
}

namespace gamedata {

bool mainSceneExists()
{
    return g_services.mainSceneExists ? g_services.mainSceneExists() : false;
}

void updateBetterEquipState(bool show)
{
    if (g_services.updateBetterEquipState) g_services.updateBetterEquipState(show);
}

void updateBetterMercenaryEquipState(bool show)
{
    if (g_services.updateBetterMercenaryEquipState) g_services.updateBetterMercenaryEquipState(show);
}

std::string widgetName(engine::CCNode* widget)
{
    return widget && g_services.widgetName ? g_services.widgetName(widget) : std::string();
}

int widgetType(engine::CCNode* widget)
{
    return widget && g_services.widgetType ? g_services.widgetType(widget) : -1;
}

bool isButton(engine::CCNode* widget)
{
    return widget && g_services.isButton ? g_services.isButton(widget) : false;
}

engine::CCNode* seekWidgetByName(engine::CCNode* root, const char* name)
{
    return root && name && g_services.seekWidgetByName ? g_services.seekWidgetByName(root, name) : nullptr;
}

engine::CCNode* createAnimation(const char* framePattern, const char* sheet, float delay, int frames)
{
    if (g_services.createAnimation) return g_services.createAnimation(framePattern, sheet, delay, frames);
    return engine::CCNode::create();
}

void showMessage(const char* title, const char* text, engine::CCObject* target)
{
    if (g_services.showMessage) {
        g_services.showMessage(title, text, target);
        return;
    }
    engine::CCLog("message box [%s] %s", title ? title : "", text ? text : "");
}

int curServerId()
{
    return g_services.curServerId ? g_services.curServerId() : 0;
}

std::string curServerName()
{
    return g_services.curServerName ? g_services.curServerName() : std::string();
}

void setServerPlayerInfo(int level, int race)
{
    if (g_services.setServerPlayerInfo) g_services.setServerPlayerInfo(level, race);
}

void submitGameInfo(int kind, int serverId, const std::string& serverName, uint64_t roleId,
                    const std::string& roleName, int level)
{
    if (g_services.submitGameInfo) {
        g_services.submitGameInfo(kind, serverId, serverName, roleId, roleName, level);
        return;
    }
    engine::CCLog("game info %d: server %d \"%s\", role %llu \"%s\", level %d", kind, serverId, serverName.c_str(),
                  static_cast<unsigned long long>(roleId), roleName.c_str(), level);
}

void reportAnalytics(int level)
{
    if (g_services.reportAnalytics) {
        g_services.reportAnalytics(level);
        return;
    }
    engine::CCLog("analytics: level %d", level);
}

void updateCount(int type, int value)
{
    if (g_services.updateCount) g_services.updateCount(type, value);
}

int getCount(int type)
{
    return g_services.getCount ? g_services.getCount(type) : 0;
}

} // namespace gamedata
