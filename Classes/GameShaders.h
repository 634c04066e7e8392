#pragma once

// The game's own shader programs: separate-alpha and atlas-alpha textures,
// an added colour, grey, the item colour masks and the text renderer. They
// live in the engine's shader cache under their keys; building them again
// (after the GL context was lost) resets the cached objects in place, so
// every node that holds one keeps working.

namespace engine {
class CCGLProgram;
}

struct GameShaderSource {
    const char* key;
    const char* vertex;
    const char* fragment;
    bool secondCoordinate; // takes "a_texCoord1" at slot 3
    bool secondTexture;    // samples CC_Texture1 (bound to unit 1)
};

// The twelve programs, in the order they are built.
const GameShaderSource* gameShaderSources(unsigned int* count);

// Creates (logged "new shader %s") or resets (logged "reload shader %s")
// every program and links it. A program that does not compile or link is
// logged by the program class; the others are still built. Needs a current
// GL context.
void buildGameShaders();
