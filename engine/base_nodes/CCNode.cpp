/*
 * Implements the scene-graph node and its coloured variant. Each node keeps its position, scale,
 * rotation, skew and anchor, and caches the node-to-parent transform and its inverse; setters only
 * mark these dirty and the getters rebuild them on demand. Children live in a retained CCArray and
 * are sorted by z-order, then by order of arrival, only just before a visit draws them. visit
 * pushes a matrix, skips nodes that are invisible or culled, and draws the negative-z children,
 * then the node, then the rest, sharing the parent's world transform through file-level statics.
 * Life-cycle events walk a held copy of the children so handlers can change the tree; entering and
 * exiting resume and pause the scheduler and action manager that each node retains from the
 * director. CCNodeRGBA keeps a real and a displayed colour and opacity, and multiplies parents'
 * values down to children where cascading is on.
 */
#include "engine/base_nodes/CCNode.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "engine/CCCamera.h"
#include "engine/CCDirector.h"
#include "engine/CCScheduler.h"
#include "engine/actions/CCAction.h"
#include "engine/actions/CCActionManager.h"
#include "engine/base/CCArray.h"
#include "engine/base/CCString.h"
#include "engine/base_nodes/CCCullingClip.h"
#include "engine/effects/CCGrid.h"
#include "engine/math/kmGLMatrix.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/CCPlatformMacros.h"
#include "engine/script_support/CCScriptSupport.h"
#include "engine/shaders/CCGLProgram.h"
#include "engine/support/TransformUtils.h"
#include "engine/support/component/CCComponentContainer.h"
#include "engine/touch_dispatcher/CCTouch.h"
#include "engine/support/CCAngles.h"

namespace engine {

namespace {

// Taken by every insertion or reordering of a child, then incremented.
unsigned int s_globalOrderOfArrival = 1;

// Forwards to the owner's scheduleUpdate, so a component container can start its owner's per-frame
// update without seeing CCNode itself.
void componentOwnerScheduleUpdate(CCNode* pOwner)
{
    pOwner->scheduleUpdate();
}

void componentOwnerUnscheduleUpdate(CCNode* pOwner)
{
    pOwner->unscheduleUpdate();
}

// Lets component containers reach their owner's per-frame update.
void installComponentHooks()
{
    // Installed once per process, by the first node constructed.
    static bool s_installed = false;
    if (!s_installed) {
        CCComponentContainer::setOwnerHooks(
            CCComponentOwnerHooks{&componentOwnerScheduleUpdate, &componentOwnerUnscheduleUpdate});
        s_installed = true;
    }
}

} // namespace

CCNode::CCNode()
    : m_fRotationX(0.0f)
    , m_fRotationY(0.0f)
    , m_fScaleX(1.0f)
    , m_fScaleY(1.0f)
    , m_fVertexZ(0.0f)
    , m_obPosition(0.0f, 0.0f)
    , m_fSkewX(0.0f)
    , m_fSkewY(0.0f)
    , m_obAnchorPointInPoints(0.0f, 0.0f)
    , m_obAnchorPoint(0.0f, 0.0f)
    , m_obContentSize(0.0f, 0.0f)
    , m_sAdditionalTransform(CCAffineTransformMakeIdentity())
    , m_sTransform(CCAffineTransformMakeIdentity())
    , m_sInverse(CCAffineTransformMakeIdentity())
    , m_pCamera(nullptr)
    , m_pGrid(nullptr)
    , m_nZOrder(0)
    , m_pChildren(nullptr)
    , m_pParent(nullptr)
    , m_nTag(kCCNodeTagInvalid)
    , m_pUserData(nullptr)
    , m_pUserObject(nullptr)
    , m_pShaderProgram(nullptr)
    , m_eGLServerState(ccGLServerState(0))
    , m_uOrderOfArrival(0)
    , m_pScheduler(nullptr)
    , m_pActionManager(nullptr)
    , m_bRunning(false)
    , m_bTransformDirty(true)
    , m_bInverseDirty(true)
    , m_bAdditionalTransformDirty(false)
    , m_bVisible(true)
    , m_bIgnoreAnchorPointForPosition(false)
    , m_bReorderChildDirty(false)
    , m_nScriptHandler(0)
    , m_nUpdateScriptHandler(0)
    , m_eScriptType(kScriptTypeNone)
    , m_pComponentContainer(nullptr)
{
    installComponentHooks();

    // The director's action manager and scheduler are retained here and released in the
    // destructor; setActionManager and setScheduler can replace them.
    CCDirector* director = CCDirector::sharedDirector();
    m_pActionManager = director->getActionManager();
    CC_SAFE_RETAIN(m_pActionManager);
    m_pScheduler = director->getScheduler();
    CC_SAFE_RETAIN(m_pScheduler);

    // The script type is fixed at construction. sendScriptEvent sends nothing when it is
    // kScriptTypeNone.
    CCScriptEngineProtocol* pEngine = installedScriptEngine();
    m_eScriptType = pEngine ? pEngine->getScriptType() : kScriptTypeNone;
    // The node owns the container and deletes it in the destructor.
    m_pComponentContainer = new CCComponentContainer(this);
}

CCNode::~CCNode()
{
    // Both script handlers are removed from the engine, so it holds no handler for a freed node.
    unregisterScriptHandler();
    if (m_nUpdateScriptHandler) {
        if (CCScriptEngineProtocol* pEngine = installedScriptEngine()) {
            pEngine->removeScriptHandler(m_nUpdateScriptHandler);
        }
        m_nUpdateScriptHandler = 0;
    }

    CC_SAFE_RELEASE(m_pActionManager);
    CC_SAFE_RELEASE(m_pScheduler);
    CC_SAFE_RELEASE(m_pCamera);
    CC_SAFE_RELEASE(m_pGrid);
    CC_SAFE_RELEASE(m_pShaderProgram);
    CC_SAFE_RELEASE(m_pUserObject);

    if (m_pChildren && m_pChildren->count() > 0) {
        CCObject* child = nullptr;
        CCARRAY_FOREACH(m_pChildren, child)
        {
            CCNode* pChild = static_cast<CCNode*>(child);
            // Whatever else still holds a child, its actions and timers stop
            // with its parent.
            pChild->cleanup();
            // Clearing the parent pointer stops any child that outlives this node from pointing at
            // freed memory. Releasing the array below then drops this node's references to the
            // children.
            pChild->setParent(nullptr);
        }
    }
    CC_SAFE_RELEASE(m_pChildren);

    // Components are removed before the container is deleted.
    m_pComponentContainer->removeAll();
    CC_SAFE_DELETE(m_pComponentContainer);
}

bool CCNode::init()
{
    return true;
}

CCNode* CCNode::create(void)
{
    CCNode* pRet = new CCNode();
    if (pRet->init()) {
        pRet->autorelease();
        return pRet;
    }
    CC_SAFE_DELETE(pRet);
    return nullptr;
}

const char* CCNode::description()
{
    return CCString::createWithFormat("<CCNode | Tag = %d>", m_nTag)->getCString();
}

// ---- Geometry ------------------------------------------------------------

void CCNode::setZOrder(int z)
{
    // The z-order is stored first, then the parent, if any, is asked to re-sort. _setZOrder alone
    // never touches the parent, which is why insertChild and reorderChild use it.
    _setZOrder(z);
    if (m_pParent) {
        m_pParent->reorderChild(this, z);
    }
}

void CCNode::_setZOrder(int z)
{
    m_nZOrder = z;
}

int CCNode::getZOrder()
{
    return m_nZOrder;
}

void CCNode::setVertexZ(float var)
{
    m_fVertexZ = var;
}

float CCNode::getVertexZ()
{
    return m_fVertexZ;
}

void CCNode::setScaleX(float newScaleX)
{
    m_fScaleX = newScaleX;
    // Every transform setter marks both caches dirty. nodeToParentTransform rebuilds the transform
    // on demand and parentToNodeTransform re-inverts it on demand.
    m_bTransformDirty = m_bInverseDirty = true;
}

float CCNode::getScaleX()
{
    return m_fScaleX;
}

void CCNode::setScaleY(float newScaleY)
{
    m_fScaleY = newScaleY;
    m_bTransformDirty = m_bInverseDirty = true;
}

float CCNode::getScaleY()
{
    return m_fScaleY;
}

void CCNode::setScale(float scale)
{
    m_fScaleX = m_fScaleY = scale;
    m_bTransformDirty = m_bInverseDirty = true;
}

float CCNode::getScale()
{
    // Returns the X scale only, including after setScale(x, y) was called with different values.
    return m_fScaleX;
}

void CCNode::setScale(float fScaleX, float fScaleY)
{
    m_fScaleX = fScaleX;
    m_fScaleY = fScaleY;
    m_bTransformDirty = m_bInverseDirty = true;
}

void CCNode::setPosition(const CCPoint& newPosition)
{
    m_obPosition = newPosition;
    m_bTransformDirty = m_bInverseDirty = true;
}

const CCPoint& CCNode::getPosition()
{
    return m_obPosition;
}

void CCNode::setPosition(float x, float y)
{
    setPosition(CCPoint(x, y));
}

// Both pointers must be non-null.
void CCNode::getPosition(float* x, float* y)
{
    *x = m_obPosition.x;
    *y = m_obPosition.y;
}

void CCNode::setPositionX(float x)
{
    setPosition(CCPoint(x, m_obPosition.y));
}

float CCNode::getPositionX(void)
{
    return m_obPosition.x;
}

void CCNode::setPositionY(float y)
{
    setPosition(CCPoint(m_obPosition.x, y));
}

float CCNode::getPositionY(void)
{
    return m_obPosition.y;
}

void CCNode::setSkewX(float newSkewX)
{
    m_fSkewX = newSkewX;
    m_bTransformDirty = m_bInverseDirty = true;
}

float CCNode::getSkewX()
{
    return m_fSkewX;
}

void CCNode::setSkewY(float newSkewY)
{
    m_fSkewY = newSkewY;
    m_bTransformDirty = m_bInverseDirty = true;
}

float CCNode::getSkewY()
{
    return m_fSkewY;
}

void CCNode::setAnchorPoint(const CCPoint& point)
{
    // The anchor in points is recomputed only when the anchor actually changes. Example: content
    // 100x40 with anchor (0.5, 0.5) gives (50, 20).
    if (!point.equals(m_obAnchorPoint)) {
        m_obAnchorPoint = point;
        m_obAnchorPointInPoints =
            CCPoint(m_obContentSize.width * m_obAnchorPoint.x, m_obContentSize.height * m_obAnchorPoint.y);
        m_bTransformDirty = m_bInverseDirty = true;
    }
}

const CCPoint& CCNode::getAnchorPoint()
{
    return m_obAnchorPoint;
}

const CCPoint& CCNode::getAnchorPointInPoints()
{
    return m_obAnchorPointInPoints;
}

void CCNode::setContentSize(const CCSize& size)
{
    // Keeps the anchor in points in step with the size, for the same anchor fraction.
    if (!size.equals(m_obContentSize)) {
        m_obContentSize = size;
        m_obAnchorPointInPoints =
            CCPoint(m_obContentSize.width * m_obAnchorPoint.x, m_obContentSize.height * m_obAnchorPoint.y);
        m_bTransformDirty = m_bInverseDirty = true;
    }
}

const CCSize& CCNode::getContentSize() const
{
    return m_obContentSize;
}

void CCNode::setVisible(bool var)
{
    // An invisible node is skipped in visit together with its whole subtree; its life-cycle events
    // are not affected.
    m_bVisible = var;
}

bool CCNode::isVisible()
{
    return m_bVisible;
}

void CCNode::setRotation(float newRotation)
{
    // Sets both axes. getRotation then reports the X value only.
    m_fRotationX = m_fRotationY = newRotation;
    m_bTransformDirty = m_bInverseDirty = true;
}

float CCNode::getRotation()
{
    return m_fRotationX;
}

void CCNode::setRotationX(float fRotationX)
{
    m_fRotationX = fRotationX;
    m_bTransformDirty = m_bInverseDirty = true;
}

float CCNode::getRotationX()
{
    return m_fRotationX;
}

void CCNode::setRotationY(float fRotationY)
{
    m_fRotationY = fRotationY;
    m_bTransformDirty = m_bInverseDirty = true;
}

float CCNode::getRotationY()
{
    return m_fRotationY;
}

// Breaks ties between children of equal z in sortAllChildren. visit sets it back to 0 after each
// visit.
void CCNode::setOrderOfArrival(unsigned int uOrderOfArrival)
{
    m_uOrderOfArrival = uOrderOfArrival;
}

unsigned int CCNode::getOrderOfArrival()
{
    return m_uOrderOfArrival;
}

void CCNode::setGLServerState(ccGLServerState glServerState)
{
    m_eGLServerState = glServerState;
}

ccGLServerState CCNode::getGLServerState()
{
    return m_eGLServerState;
}

// The transform is marked dirty only on a real change.
void CCNode::ignoreAnchorPointForPosition(bool newValue)
{
    if (newValue != m_bIgnoreAnchorPointForPosition) {
        m_bIgnoreAnchorPointForPosition = newValue;
        m_bTransformDirty = m_bInverseDirty = true;
    }
}

bool CCNode::isIgnoreAnchorPointForPosition()
{
    return m_bIgnoreAnchorPointForPosition;
}

// ---- Grid, tag, user data, program ----------------------------------------

CCGridBase* CCNode::getGrid()
{
    return m_pGrid;
}

void CCNode::setGrid(CCGridBase* pGrid)
{
    // Retaining before releasing means setting the current grid again cannot free it.
    // setUserObject and setShaderProgram follow the same order.
    CC_SAFE_RETAIN(pGrid);
    CC_SAFE_RELEASE(m_pGrid);
    m_pGrid = pGrid;
}

int CCNode::getTag() const
{
    return m_nTag;
}

void CCNode::setTag(int var)
{
    m_nTag = var;
}

void* CCNode::getUserData()
{
    return m_pUserData;
}

void CCNode::setUserData(void* var)
{
    m_pUserData = var;
}

CCObject* CCNode::getUserObject()
{
    return m_pUserObject;
}

void CCNode::setUserObject(CCObject* pUserObject)
{
    CC_SAFE_RETAIN(pUserObject);
    CC_SAFE_RELEASE(m_pUserObject);
    m_pUserObject = pUserObject;
}

CCGLProgram* CCNode::getShaderProgram()
{
    return m_pShaderProgram;
}

void CCNode::setShaderProgram(CCGLProgram* pShaderProgram)
{
    CC_SAFE_RETAIN(pShaderProgram);
    CC_SAFE_RELEASE(m_pShaderProgram);
    m_pShaderProgram = pShaderProgram;
}

CCCamera* CCNode::getCamera()
{
    // Created on first request and released in the destructor. Once it exists, transform applies
    // it on every visit.
    if (!m_pCamera) {
        m_pCamera = new CCCamera();
    }
    return m_pCamera;
}

bool CCNode::isRunning()
{
    return m_bRunning;
}

CCNode* CCNode::getParent()
{
    return m_pParent;
}

void CCNode::setParent(CCNode* var)
{
    // Stores the pointer only. The reference to the child is held by the parent's children array.
    m_pParent = var;
}

CCArray* CCNode::getChildren()
{
    return m_pChildren;
}

unsigned int CCNode::getChildrenCount(void) const
{
    return m_pChildren ? m_pChildren->count() : 0;
}

// ---- Children --------------------------------------------------------------

void CCNode::childrenAlloc(void)
{
    // Retained so the array lives as long as the node; the destructor releases it.
    m_pChildren = CCArray::createWithCapacity(4);
    m_pChildren->retain();
}

CCNode* CCNode::getChildByTag(int aTag)
{
    // Returns the first child with the tag, in array order (z order after a sort); later children
    // with the same tag are not found.
    if (m_pChildren && m_pChildren->count() > 0) {
        CCObject* child = nullptr;
        CCARRAY_FOREACH(m_pChildren, child)
        {
            CCNode* pNode = static_cast<CCNode*>(child);
            if (pNode && pNode->m_nTag == aTag) {
                return pNode;
            }
        }
    }
    return nullptr;
}

// Calls event for each child in a copy of the array taken at the start. A child an earlier handler
// has detached, so that its parent is no longer this node, is skipped. Children added during the
// walk are not visited.
template <typename Event> void CCNode::forEachChildHeld(Event event)
{
    if (!m_pChildren || m_pChildren->count() == 0) {
        return;
    }
    // The children as they are now: the handlers of their events may
    // change the list.
    // Not autoreleased: the children are let go as soon as the walk ends.
    CCArray* held = new CCArray(m_pChildren->count());
    held->addObjectsFromArray(m_pChildren);
    CCObject* child = nullptr;
    CCARRAY_FOREACH(held, child)
    {
        CCNode* pNode = static_cast<CCNode*>(child);
        if (pNode->m_pParent == this) {
            event(pNode);
        }
    }
    held->release();
}

void CCNode::sendScriptEvent(int nAction)
{
    if (m_eScriptType != kScriptTypeNone) {
        if (CCScriptEngineProtocol* pEngine = installedScriptEngine()) {
            pEngine->executeNodeEvent(this, nAction);
        }
    }
}

bool CCNode::isOrDescendsFrom(const CCNode* node) const
{
    // Starts with the node itself, so a node counts as descending from itself.
    for (const CCNode* n = this; n; n = n->m_pParent) {
        if (n == node) {
            return true;
        }
    }
    return false;
}

// Records an extra upward link to a node that draws this one without being its parent. Duplicates
// are allowed, and removeDrawingOwner takes out one entry per call.
void CCNode::addDrawingOwner(CCNode* owner)
{
    if (owner) {
        m_drawingOwners.push_back(owner);
    }
}

void CCNode::removeDrawingOwner(CCNode* owner)
{
    auto it = std::find(m_drawingOwners.begin(), m_drawingOwners.end(), owner);
    if (it != m_drawingOwners.end()) {
        m_drawingOwners.erase(it);
    }
}

// Follows both parent links and drawing-owner links upward, with a seen set so that repeated links
// or loops end the search. Example: if B lists A as a drawing owner, B is drawn under A, so
// B->addChild(A) is refused.
bool CCNode::isDrawnUnder(const CCNode* node) const
{
    // Up the parents alone first: most nodes have no drawing owner.
    bool owned = false;
    for (const CCNode* n = this; n; n = n->m_pParent) {
        if (n == node) {
            return true;
        }
        // Records whether any node on the parent chain has owners; without any, the parent walk
        // alone is the whole answer.
        owned = owned || !n->m_drawingOwners.empty();
    }
    if (!owned) {
        return false;
    }
    std::vector<const CCNode*> pending{this};
    std::unordered_set<const CCNode*> seen{this};
    while (!pending.empty()) {
        const CCNode* n = pending.back();
        pending.pop_back();
        if (n == node) {
            return true;
        }
        if (n->m_pParent && seen.insert(n->m_pParent).second) {
            pending.push_back(n->m_pParent);
        }
        for (const CCNode* owner : n->m_drawingOwners) {
            if (seen.insert(owner).second) {
                pending.push_back(owner);
            }
        }
    }
    return false;
}

bool CCNode::mayDraw(const CCNode* node, const char* caller) const
{
    if (node && isDrawnUnder(node)) {
        CCLog("%s: a node cannot be a child of itself or of a node under it; not added", caller);
        return false;
    }
    return true;
}

// Refuses, with a log line, a null child, a child that would close a loop (this includes the node
// itself), or a child that already has a parent.
bool CCNode::canAdopt(CCNode* child, const char* caller) const
{
    if (!child) {
        CCLog("%s: the child is null", caller);
        return false;
    }
    if (!mayDraw(child, caller)) {
        return false;
    }
    if (child->m_pParent) {
        CCLog("%s: the child already has a parent; remove it from there first", caller);
        return false;
    }
    return true;
}

void CCNode::addChild(CCNode* child, int zOrder, int tag)
{
    if (!canAdopt(child, "CCNode::addChild")) {
        return;
    }

    if (!m_pChildren) {
        childrenAlloc();
    }
    // The order matters: the tag, the parent and a fresh order of arrival are set after insertion,
    // and the child is sorted into place at the next visit.
    insertChild(child, zOrder);
    child->m_nTag = tag;
    child->setParent(this);
    child->setOrderOfArrival(s_globalOrderOfArrival++);

    // A child added to a running node is entered at once. It is retained around the calls because
    // a handler may remove it, and the array's release could then free it mid-call.
    if (m_bRunning) {
        child->retain();
        child->onEnter();
        child->onEnterTransitionDidFinish();
        child->release();
    }
}

void CCNode::addChild(CCNode* child, int zOrder)
{
    if (!child) {
        CCLog("CCNode::addChild: the child is null");
        return;
    }
    // Keeps the tag the child already has.
    addChild(child, zOrder, child->m_nTag);
}

void CCNode::addChild(CCNode* child)
{
    if (!child) {
        CCLog("CCNode::addChild: the child is null");
        return;
    }
    // Uses the child's own z-order and tag.
    addChild(child, child->m_nZOrder, child->m_nTag);
}

void CCNode::insertChild(CCNode* child, int z)
{
    // The child is appended and the array only marked unsorted; sortAllChildren puts it in place
    // before the next draw.
    m_bReorderChildDirty = true;
    m_pChildren->addObject(child);
    child->_setZOrder(z);
}

void CCNode::removeFromParent()
{
    removeFromParentAndCleanup(true);
}

void CCNode::removeFromParentAndCleanup(bool cleanup)
{
    // A node without a parent is left as it is.
    if (m_pParent) {
        m_pParent->removeChild(this, cleanup);
    }
}

void CCNode::removeChild(CCNode* child)
{
    removeChild(child, true);
}

void CCNode::removeChild(CCNode* child, bool cleanup)
{
    if (!m_pChildren || !child) {
        return;
    }
    // A node that is not in the array is ignored, so calling this twice for the same child is
    // harmless.
    if (m_pChildren->containsObject(child)) {
        detachChild(child, cleanup);
    }
}

void CCNode::removeChildByTag(int tag)
{
    removeChildByTag(tag, true);
}

void CCNode::removeChildByTag(int tag, bool cleanup)
{
    // Removes only the first child with the tag.
    CCNode* child = getChildByTag(tag);
    if (child) {
        removeChild(child, cleanup);
    }
}

void CCNode::removeAllChildren()
{
    removeAllChildrenWithCleanup(true);
}

void CCNode::removeAllChildrenWithCleanup(bool cleanup)
{
    if (!m_pChildren || m_pChildren->count() == 0) {
        return;
    }
    // Exits and cleans up the children over a held copy, because their handlers may add or remove
    // children.
    forEachChildHeld([cleanup](CCNode* child) {
        // A child that entered exits, also when this node's own exit is
        // under way (a handler of it removes the child).
        if (child->isRunning()) {
            child->onExitTransitionDidStart();
            child->onExit();
        }
        if (cleanup) {
            child->cleanup();
        }
        child->setParent(nullptr);
    });
    // What the handlers of those events added stays.
    CCArray* added = new CCArray();
    CCObject* child = nullptr;
    CCARRAY_FOREACH(m_pChildren, child)
    {
        if (static_cast<CCNode*>(child)->m_pParent == this) {
            added->addObject(child);
        }
    }
    // The array is rebuilt from the kept children; this drops the array's references to the
    // detached ones.
    m_pChildren->removeAllObjects();
    m_pChildren->addObjectsFromArray(added);
    added->release();
}

void CCNode::detachChild(CCNode* child, bool doCleanup)
{
    // The child may leave the tree during its exit calls; keep it alive
    // until it is out of the array.
    child->retain();
    // Only a running child gets the exit events. Cleanup then stops its actions and timers whether
    // or not it was running.
    if (child->isRunning()) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (doCleanup) {
        child->cleanup();
    }
    // The parent is cleared before the array drops its reference, which may be the last one. The
    // release after it balances the retain above.
    child->setParent(nullptr);
    m_pChildren->removeObject(child);
    child->release();
}

void CCNode::reorderChild(CCNode* child, int zOrder)
{
    // A node that is not this node's child is ignored.
    if (!child || child->m_pParent != this) {
        return;
    }
    m_bReorderChildDirty = true;
    // A fresh order of arrival places the child after the others of equal z.
    child->setOrderOfArrival(s_globalOrderOfArrival++);
    child->_setZOrder(zOrder);
}

void CCNode::sortAllChildren()
{
    if (!m_bReorderChildDirty) {
        return;
    }
    // Sorts the array's storage in place. The dirty flag is only set once the children array
    // exists, so the array is present here.
    int length = static_cast<int>(m_pChildren->data->num);
    CCNode** x = reinterpret_cast<CCNode**>(m_pChildren->data->arr);

    // Insertion sort: stable, and cheap for the nearly sorted arrays that
    // one added or reordered child leaves.
    for (int i = 1; i < length; i++) {
        CCNode* tempItem = x[i];
        int j = i - 1;
        // The key is z-order, then order of arrival. Example: (z 0, arrival 5), (z -1, arrival 7),
        // (z 0, arrival 3) sorts to (-1, 7), (0, 3), (0, 5).
        while (j >= 0 && (tempItem->m_nZOrder < x[j]->m_nZOrder ||
                          (tempItem->m_nZOrder == x[j]->m_nZOrder &&
                           tempItem->m_uOrderOfArrival < x[j]->m_uOrderOfArrival))) {
            x[j + 1] = x[j];
            j = j - 1;
        }
        x[j + 1] = tempItem;
    }
    m_bReorderChildDirty = false;
}

// ---- Drawing ---------------------------------------------------------------

void CCNode::draw() {}

CCRect CCNode::boundingBox()
{
    // The content rectangle is mapped into parent space. For a rotated node the result is the
    // axis-aligned box around the four mapped corners.
    CCRect rect(0, 0, m_obContentSize.width, m_obContentSize.height);
    return CCRectApplyAffineTransform(rect, nodeToParentTransform());
}

bool CCNode::isCulled()
{
    return isCulled(nodeToWorldTransform());
}

bool CCNode::isCulled(const CCAffineTransform& world)
{
    const CCRect local = localBoundsForCulling();
    // Only a zero width skips culling. localBoundsForCulling can be overridden to give other
    // bounds.
    if (local.size.width == 0.0f) {
        // Plain containers have no size: never culled.
        return false;
    }
    // The box of all four corners in world space: a rotated or skewed node
    // is culled only when none of it can show.
    CCRect worldBox = CCRectApplyAffineTransform(local, world);
    CCDirector* director = CCDirector::sharedDirector();
    CCPoint origin = director->getVisibleOrigin();
    CCSize visible = director->getVisibleSize();
    CCRect visibleBox(origin.x, origin.y, visible.width, visible.height);
    // The visible area comes from the director's visible origin and size. An active CCCullingClip
    // can exclude a node that is on screen.
    return !worldBox.intersectsRect(visibleBox) || CCCullingClip::excludes(worldBox);
}

CCRect CCNode::localBoundsForCulling()
{
    const CCSize& size = getContentSize();
    return CCRect(0, 0, size.width, size.height);
}

namespace {

// While a node visits its children: that node and its node-to-world
// transform, so that each child finds its own world transform with one
// product instead of a walk up to the root.
CCNode* s_pVisitingParent = nullptr;
CCAffineTransform s_tVisitingParentWorld = CCAffineTransformIdentity;

} // namespace

CCAffineTransform CCNode::visitWorldTransform()
{
    // The shortcut holds only while the parent is the one whose visit is running; otherwise the
    // transform is built from the root.
    if (m_pParent != nullptr && m_pParent == s_pVisitingParent) {
        return CCAffineTransformConcat(nodeToParentTransform(), s_tVisitingParentWorld);
    }
    // Visited from elsewhere (the director, a render target, a node that
    // draws its children itself): the transform comes from the root.
    return nodeToWorldTransform();
}

void CCNode::visit()
{
    if (!m_bVisible) {
        return;
    }
    const CCAffineTransform world = visitWorldTransform();
    // A culled node's children are skipped with it, wherever they lie.
    if (isCulled(world)) {
        return;
    }

    // Both early returns come before this push, so every push here meets the pop at the end.
    kmGLPushMatrix();

    // beforeDraw here and afterDraw after the children bracket the whole subtree, so the grid
    // takes in the children as well.
    if (m_pGrid && m_pGrid->isActive()) {
        m_pGrid->beforeDraw();
    }

    transform();

    if (m_pChildren && m_pChildren->count() > 0) {
        sortAllChildren();
        // The children find their world transform from this node's.
        CCNode* const outerParent = s_pVisitingParent;
        const CCAffineTransform outerWorld = s_tVisitingParentWorld;
        s_pVisitingParent = this;
        s_tVisitingParentWorld = world;
        // The array storage is read directly. num is read on each pass, so children appended
        // during the visit are still reached.
        ccArray* arrayData = m_pChildren->data;
        unsigned int i = 0;
        // Children behind the node.
        for (; i < arrayData->num; i++) {
            CCNode* pNode = static_cast<CCNode*>(arrayData->arr[i]);
            // The children are sorted, so the first child with z 0 or more ends this loop, and
            // draw comes between the two groups.
            if (pNode && pNode->m_nZOrder < 0) {
                pNode->visit();
            } else {
                break;
            }
        }
        draw();
        // The rest; the count is read again as children may come and go.
        for (; i < arrayData->num; i++) {
            CCNode* pNode = static_cast<CCNode*>(arrayData->arr[i]);
            if (pNode) {
                pNode->visit();
            }
        }
        s_pVisitingParent = outerParent;
        s_tVisitingParentWorld = outerWorld;
    } else {
        draw();
    }

    // Ready for the next reorder.
    m_uOrderOfArrival = 0;

    if (m_pGrid && m_pGrid->isActive()) {
        m_pGrid->afterDraw(this);
    }

    kmGLPopMatrix();
}

void CCNode::transformAncestors()
{
    // Applies the root's transform first and this node's parent's last, so the matrix stack ends
    // up holding the parent's world transform.
    if (m_pParent) {
        m_pParent->transformAncestors();
        m_pParent->transform();
    }
}

void CCNode::transform()
{
    kmMat4 transfrom4x4;
    CCAffineTransform tmpAffine = nodeToParentTransform();
    CGAffineToGL(&tmpAffine, transfrom4x4.mat);
    // The vertex Z goes into the translation's z slot of the 4x4 matrix.
    transfrom4x4.mat[14] = m_fVertexZ;
    kmGLMultMatrix(&transfrom4x4);

    // The camera is placed around the anchor point: translate to it, locate, translate back. It is
    // skipped while a grid is active.
    if (m_pCamera && !(m_pGrid && m_pGrid->isActive())) {
        bool translate = (m_obAnchorPointInPoints.x != 0.0f || m_obAnchorPointInPoints.y != 0.0f);
        if (translate) {
            kmGLTranslatef(m_obAnchorPointInPoints.x, m_obAnchorPointInPoints.y, 0);
        }
        m_pCamera->locate();
        if (translate) {
            kmGLTranslatef(-m_obAnchorPointInPoints.x, -m_obAnchorPointInPoints.y, 0);
        }
    }
}

void CCNode::updateTransform()
{
    // Recurses through every child; the base class has nothing else to update.
    if (m_pChildren) {
        CCObject* child = nullptr;
        CCARRAY_FOREACH(m_pChildren, child)
        {
            static_cast<CCNode*>(child)->updateTransform();
        }
    }
}

// ---- Life cycle --------------------------------------------------------------

// A handler may remove the node from its parent: the parent walks its
// children held (forEachChildHeld), and addChild holds the child it enters.
void CCNode::onEnter()
{
    // The flag is set before the children enter. Children already running are skipped, and timers
    // and actions resume last.
    m_bRunning = true;
    sendScriptEvent(kCCNodeOnEnter);
    forEachChildHeld([](CCNode* child) {
        if (!child->isRunning()) {
            child->onEnter();
        }
    });
    resumeSchedulerAndActions();
}

void CCNode::onEnterTransitionDidFinish()
{
    // The node is told before its children.
    sendScriptEvent(kCCNodeOnEnterTransitionDidFinish);
    forEachChildHeld([](CCNode* child) { child->onEnterTransitionDidFinish(); });
}

void CCNode::onExitTransitionDidStart()
{
    // Children first and the node last, the reverse of the enter order.
    forEachChildHeld([](CCNode* child) { child->onExitTransitionDidStart(); });
    sendScriptEvent(kCCNodeOnExitTransitionDidStart);
}

void CCNode::onExit()
{
    // Timers and actions are paused first, then the flag is cleared, then the children exit, and
    // the node's script event comes last.
    pauseSchedulerAndActions();
    m_bRunning = false;
    forEachChildHeld([](CCNode* child) { child->onExit(); });
    sendScriptEvent(kCCNodeOnExit);
}

void CCNode::cleanup()
{
    // Stops actions and timers through the whole subtree but leaves the children attached.
    stopAllActions();
    unscheduleAllSelectors();
    sendScriptEvent(kCCNodeOnCleanup);
    forEachChildHeld([](CCNode* child) { child->cleanup(); });
}

// ---- Scripts -------------------------------------------------------------------

void CCNode::registerScriptHandler(int nHandler)
{
    // Only one handler at a time: any previous handler is removed from the engine first.
    unregisterScriptHandler();
    m_nScriptHandler = nHandler;
}

void CCNode::unregisterScriptHandler(void)
{
    if (m_nScriptHandler) {
        if (CCScriptEngineProtocol* pEngine = installedScriptEngine()) {
            pEngine->removeScriptHandler(m_nScriptHandler);
        }
        m_nScriptHandler = 0;
    }
}

// ---- Actions -------------------------------------------------------------------

void CCNode::setActionManager(CCActionManager* actionManager)
{
    // Actions on the old manager are stopped, not moved to the new one.
    if (actionManager != m_pActionManager) {
        stopAllActions();
        CC_SAFE_RETAIN(actionManager);
        CC_SAFE_RELEASE(m_pActionManager);
        m_pActionManager = actionManager;
    }
}

CCActionManager* CCNode::getActionManager()
{
    return m_pActionManager;
}

CCAction* CCNode::runAction(CCAction* action)
{
    if (!action) {
        CCLog("CCNode::runAction: the action is null");
        return nullptr;
    }
    if (m_pActionManager) {
        // Added paused when the node is not running; onEnter resumes it. Without a manager the
        // action is returned without being run.
        m_pActionManager->addAction(action, this, !m_bRunning);
    }
    return action;
}

void CCNode::stopAllActions()
{
    if (m_pActionManager) {
        m_pActionManager->removeAllActionsFromTarget(this);
    }
}

void CCNode::stopAction(CCAction* action)
{
    if (m_pActionManager) {
        m_pActionManager->removeAction(action);
    }
}

void CCNode::stopActionByTag(int tag)
{
    if (m_pActionManager) {
        // The tag is cast to unsigned here and in getActionByTag, so a negative tag still matches
        // the same action in both.
        m_pActionManager->removeActionByTag(static_cast<unsigned int>(tag), this);
    }
}

CCAction* CCNode::getActionByTag(int tag)
{
    return m_pActionManager ? m_pActionManager->getActionByTag(static_cast<unsigned int>(tag), this) : nullptr;
}

unsigned int CCNode::numberOfRunningActions()
{
    return m_pActionManager ? m_pActionManager->numberOfRunningActionsInTarget(this) : 0;
}

// ---- Scheduling --------------------------------------------------------------

void CCNode::setScheduler(CCScheduler* scheduler)
{
    if (scheduler != m_pScheduler) {
        // Timers on the old scheduler are dropped, not moved to the new one.
        unscheduleAllSelectors();
        CC_SAFE_RETAIN(scheduler);
        CC_SAFE_RELEASE(m_pScheduler);
        m_pScheduler = scheduler;
    }
}

CCScheduler* CCNode::getScheduler()
{
    return m_pScheduler;
}

void CCNode::scheduleUpdate()
{
    scheduleUpdateWithPriority(0);
}

void CCNode::scheduleUpdateWithPriority(int priority)
{
    if (m_pScheduler) {
        // Scheduled paused while the node is not running, like actions.
        m_pScheduler->scheduleUpdateForTarget(this, priority, !m_bRunning);
    }
}

void CCNode::scheduleUpdateWithPriorityLua(int nHandler, int priority)
{
    // Must come before the assignment: unscheduleUpdate clears m_nUpdateScriptHandler and removes
    // the old handler.
    unscheduleUpdate();
    m_nUpdateScriptHandler = nHandler;
    if (m_pScheduler) {
        m_pScheduler->scheduleUpdateForTarget(this, priority, !m_bRunning);
    }
}

void CCNode::unscheduleUpdate()
{
    if (m_pScheduler) {
        m_pScheduler->unscheduleUpdateForTarget(this);
    }
    if (m_nUpdateScriptHandler) {
        if (CCScriptEngineProtocol* pEngine = installedScriptEngine()) {
            pEngine->removeScriptHandler(m_nUpdateScriptHandler);
        }
        m_nUpdateScriptHandler = 0;
    }
}

void CCNode::schedule(SEL_SCHEDULE selector)
{
    schedule(selector, 0.0f, kCCRepeatForever, 0.0f);
}

void CCNode::schedule(SEL_SCHEDULE selector, float interval)
{
    schedule(selector, interval, kCCRepeatForever, 0.0f);
}

void CCNode::schedule(SEL_SCHEDULE selector, float interval, unsigned int repeat, float delay)
{
    if (!selector) {
        CCLog("CCNode::schedule: the selector is null");
        return;
    }
    // A negative interval is logged and clamped to 0. The shorter overloads pass kCCRepeatForever
    // and no delay.
    if (interval < 0) {
        CCLog("CCNode::schedule: negative interval %f, using 0", interval);
        interval = 0;
    }
    if (m_pScheduler) {
        m_pScheduler->scheduleSelector(selector, this, interval, repeat, delay, !m_bRunning);
    }
}

void CCNode::unschedule(SEL_SCHEDULE selector)
{
    if (!selector) {
        return;
    }
    if (m_pScheduler) {
        m_pScheduler->unscheduleSelector(selector, this);
    }
}

void CCNode::unscheduleAllSelectors()
{
    if (m_pScheduler) {
        m_pScheduler->unscheduleAllForTarget(this);
    }
}

void CCNode::resumeSchedulerAndActions()
{
    if (m_pScheduler) {
        m_pScheduler->resumeTarget(this);
    }
    if (m_pActionManager) {
        m_pActionManager->resumeTarget(this);
    }
}

void CCNode::pauseSchedulerAndActions()
{
    if (m_pScheduler) {
        m_pScheduler->pauseTarget(this);
    }
    if (m_pActionManager) {
        m_pActionManager->pauseTarget(this);
    }
}

void CCNode::update(float fDelta)
{
    // The script handler runs first, then the components; either one may be absent.
    if (m_nUpdateScriptHandler) {
        if (CCScriptEngineProtocol* pEngine = installedScriptEngine()) {
            pEngine->executeSchedule(m_nUpdateScriptHandler, fDelta, this);
        }
    }
    if (m_pComponentContainer && !m_pComponentContainer->isEmpty()) {
        m_pComponentContainer->visit(fDelta);
    }
}

// ---- Transforms --------------------------------------------------------------

CCAffineTransform CCNode::nodeToParentTransform(void)
{
    if (m_bTransformDirty) {
        rebuildTransform(nullptr);
    }
    return m_sTransform;
}

// Builds the transform in this order: position, anchor, rotation with scale, then skew, then any
// additional transform.
void CCNode::rebuildTransform(const CCPoint* originOffset)
{
    float x = m_obPosition.x;
    float y = m_obPosition.y;

    // With this flag on the anchor is added back, so the position places the node's origin.
    // Example: anchor (50, 20) at position (10, 10) gives x = 60, then 60 - 50 = 10, so local (0,
    // 0) lands on (10, 10). Without the flag the anchor point lands there.
    if (m_bIgnoreAnchorPointForPosition) {
        x += m_obAnchorPointInPoints.x;
        y += m_obAnchorPointInPoints.y;
    }

    float cx = 1, sx = 0, cy = 1, sy = 0;
    if (m_fRotationX || m_fRotationY) {
        // The angles are negated, so positive rotation turns clockwise. Example: 90 on both axes
        // gives cx = cy = 0 and sx = sy = -1, so the local x axis maps to (0, -1).
        float radiansX = -m_fRotationX * kDegreesToRadians;
        float radiansY = -m_fRotationY * kDegreesToRadians;
        cx = cosf(radiansX);
        sx = sinf(radiansX);
        cy = cosf(radiansY);
        sy = sinf(radiansY);
    }

    if (originOffset) {
        // The offset is rotated and scaled into parent space before it is added to the
        // translation. nodeToParentTransform passes no offset.
        x += cy * originOffset->x * m_fScaleX + -sx * originOffset->y * m_fScaleY;
        y += sy * originOffset->x * m_fScaleX + cx * originOffset->y * m_fScaleY;
    }

    bool needsSkewMatrix = (m_fSkewX || m_fSkewY);

    if (!needsSkewMatrix && !m_obAnchorPointInPoints.equals(CCPoint(0, 0))) {
        // Without skew, the anchor is subtracted after scaling and rotating. Example: scale 2, no
        // rotation, anchor (50, 20), position (100, 100) gives a translation of (0, 60), so local
        // (50, 20) maps to (100, 100).
        x += cy * -m_obAnchorPointInPoints.x * m_fScaleX + -sx * -m_obAnchorPointInPoints.y * m_fScaleY;
        y += sy * -m_obAnchorPointInPoints.x * m_fScaleX + cx * -m_obAnchorPointInPoints.y * m_fScaleY;
    }

    m_sTransform = CCAffineTransformMake(cy * m_fScaleX, sy * m_fScaleX, -sx * m_fScaleY, cx * m_fScaleY, x, y);

    if (needsSkewMatrix) {
        CCAffineTransform skewMatrix =
            CCAffineTransformMake(1.0f, tanf(m_fSkewY * kDegreesToRadians), tanf(m_fSkewX * kDegreesToRadians),
                                  1.0f, 0.0f, 0.0f);
        // Skew is applied first, in local space, then rotation and scale; the anchor is then
        // subtracted on the whole matrix.
        m_sTransform = CCAffineTransformConcat(skewMatrix, m_sTransform);
        if (!m_obAnchorPointInPoints.equals(CCPoint(0, 0))) {
            m_sTransform =
                CCAffineTransformTranslate(m_sTransform, -m_obAnchorPointInPoints.x, -m_obAnchorPointInPoints.y);
        }
    }

    if (m_bAdditionalTransformDirty) {
        // The additional transform is applied after the node's own transform.
        m_sTransform = CCAffineTransformConcat(m_sTransform, m_sAdditionalTransform);
        m_bAdditionalTransformDirty = false;
    }

    m_bTransformDirty = false;
}

void CCNode::setAdditionalTransform(const CCAffineTransform& additionalTransform)
{
    m_sAdditionalTransform = additionalTransform;
    m_bTransformDirty = true;
    m_bAdditionalTransformDirty = true;
}

CCAffineTransform CCNode::parentToNodeTransform(void)
{
    // Inverted only when something has marked the inverse dirty.
    if (m_bInverseDirty) {
        m_sInverse = CCAffineTransformInvert(nodeToParentTransform());
        m_bInverseDirty = false;
    }
    return m_sInverse;
}

CCAffineTransform CCNode::nodeToWorldTransform()
{
    CCAffineTransform t = nodeToParentTransform();
    // Walks up to the root on every call, one product per ancestor.
    for (CCNode* p = m_pParent; p != nullptr; p = p->getParent()) {
        t = CCAffineTransformConcat(t, p->nodeToParentTransform());
    }
    return t;
}

CCAffineTransform CCNode::worldToNodeTransform(void)
{
    return CCAffineTransformInvert(nodeToWorldTransform());
}

CCPoint CCNode::convertToNodeSpace(const CCPoint& worldPoint)
{
    return CCPointApplyAffineTransform(worldPoint, worldToNodeTransform());
}

CCPoint CCNode::convertToWorldSpace(const CCPoint& nodePoint)
{
    return CCPointApplyAffineTransform(nodePoint, nodeToWorldTransform());
}

CCPoint CCNode::convertToNodeSpaceAR(const CCPoint& worldPoint)
{
    // The result is relative to the anchor point. Example: anchor in points (50, 20) turns local
    // (50, 20) into (0, 0).
    return convertToNodeSpace(worldPoint) - m_obAnchorPointInPoints;
}

CCPoint CCNode::convertToWorldSpaceAR(const CCPoint& nodePoint)
{
    return convertToWorldSpace(nodePoint + m_obAnchorPointInPoints);
}

CCPoint CCNode::convertTouchToNodeSpace(CCTouch* touch)
{
    // The touch's location is taken as a world point.
    return convertToNodeSpace(touch->getLocation());
}

CCPoint CCNode::convertTouchToNodeSpaceAR(CCTouch* touch)
{
    return convertToNodeSpaceAR(touch->getLocation());
}

// ---- Components --------------------------------------------------------------

CCComponent* CCNode::getComponent(const char* pName) const
{
    // All component calls go to the container owned since construction.
    return m_pComponentContainer->get(pName);
}

bool CCNode::addComponent(CCComponent* pComponent)
{
    return m_pComponentContainer->add(pComponent);
}

bool CCNode::removeComponent(const char* pName)
{
    return m_pComponentContainer->remove(pName);
}

void CCNode::removeAllComponents()
{
    m_pComponentContainer->removeAll();
}

// ---- CCNodeRGBA --------------------------------------------------------------

CCNodeRGBA::CCNodeRGBA()
    : _displayedOpacity(255)
    , _realOpacity(255)
    , _displayedColor(ccWHITE)
    , _realColor(ccWHITE)
    , _cascadeColorEnabled(false)
    , _cascadeOpacityEnabled(false)
{
}

CCNodeRGBA::~CCNodeRGBA() {}

bool CCNodeRGBA::init()
{
    if (CCNode::init()) {
        // Resets to opaque white with cascading off.
        _displayedOpacity = _realOpacity = 255;
        _displayedColor = _realColor = ccWHITE;
        _cascadeOpacityEnabled = _cascadeColorEnabled = false;
        return true;
    }
    return false;
}

CCNodeRGBA* CCNodeRGBA::create(void)
{
    CCNodeRGBA* pRet = new CCNodeRGBA();
    if (pRet->init()) {
        pRet->autorelease();
        return pRet;
    }
    CC_SAFE_DELETE(pRet);
    return nullptr;
}

unsigned char CCNodeRGBA::getOpacity(void)
{
    return _realOpacity;
}

unsigned char CCNodeRGBA::getDisplayedOpacity(void)
{
    return _displayedOpacity;
}

void CCNodeRGBA::setOpacity(unsigned char opacity)
{
    // Real and displayed opacity both take the value. With cascading on, the displayed value is
    // then scaled by the parent's cascaded opacity and passed down.
    _displayedOpacity = _realOpacity = opacity;
    if (_cascadeOpacityEnabled) {
        updateDisplayedOpacity(ccCascadedOpacityFrom(m_pParent));
    }
}

void CCNodeRGBA::updateDisplayedOpacity(unsigned char parentOpacity)
{
    // Example: real 200 under a parent of 128 gives 200*128/255.0 = 100.4, truncated to 100. It is
    // passed on to the children only when this node cascades.
    _displayedOpacity = static_cast<unsigned char>(_realOpacity * parentOpacity / 255.0);
    if (_cascadeOpacityEnabled) {
        ccCascadeOpacityToChildren(m_pChildren, _displayedOpacity);
    }
}

bool CCNodeRGBA::isCascadeOpacityEnabled(void)
{
    return _cascadeOpacityEnabled;
}

void CCNodeRGBA::setCascadeOpacityEnabled(bool cascadeOpacityEnabled)
{
    _cascadeOpacityEnabled = cascadeOpacityEnabled;
}

const ccColor3B& CCNodeRGBA::getColor(void)
{
    return _realColor;
}

const ccColor3B& CCNodeRGBA::getDisplayedColor()
{
    return _displayedColor;
}

void CCNodeRGBA::setColor(const ccColor3B& color)
{
    // Works like setOpacity, channel by channel.
    _displayedColor = _realColor = color;
    if (_cascadeColorEnabled) {
        updateDisplayedColor(ccCascadedColorFrom(m_pParent));
    }
}

void CCNodeRGBA::updateDisplayedColor(const ccColor3B& parentColor)
{
    // Example: real red 200 under a parent red of 128 gives 100.
    _displayedColor.r = static_cast<unsigned char>(_realColor.r * parentColor.r / 255.0);
    _displayedColor.g = static_cast<unsigned char>(_realColor.g * parentColor.g / 255.0);
    _displayedColor.b = static_cast<unsigned char>(_realColor.b * parentColor.b / 255.0);
    if (_cascadeColorEnabled) {
        ccCascadeColorToChildren(m_pChildren, _displayedColor);
    }
}

bool CCNodeRGBA::isCascadeColorEnabled(void)
{
    return _cascadeColorEnabled;
}

void CCNodeRGBA::setCascadeColorEnabled(bool cascadeColorEnabled)
{
    _cascadeColorEnabled = cascadeColorEnabled;
}

unsigned char ccCascadedOpacityFrom(CCNode* parent)
{
    CCRGBAProtocol* rgba = dynamic_cast<CCRGBAProtocol*>(parent);
    // Gives 255, which leaves the child unchanged, for a null parent, a parent without colour or
    // one that does not cascade.
    return (rgba && rgba->isCascadeOpacityEnabled()) ? rgba->getDisplayedOpacity() : 255;
}

ccColor3B ccCascadedColorFrom(CCNode* parent)
{
    CCRGBAProtocol* rgba = dynamic_cast<CCRGBAProtocol*>(parent);
    // Gives white, which leaves the child unchanged, in the same cases.
    return (rgba && rgba->isCascadeColorEnabled()) ? rgba->getDisplayedColor() : ccWHITE;
}

void ccCascadeOpacityToChildren(CCArray* children, unsigned char opacity)
{
    CCObject* object = nullptr;
    CCARRAY_FOREACH(children, object)
    {
        // Children without the colour protocol are skipped.
        if (CCRGBAProtocol* item = dynamic_cast<CCRGBAProtocol*>(object)) {
            item->updateDisplayedOpacity(opacity);
        }
    }
}

void ccCascadeColorToChildren(CCArray* children, const ccColor3B& color)
{
    CCObject* object = nullptr;
    CCARRAY_FOREACH(children, object)
    {
        if (CCRGBAProtocol* item = dynamic_cast<CCRGBAProtocol*>(object)) {
            item->updateDisplayedColor(color);
        }
    }
}

} // namespace engine
