/*
 * Keeps a list of collision bodies for a bone. Each body pairs a retained contour with a parallel
 * list of computed vertices. The detector refreshes those computed vertices by mapping every
 * contour vertex through a given transform. A detector needs init (create calls it) before
 * contours are added, and only an active one updates.
 */
#include "extensions/studio/armature/physics/CCColliderDetector.h"

namespace engine {
namespace extension {

ColliderBody::ColliderBody(CCContourData* contourData)
    : m_pContourData(contourData)
    , m_pCalculatedVertexList(new CCArray())
{
    CC_SAFE_RETAIN(m_pContourData);
    m_pCalculatedVertexList->init();
    // The calculated list is sized once here, one zeroed vertex per contour vertex, and
    // updateTransform indexes it by the contour's vertex positions; a null contour gives an empty
    // list.
    const unsigned int count = contourData ? contourData->vertexList.count() : 0;
    for (unsigned int i = 0; i < count; ++i) {
        CCContourVertex2* vertex = new CCContourVertex2(0, 0);
        m_pCalculatedVertexList->addObject(vertex);
        // After addObject the array holds the vertex, so the creation reference is dropped.
        vertex->release();
    }
}

ColliderBody::~ColliderBody()
{
    CC_SAFE_RELEASE(m_pContourData);
    CC_SAFE_RELEASE(m_pCalculatedVertexList);
}

CCColliderDetector* CCColliderDetector::create()
{
    CCColliderDetector* detector = new CCColliderDetector();
    detector->init();
    detector->autorelease();
    return detector;
}

CCColliderDetector* CCColliderDetector::create(CCBone* bone)
{
    CCColliderDetector* detector = new CCColliderDetector();
    detector->init(bone);
    detector->autorelease();
    return detector;
}

CCColliderDetector::~CCColliderDetector()
{
    if (m_pColliderBodyList) {
        m_pColliderBodyList->removeAllObjects();
        m_pColliderBodyList->release();
    }
}

bool CCColliderDetector::init()
{
    // Calling init again releases the existing list, dropping every body added so far.
    if (m_pColliderBodyList) {
        m_pColliderBodyList->release();
    }
    m_pColliderBodyList = new CCArray();
    m_pColliderBodyList->init();
    return true;
}

bool CCColliderDetector::init(CCBone* bone)
{
    init();
    // The bone is stored without being retained.
    m_pBone = bone;
    return true;
}

void CCColliderDetector::addContourData(CCContourData* contourData)
{
    if (!contourData) {
        return;
    }
    ColliderBody* body = new ColliderBody(contourData);
    m_pColliderBodyList->addObject(body);
    body->release();
}

void CCColliderDetector::addContourDataList(CCArray* contourDataList)
{
    if (!contourDataList) {
        return;
    }
    // The whole array is checked before anything is added, so an array with one element of another
    // type adds no contours at all.
    if (!contourDataList->holdsOnly<CCContourData>()) {
        CCLog("CCColliderDetector::addContourDataList: every element of the array must be contour data; none added");
        return;
    }
    CCObject* object = nullptr;
    CCARRAY_FOREACH(contourDataList, object)
    {
        addContourData(static_cast<CCContourData*>(object));
    }
}

void CCColliderDetector::updateTransform(CCAffineTransform& t)
{
    if (!m_bActive) {
        return;
    }
    CCObject* object = nullptr;
    CCARRAY_FOREACH(m_pColliderBodyList, object)
    {
        ColliderBody* body = static_cast<ColliderBody*>(object);
        CCArray* vertices = &body->getContourData()->vertexList;
        CCArray* calculated = body->getCalculatedVertexList();
        const unsigned int count = vertices->count();
        for (unsigned int i = 0; i < count; ++i) {
            const CCContourVertex2* v = static_cast<CCContourVertex2*>(vertices->objectAtIndex(i));
            // Each vertex lands in the slot of the same index, so a contour vertex (1, 0) under a
            // translation by (5, 5) becomes (6, 5) in the calculated list.
            const CCPoint p = CCPointApplyAffineTransform(CCPoint(v->x, v->y), t);
            CCContourVertex2* out = static_cast<CCContourVertex2*>(calculated->objectAtIndex(i));
            out->x = p.x;
            out->y = p.y;
        }
    }
}

} // namespace extension
} // namespace engine
