#pragma once

// Draws several particle systems that share one texture with a single draw
// call. The children (particle systems only) write their quads into one
// texture atlas; child k, in child order, owns the atlas slots
// [atlasIndex_k, atlasIndex_k + totalParticles_k), each range starting where
// the previous one ends, and the atlas's quad count is the sum of the
// children's totals. The children are never visited: the node draws the
// whole atlas with its own transform, and each system adds its own position
// to its particles.
//
// The children must use the node's texture and blend function; the node
// does not compare them. Main thread only.

#include "engine/CCProtocols.h"
#include "engine/base_nodes/CCNode.h"

namespace engine {

class CCParticleSystem;
class CCTexture2D;
class CCTextureAtlas;

class CCParticleBatchNode : public CCNode, public CCTextureProtocol {
public:
    CCParticleBatchNode();
    ~CCParticleBatchNode() override;

    // Autoreleased; null only when the atlas can not be made (logged).
    static CCParticleBatchNode* createWithTexture(CCTexture2D* texture, unsigned int capacity = 500);
    static CCParticleBatchNode* create(const char* imageFile, unsigned int capacity = 500);
    bool initWithTexture(CCTexture2D* texture, unsigned int capacity);
    bool initWithFile(const char* imageFile, unsigned int capacity);

    using CCNode::addChild;
    // Only particle systems are taken (others are refused with a log line).
    void addChild(CCNode* child, int zOrder, int tag) override;
    void removeChild(CCNode* child, bool cleanup) override;
    void removeChildAtIndex(unsigned int index, bool doCleanup);
    void removeAllChildrenWithCleanup(bool doCleanup) override;
    void reorderChild(CCNode* child, int zOrder) override;
    // Gives the child the range from atlasIndex on, moving later quads up.
    void insertChild(CCParticleSystem* system, unsigned int index);
    // The quad at the slot covers no pixels.
    void disableParticle(unsigned int particleIndex);
    // A child's total changed from oldTotal: its range is taken out and put
    // back at the new size, so the neighbours' quads stay where they are.
    bool resizeChildRange(CCParticleSystem* system, unsigned int oldTotal);

    void draw() override;
    void visit() override;

    CCTexture2D* getTexture() override;
    void setTexture(CCTexture2D* texture) override;
    void setBlendFunc(ccBlendFunc blendFunc) override { m_tBlendFunc = blendFunc; }
    ccBlendFunc getBlendFunc() override { return m_tBlendFunc; }
    virtual CCTextureAtlas* getTextureAtlas() { return m_pTextureAtlas; }
    // Not retained.
    virtual void setTextureAtlas(CCTextureAtlas* atlas) { m_pTextureAtlas = atlas; }

private:
    unsigned int addChildHelper(CCParticleSystem* child, int z, int tag);
    void getCurrentIndex(unsigned int* oldIndex, unsigned int* newIndex, CCNode* child, int z);
    void updateAllAtlasIndexes();
    void increaseAtlasCapacityTo(unsigned int quantity);
    // The atlas part of a removal; the child is still alive.
    void removeChildQuads(CCParticleSystem* system);

    CCTextureAtlas* m_pTextureAtlas;
    ccBlendFunc m_tBlendFunc;
};

} // namespace engine
