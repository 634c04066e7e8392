#pragma once

// Where server messages reach the scripts, and the start of the script host.
//
//   * every dispatched message goes, after the client's handlers, to the
//     script global onMsgComing(id, buffer, length, position): the
//     dispatcher's script hook (NetServices) calls scriptOnMsgComing;
//   * a JSON side-channel text that begins with a zero byte carries code
//     from the server: onLuaMsgComing runs it (kind 1: source) or hands it to
//     the script global onLuaMsgComing (kinds 3 and up). Kind 2, a
//     precompiled chunk, is refused: Lua 5.1 runs malformed precompiled
//     chunks unchecked;
//   * every other JSON side-channel text goes to the script global
//     onJsonMsgComing before the client dispatches it by "ptype".
//
// Every call is protected; a script error is logged (or handed to
// "__G__TRACKBACK__") and never stops the dispatch. Main thread only; each
// does nothing while no Lua engine is installed.

#include <string>

// Creates the Lua engine, opens the game's functions, installs the module
// loader and the engine with the script-engine manager, and connects the
// dispatcher's script hook. No script runs.
void startScriptHost();

// The first script run after login: dofile'init.lua' through the game's
// loader.
void runInitScript();

void scriptOnMsgComing(unsigned int id, const void* buffer, unsigned long length, unsigned long position);
void onLuaMsgComing(const char* data, unsigned long length);
void onJsonMsgComing(const char* text, unsigned long length);

// What the overlay's JSON handler does first with a side-channel text: code
// (at least two bytes, the first zero) goes to onLuaMsgComing and true is
// returned (the text is handled); anything else goes to onJsonMsgComing and
// false is returned, so the client's own "ptype" dispatch follows.
bool offerJsonTextToScripts(const std::string& text);
