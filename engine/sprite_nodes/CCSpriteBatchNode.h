#pragma once

// Draws any number of sprites that share one texture with one draw call.
// Every sprite below the batch node (children of children too) keeps its
// quad in the batch node's texture atlas at its atlas index; the batch node
// keeps a flat list of those sprites (its descendants) in atlas-index
// order, which is the drawing order: children of negative z order before
// their parent, the others after it.
//
// When the atlas is full it grows to (capacity + 1) x 4 / 3 quads, at most
// to the 16,384 quads that 16-bit indices address; a sprite that does not
// fit then is refused and stays out of the tree.
//
// The batch node remembers its texture's name and takes part in texture
// dispose and restore through its atlas; it draws nothing while the atlas
// has no texture. Bitmap-font labels and tile layers build on it.
//
// Main (GL) thread only.

#include <string>

#include "engine/CCProtocols.h"
#include "engine/base/ccTypes.h"
#include "engine/base_nodes/CCNode.h"

namespace engine {

class CCArray;
class CCSprite;
class CCTexture2D;
class CCTextureAtlas;

// The capacity of a batch node created with capacity 0.
const unsigned int kDefaultSpriteBatchCapacity = 29;

class CCSpriteBatchNode : public CCNode, public CCTextureProtocol, public CCCacheProtocol {
public:
    CCSpriteBatchNode();
    ~CCSpriteBatchNode() override;

    // Autoreleased; null without a texture.
    static CCSpriteBatchNode* createWithTexture(CCTexture2D* tex,
                                                unsigned int capacity = kDefaultSpriteBatchCapacity);
    static CCSpriteBatchNode* create(const char* fileImage, unsigned int capacity = kDefaultSpriteBatchCapacity);

    // Capacity 0 means the default. False (logged) without a texture or
    // when the atlas can not be had.
    bool initWithTexture(CCTexture2D* tex, unsigned int capacity);
    bool initWithFile(const char* fileImage, unsigned int capacity);
    // An empty, unnamed texture and the default capacity.
    bool init() override;

    CCTextureAtlas* getTextureAtlas(void) { return m_pobTextureAtlas; }
    // Retains the new atlas, releases the old one.
    void setTextureAtlas(CCTextureAtlas* textureAtlas);
    CCArray* getDescendants(void) { return m_pobDescendants; }

    CCTexture2D* getTexture(void) override;
    // A null texture is refused (logged).
    void setTexture(CCTexture2D* texture) override;
    void setBlendFunc(ccBlendFunc blendFunc) override { m_blendFunc = blendFunc; }
    ccBlendFunc getBlendFunc(void) override { return m_blendFunc; }
    const std::string& getTexname() const { return m_strTexname; }

    void dispose() override;
    void restore() override;

    // ---- Managing the sprites ----------------------------------------------
    // Grows the atlas by a third, at most to kCCTextureAtlasMaxQuads.
    void increaseAtlasCapacity();
    // Grows the atlas until the sprite and its sprite descendants fit;
    // false (logged) when they never will. Checked before a sprite joins
    // the tree, so that a refused sprite is never a child.
    bool makeRoomFor(CCSprite* sprite);
    // Whether the node can be drawn by this batch: it and every node under
    // it is a sprite of the batch's texture.
    bool canBatch(CCNode* node);
    void removeChildAtIndex(unsigned int index, bool doCleanup);
    // Gives the sprite (and its children) the next atlas indices.
    void appendChild(CCSprite* sprite);
    void insertChild(CCSprite* child, unsigned int index);
    void removeSpriteFromAtlas(CCSprite* sprite);
    unsigned int rebuildIndexInOrder(CCSprite* parent, unsigned int index);
    unsigned int highestAtlasIndexInChild(CCSprite* sprite);
    unsigned int lowestAtlasIndexInChild(CCSprite* sprite);
    unsigned int atlasIndexForChild(CCSprite* sprite, int z);
    void reorderBatch(bool reorder) { m_bReorderChildDirty = reorder; }
    // For callers that manage the quads themselves (tile layers): the
    // sprite's quad goes to the index; the sprite joins neither the node
    // tree nor the descendants.
    void insertQuadFromSprite(CCSprite* sprite, unsigned int index);
    // The sprite joins the descendants and the node tree without a quad.
    CCSpriteBatchNode* addSpriteWithoutQuad(CCSprite* child, unsigned int z, int aTag);

    // ---- Node overrides ----------------------------------------------------
    void visit(void) override;
    using CCNode::addChild;
    // Only free sprites of the batch's texture, with only such sprites
    // under them, are taken (others: logged).
    void addChild(CCNode* child, int zOrder, int tag) override;
    void reorderChild(CCNode* child, int zOrder) override;
    using CCNode::removeChild;
    void removeChild(CCNode* child, bool cleanup) override;
    void removeAllChildrenWithCleanup(bool bCleanup) override;
    void sortAllChildren() override;
    void draw(void) override;

protected:
    // Grows the atlas when it is full (an index at the capacity).
    void growIfFull();
    void updateAtlasIndex(CCSprite* sprite, int* curIndex);
    void swap(int oldIndex, int newIndex);
    void updateBlendFunc();
    void takeTexname(CCTexture2D* texture);

    CCTextureAtlas* m_pobTextureAtlas;
    ccBlendFunc m_blendFunc;
    CCArray* m_pobDescendants;
    std::string m_strTexname;
};

} // namespace engine
