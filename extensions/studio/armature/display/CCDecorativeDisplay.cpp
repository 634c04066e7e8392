/*
 * Reference-counted holder for one display entry's node, source data and collider detector; the
 * destructor releases whatever the setters retained.
 */
#include "extensions/studio/armature/display/CCDecorativeDisplay.h"

#include "extensions/studio/armature/physics/CCColliderDetector.h"

namespace engine {
namespace extension {

CCDecorativeDisplay* CCDecorativeDisplay::create()
{
    CCDecorativeDisplay* display = new CCDecorativeDisplay();
    // init always returns true, so its result is not checked.
    display->init();
    display->autorelease();
    return display;
}

CCDecorativeDisplay::~CCDecorativeDisplay()
{
    CC_SAFE_RELEASE(m_pDisplay);
    CC_SAFE_RELEASE(m_pDisplayData);
    CC_SAFE_RELEASE(m_pColliderDetector);
}

void CCDecorativeDisplay::setDisplay(CCNode* display)
{
    // The identity check, and retaining before releasing, keep the same object from being freed
    // when it is set again.
    if (display != m_pDisplay) {
        CC_SAFE_RETAIN(display);
        CC_SAFE_RELEASE(m_pDisplay);
        m_pDisplay = display;
    }
}

void CCDecorativeDisplay::setDisplayData(CCDisplayData* data)
{
    if (data != m_pDisplayData) {
        CC_SAFE_RETAIN(data);
        CC_SAFE_RELEASE(m_pDisplayData);
        m_pDisplayData = data;
    }
}

void CCDecorativeDisplay::setColliderDetector(CCColliderDetector* detector)
{
    if (detector != m_pColliderDetector) {
        CC_SAFE_RETAIN(detector);
        CC_SAFE_RELEASE(m_pColliderDetector);
        m_pColliderDetector = detector;
    }
}

} // namespace extension
} // namespace engine
