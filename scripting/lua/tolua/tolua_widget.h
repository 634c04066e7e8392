#pragma once

// Widgets reach scripts under their own class: a function declared to
// return a plain Widget pushes a button as "Button", an image as
// "ImageView", and so on, when that class is bound; otherwise under the
// declared type. The object gets a script id like every engine object.

#include <tolua++.h>

namespace engine {
class CCObject;
}

void tolua_pushwidget(lua_State* L, void* address, const engine::CCObject* object, const char* typeName);
