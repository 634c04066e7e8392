/*
 * Defines the GLSL source of the game's twelve shader programs and builds them into the engine's
 * shader cache. kSources pairs each cache key with its vertex source, fragment source and two
 * flags; gameShaderSources hands that table out, and buildGameShaders walks it in order. When a
 * key is already cached, buildGameShaders reuses that program, so a rebuild keeps existing
 * pointers valid. A null vertex source selects the engine's standard position-texture-colour
 * stage. The atlas-alpha programs read one texture whose first half holds colour and second half a
 * red-channel alpha mask; the separate-alpha ones read that mask from a second texture on unit 1.
 */
#include "Classes/GameShaders.h"

#include "engine/platform/CCCommon.h"
#include "engine/shaders/CCGLProgram.h"
#include "engine/shaders/CCShaderCache.h"
#include "engine/shaders/ccGLStateCache.h"
#include "engine/shaders/ccShaders.h"

namespace {

// The colour image fills the texture's first half (t from 0 to 0.5), its
// alpha mask (in red) the second half.
const char kAtlasAlphaVert[] = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
#ifdef GL_ES
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
varying mediump vec2 v_alphaCoord;
#else
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
varying vec2 v_alphaCoord;
#endif
void main()
{
    gl_Position = CC_MVPMatrix * a_position;
    v_fragmentColor = a_color;
    v_texCoord = a_texCoord * vec2(1.0, 0.5);
    v_alphaCoord = v_texCoord + vec2(0.0, 0.5);
}
)";

// The attributes and varyings of the vertex stages with a second texture
// coordinate.
#define TWO_COORD_VERT_HEAD \
    "\n" \
    "attribute vec4 a_position;\n" \
    "attribute vec2 a_texCoord;\n" \
    "attribute vec2 a_texCoord1;\n" \
    "attribute vec4 a_color;\n" \
    "#ifdef GL_ES\n" \
    "varying lowp vec4 v_fragmentColor;\n" \
    "varying mediump vec2 v_texCoord;\n" \
    "varying mediump vec2 v_texCoord1;\n" \
    "#else\n" \
    "varying vec4 v_fragmentColor;\n" \
    "varying vec2 v_texCoord;\n" \
    "varying vec2 v_texCoord1;\n" \
    "#endif\n"

// Passes both texture coordinates through unchanged; the item-colour program reads its mask at the
// second one.
const char kTwoCoordVert[] = TWO_COORD_VERT_HEAD R"(void main()
{
    gl_Position = CC_MVPMatrix * a_position;
    v_fragmentColor = a_color;
    v_texCoord = a_texCoord;
    v_texCoord1 = a_texCoord1;
}
)";

// Maps the second coordinate into the mask half of an atlas texture: t = 0 becomes 0.5 and t = 1
// stays 1, while the first coordinate is left as is.
const char kTwoCoordAtlasVert[] = TWO_COORD_VERT_HEAD R"(void main()
{
    gl_Position = CC_MVPMatrix * a_position;
    v_fragmentColor = a_color;
    v_texCoord = a_texCoord;
    v_texCoord1 = a_texCoord1 * vec2(1.0, 0.5) + vec2(0.0, 0.5);
}
)";

// Shared fragment preamble: lowp default precision on GL ES, plus the varyings and sampler every
// fragment stage uses; the vertex stages must write these same varying names.
#define GAME_FRAG_HEAD                                                                                         \
    "#ifdef GL_ES\nprecision lowp float;\n#endif\n"                                                            \
    "varying vec4 v_fragmentColor;\nvarying vec2 v_texCoord;\nuniform sampler2D CC_Texture0;\n"

// Samples one texture twice, alpha from the red channel at v_alphaCoord and colour at v_texCoord;
// e.g. a quad coordinate (0.3, 0.8) becomes colour coordinate (0.3, 0.4) and alpha coordinate
// (0.3, 0.9) in the vertex stage.
const char kAtlasAlphaFrag[] = GAME_FRAG_HEAD R"(
varying vec2 v_alphaCoord;
void main()
{
    float a = texture2D(CC_Texture0, v_alphaCoord).r;
    gl_FragColor = vec4(texture2D(CC_Texture0, v_texCoord).rgb, a) * v_fragmentColor;
}
)";

// Multiplies all four channels, alpha included, by the mask's red value, so a mask of 0.5 halves
// both colour and alpha and the result is premultiplied.
const char kSeparateAlphaFrag[] = GAME_FRAG_HEAD R"(
uniform sampler2D CC_Texture1;
void main()
{
    vec4 s = texture2D(CC_Texture0, v_texCoord) * texture2D(CC_Texture1, v_texCoord).r;
    gl_FragColor = s * v_fragmentColor;
}
)";

// Adds uAddColor scaled by the texel's and the vertex colour's alpha, so transparent texels get
// nothing; e.g. texel (0.2, 0.2, 0.2, 1), white vertex colour and uAddColor (0.5, 0, 0) give (0.7,
// 0.2, 0.2, 1).
const char kAddColorFrag[] = GAME_FRAG_HEAD R"(
uniform vec3 uAddColor;
void main()
{
    vec4 s = texture2D(CC_Texture0, v_texCoord);
    gl_FragColor = vec4(s.rgb * v_fragmentColor.rgb + uAddColor * s.a * v_fragmentColor.a,
                        v_fragmentColor.a * s.a);
}
)";

// The texel's red channel scales the vertex colour while alpha comes from the texel's alpha, so
// texels with low red but full alpha draw dark instead of transparent.
const char kTextRendererFrag[] = GAME_FRAG_HEAD R"(
void main()
{
    vec4 c = texture2D(CC_Texture0, v_texCoord);
    gl_FragColor = vec4(v_fragmentColor.rgb * c.r, v_fragmentColor.a * c.a);
}
)";

// Here red goes into alpha instead: every texel takes the flat vertex colour, with alpha = vertex
// alpha × texel alpha × texel red.
const char kTextRendererNoBorderFrag[] = GAME_FRAG_HEAD R"(
void main()
{
    vec4 c = texture2D(CC_Texture0, v_texCoord);
    gl_FragColor = vec4(v_fragmentColor.rgb, v_fragmentColor.a * c.a * c.r);
}
)";

// Premultiplies the colour by the mask before adding uAddColor × mask, so masked-out texels
// receive no added colour.
const char kAtlasAlphaAddColorFrag[] = GAME_FRAG_HEAD R"(
varying vec2 v_alphaCoord;
uniform vec3 uAddColor;
void main()
{
    float a = texture2D(CC_Texture0, v_alphaCoord).r;
    vec4 s = vec4(texture2D(CC_Texture0, v_texCoord).rgb * a, a);
    gl_FragColor = vec4(s.rgb * v_fragmentColor.rgb + uAddColor * s.a, v_fragmentColor.a * s.a);
}
)";

// The same add-colour formula, with the mask taken from CC_Texture1's red channel at the same
// coordinates.
const char kSeparateAlphaAddColorFrag[] = GAME_FRAG_HEAD R"(
uniform sampler2D CC_Texture1;
uniform vec3 uAddColor;
void main()
{
    vec4 s = texture2D(CC_Texture0, v_texCoord) * texture2D(CC_Texture1, v_texCoord).r;
    gl_FragColor = vec4(s.rgb * v_fragmentColor.rgb + uAddColor * s.a, v_fragmentColor.a * s.a);
}
)";

// Greys with luminance weights 0.299, 0.587 and 0.114 after premultiplying by the mask; pure red
// at full mask gives 0.299 in each channel.
const char kAtlasAlphaGrayFrag[] = GAME_FRAG_HEAD R"(
varying vec2 v_alphaCoord;
void main()
{
    float a = texture2D(CC_Texture0, v_alphaCoord).r;
    vec3 c = texture2D(CC_Texture0, v_texCoord).rgb * a;
    float g = dot(c, vec3(0.299, 0.587, 0.114));
    gl_FragColor = vec4(g, g, g, a) * v_fragmentColor;
}
)";

// Masks all four channels first, then greys, so alpha carries the mask too.
const char kSeparateAlphaGrayFrag[] = GAME_FRAG_HEAD R"(
uniform sampler2D CC_Texture1;
void main()
{
    vec4 c = texture2D(CC_Texture0, v_texCoord) * texture2D(CC_Texture1, v_texCoord).r;
    float g = dot(c.rgb, vec3(0.299, 0.587, 0.114));
    gl_FragColor = vec4(g, g, g, c.a) * v_fragmentColor;
}
)";

// Plain-texture grey; alpha passes through from the texel.
const char kGrayFrag[] = GAME_FRAG_HEAD R"(
void main()
{
    vec4 c = texture2D(CC_Texture0, v_texCoord);
    float g = dot(c.rgb, vec3(0.299, 0.587, 0.114));
    gl_FragColor = vec4(g, g, g, c.a) * v_fragmentColor;
}
)";

// The mask is read from CC_Texture1's alpha at the second coordinate, and the whole texel, alpha
// included, is multiplied by it.
const char kItemColorFrag[] = GAME_FRAG_HEAD R"(
varying vec2 v_texCoord1;
uniform sampler2D CC_Texture1;
void main()
{
    gl_FragColor = texture2D(CC_Texture0, v_texCoord) * texture2D(CC_Texture1, v_texCoord1).a;
}
)";

// The atlas variant reads the mask's red channel, at coordinates the vertex stage moved into the
// mask half.
const char kItemColorAtlasFrag[] = GAME_FRAG_HEAD R"(
varying vec2 v_texCoord1;
uniform sampler2D CC_Texture1;
void main()
{
    gl_FragColor = texture2D(CC_Texture0, v_texCoord) * texture2D(CC_Texture1, v_texCoord1).r;
}
)";

#undef GAME_FRAG_HEAD
#undef TWO_COORD_VERT_HEAD

// Each row holds the cache key, the vertex source (null for the engine's standard one), the
// fragment source, whether a_texCoord1 is bound, and whether CC_Texture1 is set to unit 1. Only
// the two item-colour rows take a second coordinate; every separate-alpha and item-colour row
// samples a second texture.
const GameShaderSource kSources[] = {
    {"ShaderPositionTexture_AtlasAlpha", kAtlasAlphaVert, kAtlasAlphaFrag, false, false},
    {"ShaderPositionTexture_SeparateAlpha", nullptr, kSeparateAlphaFrag, false, true},
    {"ShaderPositionTexture_AddColorMode", nullptr, kAddColorFrag, false, false},
    {"ShaderPositionTexture_TextRenderer", nullptr, kTextRendererFrag, false, false},
    {"ShaderPositionTexture_TextRenderer_NoBorder", nullptr, kTextRendererNoBorderFrag, false, false},
    {"ShaderPositionTexture_AtlasAlpha_AddColorMode", kAtlasAlphaVert, kAtlasAlphaAddColorFrag, false, false},
    {"ShaderPositionTexture_SeparateAlpha_AddColorMode", nullptr, kSeparateAlphaAddColorFrag, false, true},
    {"ShaderPositionTexture_AtlasAlpha_GrayColorMode", kAtlasAlphaVert, kAtlasAlphaGrayFrag, false, false},
    {"ShaderPositionTexture_SeparateAlpha_GrayColorMode", nullptr, kSeparateAlphaGrayFrag, false, true},
    {"ShaderPositionTexture_GrayColorMode", nullptr, kGrayFrag, false, false},
    {"ShaderPositionTexture_ItemColorMode", kTwoCoordVert, kItemColorFrag, true, true},
    {"ShaderPositionTexture_ItemColorMode_AtlasAlpha", kTwoCoordAtlasVert, kItemColorAtlasFrag, true, true},
};

} // namespace

const GameShaderSource* gameShaderSources(unsigned int* count)
{
    // A null count is accepted; the returned pointer stays valid for the whole run because the
    // table has static storage.
    if (count)
        *count = sizeof kSources / sizeof kSources[0];
    return kSources;
}

void buildGameShaders()
{
    engine::CCShaderCache* cache = engine::CCShaderCache::sharedShaderCache();
    for (const GameShaderSource& source : kSources) {
        engine::CCGLProgram* program = cache->programForKey(source.key);
        // A key already in the cache means this is a rebuild: the same object is reset in place,
        // so nodes holding it keep a valid pointer.
        if (program) {
            engine::CCLog("reload shader %s", source.key);
            program->reset();
        } else {
            engine::CCLog("new shader %s", source.key);
            program = new engine::CCGLProgram();
            cache->addProgram(program, source.key);
            // The cache now finds the program under its key; the local reference from new is
            // dropped here.
            program->release();
        }
        // The standard vertex stage is the engine's position-texture-colour one.
        const char* vertex = source.vertex ? source.vertex : engine::ccPositionTextureColor_vert;
        // On a failed compile the program stays in the cache unlinked, and the loop moves on to
        // the next source.
        if (!program->initWithVertexShaderByteArray(vertex, source.fragment))
            continue;
        // Attributes are bound before link so their slots match the engine's vertex attribute
        // indices.
        program->addAttribute(kCCAttributeNamePosition, engine::kCCVertexAttrib_Position);
        program->addAttribute(kCCAttributeNameColor, engine::kCCVertexAttrib_Color);
        program->addAttribute(kCCAttributeNameTexCoord, engine::kCCVertexAttrib_TexCoords);
        if (source.secondCoordinate)
            program->addAttribute(kCCAttributeNameTexCoord1, engine::kCCVertexAttrib_TexCoords1);
        if (!program->link())
            continue;
        program->updateUniforms();
        if (source.secondTexture) {
            // A sampler uniform can only be set on the program in use, so it is made current
            // first; CC_Texture1 then reads texture unit 1.
            program->use();
            program->setUniformLocationWith1i(program->getUniformLocationForName("CC_Texture1"), 1);
        }
    }
}
