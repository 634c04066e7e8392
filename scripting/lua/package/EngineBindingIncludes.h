#pragma once

// What the engine's generated binding compiles against.

#include "engine/CCDirector.h"
#include "engine/CCScheduler.h"
#include "engine/actions/CCAction.h"
#include "engine/actions/CCActionEase.h"
#include "engine/actions/CCActionFadeTint.h"
#include "engine/actions/CCActionInstant.h"
#include "engine/actions/CCActionInterval.h"
#include "engine/actions/CCActionManager.h"
#include "engine/actions/CCActionTransform.h"
#include "engine/base/CCArray.h"
#include "engine/base/CCDictionary.h"
#include "engine/base/CCGeometry.h"
#include "engine/base/CCObject.h"
#include "engine/base/CCString.h"
#include "engine/base/ccTypes.h"
#include "engine/base_nodes/CCAtlasNode.h"
#include "engine/base_nodes/CCNode.h"
#include "engine/layers_scenes_transitions_nodes/CCScene.h"
#include "engine/particle_nodes/CCParticleExamples.h"
#include "engine/particle_nodes/CCParticleSystem.h"
#include "engine/particle_nodes/CCParticleSystemQuad.h"
#include "engine/platform/CCFileUtils.h"
#include "engine/sprite_nodes/CCAnimation.h"
#include "engine/sprite_nodes/CCAnimationCache.h"
#include "engine/sprite_nodes/CCSprite.h"
#include "engine/sprite_nodes/CCSpriteBatchNode.h"
#include "engine/sprite_nodes/CCSpriteFrame.h"
#include "engine/sprite_nodes/CCSpriteFrameCache.h"
#include "engine/support/CCNotificationCenter.h"
#include "engine/support/user_default/CCUserDefault.h"
#include "engine/textures/CCTexture2D.h"
#include "engine/tilemap_parallax_nodes/CCParallaxNode.h"
#include "engine/tilemap_parallax_nodes/CCTMXLayer.h"
#include "engine/tilemap_parallax_nodes/CCTMXObjectGroup.h"
#include "engine/tilemap_parallax_nodes/CCTMXTiledMap.h"
#include "engine/tilemap_parallax_nodes/CCTileMapAtlas.h"
#include "engine/textures/CCTextureCache.h"
#include "scripting/lua/tolua/tolua_fix.h"
#include "scripting/lua/tolua/tolua_ext.h"
#include "scripting/lua/tolua/tolua_int64.h"

// Handler parameters: a script function arrives as its handler id.
typedef int LUA_FUNCTION;

using namespace engine;
