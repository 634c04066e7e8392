#pragma once

// A look-at camera that a node applies after its own transform (created on
// demand by CCNode::getCamera). The look-at matrix is rebuilt only after a
// change.

#include "engine/base/CCObject.h"
#include "engine/math/kmMat4.h"

namespace engine {

class CCCamera : public CCObject {
public:
    // Eye (0, 0, getZEye()), centre (0, 0, 0), up (0, 1, 0).
    CCCamera();
    ~CCCamera() override;

    // Both put every field back to the values after construction.
    void init();
    void restore();

    // "<CCCamera | center = (%.2f,%.2f,%.2f)>".
    const char* description();

    // Multiplies the current matrix by the look-at matrix.
    void locate();

    void setEyeXYZ(float fEyeX, float fEyeY, float fEyeZ);
    void setCenterXYZ(float fCenterX, float fCenterY, float fCenterZ);
    void setUpXYZ(float fUpX, float fUpY, float fUpZ);
    void getEyeXYZ(float* pEyeX, float* pEyeY, float* pEyeZ) const;
    void getCenterXYZ(float* pCenterX, float* pCenterY, float* pCenterZ) const;
    void getUpXYZ(float* pUpX, float* pUpY, float* pUpZ) const;

    bool isDirty() const { return m_bDirty; }
    void setDirty(bool bValue) { m_bDirty = bValue; }

    // The smallest float epsilon: the camera's eye sits just in front of the
    // centre.
    static float getZEye();

protected:
    float m_fEyeX;
    float m_fEyeY;
    float m_fEyeZ;
    float m_fCenterX;
    float m_fCenterY;
    float m_fCenterZ;
    float m_fUpX;
    float m_fUpY;
    float m_fUpZ;
    bool m_bDirty;
    kmMat4 m_lookupMatrix;
};

} // namespace engine
