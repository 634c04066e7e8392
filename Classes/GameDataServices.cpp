/*
 * Holds the one GameDataServices instance in an anonymous namespace and exposes it through
 * gameDataServices(), where the UI layer fills in slots. Each gamedata:: wrapper calls its slot
 * when that std::function is non-empty and otherwise returns its default or logs. The wrappers
 * read the global at call time, so a slot installed or replaced later takes effect on the next
 * call. resetGameDataServices() empties every slot at once.
 */
#include "Classes/GameDataServices.h"

#include "engine/base_nodes/CCNode.h"
#include "engine/platform/CCCommon.h"

namespace {
GameDataServices g_gameDataServices;
}

GameDataServices& gameDataServices()
{
    return g_gameDataServices;
}

void resetGameDataServices()
{
    // Assigning a default-constructed struct empties every std::function, so after this each
    // wrapper falls back to its default.
    g_gameDataServices = GameDataServices();
}

namespace gamedata {

bool mainSceneExists()
{
    return g_gameDataServices.mainSceneExists ? g_gameDataServices.mainSceneExists() : false;
}

void updateBetterEquipState(bool show)
{
    if (g_gameDataServices.updateBetterEquipState) g_gameDataServices.updateBetterEquipState(show);
}

void updateBetterMercenaryEquipState(bool show)
{
    if (g_gameDataServices.updateBetterMercenaryEquipState) g_gameDataServices.updateBetterMercenaryEquipState(show);
}

std::string widgetName(engine::CCNode* widget)
{
    // A null widget gets "" without reaching the slot, so an installed function never sees null;
    // widgetType, isButton and seekWidgetByName do the same, and the last also skips its slot for
    // a null root or name.
    return widget && g_gameDataServices.widgetName ? g_gameDataServices.widgetName(widget) : std::string();
}

int widgetType(engine::CCNode* widget)
{
    return widget && g_gameDataServices.widgetType ? g_gameDataServices.widgetType(widget) : -1;
}

bool isButton(engine::CCNode* widget)
{
    return widget && g_gameDataServices.isButton ? g_gameDataServices.isButton(widget) : false;
}

engine::CCNode* seekWidgetByName(engine::CCNode* root, const char* name)
{
    return root && name && g_gameDataServices.seekWidgetByName ? g_gameDataServices.seekWidgetByName(root, name)
                                                               : nullptr;
}

engine::CCNode* createAnimation(const char* framePattern, const char* sheet, float delay, int frames)
{
    if (g_gameDataServices.createAnimation)
        return g_gameDataServices.createAnimation(framePattern, sheet, delay, frames);
    // The fallback still returns a node, so callers can add it to a scene; it shows nothing.
    return engine::CCNode::create();
}

void showMessage(const char* title, const char* text, engine::CCObject* target)
{
    if (g_gameDataServices.showMessage) {
        g_gameDataServices.showMessage(title, text, target);
        return;
    }
    // A null title or text is logged as an empty string, so %s never receives null.
    engine::CCLog("message box [%s] %s", title ? title : "", text ? text : "");
}

int curServerId()
{
    return g_gameDataServices.curServerId ? g_gameDataServices.curServerId() : 0;
}

std::string curServerName()
{
    return g_gameDataServices.curServerName ? g_gameDataServices.curServerName() : std::string();
}

void setServerPlayerInfo(int level, int race)
{
    if (g_gameDataServices.setServerPlayerInfo) g_gameDataServices.setServerPlayerInfo(level, race);
}

void submitGameInfo(int kind, int serverId, const std::string& serverName, uint64_t roleId,
                    const std::string& roleName, int level)
{
    if (g_gameDataServices.submitGameInfo) {
        g_gameDataServices.submitGameInfo(kind, serverId, serverName, roleId, roleName, level);
        return;
    }
    // %llu needs an unsigned long long, hence the cast of the uint64_t role id.
    engine::CCLog("game info %d: server %d \"%s\", role %llu \"%s\", level %d", kind, serverId, serverName.c_str(),
                  static_cast<unsigned long long>(roleId), roleName.c_str(), level);
}

void reportAnalytics(int level)
{
    if (g_gameDataServices.reportAnalytics) {
        g_gameDataServices.reportAnalytics(level);
        return;
    }
    engine::CCLog("analytics: level %d", level);
}

void updateCount(int type, int value)
{
    if (g_gameDataServices.updateCount) g_gameDataServices.updateCount(type, value);
}

int getCount(int type)
{
    return g_gameDataServices.getCount ? g_gameDataServices.getCount(type) : 0;
}

} // namespace gamedata
