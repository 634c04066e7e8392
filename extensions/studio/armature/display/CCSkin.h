#pragma once

// A bone's sprite display. The armature draws it: the skin writes its quad,
// placed by its own offset inside the bone and the bone's transform, into
// the atlas its armature (or the armature's batch node) keeps for its
// texture.

#include <string>

#include "engine/sprite_nodes/CCSprite.h"
#include "extensions/studio/armature/datas/CCDatas.h"

namespace engine {
namespace extension {

class CCArmature;
class CCBone;

class CCSkin : public CCSprite {
public:
    static CCSkin* create();
    // Null when the sprite frame is not cached.
    static CCSkin* createWithSpriteFrameName(const char* frameName);
    static CCSkin* create(const char* fileName);

    CCSkin();
    ~CCSkin() override;

    bool initWithSpriteFrameName(const char* frameName) override;
    bool initWithFile(const char* fileName) override;
    using CCSprite::initWithFile;

    // The skin's offset, skews and scale inside its bone.
    virtual void setSkinData(const CCBaseData& data);
    virtual const CCBaseData& getSkinData() { return m_sSkinData; }
    // Also takes the bone's armature and the armature's atlas for the
    // skin's texture.
    virtual void setBone(CCBone* bone);
    virtual CCBone* getBone() { return m_pBone; }
    virtual const std::string& getDisplayName() { return m_strDisplayName; }

    // The skin transform, then the bone's, then (under a batch node) the
    // armature's.
    void updateArmatureTransform();
    // Appends the skin's quad to its atlas.
    void updateTransform() override;
    CCAffineTransform nodeToWorldTransform() override;
    CCAffineTransform nodeToWorldTransformAR();
    // The skin's transform in armature space (batch space under a batch
    // node), as the last updateArmatureTransform left it.
    const CCAffineTransform& getArmatureTransform() const { return m_tArmatureTransform; }

protected:
    CCBaseData m_sSkinData;
    CCBone* m_pBone = nullptr;
    CCArmature* m_pArmature = nullptr;
    CCAffineTransform m_tSkinTransform;
    std::string m_strDisplayName;
    CCAffineTransform m_tArmatureTransform;
};

} // namespace extension
} // namespace engine
