/*
 * Draws several particle systems that share one texture from a single texture atlas. Each child
 * system owns a contiguous range of quads that starts at its atlas index and is as long as its
 * total particles. Children are kept sorted by z order, and their ranges follow the same order.
 * Adding, removing, reordering or resizing a system changes the quads and then recomputes every
 * index as the sum of the totals before it. Only particle systems are accepted, and the atlas
 * grows on demand up to kCCTextureAtlasMaxQuads. draw() renders the whole atlas in one call, and
 * visit() never visits the children.
 */
#include "engine/particle_nodes/CCParticleBatchNode.h"

#include "engine/base/CCArray.h"
#include "engine/effects/CCGrid.h"
#include "engine/math/kmGLMatrix.h"
#include "engine/particle_nodes/CCParticleSystem.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/CCPlatformMacros.h"
#include "engine/shaders/CCGLProgram.h"
#include "engine/shaders/CCShaderCache.h"
#include "engine/shaders/ccGLStateCache.h"
#include "engine/textures/CCTexture2D.h"
#include "engine/textures/CCTextureAtlas.h"
#include "engine/textures/CCTextureCache.h"

namespace engine {

// Starts with the premultiplied-alpha blend function, which initWithTexture sets again.
CCParticleBatchNode::CCParticleBatchNode() : m_pTextureAtlas(nullptr), m_tBlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA}
{
}

CCParticleBatchNode::~CCParticleBatchNode()
{
    CC_SAFE_RELEASE(m_pTextureAtlas);
}

CCParticleBatchNode* CCParticleBatchNode::createWithTexture(CCTexture2D* texture, unsigned int capacity)
{
    CCParticleBatchNode* node = new CCParticleBatchNode();
    if (node->initWithTexture(texture, capacity)) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

CCParticleBatchNode* CCParticleBatchNode::create(const char* imageFile, unsigned int capacity)
{
    CCParticleBatchNode* node = new CCParticleBatchNode();
    if (node->initWithFile(imageFile, capacity)) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

bool CCParticleBatchNode::initWithTexture(CCTexture2D* texture, unsigned int capacity)
{
    CCTextureAtlas* atlas = new CCTextureAtlas();
    if (!atlas->initWithTexture(texture, capacity)) {
        CCLog("CCParticleBatchNode: no texture atlas of %u quads", capacity);
        atlas->release();
        return false;
    }
    // A second init replaces the atlas but keeps an existing children array.
    CC_SAFE_RELEASE(m_pTextureAtlas);
    m_pTextureAtlas = atlas;
    if (m_pChildren == nullptr) {
        // The array starts with room for the requested capacity, and for at least 4.
        m_pChildren = new CCArray(capacity < 4 ? 4 : capacity);
    }
    m_tBlendFunc.src = GL_ONE;
    m_tBlendFunc.dst = GL_ONE_MINUS_SRC_ALPHA;
    setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor));
    return true;
}

bool CCParticleBatchNode::initWithFile(const char* imageFile, unsigned int capacity)
{
    // The texture is loaded or reused through the shared texture cache, and the atlas init then
    // decides whether it can be used.
    CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(imageFile);
    return initWithTexture(texture, capacity);
}

void CCParticleBatchNode::visit()
{
    if (!m_bVisible) {
        return;
    }
    // The children are not visited: their particles are drawn as quads of the shared atlas by this
    // node's draw().
    kmGLPushMatrix();
    const bool gridActive = m_pGrid && m_pGrid->isActive();
    if (gridActive) {
        m_pGrid->beforeDraw();
        transformAncestors();
    }
    transform();
    draw();
    if (gridActive) {
        m_pGrid->afterDraw(this);
    }
    kmGLPopMatrix();
}

void CCParticleBatchNode::addChild(CCNode* child, int zOrder, int tag)
{
    // The dynamic_cast screens out every other node type, which is logged and ignored.
    CCParticleSystem* system = dynamic_cast<CCParticleSystem*>(child);
    if (system == nullptr) {
        CCLog("CCParticleBatchNode: only particle systems can be added");
        return;
    }
    if (!canAdopt(system, "CCParticleBatchNode::addChild")) {
        return;
    }
    // Room first: a system the atlas can not take never joins the batch
    // and keeps drawing from its own storage.
    const unsigned long long needed =
        static_cast<unsigned long long>(m_pTextureAtlas->getTotalQuads()) + system->getTotalParticles();
    // The sum is taken in 64 bits so that a large particle count can not wrap around. For example,
    // 100 quads in use plus a 50-particle system need 150, so an atlas of 120 grows to 150, while
    // a need above kCCTextureAtlasMaxQuads is refused without growing.
    if (needed > m_pTextureAtlas->getCapacity() && needed <= kCCTextureAtlasMaxQuads) {
        increaseAtlasCapacityTo(static_cast<unsigned int>(needed));
    }
    // This is checked again because increaseAtlasCapacityTo can fail with only a log line.
    if (needed > m_pTextureAtlas->getCapacity()) {
        CCLog("CCParticleBatchNode: a system of %u particles does not fit the atlas (%u of at most %u quads "
              "taken); it is not added",
              system->getTotalParticles(), m_pTextureAtlas->getTotalQuads(), kCCTextureAtlasMaxQuads);
        return;
    }
    // A system that joins an empty batch sets the batch's blend function.
    if (m_pChildren == nullptr || m_pChildren->count() == 0) {
        setBlendFunc(system->getBlendFunc());
    }
    // The new range goes right after the range of the child before it in z order, or at 0 when it
    // comes first: a previous child at index 40 with 30 particles puts the new range at 70.
    const unsigned int pos = addChildHelper(system, zOrder, tag);
    unsigned int atlasIndex = 0;
    if (pos != 0) {
        CCParticleSystem* previous = static_cast<CCParticleSystem*>(m_pChildren->objectAtIndex(pos - 1));
        atlasIndex = previous->getAtlasIndex() + previous->getTotalParticles();
    }
    // The batch link is set last, once the range exists in the atlas.
    insertChild(system, atlasIndex);
    system->setBatchNode(this);
}

unsigned int CCParticleBatchNode::addChildHelper(CCParticleSystem* child, int z, int tag)
{
    if (m_pChildren == nullptr) {
        m_pChildren = new CCArray(4);
    }
    // The system is inserted before the first child with a greater z. A child with an equal z goes
    // after those already there, so insertion order breaks ties, and with no greater z it is
    // appended.
    unsigned int pos = m_pChildren->count();
    for (unsigned int i = 0; i < m_pChildren->count(); ++i) {
        if (static_cast<CCNode*>(m_pChildren->objectAtIndex(i))->getZOrder() > z) {
            pos = i;
            break;
        }
    }
    m_pChildren->insertObject(child, pos);
    child->setTag(tag);
    child->_setZOrder(z);
    child->setParent(this);
    if (m_bRunning) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
    return pos;
}

void CCParticleBatchNode::increaseAtlasCapacityTo(unsigned int quantity)
{
    const unsigned int oldCapacity = m_pTextureAtlas->getCapacity();
    // On failure the capacity stays as it was, and only the log line shows it.
    if (!m_pTextureAtlas->resizeCapacity(quantity)) {
        CCLog("CCParticleBatchNode: the atlas can not grow to %u quads", quantity);
        return;
    }
    // Only the slots past the old capacity are filled with empty quads; a shrink fills nothing.
    if (quantity > oldCapacity) {
        m_pTextureAtlas->fillWithEmptyQuadsFromIndex(oldCapacity, quantity - oldCapacity);
    }
}

void CCParticleBatchNode::insertChild(CCParticleSystem* system, unsigned int index)
{
    // The index is set even when the range can not be made, and updateAllAtlasIndexes then
    // overwrites it.
    system->setAtlasIndex(index);
    const unsigned int total = system->getTotalParticles();
    if (m_pTextureAtlas->getTotalQuads() + total > m_pTextureAtlas->getCapacity()) {
        increaseAtlasCapacityTo(m_pTextureAtlas->getTotalQuads() + total);
    }
    if (m_pTextureAtlas->getTotalQuads() + total > m_pTextureAtlas->getCapacity()) {
        // The atlas could not grow; the range is left out rather than
        // written past the end.
        updateAllAtlasIndexes();
        return;
    }
    // Unless the range is appended at the end, the quads from the index onward are moved up by
    // total to open a gap, which is then emptied and counted. For example, 100 quads in use and 30
    // inserted at 40 give a total of 130.
    if (index != m_pTextureAtlas->getTotalQuads()) {
        m_pTextureAtlas->moveQuadsFromIndex(index, index + total);
    }
    m_pTextureAtlas->fillWithEmptyQuadsFromIndex(index, total);
    m_pTextureAtlas->increaseTotalQuadsWith(total);
    updateAllAtlasIndexes();
}

bool CCParticleBatchNode::resizeChildRange(CCParticleSystem* system, unsigned int oldTotal)
{
    // A system that is not a child gets false, and the atlas is left as it was.
    if (m_pChildren == nullptr || !m_pChildren->containsObject(system)) {
        return false;
    }
    const unsigned int index = system->getAtlasIndex();
    const unsigned int newTotal = system->getTotalParticles();
    // oldTotal is the caller's count from before the change, and the system already reports the
    // new one: 500 quads in use with a system going from 100 to 300 need 700, and above the
    // maximum nothing is moved.
    if (m_pTextureAtlas->getTotalQuads() - oldTotal + newTotal > kCCTextureAtlasMaxQuads) {
        CCLog("CCParticleBatchNode: %u quads are more than the atlas can hold; the system keeps %u particles",
              m_pTextureAtlas->getTotalQuads() - oldTotal + newTotal, oldTotal);
        return false;
    }
    // The old range is cut out and a new range of the new size is made at the same index, so all
    // its quads start empty.
    m_pTextureAtlas->removeQuadsAtIndex(index, oldTotal);
    insertChild(system, index);
    return true;
}

void CCParticleBatchNode::updateAllAtlasIndexes()
{
    // Indexes are running sums of the totals in child order: totals of 40, 30 and 20 give indexes
    // 0, 40 and 70.
    unsigned int index = 0;
    for (unsigned int i = 0; m_pChildren && i < m_pChildren->count(); ++i) {
        CCParticleSystem* child = static_cast<CCParticleSystem*>(m_pChildren->objectAtIndex(i));
        child->setAtlasIndex(index);
        index += child->getTotalParticles();
    }
}

void CCParticleBatchNode::getCurrentIndex(unsigned int* oldIndex, unsigned int* newIndex, CCNode* child, int z)
{
    bool foundCurrent = false;
    bool foundNew = false;
    // minusOne becomes -1 when the child comes before its new slot, because removing it first
    // shifts that slot down by one.
    int minusOne = 0;
    const unsigned int count = m_pChildren->count();
    for (unsigned int i = 0; i < count; ++i) {
        CCNode* node = static_cast<CCNode*>(m_pChildren->objectAtIndex(i));
        // The new slot is at the first child with a greater z, or at the end of the list; the loop
        // stops once both positions are known.
        if (node->getZOrder() > z && !foundNew) {
            *newIndex = i;
            foundNew = true;
            if (foundCurrent) {
                break;
            }
        }
        if (node == child) {
            *oldIndex = i;
            foundCurrent = true;
            if (!foundNew) {
                minusOne = -1;
            }
            if (foundNew) {
                break;
            }
        }
    }
    // For example, take children A, B and C with z 0, 2 and 4, and move A to z 3. C at 2 is the
    // first with a greater z and A was found before it, so the new index is 1, and after A is
    // removed [B, C] becomes [B, A, C].
    if (!foundNew) {
        *newIndex = count;
    }
    *newIndex = static_cast<unsigned int>(static_cast<int>(*newIndex) + minusOne);
}

void CCParticleBatchNode::reorderChild(CCNode* child, int zOrder)
{
    // Unknown children and an unchanged z are ignored.
    if (child == nullptr || m_pChildren == nullptr || !m_pChildren->containsObject(child)) {
        return;
    }
    if (zOrder == child->getZOrder()) {
        return;
    }
    CCParticleSystem* system = static_cast<CCParticleSystem*>(child);
    // With a single child only the z value changes and nothing moves.
    if (m_pChildren->count() > 1) {
        unsigned int oldIndex = 0;
        unsigned int newIndex = 0;
        getCurrentIndex(&oldIndex, &newIndex, child, zOrder);
        if (oldIndex != newIndex) {
            // The retain keeps the system alive between its removal from the array and its
            // insertion.
            system->retain();
            m_pChildren->removeObjectAtIndex(oldIndex);
            m_pChildren->insertObject(system, newIndex);
            system->release();
            // The old atlas index is read before the indexes are recomputed and the new one after;
            // the system's block of quads then moves from the old index to the new one, and
            // updateWithNoTime runs on the system.
            const unsigned int oldAtlas = system->getAtlasIndex();
            updateAllAtlasIndexes();
            const unsigned int newAtlas = system->getAtlasIndex();
            m_pTextureAtlas->moveQuadsFromIndex(oldAtlas, system->getTotalParticles(), newAtlas);
            system->updateWithNoTime();
        }
    }
    // The z value is stored even when the position stays the same.
    child->_setZOrder(zOrder);
}

void CCParticleBatchNode::removeChildQuads(CCParticleSystem* system)
{
    // Cutting out the range lowers the total by the system's count, so the empty quads written
    // from the new total blank the slots freed at the tail.
    const unsigned int total = system->getTotalParticles();
    m_pTextureAtlas->removeQuadsAtIndex(system->getAtlasIndex(), total);
    m_pTextureAtlas->fillWithEmptyQuadsFromIndex(m_pTextureAtlas->getTotalQuads(), total);
}

void CCParticleBatchNode::removeChild(CCNode* child, bool cleanup)
{
    if (child == nullptr || m_pChildren == nullptr || !m_pChildren->containsObject(child)) {
        return;
    }
    CCParticleSystem* system = static_cast<CCParticleSystem*>(child);
    // The node-level removal may drop the last reference: keep the system
    // alive until its quads are out and it has its own storage back.
    system->retain();
    CCNode::removeChild(child, cleanup);
    removeChildQuads(system);
    system->setBatchNode(nullptr);
    // The ranges after the removed one have moved down, so every index is recomputed.
    updateAllAtlasIndexes();
    system->release();
}

void CCParticleBatchNode::removeChildAtIndex(unsigned int index, bool doCleanup)
{
    // An index past the end is ignored.
    if (m_pChildren == nullptr || index >= m_pChildren->count()) {
        return;
    }
    removeChild(static_cast<CCNode*>(m_pChildren->objectAtIndex(index)), doCleanup);
}

void CCParticleBatchNode::removeAllChildrenWithCleanup(bool doCleanup)
{
    // Every system loses its batch link before the node-level removal can release it, and then the
    // atlas is emptied in one step.
    for (unsigned int i = 0; m_pChildren && i < m_pChildren->count(); ++i) {
        static_cast<CCParticleSystem*>(m_pChildren->objectAtIndex(i))->setBatchNode(nullptr);
    }
    CCNode::removeAllChildrenWithCleanup(doCleanup);
    m_pTextureAtlas->removeAllQuads();
}

void CCParticleBatchNode::disableParticle(unsigned int particleIndex)
{
    // The index is checked against the capacity, not against the quads in use, so any slot of the
    // atlas can be blanked. Setting x and y of all four corners to 0 collapses the quad to one
    // point, so it covers no pixels.
    if (particleIndex >= m_pTextureAtlas->getCapacity()) {
        return;
    }
    ccV3F_C4B_T2F_Quad* quad = m_pTextureAtlas->getQuads() + particleIndex;
    quad->br.vertices.x = quad->br.vertices.y = 0;
    quad->tr.vertices.x = quad->tr.vertices.y = 0;
    quad->tl.vertices.x = quad->tl.vertices.y = 0;
    quad->bl.vertices.x = quad->bl.vertices.y = 0;
}

void CCParticleBatchNode::draw()
{
    // An empty atlas, or a missing shader program, draws nothing.
    if (m_pTextureAtlas->getTotalQuads() == 0) {
        return;
    }
    CCGLProgram* program = getShaderProgram();
    if (program == nullptr) {
        return;
    }
    ccGLEnable(m_eGLServerState);
    program->use();
    program->setUniformsForBuiltins();
    ccGLBlendFunc(m_tBlendFunc.src, m_tBlendFunc.dst);
    m_pTextureAtlas->drawQuads();
}

CCTexture2D* CCParticleBatchNode::getTexture()
{
    // Returns null when init never made an atlas.
    return m_pTextureAtlas ? m_pTextureAtlas->getTexture() : nullptr;
}

void CCParticleBatchNode::setTexture(CCTexture2D* texture)
{
    m_pTextureAtlas->setTexture(texture);
    // A texture without premultiplied alpha switches the source factor to GL_SRC_ALPHA, but only
    // while the default pair GL_ONE, GL_ONE_MINUS_SRC_ALPHA is still set; a custom blend function
    // is kept.
    if (texture && !texture->hasPremultipliedAlpha() && m_tBlendFunc.src == GL_ONE &&
        m_tBlendFunc.dst == GL_ONE_MINUS_SRC_ALPHA) {
        m_tBlendFunc.src = GL_SRC_ALPHA;
        m_tBlendFunc.dst = GL_ONE_MINUS_SRC_ALPHA;
    }
}

} // namespace engine
