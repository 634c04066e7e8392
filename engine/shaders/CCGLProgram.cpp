/*
 * Builds and drives one GL shader program. initWithVertexShaderByteArray compiles the given
 * sources with a precision line and the built-in uniform declarations prepended. link then links
 * the program and deletes the shader objects, and updateUniforms looks up the built-in uniform
 * locations and points the sampler at texture unit 0. Attributes must be added before link, and
 * uniform lookups only work after it. Every uniform setter goes through a per-location byte cache,
 * so a value equal to the last one sent is not sent again; setUniformsForBuiltins feeds the kmGL
 * matrices, a settable time source and random values through the same cache.
 */
#include "engine/shaders/CCGLProgram.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/math/kmGLMatrix.h"
#include "engine/platform/CCCommon.h"
#include "engine/shaders/ccGLStateCache.h"

namespace engine {

namespace {

// Default time source, so time uniforms read 0 until a source is set.
double noTime()
{
    return 0.0;
}

// Never null: ccSetShaderTimeSource replaces a null source with noTime.
CCShaderTimeSource s_timeSource = &noTime;

// Prepended to every shader, so shader text can use these uniforms without declaring them; those a
// shader leaves unused normally get location -1 in updateUniforms.
const char* const kUniformHeader =
    "uniform mat4 CC_PMatrix;\n"
    "uniform mat4 CC_MVMatrix;\n"
    "uniform mat4 CC_MVPMatrix;\n"
    "uniform vec4 CC_Time;\n"
    "uniform vec4 CC_SinTime;\n"
    "uniform vec4 CC_CosTime;\n"
    "uniform vec4 CC_Random01;\n"
    "//CC INCLUDES END\n\n";

// The info log of a shader or a program, or "" when there is none.
std::string shaderInfoLog(GLuint shader)
{
    GLint length = 0;
    CC_GL(GetShaderiv)(shader, GL_INFO_LOG_LENGTH, &length);
    // A length of 0 or 1 holds at most the terminating null, so there is no text.
    if (length <= 1) {
        return std::string();
    }
    std::string log(static_cast<size_t>(length), '\0');
    CC_GL(GetShaderInfoLog)(shader, length, nullptr, &log[0]);
    // Trims at the first null, dropping the terminator GL wrote into the buffer.
    log.resize(std::strlen(log.c_str()));
    return log;
}

std::string programInfoLog(GLuint program)
{
    GLint length = 0;
    CC_GL(GetProgramiv)(program, GL_INFO_LOG_LENGTH, &length);
    if (length <= 1) {
        return std::string();
    }
    std::string log(static_cast<size_t>(length), '\0');
    CC_GL(GetProgramInfoLog)(program, length, nullptr, &log[0]);
    log.resize(std::strlen(log.c_str()));
    return log;
}

std::string shaderSource(GLuint shader)
{
    GLint length = 0;
    CC_GL(GetShaderiv)(shader, GL_SHADER_SOURCE_LENGTH, &length);
    if (length <= 1) {
        return std::string();
    }
    std::string source(static_cast<size_t>(length), '\0');
    CC_GL(GetShaderSource)(shader, length, nullptr, &source[0]);
    source.resize(std::strlen(source.c_str()));
    return source;
}

} // namespace

void ccSetShaderTimeSource(CCShaderTimeSource source)
{
    // A null source restores the zero-time source instead of storing a null to call.
    s_timeSource = source ? source : &noTime;
}

CCGLProgram::CCGLProgram()
    : m_uProgram(0), m_uVertShader(0), m_uFragShader(0), m_bUsesTime(false), m_bPlacesByMVPOnly(false)
{
    // -1 marks every built-in uniform as absent until updateUniforms runs.
    for (GLint& location : m_uUniforms) {
        location = -1;
    }
}

CCGLProgram::~CCGLProgram()
{
    // Shaders are still held here only when link was never called, since link deletes them and
    // zeroes these ids.
    if (m_uVertShader) {
        CC_GL(DeleteShader)(m_uVertShader);
    }
    if (m_uFragShader) {
        CC_GL(DeleteShader)(m_uFragShader);
    }
    if (m_uProgram) {
        ccGLDeleteProgram(m_uProgram);
    }
}

bool CCGLProgram::initWithVertexShaderByteArray(const GLchar* vShaderByteArray,
                                                const GLchar* fShaderByteArray)
{
    // A program is created even when both sources are null; a null source is skipped, not treated
    // as an error.
    m_uProgram = CC_GL(CreateProgram)();
    if (!m_uProgram) {
        CCLog("engine: ERROR: could not create a GL program (no current GL context?)");
        return false;
    }
    CHECK_GL_ERROR_DEBUG();

    // Zeroed first so the cleanup below deletes only shaders created in this call.
    m_uVertShader = m_uFragShader = 0;
    bool ok = true;
    if (vShaderByteArray) {
        ok = compileShader(&m_uVertShader, GL_VERTEX_SHADER, vShaderByteArray);
    }
    // A failed vertex compile skips the fragment compile.
    if (ok && fShaderByteArray) {
        ok = compileShader(&m_uFragShader, GL_FRAGMENT_SHADER, fShaderByteArray);
    }
    if (!ok) {
        // Leave the object as a fresh one: nothing of the failed attempt is
        // kept and nothing leaks in GL.
        if (m_uVertShader) {
            CC_GL(DeleteShader)(m_uVertShader);
        }
        if (m_uFragShader) {
            CC_GL(DeleteShader)(m_uFragShader);
        }
        ccGLDeleteProgram(m_uProgram);
        m_uProgram = m_uVertShader = m_uFragShader = 0;
        return false;
    }

    if (m_uVertShader) {
        CC_GL(AttachShader)(m_uProgram, m_uVertShader);
    }
    CHECK_GL_ERROR_DEBUG();
    if (m_uFragShader) {
        CC_GL(AttachShader)(m_uProgram, m_uFragShader);
    }
    // Cached values belong to the locations of the previous program object.
    m_uniformCache.clear();
    CHECK_GL_ERROR_DEBUG();
    return true;
}

bool CCGLProgram::compileShader(GLuint* shader, GLenum type, const GLchar* source)
{
    if (!source) {
        return false;
    }
    // GL joins the three strings in order. For example, a fragment shader is sent as "precision
    // mediump float;", then the uniform header, then the caller's text; vertex shaders get highp
    // instead.
    const GLchar* sources[] = {
        type == GL_VERTEX_SHADER ? "precision highp float;\n" : "precision mediump float;\n",
        kUniformHeader,
        source,
    };
    *shader = CC_GL(CreateShader)(type);
    // Null lengths tell GL that each string is null-terminated.
    CC_GL(ShaderSource)(*shader, 3, sources, nullptr);
    CC_GL(CompileShader)(*shader);

    GLint status = 0;
    CC_GL(GetShaderiv)(*shader, GL_COMPILE_STATUS, &status);
    // On failure the shader object is left in *shader for the caller to delete.
    if (!status) {
        CCLog("engine: ERROR: Failed to compile shader:\n%s", shaderSource(*shader).c_str());
        std::string log = shaderInfoLog(*shader);
        CCLog("engine: %s", log.empty() ? "(null)" : log.c_str());
        return false;
    }
    return true;
}

void CCGLProgram::addAttribute(const char* attributeName, GLuint index)
{
    // Takes effect only at the next link, so it must be called before link().
    CC_GL(BindAttribLocation)(m_uProgram, index, attributeName);
}

bool CCGLProgram::link()
{
    if (!m_uProgram) {
        CCLog("engine: ERROR: Failed to link program: it was not created");
        return false;
    }
    CC_GL(LinkProgram)(m_uProgram);

    // Deleted right after linking, even when linking fails. Zeroing the ids keeps the destructor
    // from deleting them a second time.
    if (m_uVertShader) {
        CC_GL(DeleteShader)(m_uVertShader);
    }
    if (m_uFragShader) {
        CC_GL(DeleteShader)(m_uFragShader);
    }
    m_uVertShader = m_uFragShader = 0;

    GLint status = GL_FALSE;
    CC_GL(GetProgramiv)(m_uProgram, GL_LINK_STATUS, &status);
    // The program id is kept on failure, so the destructor still deletes it.
    if (status == GL_FALSE) {
        std::string log = programInfoLog(m_uProgram);
        CCLog("engine: ERROR: Failed to link program %u: %s", m_uProgram,
              log.empty() ? "(no message)" : log.c_str());
        return false;
    }
    return true;
}

void CCGLProgram::updateUniforms()
{
    // This order must match the kCCUniform indices, since names[i] fills m_uUniforms[i].
    static const char* const names[kCCUniform_MAX] = {
        kCCUniformPMatrix_s, kCCUniformMVMatrix_s, kCCUniformMVPMatrix_s, kCCUniformTime_s,
        kCCUniformSinTime_s, kCCUniformCosTime_s,  kCCUniformRandom01_s,  kCCUniformSampler_s,
    };
    for (int i = 0; i < kCCUniform_MAX; ++i) {
        m_uUniforms[i] = CC_GL(GetUniformLocation)(m_uProgram, names[i]);
    }
    // Any one of the three time uniforms makes setUniformsForBuiltins read the time source.
    m_bUsesTime = m_uUniforms[kCCUniformTime] != -1 || m_uUniforms[kCCUniformSinTime] != -1 ||
                  m_uUniforms[kCCUniformCosTime] != -1;
    // For example, a shader with CC_MVPMatrix and a vec4 position that also uses CC_Random01 gets
    // false.
    m_bPlacesByMVPOnly = m_uUniforms[kCCUniformMVPMatrix] != -1 && m_uUniforms[kCCUniformPMatrix] == -1 &&
                         m_uUniforms[kCCUniformMVMatrix] == -1 && !m_bUsesTime &&
                         m_uUniforms[kCCUniformRandom01] == -1 && positionIsVec4();

    // The program must be current for the glUniform call the sampler setter may make.
    use();
    // A -1 sampler location is rejected by updateUniformLocation, so nothing is sent.
    setUniformLocationWith1i(m_uUniforms[kCCUniformSampler], 0);
}

bool CCGLProgram::positionIsVec4() const
{
    GLint count = 0;
    CC_GL(GetProgramiv)(m_uProgram, GL_ACTIVE_ATTRIBUTES, &count);
    for (GLint i = 0; i < count; ++i) {
        // Attribute names are cut to 63 characters to fit this buffer.
        char name[64] = {0};
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        CC_GL(GetActiveAttrib)(m_uProgram, static_cast<GLuint>(i), sizeof(name), &length, &size, &type, name);
        // The position attribute is found by its location, not its name; the result is false when
        // no active attribute sits at that location.
        if (CC_GL(GetAttribLocation)(m_uProgram, name) == kCCVertexAttrib_Position) {
            return type == GL_FLOAT_VEC4;
        }
    }
    return false;
}

void CCGLProgram::use()
{
    ccGLUseProgram(m_uProgram);
}

GLint CCGLProgram::getUniformLocationForName(const char* name) const
{
    if (!name || !m_uProgram) {
        return -1;
    }
    return CC_GL(GetUniformLocation)(m_uProgram, name);
}

// Returns true when the value must be sent: the first time a location is set, or when its bytes
// differ from the cached ones. Negative locations are never cached or sent. Setting CC_Time to the
// same four floats twice sends only on the first call.
bool CCGLProgram::updateUniformLocation(GLint location, const void* data, unsigned int bytes)
{
    if (location < 0) {
        return false;
    }
    const unsigned char* begin = static_cast<const unsigned char*>(data);
    auto it = m_uniformCache.find(location);
    if (it == m_uniformCache.end()) {
        // ccGLDrawWaiting runs only when a value is about to change, before the cache is updated.
        ccGLDrawWaiting();
        m_uniformCache.emplace(location, std::vector<unsigned char>(begin, begin + bytes));
        return true;
    }
    std::vector<unsigned char>& cached = it->second;
    // The size is compared as well, so the same location set with a different array count counts
    // as a change.
    if (cached.size() == bytes && std::memcmp(cached.data(), data, bytes) == 0) {
        return false;
    }
    ccGLDrawWaiting();
    cached.assign(begin, begin + bytes);
    return true;
}

void CCGLProgram::setUniformLocationWith1i(GLint location, GLint i1)
{
    if (updateUniformLocation(location, &i1, sizeof(i1))) {
        CC_GL(Uniform1i)(location, i1);
    }
}

void CCGLProgram::setUniformLocationWith1f(GLint location, GLfloat f1)
{
    if (updateUniformLocation(location, &f1, sizeof(f1))) {
        CC_GL(Uniform1f)(location, f1);
    }
}

void CCGLProgram::setUniformLocationWith4f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3, GLfloat f4)
{
    const GLfloat floats[4] = {f1, f2, f3, f4};
    if (updateUniformLocation(location, floats, sizeof(floats))) {
        CC_GL(Uniform4f)(location, f1, f2, f3, f4);
    }
}

void CCGLProgram::setUniformLocationWith4fv(GLint location, const GLfloat* floats, unsigned int numberOfArrays)
{
    // Invalid input returns before the cache is touched.
    if (location < 0 || !floats || numberOfArrays == 0) {
        return;
    }
    // Caches 16 bytes per vec4; for example, 2 arrays cache 32 bytes.
    if (updateUniformLocation(location, floats, sizeof(float) * 4 * numberOfArrays)) {
        CC_GL(Uniform4fv)(location, static_cast<GLsizei>(numberOfArrays), floats);
    }
}

void CCGLProgram::setUniformLocationWithMatrix4fv(GLint location, const GLfloat* matrixArray,
                                                  unsigned int numberOfMatrices)
{
    if (location < 0 || !matrixArray || numberOfMatrices == 0) {
        return;
    }
    // Caches 64 bytes per matrix.
    if (updateUniformLocation(location, matrixArray, sizeof(float) * 16 * numberOfMatrices)) {
        CC_GL(UniformMatrix4fv)(location, static_cast<GLsizei>(numberOfMatrices), GL_FALSE, matrixArray);
    }
}

void CCGLProgram::setUniformsForBuiltins()
{
    kmMat4 matrixP;
    kmMat4 matrixMV;
    kmMat4 matrixMVP;
    kmGLGetMatrix(KM_GL_PROJECTION, &matrixP);
    kmGLGetMatrix(KM_GL_MODELVIEW, &matrixMV);
    // MVP is projection times modelview, with the output first in kmMat4Multiply.
    kmMat4Multiply(&matrixMVP, &matrixP, &matrixMV);

    setUniformLocationWithMatrix4fv(m_uUniforms[kCCUniformPMatrix], matrixP.mat, 1);
    setUniformLocationWithMatrix4fv(m_uUniforms[kCCUniformMVMatrix], matrixMV.mat, 1);
    setUniformLocationWithMatrix4fv(m_uUniforms[kCCUniformMVPMatrix], matrixMVP.mat, 1);

    if (m_bUsesTime) {
        // For example, t = 2 gives CC_Time (0.2, 2, 4, 8) and CC_SinTime (0.25, 0.5, 1, sin 2).
        const float t = static_cast<float>(s_timeSource());
        setUniformLocationWith4f(m_uUniforms[kCCUniformTime], t / 10.0f, t, t * 2, t * 4);
        setUniformLocationWith4f(m_uUniforms[kCCUniformSinTime], t / 8.0f, t / 4.0f, t / 2.0f, std::sin(t));
        setUniformLocationWith4f(m_uUniforms[kCCUniformCosTime], t / 8.0f, t / 4.0f, t / 2.0f, std::cos(t));
    }

    if (m_uUniforms[kCCUniformRandom01] != -1) {
        // Each component is rand() times 2^-31, so it stays below 1 for any RAND_MAX up to 2^31-1.
        const float scale = 1.0f / 2147483648.0f;
        // Fresh values on every call mean this uniform almost always passes the cache and is sent
        // again.
        setUniformLocationWith4f(m_uUniforms[kCCUniformRandom01], std::rand() * scale,
                                 std::rand() * scale, std::rand() * scale, std::rand() * scale);
    }
}

void CCGLProgram::reset()
{
    // Only forgets the ids; nothing is deleted in GL, so after a reset the destructor deletes
    // nothing.
    m_uVertShader = m_uFragShader = 0;
    for (GLint& location : m_uUniforms) {
        location = -1;
    }
    m_uProgram = 0;
    m_bUsesTime = false;
    m_bPlacesByMVPOnly = false;
    m_uniformCache.clear();
}

} // namespace engine
