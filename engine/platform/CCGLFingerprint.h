#pragma once

// What GL has been told, as one number: while installed, every entry of the
// GL table (CCGL.h) feeds its name and arguments into a running hash,
// together with the data its pointers lead to (texture and buffer contents,
// uniform values, shader sources, the client-side vertex and index arrays a
// draw call reads). Two frames whose calls, each counted from the end of the
// frame before it, hash alike draw the same picture, so the director need
// not draw the second one.
//
// What the hash can not vouch for makes the span "volatile", which never
// compares equal: drawing or clearing into a framebuffer other than the
// window's (a render texture keeps what earlier frames drew into it), a copy
// from the framebuffer into a texture, a buffer written through a mapping, a
// draw reading indices from a buffer while its vertices come from client
// memory, a pixel format or attribute type the hash does not know, and
// changes outside GL that the platform reports with touch() (a window
// resized or shown again).
//
// A dry run (beginDryRun .. endDryRun) hashes the draw and clear calls but
// does not pass them on: the frame's state calls reach GL as in a drawn
// frame, its pixels are not touched.
//
// Main thread only, with the GL context current.

#include <cstddef>
#include <cstdint>

namespace engine {

class CCGLFingerprint {
public:
    // Puts the hashing entries in front of the GL table's current entries;
    // uninstall() puts those entries back. Both do nothing when already
    // done.
    static void install();
    static void uninstall();
    static bool isInstalled();

    static void beginDryRun();
    static void endDryRun();

    // A frame drawn after its dry run repeats the calls just hashed:
    // between pause() and resume() nothing is hashed, while the state the
    // entries follow (bound buffers, attribute arrays, unpack alignment,
    // framebuffer) and the volatile marks go on as before. resume() starts
    // the next span, volatile when something since the last take() was.
    static void pause();
    static void resume();

    // The hash of every call since the last take(), and whether something
    // since then can not be vouched for; starts the next span.
    struct Span {
        uint64_t hash;
        bool isVolatile;
    };
    static Span take();

    // Something the GL calls do not show changed the picture.
    static void touch();
};

} // namespace engine
