#pragma once

// Scripts call platform code by class and method name:
//
//     local ok, result = CCLuaObjcBridge.callStaticMethod("Platform", "showUrl", {url = "http://..."})
//
// Only what the application registered can be called: a registry of named
// C++ handlers that the platform layer fills at start-up. Nothing is looked
// up in the process or loaded at run time.
//
// With a table as the third argument the method is looked up as its name
// followed by ":" and receives the table as a dictionary: string keys
// (number keys as their text), numbers narrowed to float, booleans,
// strings, and script functions as the integer ids of CCLuaBridge; other
// values are left out. Without one (nil) the method is looked up by its
// name alone and receives no dictionary.
//
// The call returns true and the converted result (nil for none), or false
// and a code: -1 invalid parameters, -2 class not found, -3 method not
// found, -4 the method threw, -5 no method signature (kept for scripts
// that test for it; every registered method has one).

#include <functional>
#include <map>
#include <string>

#include <lua.hpp>

namespace engine {

// A value crossing the bridge.
struct CCLuaBridgeValue {
    enum Kind { None, Boolean, Integer, Float, String, Dictionary };

    CCLuaBridgeValue() = default;
    static CCLuaBridgeValue boolean(bool b);
    static CCLuaBridgeValue integer(int i);
    static CCLuaBridgeValue number(float f);
    static CCLuaBridgeValue string(const std::string& s);
    static CCLuaBridgeValue dictionary(const std::map<std::string, CCLuaBridgeValue>& entries);

    Kind kind = None;
    bool booleanValue = false;
    int integerValue = 0;
    float floatValue = 0;
    std::string stringValue;
    std::map<std::string, CCLuaBridgeValue> entries;
};

using CCLuaBridgeDictionary = std::map<std::string, CCLuaBridgeValue>;
// A registered method: the dictionary of arguments (null for a call
// without one) in, the result out. A method may throw to report failure.
using CCLuaBridgeMethod = std::function<CCLuaBridgeValue(const CCLuaBridgeDictionary* args)>;

class CCLuaObjcBridge {
public:
    enum {
        kCCLuaBridgeErrorInvalidParameters = -1,
        kCCLuaBridgeErrorClassNotFound = -2,
        kCCLuaBridgeErrorMethodNotFound = -3,
        kCCLuaBridgeErrorExceptionOccurred = -4,
        kCCLuaBridgeErrorMethodSignature = -5,
    };

    // Remembers the state as the bridge's and sets the global
    // "CCLuaObjcBridge" to a table holding "callStaticMethod".
    static void luaopen_luaoc(lua_State* L);

    // Registers a method under its class; selector is the method name, with
    // a trailing ":" for a method that takes the dictionary. A later
    // registration of the same pair replaces the earlier one.
    static void registerStaticMethod(const std::string& className, const std::string& selector,
                                     CCLuaBridgeMethod method);
    // Forgets every method of the class.
    static void removeClass(const std::string& className);

    // callStaticMethod(className, methodName, args) as scripts see it.
    static int callObjcStaticMethod(lua_State* L);
    // Pushes a result value.
    static void pushValue(lua_State* L, const CCLuaBridgeValue& value);
};

} // namespace engine
