/*
 * Lets several armatures that are direct children draw into shared texture atlases, one per GL
 * texture name, kept in a dictionary the batch node owns. Adding an armature links it to the batch
 * node and points every skin of every bone at the batch node's atlas for that skin's texture.
 * Removing it points the skins back at the armature's own atlases. draw visits the children in
 * order and flushes the pending atlas whenever the next armature uses a different one, and once
 * more at the end.
 */
#include "extensions/studio/armature/display/CCBatchNode.h"

#include "engine/effects/CCGrid.h"
#include "engine/math/kmGLMatrix.h"
#include "engine/shaders/CCGLProgram.h"
#include "engine/shaders/CCShaderCache.h"
#include "engine/shaders/ccGLStateCache.h"
#include "engine/textures/CCTexture2D.h"
#include "engine/textures/CCTextureAtlas.h"
#include "extensions/studio/armature/CCArmature.h"
#include "extensions/studio/armature/CCBone.h"
#include "extensions/studio/armature/display/CCDecorativeDisplay.h"
#include "extensions/studio/armature/display/CCDisplayManager.h"
#include "extensions/studio/armature/display/CCSkin.h"
#include "extensions/studio/armature/utils/CCSelfDrawingVisit.h"

namespace engine {
namespace extension {

CCBatchNode* CCBatchNode::create()
{
    // Two-phase construction: on init failure the object is deleted directly, since it has not yet
    // been handed to the autorelease pool.
    CCBatchNode* batch = new CCBatchNode();
    if (batch->init()) {
        batch->autorelease();
        return batch;
    }
    delete batch;
    return nullptr;
}

CCBatchNode::CCBatchNode() = default;

CCBatchNode::~CCBatchNode()
{
    // Null only if init never ran; emptying the dictionary before the release drops its hold on
    // every cached atlas.
    if (m_pTextureAtlasDic) {
        m_pTextureAtlasDic->removeAllObjects();
        m_pTextureAtlasDic->release();
    }
}

bool CCBatchNode::init()
{
    // The base result is returned, but the shader and dictionary are set up either way.
    const bool ok = CCNode::init();
    setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor));
    // A repeated init starts from an empty dictionary, so atlases cached before it are dropped.
    if (m_pTextureAtlasDic) {
        m_pTextureAtlasDic->release();
    }
    m_pTextureAtlasDic = new CCDictionary();
    return ok;
}

void CCBatchNode::addChild(CCNode* child)
{
    // Both short overloads route into the three-argument one so the armature handling lives in one
    // place; a null child skips it, since getZOrder can't be called on it.
    if (child) {
        addChild(child, child->getZOrder(), child->getTag());
    } else {
        CCNode::addChild(child);
    }
}

void CCBatchNode::addChild(CCNode* child, int zOrder)
{
    if (child) {
        addChild(child, zOrder, child->getTag());
    } else {
        CCNode::addChild(child, zOrder);
    }
}

void CCBatchNode::addChild(CCNode* child, int zOrder, int tag)
{
    // The armature is retargeted only once the base class has made this node its parent, so a
    // child the base did not take is left untouched.
    CCNode::addChild(child, zOrder, tag);
    CCArmature* armature = dynamic_cast<CCArmature*>(child);
    if (armature && armature->getParent() == this) {
        armature->setBatchNode(this);
        retargetSkins(armature, this);
    }
}

void CCBatchNode::removeChild(CCNode* child, bool cleanup)
{
    // This runs before the base removal because the parent check needs the child still attached.
    CCArmature* armature = dynamic_cast<CCArmature*>(child);
    if (armature && armature->getParent() == this) {
        armature->setBatchNode(nullptr);
        armature->setTextureAtlas(nullptr);
        retargetSkins(armature, nullptr);
    }
    CCNode::removeChild(child, cleanup);
}

void CCBatchNode::retargetSkins(CCArmature* armature, CCBatchNode* batch)
{
    CCDictElement* element = nullptr;
    // Only CCSkin displays are retargeted; armature and particle displays, empty entries and bones
    // without a list are passed over.
    CCDICT_FOREACH(armature->getBoneDic(), element)
    {
        CCBone* bone = static_cast<CCBone*>(element->getObject());
        CCArray* list = bone->getDisplayManager()->getDecorativeDisplayList();
        if (!list) {
            continue;
        }
        CCObject* object = nullptr;
        CCARRAY_FOREACH(list, object)
        {
            CCSkin* skin = dynamic_cast<CCSkin*>(static_cast<CCDecorativeDisplay*>(object)->getDisplay());
            if (skin) {
                skin->setTextureAtlas(batch ? batch->getTexureAtlasWithTexture(skin->getTexture())
                                            : armature->getTexureAtlasWithTexture(skin->getTexture()));
            }
        }
    }
}

CCTextureAtlas* atlasForTexture(CCDictionary* atlases, CCTexture2D* texture)
{
    // Keying by GL name rather than by object means two texture objects with the same name share
    // one atlas.
    const intptr_t key = texture ? static_cast<intptr_t>(texture->getName()) : 0;
    CCTextureAtlas* atlas = static_cast<CCTextureAtlas*>(atlases->objectForKey(key));
    // A failed creation stores nothing, so null is returned and the next call tries again.
    if (!atlas) {
        atlas = CCTextureAtlas::createWithTexture(texture, 4);
        if (atlas) {
            atlases->setObject(atlas, key);
        }
    }
    return atlas;
}

CCTextureAtlas* CCBatchNode::getTexureAtlasWithTexture(CCTexture2D* texture)
{
    return atlasForTexture(m_pTextureAtlasDic, texture);
}

void CCBatchNode::visit()
{
    visitDrawingOwnChildren(this);
}

void CCBatchNode::draw()
{
    CCGLProgram* program = getShaderProgram();
    // GL state, program and built-in uniforms are set once, before any child is visited.
    ccGLEnable(m_eGLServerState);
    if (program) {
        program->use();
        program->setUniformsForBuiltins();
    }
    // Tracks the atlas whose quads are still waiting to be drawn; reset every frame.
    m_pAtlas = nullptr;
    if (m_pChildren) {
        CCObject* object = nullptr;
        CCARRAY_FOREACH(m_pChildren, object)
        {
            CCNode* child = static_cast<CCNode*>(object);
            if (CCArmature* armature = dynamic_cast<CCArmature*>(child)) {
                // Example: children A and B with atlas X, then C with atlas Y. A and B share X, so
                // nothing is flushed between them; reaching C draws and empties X, and Y is
                // flushed after the loop.
                if (m_pAtlas && m_pAtlas != armature->getTextureAtlas()) {
                    m_pAtlas->drawQuads();
                    m_pAtlas->removeAllQuads();
                }
                armature->visit();
                // Read after the visit, so the recorded atlas is the one the armature has at that
                // moment.
                m_pAtlas = armature->getTextureAtlas();
            } else {
                // Other children are visited in place without flushing the pending atlas.
                child->visit();
            }
        }
    }
    // Final flush for the last armature's atlas.
    if (m_pAtlas) {
        m_pAtlas->drawQuads();
        m_pAtlas->removeAllQuads();
    }
}

} // namespace extension
} // namespace engine
