/*
 * Implements the set as a heap-allocated std::set of raw pointers, ordered by address, where
 * membership and one retain go together. addObject retains only on a real insertion, and
 * removeObject releases only on a real erase. The destructor releases every member through
 * removeAllObjects. Copies hold the same members and retain each once more.
 */
#include "engine/base/CCSet.h"

#include "engine/base/CCDataVisitor.h"

namespace engine {

CCSet::CCSet()
    : m_pSet(new std::set<CCObject*>())
{
}

CCSet::CCSet(const CCSet& rSetObject)
    : CCObject(rSetObject)
    , m_pSet(new std::set<CCObject*>(*rSetObject.m_pSet))
{
    // The copied std::set holds the same pointers, so each member needs its own retain to balance
    // the release this set will later make.
    for (CCObject* pObj : *m_pSet) {
        pObj->retain();
    }
}

CCSet::~CCSet()
{
    removeAllObjects();
    delete m_pSet;
}

CCSet* CCSet::create()
{
    CCSet* pRet = new CCSet();
    pRet->autorelease();
    return pRet;
}

CCSet* CCSet::copy()
{
    // Not autoreleased: the caller holds the only reference.
    return new CCSet(*this);
}

CCSet* CCSet::mutableCopy()
{
    return copy();
}

int CCSet::count()
{
    return static_cast<int>(m_pSet->size());
}

void CCSet::addObject(CCObject* pObject)
{
    if (!pObject) {
        CCLog("CCSet::addObject: null object; ignored");
        return;
    }
    if (m_pSet->insert(pObject).second) {
        pObject->retain();
    }
}

void CCSet::removeObject(CCObject* pObject)
{
    // erase returns 0 for a non-member, so an object that is not in the set is never released.
    if (m_pSet->erase(pObject) > 0) {
        pObject->release();
    }
}

void CCSet::removeAllObjects()
{
    // Emptied before anything is released: a member's destructor may look at
    // this set.
    std::set<CCObject*> members;
    members.swap(*m_pSet);
    for (CCObject* pObj : members) {
        pObj->release();
    }
}

bool CCSet::containsObject(CCObject* pObject)
{
    return m_pSet->find(pObject) != m_pSet->end();
}

CCSetIterator CCSet::begin()
{
    return m_pSet->begin();
}

CCSetIterator CCSet::end()
{
    return m_pSet->end();
}

CCObject* CCSet::anyObject()
{
    if (!m_pSet || m_pSet->empty()) {
        return nullptr;
    }
    // In a set ordered by pointer, begin() is the lowest address.
    return *m_pSet->begin();
}

void CCSet::acceptVisitor(CCDataVisitor& visitor)
{
    visitor.visit(this);
}

} // namespace engine
