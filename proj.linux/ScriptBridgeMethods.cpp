/*
 * Registers static methods under the "Platform" class with CCLuaObjcBridge so scripts can reach
 * the platform functions. Each method is a lambda that reads its named arguments from the
 * dictionary, calls one platform function, and wraps the result in a CCLuaBridgeValue; functions
 * with no result give an empty value. The helpers text and whole both go through argument. So a
 * missing key, or a value of another kind, throws std::invalid_argument before the platform
 * function runs. Scripts reach a selector only after registerScriptBridgeMethods has added it.
 */
#include "proj.linux/ScriptBridgeMethods.h"

#include <stdexcept>
#include <string>

#include "proj.linux/PlatformBridge.h"
#include "scripting/lua/engine_support/CCLuaObjcBridge.h"
#include "engine/support/WholeNumber.h"

using engine::CCLuaBridgeDictionary;
using engine::CCLuaBridgeValue;
using engine::CCLuaObjcBridge;

namespace {

const char* const kClass = "Platform";

// Finds the key and checks its kind in one step, so a missing key and a wrong kind give the same
// error. The returned reference points into args and lives only as long as args does.
const CCLuaBridgeValue& argument(const CCLuaBridgeDictionary* args, const char* key, CCLuaBridgeValue::Kind kind)
{
    auto found = args->find(key);
    if (found == args->end() || found->second.kind != kind)
        throw std::invalid_argument(std::string("Platform: argument '") + key + "' is missing or of the wrong type");
    return found->second;
}

std::string text(const CCLuaBridgeDictionary* args, const char* key)
{
    return argument(args, key, CCLuaBridgeValue::String).stringValue;
}

// Script numbers arrive as Float. engine::wholeNumber decides whether the value fits an int, and a
// false answer throws, so a rejected value never reaches the platform call.
int whole(const CCLuaBridgeDictionary* args, const char* key)
{
    int value = 0;
    if (!engine::wholeNumber(argument(args, key, CCLuaBridgeValue::Float).floatValue, value))
        throw std::invalid_argument(std::string("Platform: argument '") + key + "' is no number in the int range");
    return value;
}

void add(const char* selector, engine::CCLuaBridgeMethod method)
{
    CCLuaObjcBridge::registerStaticMethod(kClass, selector, std::move(method));
}

} // namespace

void registerScriptBridgeMethods()
{
    using Args = const CCLuaBridgeDictionary*;
    add("isWifiConnected", [](Args) { return CCLuaBridgeValue::boolean(isWifiConnected()); });
    add("isAppStoreVersion", [](Args) { return CCLuaBridgeValue::boolean(isAppStoreVersion()); });
    add("getPlatformStr", [](Args) { return CCLuaBridgeValue::string(getPlatformStr()); });
    add("getVersionCode", [](Args) { return CCLuaBridgeValue::integer(getVersionCode()); });
    add("getToken", [](Args) { return CCLuaBridgeValue::string(getToken()); });
    add("getClipboardText", [](Args) { return CCLuaBridgeValue::string(getClipboardText()); });
    add("showUserCenter", [](Args) { showUserCenter(); return CCLuaBridgeValue(); });
    add("changeAccount", [](Args) { changeAccount(); return CCLuaBridgeValue(); });
    add("loginUseSdk", [](Args) { loginUseSdk(); return CCLuaBridgeValue(); });
    add("showExitView", [](Args) { showExitView(); return CCLuaBridgeValue(); });
    add("endAudioRecode", [](Args) { return CCLuaBridgeValue::integer(endAudioRecode()); });
    // Selectors that take an argument table end in a colon, and each value is read by its key,
    // here "url".
    add("showUrl:", [](Args a) { showUrl(text(a, "url").c_str()); return CCLuaBridgeValue(); });
    add("logToStatlog:", [](Args a) {
        logToStatlog(text(a, "eventId").c_str(), text(a, "label").c_str());
        return CCLuaBridgeValue();
    });
    add("lockScreenOrientation:", [](Args a) { lockScreenOrientation(whole(a, "index")); return CCLuaBridgeValue(); });
    add("setScreenRotationEnabled:", [](Args a) {
        setScreenRotationEnabled(argument(a, "enabled", CCLuaBridgeValue::Boolean).booleanValue);
        return CCLuaBridgeValue();
    });
    add("replacePushlineTag:", [](Args a) {
        replacePushlineTag(text(a, "oldTag").c_str(), text(a, "newTag").c_str());
        return CCLuaBridgeValue();
    });
    add("beginAudioRecode:", [](Args a) { return CCLuaBridgeValue::integer(beginAudioRecode(whole(a, "seconds"))); });
}
