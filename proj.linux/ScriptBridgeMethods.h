#pragma once

// The platform functions scripts may call through
// CCLuaObjcBridge.callStaticMethod("Platform", method, args), registered at
// launch. Methods that take values take them from the argument table by
// name:
//
//   isWifiConnected, isAppStoreVersion, getPlatformStr, getVersionCode,
//   getToken, getClipboardText, showUserCenter, changeAccount, loginUseSdk,
//   showExitView, endAudioRecode                 (no table)
//   showUrl {url}, logToStatlog {eventId, label}, lockScreenOrientation
//   {index}, setScreenRotationEnabled {enabled}, replacePushlineTag
//   {oldTag, newTag}, beginAudioRecode {seconds}
//
// A missing or mistyped value makes the method throw, which the bridge
// reports to the script as its exception code.
void registerScriptBridgeMethods();
