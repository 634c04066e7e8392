#pragma once

// The GL state cache: remembers the current program, blend function, the 2D
// texture bound on each unit, the vertex array object and the enabled vertex
// attributes, and issues a GL call only when it changes something. Every GL
// state change of the engine goes through these functions. Main (GL) thread
// only.

#include "engine/platform/CCGL.h"

namespace engine {

class CCGLProgram;

// Fixed vertex attribute locations of the whole engine.
enum {
    kCCVertexAttrib_Position = 0,
    kCCVertexAttrib_Color = 1,
    kCCVertexAttrib_TexCoords = 2,
    kCCVertexAttrib_TexCoords1 = 3,
    kCCVertexAttrib_MAX = 4,
};

// Flags of ccGLEnableVertexAttribs.
enum {
    kCCVertexAttribFlag_None = 0,
    kCCVertexAttribFlag_Position = 1 << 0,
    kCCVertexAttribFlag_Color = 1 << 1,
    kCCVertexAttribFlag_TexCoords = 1 << 2,
    kCCVertexAttribFlag_TexCoords1 = 1 << 3,
    kCCVertexAttribFlag_PosColorTex =
        kCCVertexAttribFlag_Position | kCCVertexAttribFlag_Color | kCCVertexAttribFlag_TexCoords,
};

// Server-side state a node may ask for (kept for the nodes' field; the cache
// itself does not track GL_BLEND through it).
typedef enum {
    CC_GL_ALL = 0,
} ccGLServerState;

// Number of texture units whose bound 2D texture the cache tracks.
const unsigned int kCCMaxActiveTexture = 16;

// Forgets everything: the matrix stacks are reset and every cached value
// returns to "unknown", so the next call of each kind reaches GL.
void ccGLInvalidateStateCache();

// Brings the state the cache tracks back to where a frame starts: the
// default blend function (GL_ONE, GL_ONE_MINUS_SRC_ALPHA), no program, no
// texture on unit 0 and no attribute arrays. Called
// after each frame's nodes, so that the calls of the next frame, whose first
// requests the cache elides or not by what it remembers, are the same
// whatever the frame before drew last.
void ccGLRestoreFrameStartState();

void ccGLUseProgram(GLuint program);
// Deletes the program; the cache forgets it when it was current.
void ccGLDeleteProgram(GLuint program);

// (GL_ONE, GL_ZERO) switches blending off; any other pair switches it on and
// sets the function.
void ccGLBlendFunc(GLenum sfactor, GLenum dfactor);

// Binds on unit 0.
void ccGLBindTexture2D(GLuint textureId);
// Makes the unit active and binds, when the unit holds another name. The
// active unit stays as it is afterwards. A unit outside the tracked range is
// refused with a log line.
void ccGLBindTexture2DN(GLuint textureUnit, GLuint textureId);
// Forgets the name on every unit that holds it, then deletes the texture.
void ccGLDeleteTexture(GLuint textureId);

// Binds a vertex array object when it differs from the current one (needs the
// vertex-array-object extension; without it nothing is bound).
void ccGLBindVAO(GLuint vaoId);

// Enables exactly the attributes whose flags are set (the kCCVertexAttribFlag
// bits) and disables the others, unbinding any vertex array object first.
void ccGLEnableVertexAttribs(unsigned int flags);

// Kept for callers that switch server state; they do nothing.
void ccGLEnable(ccGLServerState flags);
void ccSetProjectionMatrixDirty();

} // namespace engine
