/*
 * Draws a window-sized rectangle of one colour with the position-colour shader. create builds and
 * autoreleases the node, initWithColor stores the colour, starting opacity, window size and
 * shader, and draw sends the rectangle to GL as a triangle strip each frame, using the current
 * displayed colour and opacity so that fade actions change what appears.
 */
#include "engine/layers_scenes_transitions_nodes/CCTransitionColorNode.h"

#include "engine/CCDirector.h"
#include "engine/platform/CCGL.h"
#include "engine/shaders/CCGLProgram.h"
#include "engine/shaders/CCShaderCache.h"
#include "engine/shaders/ccGLStateCache.h"

namespace engine {

CCTransitionColorNode* CCTransitionColorNode::create(const ccColor4B& color)
{
    CCTransitionColorNode* node = new CCTransitionColorNode();
    // initWithColor always returns true, so create has no failure path.
    node->initWithColor(color);
    node->autorelease();
    return node;
}

bool CCTransitionColorNode::initWithColor(const ccColor4B& color)
{
    CCNodeRGBA::init();
    setColor(ccc3(color.r, color.g, color.b));
    setOpacity(color.a);
    // The size is read once here; the node keeps it if the window size changes later.
    setContentSize(CCDirector::sharedDirector()->getWinSize());
    setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionColor));
    return true;
}

void CCTransitionColorNode::draw()
{
    const unsigned char alpha = getDisplayedOpacity();
    CCGLProgram* program = getShaderProgram();
    // A fully transparent node, such as one at the end of a fade out, or one with no shader, draws
    // nothing.
    if (alpha == 0 || program == nullptr) {
        return;
    }
    const CCSize& s = getContentSize();
    // Strip order (0,0), (w,0), (0,h), (w,h) forms two triangles covering the rectangle; for
    // 480x320 the last corner is (480,320).
    const GLfloat vertices[8] = {0, 0, s.width, 0, 0, s.height, s.width, s.height};
    const ccColor3B& c = getDisplayedColor();
    GLfloat colors[16];
    // All four vertices get the same RGBA scaled to 0..1, so alpha 128 becomes about 0.502.
    for (int i = 0; i < 4; ++i) {
        colors[i * 4 + 0] = c.r / 255.0f;
        colors[i * 4 + 1] = c.g / 255.0f;
        colors[i * 4 + 2] = c.b / 255.0f;
        colors[i * 4 + 3] = alpha / 255.0f;
    }
    ccGLEnable(m_eGLServerState);
    program->use();
    program->setUniformsForBuiltins();
    ccGLBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    ccGLEnableVertexAttribs(kCCVertexAttribFlag_Position | kCCVertexAttribFlag_Color);
    CC_GL(VertexAttribPointer)(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, vertices);
    CC_GL(VertexAttribPointer)(kCCVertexAttrib_Color, 4, GL_FLOAT, GL_FALSE, 0, colors);
    CC_GL(DrawArrays)(GL_TRIANGLE_STRIP, 0, 4);
    CC_INCREMENT_GL_DRAWS(1);
}

} // namespace engine
