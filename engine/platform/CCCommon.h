#pragma once

// Logging and alerts: the engine, the game and the scripts' print all write
// through CCLog.

#include <cstddef>

namespace engine {

// The longest message CCLog writes, with its terminating zero.
constexpr size_t kCCLogMaxLength = 16 * 1024;

// Formats printf-style and writes one log line. At most kCCLogMaxLength - 1
// (16,383) characters of a message reach the log; the rest is cut. Safe
// from any thread.
void CCLog(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// Writes the text and a newline to standard output.
void CCLuaLog(const char* text);

// Shows an alert with a title, the message and one "OK" button, and returns
// at once, without waiting for the button. The alert is always written to
// the log; it is shown as well when there is a window on a display. A null
// title or message shows none. Main thread only.
void CCMessageBox(const char* message, const char* title);

// Observes every formatted log message (without the header), for tests and
// tools that need to see what was logged. Called on the logging thread; pass
// null to stop. The previous hook is returned.
using CCLogHook = void (*)(const char* message);
CCLogHook CCLogSetHook(CCLogHook hook);

} // namespace engine

namespace engine {

// Logs, once per kind and name for the life of the process, that something
// the program asked for by name is not there:
//   missing KIND: "NAME"
// KIND says what was looked for ("text", "prompt", "file", "frame"). The
// form is fixed so that a run's log can be searched for every gap at once.
// Safe from any thread.
void CCLogMissing(const char* kind, const char* name);

} // namespace engine
