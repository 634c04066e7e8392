#pragma once

// Hand-written script glue of the engine's core classes, added to their
// class tables after the generated binding is open: setters that take either
// two numbers or one point or size.
//   CCNode: setAnchorPoint(x, y | point), setContentSize(w, h | size);
//   CCLens3D, CCRipple3D, CCTwirl: setPosition(x, y | point).

#include <tolua++.h>

int register_all_engine_manual(lua_State* L);
