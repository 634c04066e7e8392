#pragma once

// Sources of the built-in shader programs. Each is compiled after the
// precision line and the built-in uniform declarations that CCGLProgram puts
// in front of every source.

#include "engine/platform/CCGL.h"

namespace engine {

extern const GLchar* ccPosition_uColor_vert;
extern const GLchar* ccPosition_uColor_frag;

extern const GLchar* ccPositionColor_vert;
extern const GLchar* ccPositionColor_frag;

extern const GLchar* ccPositionTexture_vert;
extern const GLchar* ccPositionTexture_frag;

extern const GLchar* ccPositionTexture_uColor_vert;
extern const GLchar* ccPositionTexture_uColor_frag;

extern const GLchar* ccPositionTextureA8Color_vert;
extern const GLchar* ccPositionTextureA8Color_frag;

extern const GLchar* ccPositionTextureColor_vert;
extern const GLchar* ccPositionTextureColor_frag;

extern const GLchar* ccPositionTextureColorAlphaTest_frag;

extern const GLchar* ccPositionColorLengthTexture_vert;
extern const GLchar* ccPositionColorLengthTexture_frag;

extern const GLchar* ccControlSwitch_frag;

} // namespace engine
