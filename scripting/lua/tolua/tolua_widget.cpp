#include "scripting/lua/tolua/tolua_widget.h"

#include <string>

#include "extensions/studio/GUI/BaseClasses/UIWidget.h"
#include "scripting/lua/tolua/tolua_fix.h"

void tolua_pushwidget(lua_State* L, void* address, const engine::CCObject* object, const char* typeName)
{
    const auto* widget = dynamic_cast<const engine::gui::Widget*>(object);
    if (!widget) {
        tolua_pushccobject(L, address, object, typeName);
        return;
    }
    // The address the userdata keeps must be the object seen as the class
    // it is pushed under; every bound widget class derives from Widget
    // alone, so the Widget address serves them all.
    const std::string description = widget->getDescription();
    luaL_getmetatable(L, description.c_str());
    const bool bound = lua_istable(L, -1);
    lua_pop(L, 1);
    tolua_pushccobject(L, address, object, bound ? description.c_str() : typeName);
}
