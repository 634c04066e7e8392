/*
 * Implements the pooled sprite: pool construction and reset, factories that take a sprite from the
 * pool and initialise it, the split of scale into own and base scale, shader mode switching, a
 * custom draw, and the white flash. The mode state is three fields: add colour is on when
 * m_addColorLocation is not -1, grey is m_grayMode, and item colour is m_blender. setShaderProgram
 * and setTexture reapply the add-colour or grey program through programKey, which picks the
 * program by the texture's alpha kind. draw uses the engine's draw unless add colour or a blender
 * is set, and in those cases binds the GL state and attributes itself.
 */
#include "Classes/CPSprite.h"

#include <cstddef>

#include "Classes/CPActions.h"
#include "engine/CCDirector.h"
#include "engine/base/CCArray.h"
#include "engine/layers_scenes_transitions_nodes/CCScene.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/CCGL.h"
#include "engine/shaders/CCGLProgram.h"
#include "engine/shaders/CCShaderCache.h"
#include "engine/shaders/ccGLStateCache.h"
#include "engine/textures/CCTexture2D.h"

using engine::CCLog;

namespace {

// The blender's texture coordinates: the fourth vertex attribute of the
// item-colour programs.
constexpr GLuint kBlenderCoordAttribute = 3;

// The values index the rows of kKeys, so the order of this enum and of those rows must match.
enum ProgramKind { kAddColor, kGray, kPlain, kItemColor };

// The program key of a mode for a texture: atlas alpha first, then
// separate alpha, then any other texture.
const char* programKey(ProgramKind kind, engine::CCTexture2D* texture)
{
    static const char* const kKeys[][3] = {
        {"ShaderPositionTexture_AtlasAlpha_AddColorMode", "ShaderPositionTexture_SeparateAlpha_AddColorMode",
         "ShaderPositionTexture_AddColorMode"},
        {"ShaderPositionTexture_AtlasAlpha_GrayColorMode", "ShaderPositionTexture_SeparateAlpha_GrayColorMode",
         "ShaderPositionTexture_GrayColorMode"},
        {"ShaderPositionTexture_AtlasAlpha", "ShaderPositionTexture_SeparateAlpha", "ShaderPositionTexture"},
        {"ShaderPositionTexture_ItemColorMode_AtlasAlpha", "ShaderPositionTexture_ItemColorMode",
         "ShaderPositionTexture_ItemColorMode"},
    };
    // A null texture selects variant 2. For example, item colour with a separate-alpha texture
    // gives "ShaderPositionTexture_ItemColorMode".
    const int variant = texture && texture->hasAtlasAlpha() ? 0 : (texture && texture->hasSeparateAlpha() ? 1 : 2);
    return kKeys[kind][variant];
}

} // namespace

CPSprite::~CPSprite()
{
    // Drops the reference that addExtBlender took on the blender.
    if (m_blender) m_blender->release();
}

// --- Pool -----------------------------------------------------------------------------

CPSprite* CPSprite::poolConstruct()
{
    CPSprite* sprite = new CPSprite();
    // A failed init drops the builder's only reference, and null tells the pool to give up.
    if (!sprite->PoInit()) {
        sprite->release();
        return nullptr;
    }
    return sprite;
}

bool CPSprite::PoInit()
{
    // These fields are set before any init because init goes through the overridden setTexture and
    // setShaderProgram, which read them.
    m_ownScale = m_baseScale = 1;
    m_addColorLocation = -1;
    m_grayMode = false;
    m_blender = nullptr;
    CPPoolSet& set = cpPoolSet();
    // Only the first sprite runs init. Its texture is retained in the pool set so that it outlives
    // the sprite, and every later sprite starts from it with an empty rect.
    if (set.sharedDefaultTexture) return initWithTexture(set.sharedDefaultTexture, engine::CCRect(0, 0, 0, 0));
    if (!init()) return false;
    set.sharedDefaultTexture = getTexture();
    if (set.sharedDefaultTexture) set.sharedDefaultTexture->retain();
    return true;
}

void CPSprite::Reset()
{
    // cleanup stops the sprite's actions and scheduled callbacks. Children are removed with
    // cleanup too, so nothing of the previous use keeps running.
    cleanup();
    removeAllChildrenWithCleanup(true);
    // Only a sprite outside a batch node holds a texture reference. It is dropped here and the
    // pointer cleared, so the next init starts without a texture.
    if (!m_pobBatchNode && m_pobTexture) {
        m_pobTexture->release();
        m_pobTexture = nullptr;
    }
    // Node fields are written directly, not through setters, so the overridden scale, program and
    // texture setters cannot reapply the old base scale or mode. The dirty flags force the
    // transform to be rebuilt.
    m_fRotationX = m_fRotationY = 0;
    m_fScaleX = m_fScaleY = 1;
    m_fVertexZ = 0;
    m_obPosition = engine::CCPoint(0, 0);
    m_fSkewX = m_fSkewY = 0;
    m_obAnchorPoint = m_obAnchorPointInPoints = engine::CCPoint(0, 0);
    m_obContentSize = engine::CCSize(0, 0);
    m_sTransform = engine::CCAffineTransformMakeIdentity();
    m_nZOrder = 0;
    m_nTag = engine::kCCNodeTagInvalid;
    m_pUserData = nullptr;
    // The user object and the shader program are references the sprite holds; both are released
    // before the pointers are cleared.
    if (m_pUserObject) m_pUserObject->release();
    m_pUserObject = nullptr;
    if (m_pShaderProgram) m_pShaderProgram->release();
    m_pShaderProgram = nullptr;
    m_eGLServerState = engine::ccGLServerState(0);
    m_uOrderOfArrival = 0;
    m_bVisible = true;
    m_bIgnoreAnchorPointForPosition = false;
    m_bTransformDirty = m_bInverseDirty = true;
    m_obRect = engine::CCRect(0, 0, 0, 0);
    m_bRectRotated = false;
    m_obOffsetPosition = engine::CCPoint(0, 0);
    m_addColorLocation = -1;
    m_grayMode = false;
    // These values match PoInit, except that no texture is kept.
    m_ownScale = m_baseScale = 1;
    if (m_blender) m_blender->release();
    m_blender = nullptr;
}

CPSprite* CPSprite::create()
{
    CPSprite* s = cpPool<CPSprite>().alloc();
    return s && s->init() ? s : nullptr;
}

CPSprite* CPSprite::create(const char* fileName)
{
    CPSprite* s = cpPool<CPSprite>().alloc();
    return s && s->initWithFile(fileName) ? s : nullptr;
}

CPSprite* CPSprite::createWithSpriteFrameName(const char* frameName)
{
    CPSprite* s = cpPool<CPSprite>().alloc();
    return s && s->initWithSpriteFrameName(frameName) ? s : nullptr;
}

CPSprite* CPSprite::createWithTexture(engine::CCTexture2D* texture)
{
    // The null check comes before alloc, so no pooled sprite is taken for a request that is bound
    // to fail.
    if (!texture) return nullptr;
    CPSprite* s = cpPool<CPSprite>().alloc();
    return s && s->initWithTexture(texture) ? s : nullptr;
}

// --- Scale ----------------------------------------------------------------------------

void CPSprite::setScale(float scale)
{
    // The own scale is stored unmultiplied so that setBaseScale can recompute the product. With
    // own scale 2 and base 0.5, the engine scale is 1.
    m_ownScale = scale;
    engine::CCSprite::setScale(scale * m_baseScale);
}

void CPSprite::setScaleX(float scaleX)
{
    // setScaleX and setScaleY write the same own scale, so the last call wins. After setScaleX(2)
    // then setScaleY(3), a base change to 0.5 sets both axes to 1.5.
    m_ownScale = scaleX;
    engine::CCSprite::setScaleX(scaleX * m_baseScale);
}

void CPSprite::setScaleY(float scaleY)
{
    m_ownScale = scaleY;
    engine::CCSprite::setScaleY(scaleY * m_baseScale);
}

void CPSprite::setBaseScale(float baseScale)
{
    // An unchanged base scale returns early, leaving any per-axis scale as it is.
    if (baseScale == m_baseScale) return;
    m_baseScale = baseScale;
    // Calls the engine setter, not the override, so the own scale is kept.
    engine::CCSprite::setScale(baseScale * m_ownScale);
}

// --- Modes ----------------------------------------------------------------------------

void CPSprite::takeProgram(const char* key)
{
    // Goes to CCNode's setter, skipping both this class's override and CCSprite's, so the mode
    // handling is not re-entered.
    engine::CCNode::setShaderProgram(engine::CCShaderCache::sharedShaderCache()->programForKey(key));
}

void CPSprite::setAddColorMode()
{
    m_grayMode = false;
    engine::CCGLProgram* program =
        engine::CCShaderCache::sharedShaderCache()->programForKey(programKey(kAddColor, m_pobTexture));
    m_addColorLocation = program ? program->getUniformLocationForName("uAddColor") : -1;
    if (m_addColorLocation != -1) engine::CCNode::setShaderProgram(program);
    // draw uploads this colour divided by 255, so (0,0,0) is uploaded as zeros until a tint
    // changes it.
    m_addColor = engine::ccc3(0, 0, 0);
}

void CPSprite::setGrayColorMode(bool on)
{
    // Clearing the add-colour location means later setShaderProgram and setTexture calls reapply
    // grey rather than add colour.
    m_addColorLocation = -1;
    m_grayMode = on;
    takeProgram(programKey(on ? kGray : kPlain, m_pobTexture));
}

void CPSprite::addExtBlender(CPSprite* blender)
{
    m_addColorLocation = -1;
    m_grayMode = false;
    // The new blender is retained before the old one is released, so passing the current blender
    // again does not free it.
    if (blender) blender->retain();
    if (m_blender) m_blender->release();
    m_blender = blender;
    // With no blender, or an atlas-alpha texture on this sprite, the program and the blender's
    // coordinates stay as they were, but a non-null blender is still stored and draw still takes
    // its own path.
    if (!blender || (m_pobTexture && m_pobTexture->hasAtlasAlpha())) return;
    // The blender's coordinates cover its whole untrimmed frame.
    engine::CCTexture2D* texture = blender->getTexture();
    if (texture) {
        const engine::CCSize size = texture->getContentSize();
        if (size.width > 0 && size.height > 0) {
            engine::ccV3F_C4B_T2F_Quad& q = blender->m_sQuad;
            // The quad's coordinates cover the trimmed rect, and the offset widens them to the
            // untrimmed frame; v grows downward. For a texture 256 wide with bl.u 0.5, offset x 16
            // and content width 64: left = 0.4375 and right = 0.6875.
            const float left = q.bl.texCoords.u - blender->m_obOffsetPosition.x / size.width;
            const float bottom = q.bl.texCoords.v + blender->m_obOffsetPosition.y / size.height;
            const float right = left + blender->m_obContentSize.width / size.width;
            const float top = bottom - blender->m_obContentSize.height / size.height;
            q.bl.texCoords.u = q.tl.texCoords.u = left;
            q.br.texCoords.u = q.tr.texCoords.u = right;
            q.bl.texCoords.v = q.br.texCoords.v = bottom;
            q.tl.texCoords.v = q.tr.texCoords.v = top;
        }
    }
    // The program kind follows the blender's texture, not this sprite's; a null texture gives the
    // plain item-colour key.
    takeProgram(programKey(kItemColor, texture));
}

void CPSprite::setShaderProgram(engine::CCGLProgram* program)
{
    // In add-colour or grey mode the argument is ignored. Those mode calls reach CCNode's setter
    // directly, so there is no recursion back into this method.
    if (isAddColorMode())
        setAddColorMode();
    else if (m_grayMode)
        setGrayColorMode(true);
    else
        engine::CCSprite::setShaderProgram(program);
}

void CPSprite::setTexture(engine::CCTexture2D* texture)
{
    // The base setTexture may leave the pointer unchanged, for example for the same texture; only
    // a real change reselects the program. Only add colour and grey are reapplied, so the
    // item-colour program stays.
    engine::CCTexture2D* before = m_pobTexture;
    engine::CCSprite::setTexture(texture);
    if (m_pobTexture == before) return;
    if (isAddColorMode())
        setAddColorMode();
    else if (m_grayMode)
        setGrayColorMode(true);
}

namespace {

void setGrayRecursively(engine::CCNode* node, bool on)
{
    // Nodes that are not pooled sprites are left unchanged, but their children are still visited.
    if (auto* sprite = dynamic_cast<CPSprite*>(node)) sprite->setGrayColorMode(on);
    engine::CCArray* children = node->getChildren();
    const unsigned int count = children ? children->count() : 0;
    for (unsigned int i = 0; i < count; ++i)
        setGrayRecursively(static_cast<engine::CCNode*>(children->objectAtIndex(i)), on);
}

} // namespace

void CPSprite::enableGrayColorMode(engine::CCNode* node, bool on)
{
    if (node) setGrayRecursively(node, on);
}

// --- Drawing --------------------------------------------------------------------------

void CPSprite::draw()
{
    // A sprite without a texture draws nothing in any mode.
    if (!m_pobTexture) return;
    // Plain and grey sprites use the engine's draw with the program already set on the node.
    if (!isAddColorMode() && !m_blender) {
        engine::CCSprite::draw();
        return;
    }
    engine::CCGLProgram* program = getShaderProgram();
    if (!program) return;
    // This mirrors the engine's sprite draw: GL state, the program and its built-in uniforms, the
    // blend function, and the texture on unit 0, followed by the interleaved quad attributes.
    engine::ccGLEnable(m_eGLServerState);
    program->use();
    program->setUniformsForBuiltins();
    engine::ccGLBlendFunc(m_sBlendFunc.src, m_sBlendFunc.dst);
    m_pobTexture->bindTexture();
    const GLsizei stride = sizeof(engine::ccV3F_C4B_T2F);
    engine::ccGLEnableVertexAttribs(engine::kCCVertexAttribFlag_PosColorTex);
    if (m_blender) {
        engine::CCTexture2D* blendTexture = m_blender->getTexture();
        // The blender's texture goes on unit 1; a null texture binds 0.
        engine::ccGLBindTexture2DN(1, blendTexture ? blendTexture->getName() : 0);
        const char* blendBase = reinterpret_cast<const char*>(&m_blender->m_sQuad);
        CC_GL(EnableVertexAttribArray)(kBlenderCoordAttribute);
        // The attribute uses the same stride over the blender's quad, so vertex i of this quad
        // pairs with vertex i of the blender's quad.
        CC_GL(VertexAttribPointer)(kBlenderCoordAttribute, 2, GL_FLOAT, GL_FALSE, stride,
                                   blendBase + offsetof(engine::ccV3F_C4B_T2F, texCoords));
    } else {
        // The colour goes to the shader in the 0–1 range: a red of 255 becomes 1.0.
        CC_GL(Uniform3f)(m_addColorLocation, m_addColor.r / 255.0f, m_addColor.g / 255.0f, m_addColor.b / 255.0f);
    }
    const char* base = reinterpret_cast<const char*>(&m_sQuad);
    CC_GL(VertexAttribPointer)(engine::kCCVertexAttrib_Position, 3, GL_FLOAT, GL_FALSE, stride,
                               base + offsetof(engine::ccV3F_C4B_T2F, vertices));
    CC_GL(VertexAttribPointer)(engine::kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, stride,
                               base + offsetof(engine::ccV3F_C4B_T2F, texCoords));
    CC_GL(VertexAttribPointer)(engine::kCCVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                               base + offsetof(engine::ccV3F_C4B_T2F, colors));
    // The four vertices of the quad are drawn as two triangles of one strip.
    CC_GL(DrawArrays)(GL_TRIANGLE_STRIP, 0, 4);
    // The blender's attribute points into this frame's quad: later draws of
    // other nodes must not read it.
    if (m_blender) CC_GL(DisableVertexAttribArray)(kBlenderCoordAttribute);
    // GL errors are only logged; drawing carries on.
    const GLenum error = CC_GL(GetError)();
    if (error != GL_NO_ERROR) CCLog("OpenGL error 0x%04X in %s %s %d\n", error, __FILE__, __func__, __LINE__);
    CC_INCREMENT_GL_DRAWS(1);
}

// --- White flash ----------------------------------------------------------------------

void WhiteFlash(CPSprite* sprite, const engine::CCPoint& at)
{
    // A null sprite is ignored, and so is a missing scene, after logging.
    if (!sprite) return;
    engine::CCScene* scene = engine::CCDirector::sharedDirector()->getRunningScene();
    if (!scene) {
        CCLog("WhiteFlash: no running scene to show the flash on");
        return;
    }
    // Add-colour mode has to be on before the tint actions start, because they animate the add
    // colour.
    sprite->setAddColorMode();
    // Both sequences run at once. The colour goes to white and back in 0.2 s while the scale goes
    // to 1.1 and back to 1.0; then come a 0.2 s fade and removal, 0.4 s after the start.
    sprite->runAction(CPSequence::create(CPTintTo::createForAddColor(0.1f, 255, 255, 255),
                                         CPTintTo::createForAddColor(0.1f, 0, 0, 0), CPScaleTo::create(0.1f, 1.1f),
                                         nullptr));
    sprite->runAction(CPSequence::create(CPScaleTo::create(0.1f, 1.1f), CPScaleTo::create(0.1f, 1.0f),
                                         CPFadeOut::create(0.2f), CPRemoveSelf::create(true), nullptr));
    sprite->setPosition(at);
    // The scene's reference keeps the pool from recycling the sprite until RemoveSelf takes it
    // off.
    scene->addChild(sprite, 10000);
}
