#pragma once

// The collision contours of a bone's sprite display: each contour of the
// texture, transformed into the armature's parent space whenever the bone
// or the armature moves. Only vertex lists are kept; nothing collides.

#include "engine/base/CCAffineTransform.h"
#include "engine/base/CCArray.h"
#include "extensions/studio/armature/datas/CCDatas.h"

namespace engine {
namespace extension {

class CCBone;

class ColliderBody : public CCObject {
public:
    explicit ColliderBody(CCContourData* contourData);
    ~ColliderBody() override;

    CCContourData* getContourData() { return m_pContourData; }
    // One CCContourVertex2 per contour vertex, in order.
    virtual CCArray* getCalculatedVertexList() { return m_pCalculatedVertexList; }

private:
    CCContourData* m_pContourData;
    CCArray* m_pCalculatedVertexList;
};

class CCColliderDetector : public CCObject {
public:
    static CCColliderDetector* create();
    static CCColliderDetector* create(CCBone* bone);

    CCColliderDetector() = default;
    ~CCColliderDetector() override;

    virtual bool init();
    virtual bool init(CCBone* bone);

    // A body whose vertices all start at (0, 0).
    void addContourData(CCContourData* contourData);
    void addContourDataList(CCArray* contourDataList);

    // Only an active detector updates its vertices.
    void setActive(bool active) { m_bActive = active; }
    bool getActive() const { return m_bActive; }
    // Maps every contour vertex through t into the calculated lists.
    void updateTransform(CCAffineTransform& t);

    CCArray* getColliderBodyList() { return m_pColliderBodyList; }
    virtual CCBone* getBone() { return m_pBone; }
    virtual void setBone(CCBone* bone) { m_pBone = bone; }

protected:
    CCArray* m_pColliderBodyList = nullptr;
    bool m_bActive = false;
    CCBone* m_pBone = nullptr;
};

} // namespace extension
} // namespace engine
