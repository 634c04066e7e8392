/*
 * Remembers the last value set for each piece of GL state in file-level variables and compares
 * each request against it, so a request that changes nothing makes no GL call. Every
 * state-changing function calls ccGLDrawWaiting before it compares or changes anything. kUnknown
 * marks a value the cache cannot vouch for and forces the next request through to GL.
 * ccGLInvalidateStateCache returns almost everything to that marker, while the delete functions
 * reset only the entries naming the deleted object.
 */
#include "engine/shaders/ccGLStateCache.h"

#include "engine/math/kmGLMatrix.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/CCPlatformMacros.h"

namespace engine {

namespace {

// -1 (as an unsigned name) means "not known": the next request reaches GL.
const GLuint kUnknown = static_cast<GLuint>(-1);

GLuint s_uCurrentShaderProgram = kUnknown;
// There are sixteen initialisers, one per tracked unit, because kCCMaxActiveTexture is 16. If that
// constant grows, the extra units start at 0 instead of unknown, and a first bind of texture 0 on
// them would be skipped.
GLuint s_uCurrentBoundTexture[kCCMaxActiveTexture] = {
    kUnknown, kUnknown, kUnknown, kUnknown, kUnknown, kUnknown, kUnknown, kUnknown,
    kUnknown, kUnknown, kUnknown, kUnknown, kUnknown, kUnknown, kUnknown, kUnknown,
};
// -1 converted to GLenum is no blend factor, so the first ccGLBlendFunc always reaches GL.
GLenum s_eBlendingSource = kUnknown;
GLenum s_eBlendingDest = kUnknown;
// Unlike the other entries, the VAO starts at 0, the default object, so a first ccGLBindVAO(0) is
// skipped.
GLuint s_uVAO = 0;

// Arrays start as disabled, GL's own default, so only enables reach GL until an array is switched
// on.
bool s_bVertexAttribPosition = false;
bool s_bVertexAttribColor = false;
bool s_bVertexAttribTexCoords = false;
bool s_bVertexAttribTexCoords1 = false;

void setAttribArray(GLuint location, bool enable, bool& cached)
{
    if (enable == cached) {
        return;
    }
    if (enable) {
        CC_GL(EnableVertexAttribArray)(location);
    } else {
        CC_GL(DisableVertexAttribArray)(location);
    }
    cached = enable;
}

} // namespace

void ccGLInvalidateStateCache()
{
    ccGLDrawWaiting();
    kmGLFreeAll();
    s_bVertexAttribPosition = false;
    s_bVertexAttribColor = false;
    s_bVertexAttribTexCoords = false;
    s_bVertexAttribTexCoords1 = false;
    s_uCurrentShaderProgram = kUnknown;
    for (GLuint& bound : s_uCurrentBoundTexture) {
        bound = kUnknown;
    }
    s_eBlendingSource = kUnknown;
    s_eBlendingDest = kUnknown;
    // The VAO returns to 0 rather than unknown, so a bind of VAO 0 right after invalidation is
    // still skipped.
    s_uVAO = 0;
}

void ccGLRestoreFrameStartState()
{
    // Each step goes through the cache, so only the pieces that differ from the frame-start values
    // reach GL.
    ccGLBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    ccGLUseProgram(0);
    ccGLBindTexture2DN(0, 0);
    ccGLEnableVertexAttribs(kCCVertexAttribFlag_None);
}

void ccGLUseProgram(GLuint program)
{
    ccGLDrawWaiting();
    if (program != s_uCurrentShaderProgram) {
        s_uCurrentShaderProgram = program;
        CC_GL(UseProgram)(program);
    }
}

void ccGLDeleteProgram(GLuint program)
{
    ccGLDrawWaiting();
    if (program == s_uCurrentShaderProgram) {
        // Forgetting the current program makes the next ccGLUseProgram reach GL, even if GL hands
        // the same name to a new program.
        s_uCurrentShaderProgram = kUnknown;
    }
    CC_GL(DeleteProgram)(program);
}

void ccGLBlendFunc(GLenum sfactor, GLenum dfactor)
{
    ccGLDrawWaiting();
    if (sfactor == s_eBlendingSource && dfactor == s_eBlendingDest) {
        return;
    }
    s_eBlendingSource = sfactor;
    s_eBlendingDest = dfactor;
    // (GL_ONE, GL_ZERO) computes source times 1 plus destination times 0, the same result as no
    // blending, so GL_BLEND is switched off instead of setting that function.
    if (sfactor == GL_ONE && dfactor == GL_ZERO) {
        CC_GL(Disable)(GL_BLEND);
    } else {
        CC_GL(Enable)(GL_BLEND);
        CC_GL(BlendFunc)(sfactor, dfactor);
    }
}

void ccGLBindTexture2D(GLuint textureId)
{
    ccGLBindTexture2DN(0, textureId);
}

void ccGLBindTexture2DN(GLuint textureUnit, GLuint textureId)
{
    ccGLDrawWaiting();
    // The check keeps the index inside s_uCurrentBoundTexture; unit 16, for example, is refused.
    if (textureUnit >= kCCMaxActiveTexture) {
        CCLog("ccGLBindTexture2DN: texture unit %u is out of range (0 to %u); texture %u not bound",
              textureUnit, kCCMaxActiveTexture - 1, textureId);
        return;
    }
    if (s_uCurrentBoundTexture[textureUnit] != textureId) {
        s_uCurrentBoundTexture[textureUnit] = textureId;
        // The active unit changes only on an actual bind. After a skipped call, GL's active unit
        // may still be a different unit from the one asked for.
        CC_GL(ActiveTexture)(GL_TEXTURE0 + textureUnit);
        CC_GL(BindTexture)(GL_TEXTURE_2D, textureId);
    }
}

void ccGLDeleteTexture(GLuint textureId)
{
    ccGLDrawWaiting();
    for (GLuint& bound : s_uCurrentBoundTexture) {
        if (bound == textureId) {
            // Entries go back to unknown rather than 0 so that a later texture given the reused
            // name is bound again.
            bound = kUnknown;
        }
    }
    CC_GL(DeleteTextures)(1, &textureId);
}

void ccGLBindVAO(GLuint vaoId)
{
    ccGLDrawWaiting();
    if (s_uVAO != vaoId) {
        s_uVAO = vaoId;
        // When the vertex-array-object function is not available, only the cached value changes.
        if (CC_GL(BindVertexArrayOES)) {
            CC_GL(BindVertexArrayOES)(vaoId);
        }
    }
}

void ccGLEnableVertexAttribs(unsigned int flags)
{
    ccGLDrawWaiting();
    // The enables below belong to the default vertex state.
    ccGLBindVAO(0);

    // Each flag bit maps to one fixed location. kCCVertexAttribFlag_PosColorTex (value 7) enables
    // locations 0, 1 and 2 and disables 3.
    setAttribArray(kCCVertexAttrib_Position, (flags & kCCVertexAttribFlag_Position) != 0,
                   s_bVertexAttribPosition);
    setAttribArray(kCCVertexAttrib_Color, (flags & kCCVertexAttribFlag_Color) != 0,
                   s_bVertexAttribColor);
    setAttribArray(kCCVertexAttrib_TexCoords, (flags & kCCVertexAttribFlag_TexCoords) != 0,
                   s_bVertexAttribTexCoords);
    setAttribArray(kCCVertexAttrib_TexCoords1, (flags & kCCVertexAttribFlag_TexCoords1) != 0,
                   s_bVertexAttribTexCoords1);
}

void ccGLEnable(ccGLServerState flags)
{
    CC_UNUSED_PARAM(flags);
}

void ccSetProjectionMatrixDirty()
{
}

} // namespace engine
