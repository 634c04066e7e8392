#pragma once

// Counts the engine's GL calls: while a recorder lives, the state-changing,
// drawing, buffer and texture-upload entries of the engine's GL table
// (g_ccGL) are wrapped so that every call is
// written down as text, e.g. "BindTexture(0x0DE1, 7)". With `forward` the
// calls then go on to the real GL (a context must be current); without it
// they go nowhere, so code that only changes state can be tested without a
// context. The table is put back when the recorder goes away.

#include <string>
#include <vector>

#include "engine/platform/CCGL.h"

namespace testsupport {

class GLRecorder {
public:
    explicit GLRecorder(bool forward);
    ~GLRecorder();
    GLRecorder(const GLRecorder&) = delete;
    GLRecorder& operator=(const GLRecorder&) = delete;

    // Every recorded call, in order.
    const std::vector<std::string>& calls() const { return m_calls; }
    // Calls of the named function (the name without "gl").
    int count(const std::string& function) const;
    void clear() { m_calls.clear(); }

    // The table as it was before the recorder (the real functions).
    const engine::CCGLFunctions& original() const { return m_saved; }

    // Used by the wrappers.
    static GLRecorder* active() { return s_active; }
    void record(std::string call) { m_calls.push_back(std::move(call)); }
    bool forwarding() const { return m_forward; }

private:
    static GLRecorder* s_active;
    engine::CCGLFunctions m_saved;
    bool m_forward;
    std::vector<std::string> m_calls;
};

} // namespace testsupport
