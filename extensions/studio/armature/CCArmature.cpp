/*
 * Builds, poses and draws a skeletal armature from named armature and animation data. init makes
 * one bone per bone datum, parents first, and poses each from the first frame of the first
 * movement. It then sizes the node from the union of the bones' display boxes. A bone display can
 * itself be an armature, so building, reparenting and assigning displays are all checked against
 * cycles, nesting depth and the total number of armatures made. Those checks use a thread-local
 * stack of names being built and a walk up through parent bones. Drawing batches consecutive skin
 * quads into one texture atlas and flushes the atlas when it changes, when a bone's blend differs,
 * or before any other node is visited.
 */
#include "extensions/studio/armature/CCArmature.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/draw_nodes/CCDrawingPrimitives.h"
#include "engine/effects/CCGrid.h"
#include "engine/math/kmGLMatrix.h"
#include "engine/platform/CCCommon.h"
#include "engine/shaders/CCGLProgram.h"
#include "engine/shaders/CCShaderCache.h"
#include "engine/shaders/ccGLStateCache.h"
#include "engine/textures/CCTexture2D.h"
#include "engine/textures/CCTextureAtlas.h"
#include "extensions/studio/armature/CCBone.h"
#include "extensions/studio/armature/animation/CCArmatureAnimation.h"
#include "extensions/studio/armature/display/CCBatchNode.h"
#include "extensions/studio/armature/display/CCDecorativeDisplay.h"
#include "extensions/studio/armature/display/CCDisplayManager.h"
#include "extensions/studio/armature/display/CCSkin.h"
#include "extensions/studio/armature/physics/CCColliderDetector.h"
#include "extensions/studio/armature/utils/CCArmatureDataManager.h"
#include "extensions/studio/armature/utils/CCSelfDrawingVisit.h"

namespace engine {
namespace extension {

namespace {

// This name is used for an armature built without one. init registers empty armature and animation
// data under it with the data manager.
const char* kNewArmatureName = "new_armature";

// The smallest rectangle holding both.
CCRect rectUnion(const CCRect& a, const CCRect& b)
{
    // For example, (0,0,10,10) joined with (5,5,10,10) gives (0,0,15,15).
    const float minX = std::min(a.getMinX(), b.getMinX());
    const float minY = std::min(a.getMinY(), b.getMinY());
    const float maxX = std::max(a.getMaxX(), b.getMaxX());
    const float maxY = std::max(a.getMaxY(), b.getMaxY());
    return CCRect(minX, minY, maxX - minX, maxY - minY);
}

const size_t kMaxArmatureNesting = CCArmature::kMaxNesting;

// The names of the armatures being built, outermost first: a bone display
// that names one of them would build it again without end.
std::vector<std::string>& armaturesBeingBuilt()
{
    // The stack is static so nested init calls share it, and thread-local so builds on different
    // threads do not see each other's names.
    static thread_local std::vector<std::string> names;
    return names;
}

// Keeps a name on that list while its armature builds.
class BuildingArmature {
public:
    explicit BuildingArmature(const std::string& name) { armaturesBeingBuilt().push_back(name); }
    // The name is popped in the destructor, so init removes it on every return path, including a
    // failed CCNodeRGBA::init.
    ~BuildingArmature() { armaturesBeingBuilt().pop_back(); }
    BuildingArmature(const BuildingArmature&) = delete;
    BuildingArmature& operator=(const BuildingArmature&) = delete;
};

// The armatures that hold the bone, innermost first: its own armature, the
// armature whose bone shows that one, and so on; at most one more than the
// nesting allows.
std::vector<CCArmature*> armaturesHolding(CCBone* bone)
{
    std::vector<CCArmature*> holders;
    // The loop ends after kMaxArmatureNesting + 1 holders, so a chain of parent bones that loops
    // back still stops.
    for (CCArmature* armature = bone ? bone->getArmature() : nullptr;
         armature && holders.size() <= kMaxArmatureNesting;) {
        holders.push_back(armature);
        CCBone* parent = armature->getParentBone();
        armature = parent ? parent->getArmature() : nullptr;
    }
    return holders;
}

// False (logged) when the armature may not be built inside those being
// built now: it is one of them, or it would sit `depth` armatures deep.
bool mayBuildInside(const std::string& name, size_t depth)
{
    const std::vector<std::string>& building = armaturesBeingBuilt();
    // The check compares names, so a second instance of an armature being built counts as a cycle
    // even though it is a distinct object.
    const bool cycle = std::find(building.begin(), building.end(), name) != building.end();
    // A depth one below the limit is allowed, and a depth equal to the limit is refused.
    if (!cycle && depth < kMaxArmatureNesting) {
        return true;
    }
    std::string path;
    // The logged path runs outermost first, for example "a -> b -> a".
    for (const std::string& outer : building) {
        path += outer + " -> ";
    }
    path += name;
    if (cycle) {
        CCLog("CCArmature: armature \"%s\" would show itself through its bones (%s); that display is left out",
              name.c_str(), path.c_str());
    } else {
        CCLog("CCArmature: armatures nest deeper than %zu at \"%s\"; that display is left out", kMaxArmatureNesting,
              name.c_str());
    }
    return false;
}

// Counts into `built` the armatures that building `name` at `depth` makes,
// as the build makes them (an armature shown inside itself or too deep is
// left out; so is one without data), and the armature displays of every
// bone the data holds. Stops, false, as soon as the count passes the limit:
// the walk is as long as the build it spares, at most.
bool countBuild(CCArmatureDataManager* manager, const std::string& name, std::vector<std::string>& path,
                size_t depth, size_t& built)
{
    // A display that is too deep or part of a cycle counts nothing and still passes. The build
    // leaves such a display out instead of failing.
    if (depth >= kMaxArmatureNesting || std::find(path.begin(), path.end(), name) != path.end()) {
        return true;
    }
    CCArmatureData* data = manager->getArmatureData(name.c_str());
    // Data that is missing is not counted, since init would refuse that armature.
    if (!data || !manager->getAnimationData(name.c_str())) {
        return true;
    }
    // With the pre-increment, exactly kMaxArmaturesPerBuild armatures pass and the next one fails
    // the whole count.
    if (++built > CCArmature::kMaxArmaturesPerBuild) {
        return false;
    }
    // Only the current chain of names is on the path, so the same armature shown by two sibling
    // bones is counted twice but is not taken for a cycle.
    path.push_back(name);
    bool within = true;
    CCDictElement* element = nullptr;
    CCDICT_FOREACH(&data->boneDataDic, element)
    {
        CCObject* object = nullptr;
        CCARRAY_FOREACH(&static_cast<CCBoneData*>(element->getObject())->displayDataList, object)
        {
            CCDisplayData* display = static_cast<CCDisplayData*>(object);
            // Once the limit has been passed, the remaining displays are not counted, and false
            // travels up to the outermost call.
            if (within && display->displayType == DISPLAY_ARMATURE) {
                within = countBuild(manager, display->displayName, path, depth + 1, built);
            }
        }
    }
    path.pop_back();
    return within;
}

} // namespace

CCArmature* CCArmature::create()
{
    CCArmature* armature = new CCArmature();
    if (armature->init()) {
        armature->autorelease();
        return armature;
    }
    // The failed armature was never autoreleased, so it is deleted directly.
    delete armature;
    return nullptr;
}

CCArmature* CCArmature::create(const char* name)
{
    CCArmature* armature = new CCArmature();
    if (armature->init(name)) {
        armature->autorelease();
        return armature;
    }
    delete armature;
    return nullptr;
}

CCArmature* CCArmature::create(const char* name, CCBone* parentBone)
{
    CCArmature* armature = new CCArmature();
    if (armature->init(name, parentBone)) {
        armature->autorelease();
        return armature;
    }
    delete armature;
    return nullptr;
}

CCArmature::CCArmature()
{
    // The default blend expects premultiplied alpha. init sets the same values again.
    m_sBlendFunc.src = GL_ONE;
    m_sBlendFunc.dst = GL_ONE_MINUS_SRC_ALPHA;
}

CCArmature::~CCArmature()
{
    if (m_pBoneDic) {
        // Particle displays take the armature as their coordinate frame
        // without being its children; they must not reach back into it
        // while the bones go.
        CCDictElement* element = nullptr;
        CCDICT_FOREACH(m_pBoneDic, element)
        {
            CCArray* list = static_cast<CCBone*>(element->getObject())->getDisplayManager()->getDecorativeDisplayList();
            CCObject* object = nullptr;
            CCARRAY_FOREACH(list, object)
            {
                CCNode* display = static_cast<CCDecorativeDisplay*>(object)->getDisplay();
                if (display && display->getParent() == this) {
                    display->setParent(nullptr);
                }
            }
        }
        // Emptying the dictionary first drops its references to the bones even if something else
        // still holds the dictionary.
        m_pBoneDic->removeAllObjects();
        m_pBoneDic->release();
    }
    if (m_pTopBoneList) {
        m_pTopBoneList->removeAllObjects();
        m_pTopBoneList->release();
    }
    if (m_pTextureAtlasDic) {
        m_pTextureAtlasDic->removeAllObjects();
        m_pTextureAtlasDic->release();
    }
    CC_SAFE_RELEASE(m_pAnimation);
    CC_SAFE_RELEASE(m_pArmatureData);
}

void CCArmature::setArmatureData(CCArmatureData* data)
{
    // Assigning the same data changes nothing. Otherwise the new data is retained and then the old
    // data is released.
    if (data != m_pArmatureData) {
        CC_SAFE_RETAIN(data);
        CC_SAFE_RELEASE(m_pArmatureData);
        m_pArmatureData = data;
    }
}

bool CCArmature::init()
{
    return init(nullptr);
}

bool CCArmature::init(const char* name, CCBone* parentBone)
{
    CCBone* oldParent = m_pParentBone;
    // The parent bone is set before init(name) because init's depth check walks the armatures
    // holding m_pParentBone. On failure the old parent is restored.
    m_pParentBone = parentBone;
    if (!init(name)) {
        m_pParentBone = oldParent;
        return false;
    }
    return true;
}

bool CCArmature::init(const char* name)
{
    const std::string armatureName = name ? name : "";
    CCArmatureDataManager* manager = CCArmatureDataManager::sharedArmatureDataManager();

    CCArmatureData* armatureData = nullptr;
    CCAnimationData* animationData = nullptr;
    if (!armatureName.empty()) {
        // Refused before anything changes: the armature stays as it was.
        armatureData = manager->getArmatureData(armatureName.c_str());
        animationData = manager->getAnimationData(armatureName.c_str());
        if (!armatureData || !animationData) {
            CCLog("CCArmature: no armature data named \"%s\" is loaded (add its armature file first)",
                  armatureName.c_str());
            return false;
        }
        // Depth is the larger of the build stack and the chain of holding armatures. For example,
        // with an empty stack and a parent bone whose armature sits under one more armature, the
        // holders number 2 and the depth is 2.
        const size_t depth = std::max(armaturesBeingBuilt().size(), armaturesHolding(m_pParentBone).size());
        if (!mayBuildInside(armatureName, depth)) {
            return false;
        }
        // The outermost build counts what it would make before making any
        // of it: two armature displays a level make 2^n armatures.
        if (armaturesBeingBuilt().empty()) {
            std::vector<std::string> path;
            size_t built = 0;
            if (!countBuild(manager, armatureName, path, depth, built)) {
                CCLog("CCArmature: armature \"%s\" would make more than %zu armatures through its bones' displays; "
                      "it is not built",
                      armatureName.c_str(), kMaxArmaturesPerBuild);
                return false;
            }
        }
    }
    // The name goes on the stack only after the checks, so a refused build never appears there. An
    // empty name is pushed as well.
    BuildingArmature building(armatureName);
    if (!CCNodeRGBA::init()) {
        return false;
    }

    // Re-initialising drops the old bones from the node tree before new ones are added.
    removeAllChildren();

    CC_SAFE_RELEASE(m_pAnimation);
    // The animation is created with one reference that the armature owns, released on re-init and
    // in the destructor.
    m_pAnimation = new CCArmatureAnimation();
    m_pAnimation->init(this);

    if (m_pBoneDic) {
        m_pBoneDic->removeAllObjects();
        m_pBoneDic->release();
    }
    m_pBoneDic = new CCDictionary();
    if (m_pTopBoneList) {
        m_pTopBoneList->removeAllObjects();
        m_pTopBoneList->release();
    }
    m_pTopBoneList = new CCArray();
    m_pTopBoneList->init();
    if (m_pTextureAtlasDic) {
        m_pTextureAtlasDic->removeAllObjects();
        m_pTextureAtlasDic->release();
    }
    m_pTextureAtlasDic = new CCDictionary();
    // The atlas pointer refers to an earlier draw's batch and must not carry over into the new
    // bones.
    m_pAtlas = nullptr;

    m_sBlendFunc.src = GL_ONE;
    m_sBlendFunc.dst = GL_ONE_MINUS_SRC_ALPHA;
    m_strName = armatureName;

    if (m_strName.empty()) {
        m_strName = kNewArmatureName;
        CCArmatureData* emptyArmature = CCArmatureData::create();
        emptyArmature->name = m_strName;
        CCAnimationData* emptyAnimation = CCAnimationData::create();
        emptyAnimation->name = m_strName;
        manager->addArmatureData(m_strName.c_str(), emptyArmature, "");
        manager->addAnimationData(m_strName.c_str(), emptyAnimation, "");
        setArmatureData(emptyArmature);
        m_pAnimation->setAnimationData(emptyAnimation);
    } else {
        m_pAnimation->setAnimationData(animationData);
        setArmatureData(armatureData);

        CCMovementData* firstMovement = nullptr;
        // Both the movement count and the name list must be non-empty before the first name is
        // used.
        if (animationData->getMovementCount() > 0 && !animationData->movementNames.empty()) {
            firstMovement = animationData->getMovement(animationData->movementNames.front().c_str());
        }
        CCDictElement* element = nullptr;
        CCDICT_FOREACH(&armatureData->boneDataDic, element)
        {
            // createBone returns a bone that was already made as some earlier bone's parent, so
            // each bone is made once whatever the dictionary order.
            CCBone* bone = createBone(element->getStrKey());
            // A bone that was not created is skipped. Without a first movement, each bone keeps
            // the state createBone gave it.
            if (!bone || !firstMovement) {
                continue;
            }
            CCMovementBoneData* track = firstMovement->getMovementBoneData(bone->getName().c_str());
            if (track && track->frameList.count() > 0) {
                CCFrameData* frame = track->getFrameData(0);
                bone->getTweenData()->copy(frame);
                bone->changeDisplayWithIndex(frame->displayIndex, false);
            }
        }
        // update(0) applies the frame-0 pose without advancing time. updateOffsetPoint needs the
        // posed displays to measure its box.
        update(0);
        updateOffsetPoint();
    }

    setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor));
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    return true;
}

CCBone* CCArmature::createBone(const char* boneName)
{
    const std::string name = boneName ? boneName : "";
    // Returning the existing bone makes createBone safe to call again for a parent that is already
    // built.
    if (CCBone* existing = getBone(name.c_str())) {
        return existing;
    }
    if (!m_pArmatureData) {
        CCLog("CCArmature: armature \"%s\" has no data to create bone \"%s\" from", m_strName.c_str(), name.c_str());
        return nullptr;
    }
    CCBoneData* boneData = m_pArmatureData->getBoneData(name.c_str());
    if (!boneData) {
        CCLog("CCArmature: armature \"%s\" has no bone \"%s\"", m_strName.c_str(), name.c_str());
        return nullptr;
    }

    // A bone whose parent is missing from the data is dropped, not made a top bone.
    const std::string& parentName = boneData->parentName;
    if (!parentName.empty()) {
        if (!m_pArmatureData->getBoneData(parentName.c_str())) {
            CCLog("CCArmature: bone \"%s\" of armature \"%s\" names a parent \"%s\" that the armature doesn't have; "
                  "the bone is left out",
                  name.c_str(), m_strName.c_str(), parentName.c_str());
            return nullptr;
        }
        // A chain of parents that comes back to a bone being created would
        // never end; it is refused at the bone that closes it.
        static std::set<std::string> s_creating;
        // The set holds the names of bones whose parent chain is being created right now. It is
        // static and shared by every armature. A chain longer than kMaxBoneDepth is refused.
        if (s_creating.size() >= static_cast<size_t>(CCBone::kMaxBoneDepth)) {
            CCLog("CCArmature: bone \"%s\" of armature \"%s\" has more than %d ancestors; the bone is left out",
                  name.c_str(), m_strName.c_str(), CCBone::kMaxBoneDepth);
            return nullptr;
        }
        // For example, with a's parent b and b's parent a: creating a inserts a, creating b
        // inserts b, and creating a again fails this insert, so the chain is refused.
        if (!s_creating.insert(name).second) {
            CCLog("CCArmature: bone \"%s\" of armature \"%s\" is its own ancestor; the bone is left out", name.c_str(),
                  m_strName.c_str());
            return nullptr;
        }
        CCBone* parent = createBone(parentName.c_str());
        // The name is erased as soon as the recursion returns, before the parent is checked, so a
        // refused chain leaves nothing in the set.
        s_creating.erase(name);
        if (!parent) {
            return nullptr;
        }
    }

    CCBone* bone = CCBone::create(name.c_str());
    addBone(bone, parentName.c_str());
    bone->setBoneData(boneData);
    bone->getDisplayManager()->changeDisplayWithIndex(-1, false);
    return bone;
}

void CCArmature::addBone(CCBone* bone, const char* parentName)
{
    if (!bone) {
        CCLog("CCArmature: no bone to add to armature \"%s\"", m_strName.c_str());
        return;
    }
    if (m_pBoneDic->objectForKey(bone->getName())) {
        CCLog("CCArmature: armature \"%s\" already has a bone named \"%s\"", m_strName.c_str(),
              bone->getName().c_str());
        return;
    }
    CCBone* parent = nullptr;
    if (parentName && *parentName) {
        parent = static_cast<CCBone*>(m_pBoneDic->objectForKey(std::string(parentName)));
    }
    if (parent) {
        parent->addChildBone(bone);
    }
    // A bone goes to the top list when it has no parent, or when addChildBone did not make the
    // named parent its parent. update walks only the top list.
    if (!parent || bone->getParentBone() != parent) {
        m_pTopBoneList->addObject(bone);
    }
    bone->setArmature(this);
    m_pBoneDic->setObject(bone, bone->getName());
    // The bone also becomes a node child with its own z order. draw and getBoneAtPoint walk these
    // children.
    addChild(bone, bone->getZOrder());
}

CCBone* CCArmature::getBone(const char* name) const
{
    if (!m_pBoneDic) {
        return nullptr;
    }
    return static_cast<CCBone*>(m_pBoneDic->objectForKey(std::string(name ? name : "")));
}

void CCArmature::removeBone(CCBone* bone, bool recursion)
{
    if (!bone || bone->getArmature() != this) {
        CCLog("CCArmature: the bone to remove is not a bone of armature \"%s\"", m_strName.c_str());
        return;
    }
    // The retain keeps the bone alive while the dictionary and the child list each release it.
    bone->retain();
    bone->setArmature(nullptr);
    bone->removeFromParent(recursion);
    if (m_pTopBoneList->containsObject(bone)) {
        m_pTopBoneList->removeObject(bone);
    }
    m_pBoneDic->removeObjectForKey(bone->getName());
    removeChild(bone, true);
    bone->release();
}

void CCArmature::changeBoneParent(CCBone* bone, const char* parentName)
{
    if (!bone) {
        CCLog("CCArmature: no bone to move in armature \"%s\"", m_strName.c_str());
        return;
    }
    // The bone is detached from its old parent first, so it is never listed under two parents.
    if (CCBone* oldParent = bone->getParentBone()) {
        CCArray* siblings = oldParent->getChildren();
        if (siblings) {
            siblings->removeObject(bone);
        }
        bone->setParentBone(nullptr);
    }
    if (parentName) {
        CCBone* parent = static_cast<CCBone*>(m_pBoneDic->objectForKey(std::string(parentName)));
        if (parent) {
            parent->addChildBone(bone);
        }
        // When the new parent accepts the bone, it leaves the top list. When the name is unknown
        // or the parent refuses, the bone joins the top list once.
        if (parent && bone->getParentBone() == parent) {
            if (m_pTopBoneList->containsObject(bone)) {
                m_pTopBoneList->removeObject(bone);
            }
        } else if (!m_pTopBoneList->containsObject(bone)) {
            m_pTopBoneList->addObject(bone);
        }
    }
}

CCBone* CCArmature::getBoneAtPoint(float x, float y)
{
    CCArray* children = m_pChildren;
    if (!children || children->count() == 0) {
        return nullptr;
    }
    // Children are checked from last to first, so the one drawn last, on top, is hit first.
    for (int i = static_cast<int>(children->count()) - 1; i >= 0; --i) {
        CCBone* bone = dynamic_cast<CCBone*>(children->objectAtIndex(i));
        if (bone && bone->getDisplayManager()->containPoint(x, y)) {
            return bone;
        }
    }
    return nullptr;
}

CCRect CCArmature::boundingBox()
{
    CCRect box;
    // The box starts from the first bone's box and not from an empty rect, which would pull in the
    // origin. With no bones, a zero rect is transformed.
    bool first = true;
    if (m_pChildren) {
        CCObject* object = nullptr;
        CCARRAY_FOREACH(m_pChildren, object)
        {
            CCBone* bone = dynamic_cast<CCBone*>(object);
            if (!bone) {
                continue;
            }
            const CCRect r = bone->getDisplayManager()->getBoundingBox();
            if (first) {
                box = r;
                first = false;
            } else {
                box = rectUnion(box, r);
            }
        }
    }
    // The union is in the armature's own coordinates and is returned in its parent's.
    return CCRectApplyAffineTransform(box, nodeToParentTransform());
}

void CCArmature::updateOffsetPoint()
{
    const CCRect rect = boundingBox();
    setContentSize(rect.size);
    // For example, a box at (-20,-10) of size 40x30 gives an offset of (20,10) and an anchor of
    // (0.5, 0.333).
    m_pOffsetPoint = CCPoint(-rect.origin.x, -rect.origin.y);
    // A zero width or height would divide by zero, so the anchor is left as it was.
    if (rect.size.width != 0 && rect.size.height != 0) {
        setAnchorPoint(CCPoint(m_pOffsetPoint.x / rect.size.width, m_pOffsetPoint.y / rect.size.height));
    }
}

CCTextureAtlas* CCArmature::getTexureAtlasWithTexture(CCTexture2D* texture)
{
    // A nested armature uses the outermost armature's atlases, so its quads batch with its
    // parent's.
    if (m_pParentBone && m_pParentBone->getArmature()) {
        return m_pParentBone->getArmature()->getTexureAtlasWithTexture(texture);
    }
    if (m_pBatchNode) {
        return m_pBatchNode->getTexureAtlasWithTexture(texture);
    }
    return atlasForTexture(m_pTextureAtlasDic, texture);
}

void CCArmature::setParentBone(CCBone* parentBone)
{
    if (parentBone && parentBone != m_pParentBone) {
        // An armature may not hang under a bone that it holds itself, directly or through nested
        // displays.
        const std::vector<CCArmature*> holders = armaturesHolding(parentBone);
        if (std::find(holders.begin(), holders.end(), this) != holders.end()) {
            CCLog("CCArmature: armature \"%s\" can not take bone \"%s\" as its parent bone: that bone is inside it",
                  m_strName.c_str(), parentBone->getName().c_str());
            return;
        }
        // With N armatures already above the bone, this armature would sit N + 1 deep.
        if (holders.size() >= kMaxArmatureNesting) {
            CCLog("CCArmature: armature \"%s\" under bone \"%s\" would nest deeper than %zu; its parent bone stays",
                  m_strName.c_str(), parentBone->getName().c_str(), kMaxArmatureNesting);
            return;
        }
    }
    m_pParentBone = parentBone;
    // The old batch atlas may belong to the previous owner, so it is cleared.
    m_pAtlas = nullptr;
    CCDictElement* element = nullptr;
    CCDICT_FOREACH(m_pBoneDic, element)
    {
        static_cast<CCBone*>(element->getObject())->setArmature(this);
    }
}

void CCArmature::drawContour()
{
    CCDictElement* element = nullptr;
    CCDICT_FOREACH(m_pBoneDic, element)
    {
        CCBone* bone = static_cast<CCBone*>(element->getObject());
        CCArray* bodies = bone->getColliderBodyList();
        if (!bodies) {
            continue;
        }
        CCObject* object = nullptr;
        CCARRAY_FOREACH(bodies, object)
        {
            CCArray* vertices = static_cast<ColliderBody*>(object)->getCalculatedVertexList();
            std::vector<CCPoint> points;
            points.reserve(vertices->count());
            CCObject* v = nullptr;
            CCARRAY_FOREACH(vertices, v)
            {
                CCContourVertex2* vertex = static_cast<CCContourVertex2*>(v);
                points.emplace_back(vertex->x, vertex->y);
            }
            if (!points.empty()) {
                // Each collider body is drawn as one closed polygon of its calculated vertices.
                ccDrawPoly(points.data(), static_cast<unsigned int>(points.size()), true);
            }
        }
    }
}

void CCArmature::update(float dt)
{
    // A callback may let go of the armature while it updates.
    retain();
    m_pAnimation->update(dt);
    CCObject* object = nullptr;
    CCARRAY_FOREACH(m_pTopBoneList, object)
    {
        static_cast<CCBone*>(object)->update(dt);
    }
    // nodeToParentTransform sets this flag when the transform is rebuilt. It is cleared only after
    // every top bone has updated.
    m_bArmatureTransformDirty = false;
    release();
}

void CCArmature::onEnter()
{
    CCNodeRGBA::onEnter();
    // The armature animates only while it is in a running scene.
    scheduleUpdate();
}

void CCArmature::onExit()
{
    CCNodeRGBA::onExit();
    unscheduleUpdate();
}

void CCArmature::drawSetup()
{
    CCGLProgram* program = getShaderProgram();
    ccGLEnable(m_eGLServerState);
    if (program) {
        program->use();
        program->setUniformsForBuiltins();
    }
}

void CCArmature::flushAtlas(CCTextureAtlas* atlas)
{
    atlas->drawQuads();
    atlas->removeAllQuads();
}

void CCArmature::draw()
{
    // Only the outermost armature sets up GL state and flushes at the end. A nested one leaves its
    // last quads pending, and its parent picks them up through getTextureAtlas.
    const bool outermost = !m_pParentBone && !m_pBatchNode;
    if (outermost) {
        // The atlas of an earlier frame may belong to an owner that is gone.
        m_pAtlas = nullptr;
        drawSetup();
        ccGLBlendFunc(m_sBlendFunc.src, m_sBlendFunc.dst);
    }
    if (m_pChildren) {
        CCObject* object = nullptr;
        CCARRAY_FOREACH(m_pChildren, object)
        {
            CCNode* child = static_cast<CCNode*>(object);
            CCBone* bone = dynamic_cast<CCBone*>(child);
            if (bone) {
                CCNode* node = bone->getDisplayRenderNode();
                if (!node) {
                    continue;
                }
                const int type = bone->getDisplayRenderNodeType();
                CCSkin* skin = type == DISPLAY_SPRITE ? dynamic_cast<CCSkin*>(node) : nullptr;
                CCArmature* childArmature = type == DISPLAY_ARMATURE ? dynamic_cast<CCArmature*>(node) : nullptr;
                if (skin) {
                    CCTextureAtlas* atlas = skin->getTextureAtlas();
                    if (!atlas) {
                        continue;
                    }
                    const bool blendDirty = bone->isBlendDirty();
                    // Quads pile up in one atlas until the next skin uses another atlas or its
                    // bone has its own blend.
                    if (m_pAtlas && (m_pAtlas != atlas || blendDirty)) {
                        flushAtlas(m_pAtlas);
                    }
                    m_pAtlas = atlas;
                    // The capacity doubles with a minimum of 4 when the atlas is full, for example
                    // from 0 to 4 or from 6 to 12.
                    if (atlas->getCapacity() == atlas->getTotalQuads() &&
                        !atlas->resizeCapacity(std::max(4u, atlas->getCapacity() * 2))) {
                        CCLog("CCArmature: no memory to grow the atlas of armature \"%s\"; the rest of this frame "
                              "is not drawn",
                              m_strName.c_str());
                        return;
                    }
                    skin->updateTransform();
                    // A bone with its own blend has the batch that includes its quad drawn under
                    // that blend, after which the armature's blend is restored.
                    if (blendDirty) {
                        const ccBlendFunc func = bone->getBlendFunc();
                        ccGLBlendFunc(func.src, func.dst);
                        flushAtlas(m_pAtlas);
                        ccGLBlendFunc(m_sBlendFunc.src, m_sBlendFunc.dst);
                        bone->setBlendDirty(false);
                    }
                    continue;
                }
                if (childArmature) {
                    // A child armature draws into its own atlas, so a different pending atlas is
                    // flushed first to keep the draw order.
                    if (m_pAtlas && m_pAtlas != childArmature->getTextureAtlas()) {
                        flushAtlas(m_pAtlas);
                    }
                    childArmature->draw();
                    // The child's pending quads become this armature's batch, to be flushed later.
                    m_pAtlas = childArmature->getTextureAtlas();
                    continue;
                }
                // Any other display, and any child that is not a bone, is visited as an ordinary
                // node.
                child = node;
            }
            // Pending quads are drawn before the node so that they stay beneath it.
            if (m_pAtlas) {
                flushAtlas(m_pAtlas);
            }
            child->visit();
            // Visiting another node may change the program and blend, so both are set up again.
            drawSetup();
            ccGLBlendFunc(m_sBlendFunc.src, m_sBlendFunc.dst);
        }
    }
    // A nested armature leaves this final flush to its outermost parent.
    if (m_pAtlas && outermost) {
        flushAtlas(m_pAtlas);
    }
}

void CCArmature::visit()
{
    visitDrawingOwnChildren(this);
}

CCAffineTransform CCArmature::nodeToParentTransform()
{
    if (m_bTransformDirty) {
        // The flag tells update that the transform was rebuilt during this frame.
        m_bArmatureTransformDirty = true;
        // The bones' box starts at the node's origin.
        rebuildTransform(&m_pOffsetPoint);
    }
    return m_sTransform;
}

bool CCArmature::mayShowInBone(CCNode* display, CCBone* bone)
{
    if (!display || !bone) {
        return true;
    }
    const std::vector<CCArmature*> holders = armaturesHolding(bone);
    // A bone that belongs to no armature has nothing that could loop, so any display is allowed.
    if (holders.empty()) {
        return true;
    }
    // Down from the display through node children and, for an armature,
    // its bones' displays, as drawing and updating go; each node once at
    // the deepest nesting it is reached at.
    const size_t kMaxNodes = 65536;
    struct Step {
        CCNode* node;
        size_t depth; // armatures above the node, from the display down
    };
    std::vector<Step> pending{{display, 0}};
    std::unordered_map<CCNode*, size_t> seen;
    while (!pending.empty()) {
        const Step step = pending.back();
        pending.pop_back();
        auto it = seen.find(step.node);
        // A node reached again at a greater depth is explored again, because the nesting check
        // depends on depth. For example, a node first reached at depth 0 is walked again when
        // later reached at depth 2.
        if (it != seen.end() && it->second >= step.depth) {
            continue;
        }
        seen[step.node] = step.depth;
        if (seen.size() > kMaxNodes) {
            CCLog("CCArmature: a display for bone \"%s\" holds more than %zu nodes; it is refused",
                  bone->getName().c_str(), kMaxNodes);
            return false;
        }
        CCArmature* armature = dynamic_cast<CCArmature*>(step.node);
        // The display is refused if it is, or holds, any armature that holds the bone, because
        // drawing would recurse without end.
        if (armature && std::find(holders.begin(), holders.end(), armature) != holders.end()) {
            CCLog("CCArmature: bone \"%s\" of armature \"%s\" can not show a display that is or holds armature "
                  "\"%s\", which shows the bone: it would draw itself without end; the display is refused",
                  bone->getName().c_str(), holders.front()->getName().c_str(), armature->getName().c_str());
            return false;
        }
        // The depth counts the armature itself, so its children and its bones' displays sit one
        // level deeper.
        const size_t depth = step.depth + (armature ? 1 : 0);
        // For example, with a limit of 4, two holders and a display armature with one armature
        // inside it make 4, which passes, while one more level makes 5, which is refused.
        if (holders.size() + depth > kMaxNesting) {
            CCLog("CCArmature: a display for bone \"%s\" of armature \"%s\" would nest armatures deeper than %zu; "
                  "it is refused",
                  bone->getName().c_str(), holders.front()->getName().c_str(), kMaxNesting);
            return false;
        }
        CCObject* object = nullptr;
        CCARRAY_FOREACH(step.node->getChildren(), object)
        {
            pending.push_back({static_cast<CCNode*>(object), depth});
        }
        // Every display entry of each bone is walked, not only the one shown now, because any of
        // them can be switched in later.
        if (armature && armature->getBoneDic()) {
            CCDictElement* element = nullptr;
            CCDICT_FOREACH(armature->getBoneDic(), element)
            {
                CCArray* entries =
                    static_cast<CCBone*>(element->getObject())->getDisplayManager()->getDecorativeDisplayList();
                CCARRAY_FOREACH(entries, object)
                {
                    if (CCNode* shown = static_cast<CCDecorativeDisplay*>(object)->getDisplay()) {
                        pending.push_back({shown, depth});
                    }
                }
            }
        }
    }
    return true;
}

} // namespace extension
} // namespace engine
