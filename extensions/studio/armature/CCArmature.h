#pragma once

// An armature on stage: one node owning a tree of bones, each showing one
// display at a time, moved every frame by the armature's animation. The
// bones are node children of the armature (every depth); the armature
// draws them itself, collecting the quads of consecutive skins that share a
// texture into one atlas and flushing it only when the texture, a bone's
// blend function or a non-sprite display comes in between.
//
// While on stage the scheduler updates the armature at priority 0: the
// animation first, then the bones in a pre-order walk of the bone tree.
//
// Main thread only.

#include <string>

#include "engine/CCProtocols.h"
#include "engine/base/CCArray.h"
#include "engine/base/CCDictionary.h"
#include "engine/base_nodes/CCNode.h"
#include "extensions/studio/armature/datas/CCDatas.h"

namespace engine {

class CCTexture2D;
class CCTextureAtlas;

namespace extension {

class CCArmatureAnimation;
class CCBatchNode;
class CCBone;

class CCArmature : public CCNodeRGBA, public CCBlendProtocol {
public:
    // Armatures shown inside other armatures nest no deeper than this.
    static constexpr size_t kMaxNesting = 32;
    // One build (an armature and every armature its bones show, at any
    // depth) makes no more armatures than this.
    static constexpr size_t kMaxArmaturesPerBuild = 512;

    // Whether the bone may show the node: not when the node is, or holds
    // (through its children and its bones' displays), the bone's armature
    // or an armature that shows it, and not when the armatures would then
    // nest deeper than kMaxNesting. False with one log line.
    static bool mayShowInBone(CCNode* display, CCBone* bone);

    // Autoreleased, or null when init fails (the object deleted).
    static CCArmature* create();
    static CCArmature* create(const char* name);
    static CCArmature* create(const char* name, CCBone* parentBone);

    CCArmature();
    ~CCArmature() override;

    bool init() override;
    // Builds the armature from the data manager's records of that name; an
    // empty or null name makes an empty armature "new_armature" (registered
    // in the manager). A name the manager has no armature or animation
    // data for is refused with a log line.
    virtual bool init(const char* name);
    virtual bool init(const char* name, CCBone* parentBone);

    // The named bone, created with its missing ancestors first; an existing
    // bone is returned as it is. Null (logged) when the armature data has
    // no such bone or the bone names a parent the data doesn't have.
    CCBone* createBone(const char* boneName);
    // Links the bone under the named parent (or at the top level when there
    // is none or it is not found) and adds it as a node child.
    virtual void addBone(CCBone* bone, const char* parentName);
    virtual CCBone* getBone(const char* name) const;
    virtual void changeBoneParent(CCBone* bone, const char* parentName);
    virtual void removeBone(CCBone* bone, bool recursion);
    CCDictionary* getBoneDic() { return m_pBoneDic; }
    // The bone drawn last whose display holds the world point; null if none.
    CCBone* getBoneAtPoint(float x, float y);

    // The union of the bones' display boxes, in the parent's space.
    virtual CCRect boundingBox();
    // Content size from the bounding box, the offset point and the anchor
    // point so that the bones' box starts at the node's origin.
    virtual void updateOffsetPoint();

    void setBlendFunc(ccBlendFunc blendFunc) override { m_sBlendFunc = blendFunc; }
    ccBlendFunc getBlendFunc() override { return m_sBlendFunc; }

    // The stored pointer is not owned.
    virtual void setAnimation(CCArmatureAnimation* animation) { m_pAnimation = animation; }
    virtual CCArmatureAnimation* getAnimation() { return m_pAnimation; }

    // The atlas skins of this texture draw into: the parent bone's
    // armature's, else the batch node's, else one of this armature's own.
    virtual CCTextureAtlas* getTexureAtlasWithTexture(CCTexture2D* texture);
    // Draws the collision contours of every bone as closed polygons.
    virtual void drawContour();

    virtual CCArmatureData* getArmatureData() { return m_pArmatureData; }
    // Retained, so that the armature outlives an unload of its file.
    virtual void setArmatureData(CCArmatureData* data);
    virtual CCBatchNode* getBatchNode() { return m_pBatchNode; }
    // The skins are placed again (in the batch node's space, or back in
    // the armature's) at the next update.
    virtual void setBatchNode(CCBatchNode* batchNode)
    {
        m_pBatchNode = batchNode;
        m_bArmatureTransformDirty = true;
    }
    virtual const std::string& getName() const { return m_strName; }
    virtual void setName(const std::string& name) { m_strName = name; }
    virtual CCTextureAtlas* getTextureAtlas() { return m_pAtlas; }
    virtual void setTextureAtlas(CCTextureAtlas* atlas) { m_pAtlas = atlas; }
    virtual CCBone* getParentBone() { return m_pParentBone; }
    // Also hands the new parent to every bone (atlas source and transform).
    virtual void setParentBone(CCBone* parentBone);
    virtual float getVersion() { return m_fVersion; }
    virtual void setVersion(float version) { m_fVersion = version; }
    virtual bool getArmatureTransformDirty() { return m_bArmatureTransformDirty; }
    CCArray* getTopBoneList() { return m_pTopBoneList; }
    const CCPoint& getOffsetPoint() const { return m_pOffsetPoint; }

    void update(float dt) override;
    void onEnter() override;
    void onExit() override;
    void draw() override;
    void visit() override;
    CCAffineTransform nodeToParentTransform() override;

protected:
    // Flushes the atlas being filled: draws its quads, then drops them.
    void flushAtlas(CCTextureAtlas* atlas);
    // The node draw set-up: GL state, program and its built-in uniforms.
    void drawSetup();

    CCArmatureData* m_pArmatureData = nullptr;
    CCBatchNode* m_pBatchNode = nullptr;
    std::string m_strName;
    CCTextureAtlas* m_pAtlas = nullptr;
    CCBone* m_pParentBone = nullptr;
    float m_fVersion = 0;
    bool m_bArmatureTransformDirty = true;
    CCDictionary* m_pBoneDic = nullptr;
    CCArray* m_pTopBoneList = nullptr;
    ccBlendFunc m_sBlendFunc;
    CCPoint m_pOffsetPoint;
    CCArmatureAnimation* m_pAnimation = nullptr;
    CCDictionary* m_pTextureAtlasDic = nullptr;
};

} // namespace extension
} // namespace engine
