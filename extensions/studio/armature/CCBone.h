#pragma once

// One bone of an armature: its data, its place in the bone tree, the
// display it shows (through its display manager), the tween that writes
// its animated values, and its transform in the armature's space.
//
// A bone is a node child of its armature whatever its depth; its child
// bones are kept in a list of their own (getChildren answers that list),
// never as node children of the bone.

#include <string>

#include "engine/base/CCAffineTransform.h"
#include "engine/base/CCArray.h"
#include "engine/base_nodes/CCNode.h"
#include "extensions/studio/armature/datas/CCDatas.h"

namespace engine {
namespace extension {

class CCArmature;
class CCDisplayManager;
class CCTween;

class CCBone : public CCNodeRGBA {
public:
    static CCBone* create();
    static CCBone* create(const char* name);

    CCBone();
    ~CCBone() override;

    bool init() override;
    virtual bool init(const char* name);

    // Takes the data's name and z order and builds the display list from it.
    virtual void setBoneData(CCBoneData* boneData);
    virtual CCBoneData* getBoneData() { return m_pBoneData; }
    // Also points the tween at the armature's animation and takes the
    // armature's data version and parent bone.
    virtual void setArmature(CCArmature* armature);
    virtual CCArmature* getArmature() { return m_pArmature; }

    // Refused (with a line) when the child is this bone or one of its
    // ancestors, or when the tree would get deeper than kMaxBoneDepth.
    void addChildBone(CCBone* child);
    // Levels of bones from this one down to its deepest descendant.
    int subtreeHeight() const;
    static constexpr int kMaxBoneDepth = 256;
    void removeChildBone(CCBone* bone, bool recursion);
    void removeFromParent(bool recursion);
    using CCNode::removeFromParent;
    void setParentBone(CCBone* parent) { m_pParentBone = parent; }
    CCBone* getParentBone() { return m_pParentBone; }
    // The child bones (null before the first).
    CCArray* getChildren() override { return m_pChildBones; }
    unsigned int getChildrenCount() const override;

    virtual void setChildArmature(CCArmature* armature);
    virtual CCArmature* getChildArmature() { return m_pChildArmature; }

    // Recomputes the world transform when the bone or a parent moved, then
    // refreshes the display and walks the child bones.
    void update(float dt) override;
    void updateZOrder();
    void setZOrder(int zOrder) override;
    // Displayed colour times the tween's colour, onto the display.
    void updateColor();

    void setColor(const ccColor3B& color) override;
    void setOpacity(unsigned char opacity) override;
    void updateDisplayedColor(const ccColor3B& parentColor) override;
    void updateDisplayedOpacity(unsigned char parentOpacity) override;

    virtual void setTransformDirty(bool dirty) { m_bTransformDirty = dirty; }
    virtual bool isTransformDirty() { return m_bTransformDirty; }
    virtual void setBlendFunc(const ccBlendFunc& blendFunc);
    virtual ccBlendFunc getBlendFunc() { return m_sBlendFunc; }
    virtual void setBlendDirty(bool dirty) { m_bBlendDirty = dirty; }
    virtual bool isBlendDirty() { return m_bBlendDirty; }

    virtual CCAffineTransform nodeToArmatureTransform() { return m_tWorldTransform; }
    CCAffineTransform nodeToWorldTransform() override;

    // The display of the current index: forwarded to the display manager.
    CCNode* getDisplayRenderNode();
    int getDisplayRenderNodeType();
    void addDisplay(CCDisplayData* displayData, int index);
    void addDisplay(CCNode* display, int index);
    void removeDisplay(int index);
    void changeDisplayWithIndex(int index, bool force);

    // The current display's collision bodies, or null.
    virtual CCArray* getColliderBodyList();

    virtual CCDisplayManager* getDisplayManager() { return m_pDisplayManager; }
    virtual void setDisplayManager(CCDisplayManager* manager);
    virtual bool getIgnoreMovementBoneData() { return m_bIgnoreMovementBoneData; }
    virtual void setIgnoreMovementBoneData(bool ignore) { m_bIgnoreMovementBoneData = ignore; }
    // Composes the world info with the parent's world transform and info.
    virtual void applyParentTransform(CCBone* parent);
    CCTween* getTween() { return m_pTween; }
    virtual CCFrameData* getTweenData() { return m_pTweenData; }
    virtual const std::string& getName() const { return m_strName; }
    virtual void setName(const std::string& name) { m_strName = name; }
    virtual CCBaseData* getWorldInfo() { return m_pWorldInfo; }
    float getDataVersion() const { return m_fDataVersion; }

protected:
    CCBoneData* m_pBoneData = nullptr;
    CCArmature* m_pArmature = nullptr;
    CCArmature* m_pChildArmature = nullptr;
    CCDisplayManager* m_pDisplayManager = nullptr;
    bool m_bIgnoreMovementBoneData = false;
    CCTween* m_pTween = nullptr;
    CCFrameData* m_pTweenData = nullptr;
    std::string m_strName;
    CCBone* m_pParentBone = nullptr;
    bool m_bTransformDirty = true;
    CCAffineTransform m_tWorldTransform;
    CCBaseData* m_pWorldInfo = nullptr;
    CCBone* m_pArmatureParentBone = nullptr;
    float m_fDataVersion = 0;
    ccBlendFunc m_sBlendFunc;
    bool m_bBlendDirty = false;
    CCArray* m_pChildBones = nullptr;
};

} // namespace extension
} // namespace engine
