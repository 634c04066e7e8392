#pragma once

// A GLSL program with the engine's built-in uniforms, fixed attribute
// locations and a cache of the uniform values last sent, so that a value that
// did not change is not uploaded again.

#include <unordered_map>
#include <vector>

#include "engine/base/CCObject.h"
#include "engine/platform/CCGL.h"

namespace engine {

enum {
    kCCUniformPMatrix,
    kCCUniformMVMatrix,
    kCCUniformMVPMatrix,
    kCCUniformTime,
    kCCUniformSinTime,
    kCCUniformCosTime,
    kCCUniformRandom01,
    kCCUniformSampler,
    kCCUniform_MAX,
};

// Keys of the built-in programs in the shader cache.
#define kCCShader_PositionTextureColor "ShaderPositionTextureColor"
#define kCCShader_PositionTextureColorAlphaTest "ShaderPositionTextureColorAlphaTest"
#define kCCShader_PositionColor "ShaderPositionColor"
#define kCCShader_PositionTexture "ShaderPositionTexture"
#define kCCShader_PositionTexture_uColor "ShaderPositionTexture_uColor"
#define kCCShader_PositionTextureA8Color "ShaderPositionTextureA8Color"
#define kCCShader_Position_uColor "ShaderPosition_uColor"
#define kCCShader_PositionLengthTexureColor "ShaderPositionLengthTextureColor"
#define kCCShader_ControlSwitch "Shader_ControlSwitch"

// Built-in uniform names.
#define kCCUniformPMatrix_s "CC_PMatrix"
#define kCCUniformMVMatrix_s "CC_MVMatrix"
#define kCCUniformMVPMatrix_s "CC_MVPMatrix"
#define kCCUniformTime_s "CC_Time"
#define kCCUniformSinTime_s "CC_SinTime"
#define kCCUniformCosTime_s "CC_CosTime"
#define kCCUniformRandom01_s "CC_Random01"
#define kCCUniformSampler_s "CC_Texture0"
#define kCCUniformAlphaTestValue "CC_alpha_value"

// Attribute names, bound to the fixed locations of ccGLStateCache.h.
#define kCCAttributeNameColor "a_color"
#define kCCAttributeNamePosition "a_position"
#define kCCAttributeNameTexCoord "a_texCoord"
#define kCCAttributeNameTexCoord1 "a_texCoord1"

// The clock of the time uniforms, in seconds: the director's total frames
// times its animation interval. The director installs its own; until then
// the time is 0.
typedef double (*CCShaderTimeSource)();
void ccSetShaderTimeSource(CCShaderTimeSource source);

class CCGLProgram : public CCObject {
public:
    CCGLProgram();
    ~CCGLProgram() override;

    // Creates the program and compiles and attaches each given source (a null
    // source is skipped). A source that does not compile is logged with the
    // compiler's message; the program is then dropped and false returned.
    bool initWithVertexShaderByteArray(const GLchar* vShaderByteArray, const GLchar* fShaderByteArray);

    // Binds an attribute name to a location; takes effect at link().
    void addAttribute(const char* attributeName, GLuint index);

    // Links, then deletes both shader objects. A program that does not link
    // is logged with the linker's message and false is returned.
    bool link();

    // Looks up the built-in uniforms, makes the program current and points
    // "CC_Texture0" at texture unit 0.
    void updateUniforms();

    // Makes the program current through the state cache.
    void use();

    GLint getUniformLocationForName(const char* name) const;

    // Each uploads only when the bytes differ from those last sent to the
    // location; a location of -1 does nothing.
    void setUniformLocationWith1i(GLint location, GLint i1);
    void setUniformLocationWith1f(GLint location, GLfloat f1);
    void setUniformLocationWith4f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3, GLfloat f4);
    void setUniformLocationWith4fv(GLint location, const GLfloat* floats, unsigned int numberOfArrays);
    void setUniformLocationWithMatrix4fv(GLint location, const GLfloat* matrixArray, unsigned int numberOfMatrices);

    // Sets the matrices from the matrix stacks, the time uniforms when the
    // program declares one of them and "CC_Random01" when it declares it.
    void setUniformsForBuiltins();

    // Forgets the GL names and uniform locations (without deleting them) and
    // the cached values, so that the object can be compiled and linked anew.
    void reset();

    GLuint getProgram() const { return m_uProgram; }
    // True when the program places its vertices only through "CC_MVPMatrix"
    // from a four-component "a_position" and reads neither the projection,
    // the model-view, the time nor the random uniform: vertices already
    // multiplied by their matrix then draw the same under an identity one.
    bool placesVerticesByMVPOnly() const { return m_bPlacesByMVPOnly; }
    GLint getBuiltinUniformLocation(int which) const { return m_uUniforms[which]; }

private:
    bool positionIsVec4() const;
    bool compileShader(GLuint* shader, GLenum type, const GLchar* source);
    // True when the bytes differ from the cached ones (the cache then holds
    // the new ones) or the location is new; false for location -1.
    bool updateUniformLocation(GLint location, const void* data, unsigned int bytes);

    GLuint m_uProgram;
    GLuint m_uVertShader;
    GLuint m_uFragShader;
    GLint m_uUniforms[kCCUniform_MAX];
    std::unordered_map<GLint, std::vector<unsigned char>> m_uniformCache;
    bool m_bUsesTime;
    bool m_bPlacesByMVPOnly;
};

} // namespace engine
