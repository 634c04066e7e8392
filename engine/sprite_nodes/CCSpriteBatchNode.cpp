/*
 * Draws many sprites of one texture with a single draw call by keeping their quads in one texture
 * atlas. A sprite added as a child is appended, with its sprite descendants, both to
 * m_pobDescendants and to the atlas, and its atlas index is its position in both; inserting,
 * removing and swapping keep the two lists parallel. On a visit where children were reordered,
 * sortAllChildren orders them by z and arrival and renumbers indices in drawing order, with
 * negative-z children before their parent. draw then has each child update its quad and draws all
 * quads at once, and the texture's name lets dispose() and restore() drop and reload it.
 */
#include "engine/sprite_nodes/CCSpriteBatchNode.h"

#include <algorithm>
#include <vector>

#include "engine/base/CCArray.h"
#include "engine/effects/CCGrid.h"
#include "engine/math/kmGLMatrix.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/CCPlatformMacros.h"
#include "engine/shaders/CCGLProgram.h"
#include "engine/shaders/CCShaderCache.h"
#include "engine/shaders/ccGLStateCache.h"
#include "engine/sprite_nodes/CCSprite.h"
#include "engine/textures/CCTexture2D.h"
#include "engine/textures/CCTextureAtlas.h"
#include "engine/textures/CCTextureCache.h"

namespace engine {

namespace {

// The indexOfObject answer that atlasIndexForChild and removeSpriteFromAtlas treat as "not in the
// array".
const unsigned int kNotFound = 0xffffffff;

// Reads the array's storage directly with no bounds check, so callers pass an index below the
// array's count.
CCSprite* spriteAt(CCArray* array, unsigned int index)
{
    return static_cast<CCSprite*>(array->data->arr[index]);
}

} // namespace

// Starts with the premultiplied-alpha blend; the atlas and the descendants array only exist after
// initWithTexture succeeds.
CCSpriteBatchNode::CCSpriteBatchNode()
    : m_pobTextureAtlas(nullptr)
    , m_blendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA}
    , m_pobDescendants(nullptr)
{
}

CCSpriteBatchNode::~CCSpriteBatchNode()
{
    CC_SAFE_RELEASE(m_pobTextureAtlas);
    CC_SAFE_RELEASE(m_pobDescendants);
}

// Answers an autoreleased batch node, or null after deleting it when initWithTexture fails.
CCSpriteBatchNode* CCSpriteBatchNode::createWithTexture(CCTexture2D* tex, unsigned int capacity)
{
    CCSpriteBatchNode* batch = new CCSpriteBatchNode();
    if (batch->initWithTexture(tex, capacity)) {
        batch->autorelease();
        return batch;
    }
    delete batch;
    return nullptr;
}

// When the texture cache answers null, initWithTexture logs and fails, and this answers null.
CCSpriteBatchNode* CCSpriteBatchNode::create(const char* fileImage, unsigned int capacity)
{
    return createWithTexture(CCTextureCache::sharedTextureCache()->addImage(fileImage), capacity);
}

bool CCSpriteBatchNode::initWithFile(const char* fileImage, unsigned int capacity)
{
    return initWithTexture(CCTextureCache::sharedTextureCache()->addImage(fileImage), capacity);
}

// Uses a new empty texture and capacity 0, which initWithTexture turns into the default capacity.
bool CCSpriteBatchNode::init()
{
    CCTexture2D* texture = new CCTexture2D();
    texture->autorelease();
    return initWithTexture(texture, 0);
}

// Calling this again replaces the atlas and the descendants array, releasing the previous ones.
bool CCSpriteBatchNode::initWithTexture(CCTexture2D* tex, unsigned int capacity)
{
    if (tex == nullptr) {
        CCLog("CCSpriteBatchNode: no texture to draw the sprites with");
        return false;
    }
    if (capacity == 0) {
        capacity = kDefaultSpriteBatchCapacity;
    }
    CCTextureAtlas* atlas = new CCTextureAtlas();
    if (!atlas->initWithTexture(tex, capacity)) {
        CCLog("CCSpriteBatchNode: no texture atlas of %u quads", capacity);
        atlas->release();
        return false;
    }
    // The blend is reset first because updateBlendFunc only ever switches to the non-premultiplied
    // blend, never back.
    m_blendFunc.src = GL_ONE;
    m_blendFunc.dst = GL_ONE_MINUS_SRC_ALPHA;
    CC_SAFE_RELEASE(m_pobTextureAtlas);
    m_pobTextureAtlas = atlas;
    takeTexname(tex);
    updateBlendFunc();

    // The descendants array is sized like the atlas, since each descendant holds exactly one quad.
    CC_SAFE_RELEASE(m_pobDescendants);
    m_pobDescendants = new CCArray(capacity);

    // visitShaderProgram answers true when the texture chose the program; otherwise the plain
    // position-texture-colour program is used.
    if (!tex->visitShaderProgram(this)) {
        setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor));
    }
    return true;
}

// The texture's name is what restore() reloads; an unnamed or null texture leaves it empty, which
// turns dispose and restore into no-ops.
void CCSpriteBatchNode::takeTexname(CCTexture2D* texture)
{
    if (texture && texture->getTexname()) {
        m_strTexname = texture->getTexname();
    } else {
        m_strTexname.clear();
    }
}

// Only a non-premultiplied texture changes the blend; for a premultiplied one, the current blend
// stays as it is.
void CCSpriteBatchNode::updateBlendFunc()
{
    CCTexture2D* texture = m_pobTextureAtlas->getTexture();
    if (texture && !texture->hasPremultipliedAlpha()) {
        m_blendFunc.src = GL_SRC_ALPHA;
        m_blendFunc.dst = GL_ONE_MINUS_SRC_ALPHA;
    }
}

// Takes a reference on the new atlas before dropping the old one; passing the current atlas
// changes nothing.
void CCSpriteBatchNode::setTextureAtlas(CCTextureAtlas* textureAtlas)
{
    if (textureAtlas != m_pobTextureAtlas) {
        CC_SAFE_RETAIN(textureAtlas);
        CC_SAFE_RELEASE(m_pobTextureAtlas);
        m_pobTextureAtlas = textureAtlas;
    }
}

CCTexture2D* CCSpriteBatchNode::getTexture(void)
{
    return m_pobTextureAtlas ? m_pobTextureAtlas->getTexture() : nullptr;
}

// A null texture, or a node with no atlas yet, is only logged. The program changes only when the
// texture chooses one, since visitShaderProgram's answer is ignored here.
void CCSpriteBatchNode::setTexture(CCTexture2D* texture)
{
    if (texture == nullptr || m_pobTextureAtlas == nullptr) {
        CCLog("CCSpriteBatchNode: a batch node needs a texture");
        return;
    }
    takeTexname(texture);
    m_pobTextureAtlas->setTexture(texture);
    updateBlendFunc();
    texture->visitShaderProgram(this);
}

// Only a texture known by name is dropped, so that restore() can load it again. The quads stay in
// the atlas, and draw skips them while the texture is null.
void CCSpriteBatchNode::dispose()
{
    if (m_pobTextureAtlas && m_pobTextureAtlas->getTexture() && !m_strTexname.empty()) {
        m_pobTextureAtlas->setTexture(nullptr);
    }
}

// Reloads through the texture cache only after dispose left the atlas without a texture. If the
// cache answers null, draw keeps drawing nothing.
void CCSpriteBatchNode::restore()
{
    if (m_pobTextureAtlas && m_pobTextureAtlas->getTexture() == nullptr && !m_strTexname.empty()) {
        if (CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(m_strTexname.c_str())) {
            m_pobTextureAtlas->setTexture(texture);
        }
    }
}

// ---- Drawing -------------------------------------------------------------------------

void CCSpriteBatchNode::visit(void)
{
    // An invisible batch node draws none of its sprites.
    if (!m_bVisible) {
        return;
    }
    kmGLPushMatrix();
    // With an active grid, the batch renders into the grid's target; transformAncestors applies
    // the parents' transforms that the grid's own setup skipped.
    const bool grid = m_pGrid && m_pGrid->isActive();
    if (grid) {
        m_pGrid->beforeDraw();
        transformAncestors();
    }
    // Sorting runs before draw so that atlas order, which is painting order, matches z order.
    // Children are not visited one by one, because their quads are drawn by draw.
    sortAllChildren();
    transform();
    draw();
    if (grid) {
        m_pGrid->afterDraw(this);
    }
    kmGLPopMatrix();
    setOrderOfArrival(0);
}

// Drawing the atlas in index order paints the whole sprite tree in one call.
void CCSpriteBatchNode::draw(void)
{
    // A null texture is the disposed state, and nothing is drawn until restore().
    if (m_pobTextureAtlas->getTotalQuads() == 0 || m_pobTextureAtlas->getTexture() == nullptr) {
        return;
    }
    CCGLProgram* program = getShaderProgram();
    if (program == nullptr) {
        return;
    }
    ccGLEnable(m_eGLServerState);
    program->use();
    program->setUniformsForBuiltins();
    if (m_pChildren) {
        CCObject* object = nullptr;
        // Each child's updateTransform keeps its quad in the atlas up to date in batch-node space
        // before the quads are drawn.
        CCARRAY_FOREACH(m_pChildren, object)
        {
            static_cast<CCSprite*>(object)->updateTransform();
        }
    }
    ccGLBlendFunc(m_blendFunc.src, m_blendFunc.dst);
    m_pobTextureAtlas->drawQuads();
}

// ---- Children ------------------------------------------------------------------------

void CCSpriteBatchNode::addChild(CCNode* child, int zOrder, int tag)
{
    // Only a sprite with no parent, whose every descendant is a sprite of the batch's texture, can
    // be added.
    CCSprite* sprite = dynamic_cast<CCSprite*>(child);
    if (sprite == nullptr || sprite->getParent() != nullptr || !canBatch(sprite)) {
        CCLog("CCSpriteBatchNode: only free sprites of the batch's texture, with only such sprites under them, can "
              "be added");
        return;
    }
    // Room for the whole subtree's quads is made before the node is attached, so appendChild does
    // not run out of atlas part way through.
    if (!makeRoomFor(sprite)) {
        return;
    }
    CCNode::addChild(child, zOrder, tag);
    // The quads go in at the end of the atlas; the next visit's sortAllChildren moves them to
    // their z position.
    appendChild(sprite);
}

void CCSpriteBatchNode::reorderChild(CCNode* child, int zOrder)
{
    // Giving a child its current z again changes nothing.
    if (child == nullptr || zOrder == child->getZOrder()) {
        return;
    }
    CCNode::reorderChild(child, zOrder);
}

void CCSpriteBatchNode::removeChild(CCNode* child, bool cleanup)
{
    // Only this node's own children are removed; anything else is ignored.
    if (child == nullptr || child->getParent() != this) {
        return;
    }
    if (CCSprite* sprite = dynamic_cast<CCSprite*>(child)) {
        // The sprite's quad and those of its sprite descendants leave the atlas before the node is
        // detached.
        removeSpriteFromAtlas(sprite);
    }
    CCNode::removeChild(child, cleanup);
}

void CCSpriteBatchNode::removeChildAtIndex(unsigned int index, bool doCleanup)
{
    // An index outside the children array is ignored.
    if (m_pChildren && index < m_pChildren->count()) {
        removeChild(static_cast<CCNode*>(m_pChildren->objectAtIndex(index)), doCleanup);
    }
}

void CCSpriteBatchNode::removeAllChildrenWithCleanup(bool bCleanup)
{
    CCObject* object = nullptr;
    // Every descendant leaves batch mode first, so that the detached sprites draw themselves with
    // their own texture again.
    CCARRAY_FOREACH(m_pobDescendants, object)
    {
        static_cast<CCSprite*>(object)->setBatchNode(nullptr);
    }
    CCNode::removeAllChildrenWithCleanup(bCleanup);
    m_pobDescendants->removeAllObjects();
    m_pobTextureAtlas->removeAllQuads();
}

void CCSpriteBatchNode::sortAllChildren()
{
    // Sorting and renumbering run only after a change of children or order.
    if (!m_bReorderChildDirty) {
        return;
    }
    if (m_pChildren) {
        // Stable insertion sort, done in place on the array's storage: lower z first, and for
        // equal z, earlier arrival first. Example: z values 1, 0, 1 arriving 1, 2, 3 end as 0(2),
        // 1(1), 1(3).
        const int length = static_cast<int>(m_pChildren->data->num);
        CCNode** x = reinterpret_cast<CCNode**>(m_pChildren->data->arr);
        for (int i = 1; i < length; i++) {
            CCNode* tempItem = x[i];
            int j = i - 1;
            while (j >= 0 && (tempItem->getZOrder() < x[j]->getZOrder() ||
                              (tempItem->getZOrder() == x[j]->getZOrder() &&
                               tempItem->getOrderOfArrival() < x[j]->getOrderOfArrival()))) {
                x[j + 1] = x[j];
                j = j - 1;
            }
            x[j + 1] = tempItem;
        }
        if (length > 0) {
            CCObject* object = nullptr;
            CCARRAY_FOREACH(m_pChildren, object)
            {
                // Each sprite child sorts its own children, which updateAtlasIndex depends on when
                // it reads their z values.
                static_cast<CCSprite*>(object)->sortAllChildren();
            }
            int index = 0;
            CCARRAY_FOREACH(m_pChildren, object)
            {
                // Renumbers every descendant from 0 in drawing order, swapping quads so that atlas
                // order follows.
                updateAtlasIndex(static_cast<CCSprite*>(object), &index);
            }
        }
    }
    m_bReorderChildDirty = false;
}

// Gives the sprite's subtree the next indices in drawing order: children with negative z first,
// then the sprite, then children with z of at least 0. Example: parent P with children A (z -1)
// and B (z 2) from index 0 gives A 0, P 1, B 2.
void CCSpriteBatchNode::updateAtlasIndex(CCSprite* sprite, int* curIndex)
{
    auto takeIndex = [&]() {
        const int oldIndex = static_cast<int>(sprite->getAtlasIndex());
        sprite->setAtlasIndex(static_cast<unsigned int>(*curIndex));
        sprite->setOrderOfArrival(0);
        if (oldIndex != *curIndex) {
            // The sprite that held curIndex moves to the sprite's old slot. An old index of
            // kCCSpriteIndexNotInitialized becomes -1 here, and swap ignores it.
            swap(oldIndex, *curIndex);
        }
        (*curIndex)++;
    };
    CCArray* children = sprite->getChildren();
    const unsigned int count = children ? children->count() : 0;
    if (count == 0) {
        takeIndex();
        return;
    }
    bool needNewIndex = true;
    // The children are sorted by z, so a first child at z 0 or above means no child is drawn
    // before the parent.
    if (spriteAt(children, 0)->getZOrder() >= 0) {
        takeIndex();
        needNewIndex = false;
    }
    CCObject* object = nullptr;
    CCARRAY_FOREACH(children, object)
    {
        CCSprite* child = static_cast<CCSprite*>(object);
        if (needNewIndex && child->getZOrder() >= 0) {
            takeIndex();
            needNewIndex = false;
        }
        updateAtlasIndex(child, curIndex);
    }
    // All children had negative z, so the parent comes after them.
    if (needNewIndex) {
        takeIndex();
    }
}

// Exchanges two slots in both the descendants array and the quads, so the two lists stay parallel.
// Out-of-range indices change nothing. Only the sprite that moves to oldIndex gets its new index
// here; the caller sets the other one.
void CCSpriteBatchNode::swap(int oldIndex, int newIndex)
{
    const int count = static_cast<int>(m_pobDescendants->count());
    if (oldIndex < 0 || newIndex < 0 || oldIndex >= count || newIndex >= count) {
        return;
    }
    CCObject** x = m_pobDescendants->data->arr;
    ccV3F_C4B_T2F_Quad* quads = m_pobTextureAtlas->getQuads();
    CCObject* tempItem = x[oldIndex];
    const ccV3F_C4B_T2F_Quad tempItemQuad = quads[oldIndex];
    static_cast<CCSprite*>(x[newIndex])->setAtlasIndex(static_cast<unsigned int>(oldIndex));
    x[oldIndex] = x[newIndex];
    quads[oldIndex] = quads[newIndex];
    x[newIndex] = tempItem;
    quads[newIndex] = tempItemQuad;
}

void CCSpriteBatchNode::increaseAtlasCapacity()
{
    // The last step stops at what 16-bit indices address.
    const unsigned int capacity = m_pobTextureAtlas->getCapacity();
    // Grows by about a third, for example 29 quads to (30 * 4) / 3 = 40, or 0 to 1. Once capped at
    // kCCTextureAtlasMaxQuads, quantity equals capacity and only the log happens.
    const unsigned int quantity = std::min((capacity + 1) * 4 / 3, kCCTextureAtlasMaxQuads);
    if (quantity <= capacity || !m_pobTextureAtlas->resizeCapacity(quantity)) {
        CCLog("CCSpriteBatchNode: the atlas of %u quads can not grow", capacity);
    }
}

namespace {

// The quads a sprite takes in a batch: its own and those of its sprite
// descendants.
unsigned int quadsOf(CCNode* node)
{
    // A non-sprite node adds no quad, but its children are still counted. Example: a sprite with
    // two sprite children, one of which has a sprite child, counts 4.
    unsigned int quads = dynamic_cast<CCSprite*>(node) ? 1 : 0;
    CCObject* object = nullptr;
    CCARRAY_FOREACH(node->getChildren(), object)
    {
        quads += quadsOf(static_cast<CCNode*>(object));
    }
    return quads;
}

} // namespace

// Walks the subtree with an explicit stack; any non-sprite node, or any sprite with a texture
// other than the atlas's, rejects the whole subtree.
bool CCSpriteBatchNode::canBatch(CCNode* node)
{
    CCTexture2D* texture = m_pobTextureAtlas->getTexture();
    std::vector<CCNode*> pending{node};
    while (!pending.empty()) {
        CCNode* next = pending.back();
        pending.pop_back();
        CCSprite* sprite = dynamic_cast<CCSprite*>(next);
        if (sprite == nullptr || sprite->getTexture() != texture) {
            return false;
        }
        CCObject* object = nullptr;
        CCARRAY_FOREACH(next->getChildren(), object)
        {
            pending.push_back(static_cast<CCNode*>(object));
        }
    }
    return true;
}

bool CCSpriteBatchNode::makeRoomFor(CCSprite* sprite)
{
    const unsigned int needed = quadsOf(sprite);
    // Keeps growing until the subtree fits or the atlas reaches its limit. Example: 10 of 10 quads
    // taken and 3 needed grows 10 to 14.
    while (m_pobTextureAtlas->getTotalQuads() + needed > m_pobTextureAtlas->getCapacity() &&
           m_pobTextureAtlas->getCapacity() < kCCTextureAtlasMaxQuads) {
        const unsigned int before = m_pobTextureAtlas->getCapacity();
        increaseAtlasCapacity();
        // A failed resize leaves the capacity as it was, and the loop stops instead of spinning.
        if (m_pobTextureAtlas->getCapacity() <= before) {
            break;
        }
    }
    if (m_pobTextureAtlas->getTotalQuads() + needed > m_pobTextureAtlas->getCapacity()) {
        CCLog("CCSpriteBatchNode: a sprite of %u quads does not fit the atlas (%u of %u quads taken); it is not "
              "added",
              needed, m_pobTextureAtlas->getTotalQuads(), m_pobTextureAtlas->getCapacity());
        return false;
    }
    return true;
}

void CCSpriteBatchNode::growIfFull()
{
    // Grows only when every slot is taken; appending or inserting needs one free slot.
    if (m_pobTextureAtlas->getTotalQuads() == m_pobTextureAtlas->getCapacity()) {
        increaseAtlasCapacity();
    }
}

void CCSpriteBatchNode::appendChild(CCSprite* sprite)
{
    // Appended quads are not yet in z order, so the next visit sorts and renumbers.
    m_bReorderChildDirty = true;
    sprite->setBatchNode(this);
    // Marked dirty so that updateTransform rewrites the quad in batch-node space.
    sprite->setDirty(true);
    growIfFull();
    if (m_pobTextureAtlas->getTotalQuads() >= m_pobTextureAtlas->getCapacity()) {
        // The atlas can not grow (16-bit indices): the sprite stays out.
        sprite->setBatchNode(nullptr);
        return;
    }
    // The new sprite takes the last slot in both the descendants array and the atlas, which keeps
    // its atlas index equal to its position in both.
    m_pobDescendants->addObject(sprite);
    const unsigned int index = m_pobDescendants->count() - 1;
    sprite->setAtlasIndex(index);
    ccV3F_C4B_T2F_Quad quad = sprite->getQuad();
    m_pobTextureAtlas->insertQuad(&quad, index);

    CCObject* object = nullptr;
    // Sprite children follow their parent in pre-order, and sorting later puts them in drawing
    // order.
    CCARRAY_FOREACH(sprite->getChildren(), object)
    {
        appendChild(static_cast<CCSprite*>(object));
    }
}

// Inserts the sprite's quad and descendants entry at one index. The sprites after it move up by
// one, then its children go where atlasIndexForChild places them.
void CCSpriteBatchNode::insertChild(CCSprite* sprite, unsigned int index)
{
    sprite->setBatchNode(this);
    sprite->setAtlasIndex(index);
    sprite->setDirty(true);
    growIfFull();
    // The index may equal the descendants count, which appends; a larger index, or an atlas that
    // could not grow, leaves the sprite out of batch mode.
    if (m_pobTextureAtlas->getTotalQuads() >= m_pobTextureAtlas->getCapacity() ||
        index > m_pobDescendants->count()) {
        sprite->setBatchNode(nullptr);
        return;
    }
    ccV3F_C4B_T2F_Quad quad = sprite->getQuad();
    m_pobTextureAtlas->insertQuad(&quad, index);
    m_pobDescendants->insertObject(sprite, index);

    const unsigned int count = m_pobDescendants->count();
    // Example: with 5 descendants, inserting at 2 moves the sprites from 2 to 4 up to 3 to 5, each
    // index going up by one.
    for (unsigned int i = index + 1; i < count; ++i) {
        CCSprite* child = spriteAt(m_pobDescendants, i);
        child->setAtlasIndex(child->getAtlasIndex() + 1);
    }
    CCObject* object = nullptr;
    CCARRAY_FOREACH(sprite->getChildren(), object)
    {
        CCSprite* child = static_cast<CCSprite*>(object);
        insertChild(child, atlasIndexForChild(child, child->getZOrder()));
    }
}

void CCSpriteBatchNode::removeSpriteFromAtlas(CCSprite* sprite)
{
    // A sprite whose index lies outside the atlas, such as kCCSpriteIndexNotInitialized, has no
    // quad to remove.
    if (sprite->getAtlasIndex() < m_pobTextureAtlas->getTotalQuads()) {
        m_pobTextureAtlas->removeQuadAtIndex(sprite->getAtlasIndex());
    }
    sprite->setBatchNode(nullptr);

    // The sprites after it in the descendants array move down one slot, matching the quads that
    // removeQuadAtIndex shifted.
    unsigned int index = m_pobDescendants->indexOfObject(sprite);
    if (index != kNotFound) {
        m_pobDescendants->removeObjectAtIndex(index);
        const unsigned int count = m_pobDescendants->count();
        for (; index < count; ++index) {
            CCSprite* s = spriteAt(m_pobDescendants, index);
            s->setAtlasIndex(s->getAtlasIndex() - 1);
        }
    }
    CCObject* object = nullptr;
    // The sprite's subtree leaves the atlas with it, each child after its parent, so every
    // decrement reflects the removals before it.
    CCARRAY_FOREACH(sprite->getChildren(), object)
    {
        if (CCSprite* child = dynamic_cast<CCSprite*>(object)) {
            removeSpriteFromAtlas(child);
        }
    }
}

// Numbers a subtree in drawing order from index, with negative-z children before the parent and
// the rest after, and answers the next free index. A parent equal to this batch node takes no
// index.
unsigned int CCSpriteBatchNode::rebuildIndexInOrder(CCSprite* parent, unsigned int index)
{
    CCArray* children = parent->getChildren();
    CCObject* object = nullptr;
    CCARRAY_FOREACH(children, object)
    {
        CCSprite* child = static_cast<CCSprite*>(object);
        if (child->getZOrder() < 0) {
            index = rebuildIndexInOrder(child, index);
        }
    }
    if (!parent->isEqual(this)) {
        parent->setAtlasIndex(index);
        index++;
    }
    CCARRAY_FOREACH(children, object)
    {
        CCSprite* child = static_cast<CCSprite*>(object);
        if (child->getZOrder() >= 0) {
            index = rebuildIndexInOrder(child, index);
        }
    }
    return index;
}

// Follows the last child down to a sprite with no children and answers that sprite's index; a
// sprite with no children answers its own.
unsigned int CCSpriteBatchNode::highestAtlasIndexInChild(CCSprite* sprite)
{
    while (sprite->getChildren() && sprite->getChildren()->count() > 0) {
        sprite = static_cast<CCSprite*>(sprite->getChildren()->lastObject());
    }
    return sprite->getAtlasIndex();
}

// Follows the first child down to a sprite with no children and answers that sprite's index.
unsigned int CCSpriteBatchNode::lowestAtlasIndexInChild(CCSprite* sprite)
{
    while (sprite->getChildren() && sprite->getChildren()->count() > 0) {
        sprite = spriteAt(sprite->getChildren(), 0);
    }
    return sprite->getAtlasIndex();
}

// Finds the atlas index for a sprite from its place among its siblings and its z. A sprite that is
// not found among its parent's children gets 0.
unsigned int CCSpriteBatchNode::atlasIndexForChild(CCSprite* sprite, int z)
{
    CCNode* parent = sprite->getParent();
    CCArray* brothers = parent ? parent->getChildren() : nullptr;
    const unsigned int childIndex = brothers ? brothers->indexOfObject(sprite) : kNotFound;
    if (childIndex == kNotFound) {
        return 0;
    }
    const bool ignoreParent = parent == this;
    CCSprite* previous = childIndex > 0 ? spriteAt(brothers, childIndex - 1) : nullptr;

    if (ignoreParent) {
        // For a direct child of the batch node, the first child gets 0 and every other child goes
        // just after the index that highestAtlasIndexInChild gives for its previous sibling.
        return childIndex == 0 ? 0 : highestAtlasIndexInChild(previous) + 1;
    }
    CCSprite* parentSprite = static_cast<CCSprite*>(parent);
    if (childIndex == 0) {
        // A first child with negative z takes its parent's slot, which pushes the parent up;
        // otherwise it goes right after the parent.
        return z < 0 ? parentSprite->getAtlasIndex() : parentSprite->getAtlasIndex() + 1;
    }
    // When the previous sibling has z of the same sign, the sprite goes just after that sibling's
    // subtree. Example: the previous sibling's subtree ends at 7, so the answer is 8.
    if ((previous->getZOrder() < 0 && z < 0) || (previous->getZOrder() >= 0 && z >= 0)) {
        return highestAtlasIndexInChild(previous) + 1;
    }
    // The previous sibling has negative z and this sprite does not, so it goes straight after the
    // parent, for example 5 for a parent at 4.
    return parentSprite->getAtlasIndex() + 1;
}

void CCSpriteBatchNode::insertQuadFromSprite(CCSprite* sprite, unsigned int index)
{
    // An index equal to the quad count appends to the atlas.
    if (sprite == nullptr || index > m_pobTextureAtlas->getTotalQuads()) {
        CCLog("CCSpriteBatchNode: no quad can go to index %u of %u", index, m_pobTextureAtlas->getTotalQuads());
        return;
    }
    if (!canBatch(sprite)) {
        CCLog("CCSpriteBatchNode: only sprites of the batch's texture, with only such sprites under them, can have "
              "a quad in it");
        return;
    }
    // Grows until the index fits and a slot is free; if growing fails, nothing is inserted and the
    // sprite is left untouched.
    while (index >= m_pobTextureAtlas->getCapacity() ||
           m_pobTextureAtlas->getCapacity() == m_pobTextureAtlas->getTotalQuads()) {
        const unsigned int before = m_pobTextureAtlas->getCapacity();
        increaseAtlasCapacity();
        if (m_pobTextureAtlas->getCapacity() <= before) {
            return;  // can not grow any further
        }
    }
    // This touches neither m_pobDescendants nor the node's children, only the atlas.
    sprite->setBatchNode(this);
    sprite->setAtlasIndex(index);
    ccV3F_C4B_T2F_Quad quad = sprite->getQuad();
    m_pobTextureAtlas->insertQuad(&quad, index);
    sprite->setDirty(true);
    // Writes the batch-space quad over the sprite's copied quad right away.
    sprite->updateTransform();
}

CCSpriteBatchNode* CCSpriteBatchNode::addSpriteWithoutQuad(CCSprite* child, unsigned int z, int aTag)
{
    // A rejected sprite is only logged, and this node is still returned.
    if (child == nullptr || child->getParent() != nullptr || !canBatch(child)) {
        CCLog("CCSpriteBatchNode: only free sprites of the batch's texture, with only such sprites under them, can "
              "be added");
        return this;
    }
    // The sprite takes z as its atlas index and as its z order, and no quad goes into the atlas.
    child->setAtlasIndex(z);
    unsigned int i = 0;
    CCObject* object = nullptr;
    CCARRAY_FOREACH(m_pobDescendants, object)
    {
        if (static_cast<CCSprite*>(object)->getAtlasIndex() >= z) {
            ++i;
        }
    }
    m_pobDescendants->insertObject(child, i);
    CCNode::addChild(child, static_cast<int>(z), aTag);
    // Left false so the next visit neither sorts nor renumbers the atlas.
    m_bReorderChildDirty = false;
    return this;
}

} // namespace engine
