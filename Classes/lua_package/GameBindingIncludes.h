/*
 * Gathers every header and name the generated Lua binding refers to, so the binding compiles
 * against this one include. Beyond the includes it supplies aliases: LUA_FUNCTION as an int
 * handler id, the engine and gui namespaces, short names for the popup layer and the ExVersion
 * wrappers, and the protocol records scripts see. The Item*Lua structs are empty script-side types
 * that form one inheritance chain. Only ItemEquipLua adds members: an enum of property and quality
 * constants and a color lookup. script_tfreader_create gives scripts a TFReader created from a
 * file and returned by value.
 */
#pragma once

// What the game's generated binding compiles against.

#include "Classes/CPActions.h"
#include "Classes/CPAnimate.h"
#include "Classes/CPClipTo.h"
#include "Classes/CPSprite.h"
#include "Classes/DPlayerData.h"
#include "Classes/LuaSupport.h"
#include "Classes/LuaSupportManual.h"
#include "Classes/SpriteBuilders.h"
#include "Classes/item/ItemBase.h"
#include "Classes/item/UIItemImageView.h"
#include "Classes/scene/activities/AwardImage.h"
#include "Classes/scene/main/LayerRoot.h"
#include "Classes/scene/login/SceneLogin.h"
#include "Classes/scene/main/SceneMain.h"
#include "Classes/scene/social/LayerFaction.h"
#include "Classes/scene/social/LayerMall.h"
#include "Classes/scene/battle/LayerBattle.h"
#include "Classes/scene/hoverlayer/FuncAssemble.h"
#include "Classes/scene/hoverlayer/ImplHelperOverlayer.h"
#include "Classes/scene/hoverlayer/PopupHelpTips.h"
#include "Classes/scene/hoverlayer/PopupMessageBox.h"
#include "Classes/scene/hoverlayer/UIHelperOverlayer.h"
#include "Classes/scene/hoverlayer/UILayerEx.h"
#include "Classes/scene/hoverlayer/UIPopupLayer.h"
#include "Classes/ui_custom/CCStaticRichText.h"
#include "Classes/ui_custom/UISRTButton.h"
#include "Classes/lua_package/GameScriptConstants.h"
#include "Classes/network/ServerLink.h"
#include "Classes/protocol/AccountMessages.h"
#include "Classes/protocol/PlayerRecords.h"
#include "Classes/ui_custom/UIEnergyBar.h"
#include "Classes/utility/TFReader.h"
#include "engine/actions/CCActionInstant.h"
#include "engine/actions/CCActionInterval.h"
#include "engine/base/CCArray.h"
#include "engine/sprite_nodes/CCAnimation.h"
#include "engine/textures/CCTexture2D.h"
#include "engine/base/ccTypes.h"
#include "libmp/mp_packer.h"
#include "scripting/lua/tolua/tolua_ext.h"
#include "scripting/lua/tolua/tolua_fix.h"
#include "scripting/lua/tolua/tolua_int64.h"
#include "scripting/lua/tolua/tolua_widget.h"

// Handler parameters: a script function arrives as its handler id.
typedef int LUA_FUNCTION;

using namespace engine;
using namespace engine::gui;
// Lets the binding name the nested popup class without its enclosing scope.
typedef UILayerEx::UIPopupLayer UIPopupLayer;
// Short names for the ExVersion wrappers of a layer and of a widget.
typedef ExVersion<engine::CCLayer> CCLayerEx;
typedef ExVersion<engine::gui::Widget> UIWidgetEx;
using protocol::game_server::ItemPtr;
using protocol::game_server::S2C_CharacterData;
using protocol::game_server::SMallItem;
using protocol::game_server::SMercenary;
using protocol::game_server::SMercenaryData;
using protocol::game_server::SMercenaryDataList;
using protocol::game_server::SPlayerBaseData;
using protocol::game_server::SPlayerFullData;
using protocol::game_server::SPlayerPackage;
using protocol::game_server::SPlayerStatus;

// The script types of item references. The userdata of every one of them
// holds a weak item reference; the wrappers lock it into the item itself,
// so these types only carry what scripts reach through the class.
struct ItemBaseLua {
};
struct ItemEquipLua : ItemBaseLua {
    // STR to STA are numbered here, while every other value is taken from the protocol, so scripts
    // see the same numbers the protocol records use.
    enum {
        STR = 0,
        DEX = 1,
        INT = 2,
        STA = 3,
        RANDOM_PROPERTY_TYPE_MAX = protocol::game_server::RANDOM_PROPERTY_TYPE_MAX,
        WHITE = protocol::game_server::WHITE,
        GREEN = protocol::game_server::GREEN,
        BLUE = protocol::game_server::BLUE,
        PURPLE = protocol::game_server::PURPLE,
        ORANGE = protocol::game_server::ORANGE,
        RED = protocol::game_server::RED
    };
    // Forwards to the protocol's quality-to-color lookup; no mapping is kept here.
    static ccColor3B getColor(uint32_t quality) { return protocol::game_server::ItemEquipment::getColor(quality); }
};
struct ItemMiscLua : ItemBaseLua {
};
struct ItemSuppleLua : ItemBaseLua {
};

// TFReader:create(file): a reader of its own, owned by scripts.
inline TFReader script_tfreader_create(const char* file)
{
    // create runs on a local reader, which then leaves by value; nothing here keeps a reference to
    // it.
    TFReader reader;
    reader.create(file);
    return reader;
}
