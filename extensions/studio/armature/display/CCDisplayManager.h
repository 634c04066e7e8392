#pragma once

// A bone's list of displays and the one it shows. Display nodes are never
// added to the node tree: the armature draws sprites through its atlases
// and child armatures and particle systems itself.

#include "engine/base/CCArray.h"
#include "engine/base/CCGeometry.h"
#include "engine/base_nodes/CCNode.h"
#include "extensions/studio/armature/datas/CCDatas.h"

namespace engine {
namespace extension {

class CCBone;
class CCDecorativeDisplay;

class CCDisplayManager : public CCObject {
public:
    static CCDisplayManager* create(CCBone* bone);

    CCDisplayManager() = default;
    ~CCDisplayManager() override;

    virtual bool init(CCBone* bone);
    // For the bone's end: the manager no longer names it (a script may hold
    // the manager on), and the shown node is no longer drawn by it.
    void forgetBone();

    // One entry per display of the data, in order (none without data).
    virtual void initDisplayList(CCBoneData* boneData);

    // Fill the entry at the index (or a new one at the end when the index
    // is outside the list); the current index shows the new display at once.
    void addDisplay(CCDisplayData* displayData, int index);
    void addDisplay(CCNode* display, int index);
    // Ignored, with a log line, for an index outside the list.
    void removeDisplay(int index);

    // A negative index hides the display. An index at or beyond the list's
    // count is refused with a log line.
    void changeDisplayWithIndex(int index, bool force);

    virtual void setCurrentDecorativeDisplay(CCDecorativeDisplay* display);
    virtual CCDecorativeDisplay* getCurrentDecorativeDisplay() { return m_pCurrentDecoDisplay; }
    // Null outside the list.
    virtual CCDecorativeDisplay* getDecorativeDisplayByIndex(int index);
    CCArray* getDecorativeDisplayList() { return m_pDecoDisplayList; }

    CCNode* getDisplayRenderNode() { return m_pDisplayRenderNode; }
    int getDisplayRenderNodeType() { return m_nDisplayType; }
    int getCurrentDisplayIndex() { return m_iCurrentIndex; }

    virtual void setVisible(bool visible);
    virtual bool isVisible() { return m_bVisible; }

    CCSize getContentSize();
    CCRect getBoundingBox();
    CCPoint getAnchorPoint();
    CCPoint getAnchorPointInPoints();

    // Whether the world point lies in the shown sprite display's box.
    virtual bool containPoint(CCPoint& point);
    virtual bool containPoint(float x, float y);

    virtual void setForceChangeDisplay(bool force) { m_bForceChangeDisplay = force; }
    virtual bool getForceChangeDisplay() { return m_bForceChangeDisplay; }

protected:
    // The entry to fill for an index: the one there, or a new one appended.
    CCDecorativeDisplay* entryForIndex(int index);
    // After filling the current index: show it again.
    void refreshIndex(int index);

    CCArray* m_pDecoDisplayList = nullptr;
    CCNode* m_pDisplayRenderNode = nullptr;
    int m_nDisplayType = DISPLAY_NONE;
    CCDecorativeDisplay* m_pCurrentDecoDisplay = nullptr;
    int m_iCurrentIndex = -1;
    bool m_bForceChangeDisplay = false;
    bool m_bVisible = true;
    CCBone* m_pBone = nullptr;
    // The last out-of-range index refused (said once, not every frame).
    int m_iLastRefusedIndex = -1;
};

} // namespace extension
} // namespace engine
