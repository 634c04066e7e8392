#pragma once

// The base of everything that is drawn. A node has a transform relative to
// its parent (position, anchor point, scale, rotation, skew, vertex Z and an
// optional additional transform), children sorted by z order and order of
// arrival, a tag, user data, a shader program, and hooks into the director's
// scheduler, action manager and the installed script engine.
//
// visit() draws the node and its subtree: children of negative z order first,
// then the node's own draw(), then the others. A sized node whose box in
// world coordinates misses the visible area (or the clip of a clipping
// ancestor, CCCullingClip) is skipped with its whole subtree before anything
// is drawn. Each node's world transform for that
// test is its parent's (handed down during the visit) times its own, so a
// deep tree costs no more per node than a flat one.
//
// Main thread only.

#include <vector>

#include "engine/CCProtocols.h"
#include "engine/base/CCAffineTransform.h"
#include "engine/base/CCGeometry.h"
#include "engine/base/CCObject.h"
#include "engine/base/ccTypes.h"
#include "engine/shaders/ccGLStateCache.h"

namespace engine {

class CCAction;
class CCActionManager;
class CCArray;
class CCCamera;
class CCComponent;
class CCComponentContainer;
class CCGLProgram;
class CCGridBase;
class CCScheduler;
class CCTouch;

enum {
    kCCNodeTagInvalid = -1,
};

// Node events sent to the script engine.
enum {
    kCCNodeOnEnter,
    kCCNodeOnExit,
    kCCNodeOnEnterTransitionDidFinish,
    kCCNodeOnExitTransitionDidStart,
    kCCNodeOnCleanup
};

class CCNode : public CCObject {
public:
    // Detached and not running; takes the director's scheduler and action
    // manager and the installed script engine's type.
    CCNode();
    ~CCNode() override;

    // Answers true.
    virtual bool init();
    // Autoreleased new node.
    static CCNode* create(void);

    // "<CCNode | Tag = %d>", autoreleased.
    const char* description(void);

    // ---- Geometry -------------------------------------------------------
    // Stores the z order and asks the parent to re-sort.
    virtual void setZOrder(int zOrder);
    // Stores the z order only.
    virtual void _setZOrder(int z);
    virtual int getZOrder();
    virtual void setVertexZ(float vertexZ);
    virtual float getVertexZ();
    virtual void setScaleX(float fScaleX);
    virtual float getScaleX();
    virtual void setScaleY(float fScaleY);
    virtual float getScaleY();
    virtual void setScale(float scale);
    // Scale X.
    virtual float getScale();
    virtual void setScale(float fScaleX, float fScaleY);
    virtual void setPosition(const CCPoint& position);
    virtual const CCPoint& getPosition();
    virtual void setPosition(float x, float y);
    virtual void getPosition(float* x, float* y);
    virtual void setPositionX(float x);
    virtual float getPositionX(void);
    virtual void setPositionY(float y);
    virtual float getPositionY(void);
    virtual void setSkewX(float fSkewX);
    virtual float getSkewX();
    virtual void setSkewY(float fSkewY);
    virtual float getSkewY();
    // Normalised (0..1 of the content size); the same value changes nothing.
    virtual void setAnchorPoint(const CCPoint& anchorPoint);
    virtual const CCPoint& getAnchorPoint();
    virtual const CCPoint& getAnchorPointInPoints();
    // The same value changes nothing.
    virtual void setContentSize(const CCSize& contentSize);
    virtual const CCSize& getContentSize() const;
    virtual void setVisible(bool visible);
    virtual bool isVisible();
    // Sets rotation X and Y.
    virtual void setRotation(float fRotation);
    // Rotation X.
    virtual float getRotation();
    virtual void setRotationX(float fRotaionX);
    virtual float getRotationX();
    virtual void setRotationY(float fRotationY);
    virtual float getRotationY();
    virtual void setOrderOfArrival(unsigned int uOrderOfArrival);
    virtual unsigned int getOrderOfArrival();
    virtual void setGLServerState(ccGLServerState glServerState);
    virtual ccGLServerState getGLServerState();
    // With the flag set, the position places the node's (0, 0) corner rather
    // than its anchor point.
    virtual void ignoreAnchorPointForPosition(bool ignore);
    virtual bool isIgnoreAnchorPointForPosition();

    // ---- Children -------------------------------------------------------
    // The child's own z order and tag.
    virtual void addChild(CCNode* child);
    virtual void addChild(CCNode* child, int zOrder);
    // Retains the child; when this node runs, the child enters at once. A
    // child that canAdopt refuses is not added.
    virtual void addChild(CCNode* child, int zOrder, int tag);
    // Whether the node may become a child of this one: it is a node, has no
    // parent, and is neither this node nor an ancestor of it (the tree has
    // no cycles). When not, logs one line saying why, naming the caller.
    // Every way of adding a child asks it before it changes anything.
    bool canAdopt(CCNode* child, const char* caller) const;
    // Whether this node is the node or lies under it.
    bool isOrDescendsFrom(const CCNode* node) const;
    // Nodes that draw this one without being its parent: a bone that shows
    // it as its display, a render texture that draws it as its sprite. An
    // owner adds itself when it starts to draw the node and removes itself
    // when it stops or goes, so the node tree with these links has no cycle
    // either: canAdopt and mayDraw follow them.
    void addDrawingOwner(CCNode* owner);
    void removeDrawingOwner(CCNode* owner);
    // Whether this node is the node, or is drawn under it through parents
    // and drawing owners.
    bool isDrawnUnder(const CCNode* node) const;
    // Whether this node may draw the node, as a child or otherwise: the
    // node is neither this one nor anything this one is drawn under. When
    // not, logs one line naming the caller.
    bool mayDraw(const CCNode* node, const char* caller) const;
    // The first child with the tag, in child order; null when none.
    virtual CCNode* getChildByTag(int tag);
    // Null until the first child is added.
    virtual CCArray* getChildren();
    virtual unsigned int getChildrenCount(void) const;
    virtual void setParent(CCNode* parent);
    virtual CCNode* getParent();
    // removeFromParentAndCleanup(true).
    virtual void removeFromParent();
    virtual void removeFromParentAndCleanup(bool cleanup);
    // removeChild(child, true).
    virtual void removeChild(CCNode* child);
    // Nothing when child is not one of this node's children.
    virtual void removeChild(CCNode* child, bool cleanup);
    virtual void removeChildByTag(int tag);
    virtual void removeChildByTag(int tag, bool cleanup);
    virtual void removeAllChildren();
    // The children array stays attached, empty.
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    // The child moves behind its siblings of equal z order.
    virtual void reorderChild(CCNode* child, int zOrder);
    // Sorts by z order, then order of arrival, when a child was added or
    // reordered since the last sort.
    virtual void sortAllChildren();

    // ---- Grid, tag, user data, program ---------------------------------
    virtual CCGridBase* getGrid();
    virtual void setGrid(CCGridBase* pGrid);
    virtual int getTag() const;
    virtual void setTag(int nTag);
    virtual void* getUserData();
    virtual void setUserData(void* pUserData);
    virtual CCObject* getUserObject();
    virtual void setUserObject(CCObject* pUserObject);
    virtual CCGLProgram* getShaderProgram();
    virtual void setShaderProgram(CCGLProgram* pShaderProgram);
    // Created on first use; owned by the node.
    virtual CCCamera* getCamera();
    virtual bool isRunning();

    // ---- Scripts --------------------------------------------------------
    // Replaces the node-event handler (the old one goes back to the engine).
    virtual void registerScriptHandler(int handler);
    virtual void unregisterScriptHandler(void);
    int getScriptHandler() { return m_nScriptHandler; }
    int getUpdateScriptHandler() { return m_nUpdateScriptHandler; }

    // ---- Life cycle -----------------------------------------------------
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExit();
    virtual void onExitTransitionDidStart();
    // Stops this node's actions, timers and update for good, then its
    // children's.
    virtual void cleanup(void);

    // ---- Drawing --------------------------------------------------------
    // The node's own drawing; nothing here.
    virtual void draw(void);
    virtual void visit(void);
    // The node's box in its parent's coordinates.
    CCRect boundingBox(void);
    // True when the node's box in world coordinates misses the visible area
    // or the current culling clip (only sized nodes can be culled).
    bool isCulled();
    // The same for a node whose node-to-world transform is known.
    bool isCulled(const CCAffineTransform& world);
    // The box tested for culling, in the node's own coordinates: (0, 0) and
    // the content size. Nodes that draw around their origin answer theirs.
    virtual CCRect localBoundsForCulling();

    // ---- Actions --------------------------------------------------------
    virtual void setActionManager(CCActionManager* actionManager);
    virtual CCActionManager* getActionManager();
    // Runs the action on this node (paused until the node runs); returns it.
    CCAction* runAction(CCAction* action);
    void stopAllActions(void);
    void stopAction(CCAction* action);
    void stopActionByTag(int tag);
    CCAction* getActionByTag(int tag);
    unsigned int numberOfRunningActions(void);

    // ---- Scheduling -----------------------------------------------------
    virtual void setScheduler(CCScheduler* scheduler);
    virtual CCScheduler* getScheduler();
    void scheduleUpdate(void);
    void scheduleUpdateWithPriority(int priority);
    void scheduleUpdateWithPriorityLua(int nHandler, int priority);
    void unscheduleUpdate(void);
    void schedule(SEL_SCHEDULE selector);
    void schedule(SEL_SCHEDULE selector, float interval);
    void schedule(SEL_SCHEDULE selector, float interval, unsigned int repeat, float delay);
    void unschedule(SEL_SCHEDULE selector);
    void unscheduleAllSelectors(void);
    void resumeSchedulerAndActions(void);
    void pauseSchedulerAndActions(void);
    // The per-frame callback: the script update, then the components.
    void update(float delta) override;

    // ---- Transforms -----------------------------------------------------
    // Multiplies the current model-view matrix by this node's transform.
    void transform(void);
    void transformAncestors(void);
    virtual void updateTransform(void);
    virtual CCAffineTransform nodeToParentTransform(void);
    virtual CCAffineTransform parentToNodeTransform(void);
    virtual CCAffineTransform nodeToWorldTransform(void);
    virtual CCAffineTransform worldToNodeTransform(void);
    CCPoint convertToNodeSpace(const CCPoint& worldPoint);
    CCPoint convertToWorldSpace(const CCPoint& nodePoint);
    CCPoint convertToNodeSpaceAR(const CCPoint& worldPoint);
    CCPoint convertToWorldSpaceAR(const CCPoint& nodePoint);
    CCPoint convertTouchToNodeSpace(CCTouch* touch);
    CCPoint convertTouchToNodeSpaceAR(CCTouch* touch);
    // Takes part in the next recomputation of the transform.
    void setAdditionalTransform(const CCAffineTransform& additionalTransform);

    // ---- Components -----------------------------------------------------
    CCComponent* getComponent(const char* pName) const;
    virtual bool addComponent(CCComponent* pComponent);
    virtual bool removeComponent(const char* pName);
    virtual void removeAllComponents();

private:
    CCNode(const CCNode&) = delete;
    CCNode& operator=(const CCNode&) = delete;

    void childrenAlloc(void);
    // The common part of addChild.
    void insertChild(CCNode* child, int z);
    // The common part of removeChild and removeAllChildren.
    void detachChild(CCNode* child, bool doCleanup);
    // Calls event on each child that this node holds now, each child kept
    // alive for its call; a child that left this node meanwhile (a script
    // of an earlier event removed it) is skipped. Script handlers may add
    // and remove children of the node whose event runs.
    template <typename Event> void forEachChildHeld(Event event);
    void sendScriptEvent(int nAction);
    // The node-to-world transform during visit(): from the parent's when
    // the parent is visiting its children, else from the root.
    CCAffineTransform visitWorldTransform();

protected:
    // Computes m_sTransform from the position, anchor, rotation, scale and
    // skew, then the additional transform, and clears the dirty flags. With
    // originOffset, the node's origin is first moved by that point (in node
    // space, so scaled and rotated with the node).
    void rebuildTransform(const CCPoint* originOffset);

    float m_fRotationX;
    float m_fRotationY;
    float m_fScaleX;
    float m_fScaleY;
    float m_fVertexZ;
    CCPoint m_obPosition;
    float m_fSkewX;
    float m_fSkewY;
    CCPoint m_obAnchorPointInPoints;
    CCPoint m_obAnchorPoint;
    CCSize m_obContentSize;
    CCAffineTransform m_sAdditionalTransform;
    CCAffineTransform m_sTransform;
    CCAffineTransform m_sInverse;
    CCCamera* m_pCamera;
    CCGridBase* m_pGrid;
    int m_nZOrder;
    CCArray* m_pChildren;
    CCNode* m_pParent;
    std::vector<CCNode*> m_drawingOwners;
    int m_nTag;
    void* m_pUserData;
    CCObject* m_pUserObject;
    CCGLProgram* m_pShaderProgram;
    ccGLServerState m_eGLServerState;
    unsigned int m_uOrderOfArrival;
    CCScheduler* m_pScheduler;
    CCActionManager* m_pActionManager;
    bool m_bRunning;
    bool m_bTransformDirty;
    bool m_bInverseDirty;
    bool m_bAdditionalTransformDirty;
    bool m_bVisible;
    bool m_bIgnoreAnchorPointForPosition;
    bool m_bReorderChildDirty;
    int m_nScriptHandler;
    int m_nUpdateScriptHandler;
    int m_eScriptType;
    CCComponentContainer* m_pComponentContainer;
};

// A node with a colour and an opacity that can cascade to its children.
class CCNodeRGBA : public CCNode, public CCRGBAProtocol {
public:
    CCNodeRGBA();
    ~CCNodeRGBA() override;

    // Opacities 255, colours white, no cascading. Answers true.
    bool init() override;
    static CCNodeRGBA* create(void);

    virtual unsigned char getOpacity() override;
    virtual unsigned char getDisplayedOpacity() override;
    virtual void setOpacity(unsigned char opacity) override;
    virtual void updateDisplayedOpacity(unsigned char parentOpacity) override;
    virtual bool isCascadeOpacityEnabled() override;
    virtual void setCascadeOpacityEnabled(bool cascadeOpacityEnabled) override;

    virtual const ccColor3B& getColor(void) override;
    virtual const ccColor3B& getDisplayedColor() override;
    virtual void setColor(const ccColor3B& color) override;
    virtual void updateDisplayedColor(const ccColor3B& parentColor) override;
    virtual bool isCascadeColorEnabled() override;
    virtual void setCascadeColorEnabled(bool cascadeColorEnabled) override;

    // Nothing here; false here.
    virtual void setOpacityModifyRGB(bool bValue) override { (void)bValue; }
    virtual bool isOpacityModifyRGB() override { return false; }

protected:
    unsigned char _displayedOpacity;
    unsigned char _realOpacity;
    ccColor3B _displayedColor;
    ccColor3B _realColor;
    bool _cascadeColorEnabled;
    bool _cascadeOpacityEnabled;
};

// Cascading shared by the nodes with colour and opacity: the displayed
// opacity (colour) a node under parent starts from, the parent's when the
// parent has one and cascades it, else 255 (white)...
unsigned char ccCascadedOpacityFrom(CCNode* parent);
ccColor3B ccCascadedColorFrom(CCNode* parent);
// ...and handing a displayed opacity (colour) down to each child that has one.
void ccCascadeOpacityToChildren(CCArray* children, unsigned char opacity);
void ccCascadeColorToChildren(CCArray* children, const ccColor3B& color);

} // namespace engine
