#pragma once

// What the game data needs from the parts of the game above it: the main
// scene (its existence, the better-equipment badges) and the UI toolkit and
// framework (widget names and kinds, widget lookup by name, the tutorial
// hand's animation, the message box). Widgets are engine nodes here; the UI
// layer installs functions that know its widget classes.
//
// Every slot has a harmless default, listed with it, so the game data works
// on its own: no main scene, no widget, nothing shown.
#include <cstdint>
#include <functional>
#include <string>

namespace engine {
class CCNode;
class CCObject;
}

struct GameDataServices {
    // --- Main scene ----------------------------------------------------------------------
    // Whether the main scene exists. Default: false.
    std::function<bool()> mainSceneExists;
    // Shows or hides the better-equipment badge of the hero / of the
    // mercenary, refreshing the slot marks of the layer on show. Default:
    // nothing.
    std::function<void(bool)> updateBetterEquipState;
    std::function<void(bool)> updateBetterMercenaryEquipState;

    // --- Login scene ---------------------------------------------------------------------
    // The selected game server's id and name (0 and "" when none).
    std::function<int()> curServerId;
    std::function<std::string()> curServerName;
    // Records the character's level and race for the server list. Default:
    // nothing.
    std::function<void(int level, int race)> setServerPlayerInfo;

    // --- Platform packages -----------------------------------------------------------------
    // The character's server and role for the channel package
    // (_submitGameInfo). Default: logged.
    std::function<void(int kind, int serverId, const std::string& serverName, uint64_t roleId,
                       const std::string& roleName, int level)>
        submitGameInfo;
    // The character's level for the analytics package, whose account is
    // the device's identifier. Default: logged.
    std::function<void(int level)> reportAnalytics;

    // --- Counter badges --------------------------------------------------------------------
    // UICFunCounter::UpdateCount / GetCount. Default: no badges (nothing
    // shown, every count 0).
    std::function<void(int type, int value)> updateCount;
    std::function<int(int type)> getCount;

    // --- Widgets ---------------------------------------------------------------------------
    // The widget's name; "" for a node that is not a widget. Default: "".
    std::function<std::string(engine::CCNode*)> widgetName;
    // 0 a plain widget, 1 a container, -1 not a widget. Default: -1.
    std::function<int(engine::CCNode*)> widgetType;
    // Whether the widget is a button. Default: false.
    std::function<bool(engine::CCNode*)> isButton;
    // The descendant widget of root with that name, or null. Default: null.
    std::function<engine::CCNode*(engine::CCNode* root, const char* name)> seekWidgetByName;

    // --- Game UI framework -----------------------------------------------------------------
    // A node looping the frames of framePattern numbered 1..frames from the
    // sheet, delay seconds each (CreateAnimation). Default: a plain node.
    std::function<engine::CCNode*(const char* framePattern, const char* sheet, float delay, int frames)>
        createAnimation;
    // The game's message box with a title, a text and a target, no handlers
    // (ShowMessage, type 0). Default: the text is logged.
    std::function<void(const char* title, const char* text, engine::CCObject* target)> showMessage;
};

// The one set of services; empty slots use their defaults.
GameDataServices& gameDataServices();
void resetGameDataServices();

// Entry points with the defaults applied.
namespace gamedata {
bool mainSceneExists();
void updateBetterEquipState(bool show);
void updateBetterMercenaryEquipState(bool show);
std::string widgetName(engine::CCNode* widget);
int widgetType(engine::CCNode* widget);
bool isButton(engine::CCNode* widget);
engine::CCNode* seekWidgetByName(engine::CCNode* root, const char* name);
engine::CCNode* createAnimation(const char* framePattern, const char* sheet, float delay, int frames);
void showMessage(const char* title, const char* text, engine::CCObject* target);
int curServerId();
std::string curServerName();
void setServerPlayerInfo(int level, int race);
void submitGameInfo(int kind, int serverId, const std::string& serverName, uint64_t roleId,
                    const std::string& roleName, int level);
void reportAnalytics(int level);
void updateCount(int type, int value);
int getCount(int type);
} // namespace gamedata
