#pragma once

// One entry of a bone's display list: the display node, the data it was
// made from, and the collision contours of its texture.

#include "engine/base_nodes/CCNode.h"
#include "extensions/studio/armature/datas/CCDatas.h"

namespace engine {
namespace extension {

class CCColliderDetector;

class CCDecorativeDisplay : public CCObject {
public:
    static CCDecorativeDisplay* create();

    CCDecorativeDisplay() = default;
    ~CCDecorativeDisplay() override;

    virtual bool init() { return true; }

    // Each setter retains the new value and releases the old one.
    virtual void setDisplay(CCNode* display);
    virtual CCNode* getDisplay() { return m_pDisplay; }
    virtual void setDisplayData(CCDisplayData* data);
    virtual CCDisplayData* getDisplayData() { return m_pDisplayData; }
    virtual void setColliderDetector(CCColliderDetector* detector);
    virtual CCColliderDetector* getColliderDetector() { return m_pColliderDetector; }

protected:
    CCNode* m_pDisplay = nullptr;
    CCDisplayData* m_pDisplayData = nullptr;
    CCColliderDetector* m_pColliderDetector = nullptr;
};

} // namespace extension
} // namespace engine
