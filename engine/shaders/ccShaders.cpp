/*
 * Defines the GLSL text of the built-in programs as raw string literals. None of them has a
 * #version line, and CC_MVPMatrix is used but declared in none of these texts. Three texts used by
 * more than one program sit in an unnamed namespace, and the exported pointers alias them;
 * ccPositionTexture_vert and ccPositionTexture_uColor_vert, for example, point at the same text.
 * Each vertex source writes, under the same names and types, the varyings that the fragment
 * sources paired with it read.
 */
#include "engine/shaders/ccShaders.h"

namespace engine {

// Every fragment shader asks for low precision under GL ES; every vertex
// shader places the vertex with CC_MVPMatrix.

namespace {

// Sources that more than one program uses.

// Colour from the vertex stage, as it is.
const GLchar kVaryingColourFrag[] = R"(
#ifdef GL_ES
precision lowp float;
#endif

varying vec4 v_fragmentColor;

void main()
{
    gl_FragColor = v_fragmentColor;
}
)";

// Position and texture coordinates.
const GLchar kTexturedVert[] = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;

#ifdef GL_ES
varying mediump vec2 v_texCoord;
#else
varying vec2 v_texCoord;
#endif

void main()
{
    gl_Position = CC_MVPMatrix * a_position;
    v_texCoord = a_texCoord;
}
)";

// Position, texture coordinates and a colour per vertex.
const GLchar kTexturedColouredVert[] = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;

#ifdef GL_ES
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
#else
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
#endif

void main()
{
    gl_Position = CC_MVPMatrix * a_position;
    v_fragmentColor = a_color;
    v_texCoord = a_texCoord;
}
)";

} // namespace

// gl_PointSize comes from u_pointSize, so points take one size from that uniform rather than one
// per vertex. The colour is likewise one u_color shared by every vertex.
const GLchar* ccPosition_uColor_vert = R"(
attribute vec4 a_position;
uniform vec4 u_color;
uniform float u_pointSize;

#ifdef GL_ES
varying lowp vec4 v_fragmentColor;
#else
varying vec4 v_fragmentColor;
#endif

void main()
{
    gl_Position = CC_MVPMatrix * a_position;
    gl_PointSize = u_pointSize;
    v_fragmentColor = u_color;
}
)";

// Shares kVaryingColourFrag with ccPositionColor_frag; the two programs differ only in where the
// vertex stage gets its colour.
const GLchar* ccPosition_uColor_frag = kVaryingColourFrag;

const GLchar* ccPositionColor_vert = R"(
attribute vec4 a_position;
attribute vec4 a_color;

#ifdef GL_ES
varying lowp vec4 v_fragmentColor;
#else
varying vec4 v_fragmentColor;
#endif

void main()
{
    gl_Position = CC_MVPMatrix * a_position;
    v_fragmentColor = a_color;
}
)";

const GLchar* ccPositionColor_frag = kVaryingColourFrag;

// Aliased text: a change to kTexturedVert changes both the PositionTexture and the
// PositionTexture_uColor programs.
const GLchar* ccPositionTexture_vert = kTexturedVert;

const GLchar* ccPositionTexture_frag = R"(
#ifdef GL_ES
precision lowp float;
#endif

varying vec2 v_texCoord;
uniform sampler2D CC_Texture0;

void main()
{
    gl_FragColor = texture2D(CC_Texture0, v_texCoord);
}
)";

const GLchar* ccPositionTexture_uColor_vert = kTexturedVert;

// u_color tints the texel channel by channel. A texel of (1, 0.5, 0, 1) under a u_color of (0.5,
// 0.5, 0.5, 1) gives (0.5, 0.25, 0, 1).
const GLchar* ccPositionTexture_uColor_frag = R"(
#ifdef GL_ES
precision lowp float;
#endif

uniform vec4 u_color;
varying vec2 v_texCoord;
uniform sampler2D CC_Texture0;

void main()
{
    gl_FragColor = texture2D(CC_Texture0, v_texCoord) * u_color;
}
)";

const GLchar* ccPositionTextureA8Color_vert = kTexturedColouredVert;

// Only the texture's alpha channel is read. The RGB comes from the vertex, and the vertex alpha is
// scaled by the texel alpha: 0.8 over a texel alpha of 0.5 gives 0.4.
const GLchar* ccPositionTextureA8Color_frag = R"(
#ifdef GL_ES
precision lowp float;
#endif

varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform sampler2D CC_Texture0;

void main()
{
    gl_FragColor = vec4(v_fragmentColor.rgb,
                        v_fragmentColor.a * texture2D(CC_Texture0, v_texCoord).a);
}
)";

// The cache's table also pairs this vertex stage with the alpha-test and switch-control fragment
// sources, so a change here reaches those programs too.
const GLchar* ccPositionTextureColor_vert = kTexturedColouredVert;

const GLchar* ccPositionTextureColor_frag = R"(
#ifdef GL_ES
precision lowp float;
#endif

varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform sampler2D CC_Texture0;

void main()
{
    gl_FragColor = v_fragmentColor * texture2D(CC_Texture0, v_texCoord);
}
)";

// With CC_alpha_value at 0.5, a texel alpha of exactly 0.5 is discarded and one of 0.51 is drawn.
const GLchar* ccPositionTextureColorAlphaTest_frag = R"(
#ifdef GL_ES
precision lowp float;
#endif

varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform sampler2D CC_Texture0;
uniform float CC_alpha_value;

void main()
{
    vec4 texColor = texture2D(CC_Texture0, v_texCoord);
    // Fragments at or below the threshold leave the colour and depth alone.
    if (texColor.a <= CC_alpha_value)
        discard;
    gl_FragColor = texColor * v_fragmentColor;
}
)";

// The texture coordinates run from -1 to 1 across a round shape: the
// fragments outside the unit circle become transparent.
const GLchar* ccPositionColorLengthTexture_vert = R"(
attribute mediump vec4 a_position;
attribute mediump vec2 a_texCoord;
attribute mediump vec4 a_color;

#ifdef GL_ES
varying lowp vec4 v_color;
varying lowp vec2 v_texcoord;
#else
varying vec4 v_color;
varying vec2 v_texcoord;
#endif

void main()
{
    v_color = vec4(a_color.rgb * a_color.a, a_color.a);
    v_texcoord = a_texCoord;
    gl_Position = CC_MVPMatrix * a_position;
}
)";

// step(0.0, 1.0 - length(v_texcoord)) is 1 on or inside the unit circle and 0 outside it. A
// texcoord of (0.6, 0.8) has length 1 and keeps its colour; (0.8, 0.8) has length about 1.13 and
// yields (0, 0, 0, 0). The vertex stage has already multiplied the colour by its alpha, so zeroing
// all four channels gives a fully transparent premultiplied fragment.
const GLchar* ccPositionColorLengthTexture_frag = R"(
#ifdef GL_ES
precision lowp float;
#endif

#ifdef GL_ES
varying lowp vec4 v_color;
varying lowp vec2 v_texcoord;
#else
varying vec4 v_color;
varying vec2 v_texcoord;
#endif

void main()
{
    gl_FragColor = v_color * step(0.0, 1.0 - length(v_texcoord));
}
)";

// The switch control shows its sliding image through the alpha of a mask.
const GLchar* ccControlSwitch_frag = R"(
#ifdef GL_ES
precision lowp float;
#endif

varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
uniform sampler2D u_mask;

void main()
{
    vec4 texColor = texture2D(u_texture, v_texCoord);
    vec4 maskColor = texture2D(u_mask, v_texCoord);
    vec4 finalColor = vec4(texColor.r, texColor.g, texColor.b, maskColor.a * texColor.a);
    gl_FragColor = v_fragmentColor * finalColor;
}
)";

} // namespace engine
