#pragma once

// A node under which several armatures share texture atlases: the skins of
// every armature added to it draw into the batch node's atlas for their
// texture, and the batch node flushes them.

#include "engine/base/CCDictionary.h"
#include "engine/base_nodes/CCNode.h"

namespace engine {

class CCTexture2D;
class CCTextureAtlas;

namespace extension {

class CCArmature;

// The atlas in `atlases` for the texture (keyed by its GL name), made
// (capacity 4) and kept there on first use.
CCTextureAtlas* atlasForTexture(CCDictionary* atlases, CCTexture2D* texture);

class CCBatchNode : public CCNode {
public:
    static CCBatchNode* create();

    CCBatchNode();
    ~CCBatchNode() override;

    bool init() override;
    using CCNode::addChild;
    void addChild(CCNode* child) override;
    void addChild(CCNode* child, int zOrder) override;
    void addChild(CCNode* child, int zOrder, int tag) override;
    using CCNode::removeChild;
    void removeChild(CCNode* child, bool cleanup) override;

    // The batch node's atlas for the texture, made (capacity 4) on first use.
    virtual CCTextureAtlas* getTexureAtlasWithTexture(CCTexture2D* texture);

    void draw() override;
    void visit() override;

protected:
    // Points every skin of the armature at `batch`'s atlases (or, with
    // null, back at the armature's own).
    static void retargetSkins(CCArmature* armature, CCBatchNode* batch);

    CCTextureAtlas* m_pAtlas = nullptr;
    CCDictionary* m_pTextureAtlasDic = nullptr;
};

} // namespace extension
} // namespace engine
