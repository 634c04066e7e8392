/*
 * Keeps a ccArray of CCPointObject records beside the node's ordinary children, each pairing a
 * parallax child with its ratio and offset. addChild with a ratio creates the record and places
 * the child. removeChild and removeAllChildrenWithCleanup drop the records before the base node
 * removes the children. visit rewrites every child's position whenever the summed positions up the
 * parent chain have changed. The array is the node's own and is freed with it.
 */
#include "engine/tilemap_parallax_nodes/CCParallaxNode.h"

#include "engine/platform/CCCommon.h"

namespace engine {

CCPointObject::CCPointObject()
    : m_tRatio(0, 0)
    , m_tOffset(0, 0)
    , m_pChild(nullptr)
{
}

CCPointObject* CCPointObject::pointWithCCPoint(const CCPoint& ratio, const CCPoint& offset)
{
    CCPointObject* record = new CCPointObject();
    record->initWithCCPoint(ratio, offset);
    record->autorelease();
    return record;
}

bool CCPointObject::initWithCCPoint(const CCPoint& ratio, const CCPoint& offset)
{
    m_tRatio = ratio;
    m_tOffset = offset;
    m_pChild = nullptr;
    return true;
}

const CCPoint& CCPointObject::getRatio() { return m_tRatio; }
void CCPointObject::setRatio(const CCPoint& ratio) { m_tRatio = ratio; }
const CCPoint& CCPointObject::getOffset() { return m_tOffset; }
void CCPointObject::setOffset(const CCPoint& offset) { m_tOffset = offset; }
CCNode* CCPointObject::getChild() { return m_pChild; }
void CCPointObject::setChild(CCNode* child) { m_pChild = child; }

// The array starts with room for five records and grows on append. The last position starts at
// (-100, -100), so the first visit places the children unless the node sits exactly there.
CCParallaxNode::CCParallaxNode()
    : m_pParallaxArray(ccArrayNew(5))
    , m_tLastPosition(-100, -100)
{
}

CCParallaxNode::~CCParallaxNode()
{
    // Frees whatever array is set at this time, including one given through setParallaxArray.
    if (m_pParallaxArray) {
        ccArrayFree(m_pParallaxArray);
    }
}

CCParallaxNode* CCParallaxNode::create()
{
    CCParallaxNode* node = new CCParallaxNode();
    node->init();
    node->autorelease();
    return node;
}

ccArray* CCParallaxNode::getParallaxArray()
{
    return m_pParallaxArray;
}

void CCParallaxNode::setParallaxArray(ccArray* array)
{
    m_pParallaxArray = array;
}

void CCParallaxNode::addChild(CCNode* child, int, int)
{
    (void)child;
    // Logged and dropped: nothing is added.
    CCLog("CCParallaxNode: a child needs a ratio and an offset; it is not added");
}

void CCParallaxNode::addChild(CCNode* child, unsigned int zOrder, const CCPoint& ratio, const CCPoint& offset)
{
    // Else the record would point at a node this one does not hold.
    if (!canAdopt(child, "CCParallaxNode::addChild")) {
        return;
    }
    CCPointObject* record = CCPointObject::pointWithCCPoint(ratio, offset);
    record->setChild(child);
    ccArrayAppendObjectWithResize(m_pParallaxArray, record);

    const CCPoint& position = getPosition();
    // With the node at (100, 50), ratio (0.5, 1) and offset (10, 0), the child starts at (60, 50).
    child->setPosition(CCPoint(position.x * ratio.x + offset.x, position.y * ratio.y + offset.y));
    // The child keeps its own tag.
    CCNode::addChild(child, static_cast<int>(zOrder), child->getTag());
}

void CCParallaxNode::removeChild(CCNode* child, bool cleanup)
{
    // Only the first record for the child is dropped; a child without a record still goes on to
    // the base removal.
    for (unsigned int i = 0; i < m_pParallaxArray->num; ++i) {
        CCPointObject* record = static_cast<CCPointObject*>(m_pParallaxArray->arr[i]);
        if (record->getChild() == child) {
            ccArrayRemoveObjectAtIndex(m_pParallaxArray, i, true);
            break;
        }
    }
    CCNode::removeChild(child, cleanup);
}

void CCParallaxNode::removeAllChildrenWithCleanup(bool cleanup)
{
    ccArrayRemoveAllObjects(m_pParallaxArray);
    CCNode::removeAllChildrenWithCleanup(cleanup);
}

CCPoint CCParallaxNode::absolutePosition()
{
    CCPoint result = getPosition();
    // A node at (10, 0) under a parent at (100, 0) gives (110, 0).
    for (CCNode* node = getParent(); node; node = node->getParent()) {
        result = result + node->getPosition();
    }
    return result;
}

void CCParallaxNode::visit()
{
    const CCPoint position = absolutePosition();
    if (!position.equals(m_tLastPosition)) {
        for (unsigned int i = 0; i < m_pParallaxArray->num; ++i) {
            CCPointObject* record = static_cast<CCPointObject*>(m_pParallaxArray->arr[i]);
            const CCPoint& ratio = record->getRatio();
            const CCPoint& offset = record->getOffset();
            // Children live in the node's space, so subtracting the absolute position leaves each
            // child at position x ratio + offset in the scene. At absolute x 200, ratio 0.5 and
            // offset 0, local x is -100 and scene x is 100.
            record->getChild()->setPosition(CCPoint(position.x * ratio.x - position.x + offset.x,
                                                    position.y * ratio.y - position.y + offset.y));
        }
        // Stored so that frames without movement skip the loop.
        m_tLastPosition = position;
    }
    CCNode::visit();
}

} // namespace engine
