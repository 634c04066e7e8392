/*
 * Lays out, draws and clips a container widget. Children added through addChild get a linear or
 * relative layout parameter to match the layout type. Changes to children, type or size mark the
 * layout dirty, so the next sortAllChildren places them: stacked top-down or left-to-right for
 * linear layouts, or against the layout's edges or a named sibling, over repeated passes, for
 * relative ones. A solid or gradient colour layer and an optional plain or nine-slice sprite sit
 * beneath the children and follow the layout's size. With clipping on, visit draws the children
 * through one stencil bit per nesting level, or through a GL scissor box intersected with those of
 * clipping ancestors; the file-scope stencil counters are shared by every Layout.
 */
#include "extensions/studio/GUI/Layouts/UILayout.h"

#include <algorithm>
#include <cmath>

#include "engine/CCDirector.h"
#include "engine/base/CCAffineTransform.h"
#include "engine/base/CCString.h"
#include "engine/base_nodes/CCCullingClip.h"
#include "engine/platform/CCCommon.h"
#include "engine/draw_nodes/CCDrawNode.h"
#include "engine/draw_nodes/CCDrawingPrimitives.h"
#include "engine/layers_scenes_transitions_nodes/CCLayer.h"
#include "engine/math/kmGLMatrix.h"
#include "engine/platform/CCEGLView.h"
#include "engine/platform/CCGL.h"
#include "engine/sprite_nodes/CCSprite.h"
#include "extensions/GUI/CCControlExtension/CCScale9Sprite.h"
#include "extensions/studio/GUI/System/UIHelper.h"

namespace engine {
namespace gui {

using extension::CCScale9Sprite;

namespace {

// The stencil bits of the GL surface (read when stencil clipping is
// switched on) and the nesting depth of the stencil-clipping layouts being
// drawn; -1 for none.
GLint s_stencilBits = -1;
GLint s_layer = -1;

const ccColor3B kWhite = {255, 255, 255};

} // namespace

// Starts absolute, unclipped and with no background. Stencil is the clipping type used once
// clipping is switched on, and the gradient runs along (0, -1). The layout starts dirty, so the
// first doLayout places the children.
Layout::Layout()
    : m_bClippingEnabled(false)
    , m_bBackGroundScale9Enabled(false)
    , m_pBackGroundImage(nullptr)
    , m_strBackGroundImageFileName("")
    , m_backGroundImageCapInsets(CCRect(0, 0, 0, 0))
    , m_colorType(LAYOUT_COLOR_NONE)
    , m_eBGImageTexType(UI_TEX_TYPE_LOCAL)
    , m_pColorRender(nullptr)
    , m_pGradientRender(nullptr)
    , m_cColor(kWhite)
    , m_gStartColor(kWhite)
    , m_gEndColor(kWhite)
    , m_AlongVector(CCPoint(0.0f, -1.0f))
    , m_nCOpacity(255)
    , m_backGroundImageTextureSize(CCSize(0, 0))
    , m_eLayoutType(LAYOUT_ABSOLUTE)
    , m_eClippingType(LAYOUT_CLIPPING_STENCIL)
    , m_pClippingStencil(nullptr)
    , m_bHandleScissor(false)
    , m_clippingRect(CCRect(0, 0, 0, 0))
    , m_pClippingParent(nullptr)
    , m_bDoLayoutDirty(true)
    , m_bRelativeCycleLogged(false)
{
    m_eWidgetType = WidgetTypeContainer;
}

Layout::~Layout()
{
    // The stencil node is held by the retain in setClippingEnabled, not by the node tree, so it is
    // released here.
    if (m_pClippingStencil) {
        m_pClippingStencil->release();
    }
}

Layout* Layout::create()
{
    // Two-step construction: if init fails, the object is deleted outright rather than
    // autoreleased, and null is returned.
    Layout* layout = new Layout();
    if (layout->init()) {
        layout->autorelease();
        return layout;
    }
    delete layout;
    return nullptr;
}

bool Layout::init()
{
    if (!Widget::init()) {
        return false;
    }
    // The layout does not take its size from its content; it starts 0 by 0 with its anchor at the
    // bottom-left corner.
    ignoreContentAdaptWithSize(false);
    setSize(CCSize(0, 0));
    setAnchorPoint(CCPoint(0, 0));
    return true;
}

std::string Layout::getDescription() const
{
    return "Layout";
}

// ---- Children and placement ------------------------------------------------

void Layout::addChild(CCNode* child)
{
    // Uses the child's own z order and tag; a null child is ignored.
    if (child) {
        addChild(child, child->getZOrder(), child->getTag());
    }
}

void Layout::addChild(CCNode* child, int zOrder)
{
    if (child) {
        addChild(child, zOrder, child->getTag());
    }
}

void Layout::addChild(CCNode* child, int zOrder, int tag)
{
    // When canAdopt refuses the child, nothing changes: no parameter is supplied and the dirty
    // flag is left as it was.
    if (!canAdopt(child, "Layout::addChild")) {
        return;
    }
    // Only widgets get a layout parameter; other nodes are passed on to Widget::addChild without
    // one.
    if (Widget* widget = dynamic_cast<Widget*>(child)) {
        supplyTheLayoutParameterLackedByChild(widget);
    }
    Widget::addChild(child, zOrder, tag);
    // Any new child makes the next doLayout redo the placement.
    m_bDoLayoutDirty = true;
}

void Layout::supplyTheLayoutParameterLackedByChild(Widget* child)
{
    if (!child) {
        return;
    }
    // An absolute layout adds nothing. A parameter of the right kind that the child already has is
    // kept, so settings made before adding survive; setLayoutParameter is called only when the
    // child lacks one.
    switch (m_eLayoutType) {
    case LAYOUT_LINEAR_HORIZONTAL:
    case LAYOUT_LINEAR_VERTICAL:
        if (!dynamic_cast<LinearLayoutParameter*>(child->getLayoutParameter(LAYOUT_PARAMETER_LINEAR))) {
            child->setLayoutParameter(LinearLayoutParameter::create());
        }
        break;
    case LAYOUT_RELATIVE:
        if (!dynamic_cast<RelativeLayoutParameter*>(child->getLayoutParameter(LAYOUT_PARAMETER_RELATIVE))) {
            child->setLayoutParameter(RelativeLayoutParameter::create());
        }
        break;
    default:
        break;
    }
}

void Layout::setLayoutType(LayoutType type)
{
    // Children added while the type was different may lack the new type's parameter, so every
    // widget child is given one now. The static_cast takes each entry of m_widgetChildren to be a
    // Widget.
    m_eLayoutType = type;
    CCObject* obj = nullptr;
    CCARRAY_FOREACH(m_widgetChildren, obj)
    {
        supplyTheLayoutParameterLackedByChild(static_cast<Widget*>(obj));
    }
    m_bDoLayoutDirty = true;
}

void Layout::sortAllChildren()
{
    // Each sort pass also places the children; doLayout does nothing unless something marked the
    // layout dirty.
    Widget::sortAllChildren();
    doLayout();
}

void Layout::doLayout()
{
    // The flag is set by addChild, setLayoutType and onSizeChanged; until one of them runs, sorts
    // leave the children where they are.
    if (!m_bDoLayoutDirty) {
        return;
    }
    switch (m_eLayoutType) {
    case LAYOUT_LINEAR_VERTICAL:
        doLinearVertical();
        break;
    case LAYOUT_LINEAR_HORIZONTAL:
        doLinearHorizontal();
        break;
    case LAYOUT_RELATIVE:
        doRelative();
        break;
    default:
        break;
    }
    // Cleared after placing, so repeated sorts cost nothing until the next change.
    m_bDoLayoutDirty = false;
}

// Stacks the children from the top in m_widgetChildren order. Each child's top edge sits at
// topBoundary minus its top margin, and the next boundary is its bottom edge minus its bottom
// margin. Example: layout height 100, child height 20 with anchor y 0.5 and margins top 5, bottom
// 3: y = 100 - 10 = 90, less 5 gives 85; its bottom is at 75, so the next child starts at 72.
// Gravity moves only x, and children without a linear parameter are skipped and take no room.
void Layout::doLinearVertical()
{
    const CCSize layoutSize = getSize();
    float topBoundary = layoutSize.height;
    CCObject* obj = nullptr;
    CCARRAY_FOREACH(m_widgetChildren, obj)
    {
        Widget* child = static_cast<Widget*>(obj);
        LinearLayoutParameter* parameter =
            dynamic_cast<LinearLayoutParameter*>(child->getLayoutParameter(LAYOUT_PARAMETER_LINEAR));
        if (!parameter) {
            continue;
        }
        const CCPoint ap = child->getAnchorPoint();
        const CCSize cs = child->getSize();
        // Default gravity puts the left edge at 0, shifted right by the left margin below. Centre
        // gravity puts the child's middle at half the width: width 200, child 40 wide anchored at
        // 0 gives x = 100 - 20 = 80, spanning 80..120.
        float x = ap.x * cs.width;
        const float y = topBoundary - (1.0f - ap.y) * cs.height;
        switch (parameter->getGravity()) {
        case LINEAR_GRAVITY_CENTER_HORIZONTAL:
            x = layoutSize.width / 2.0f - (0.5f - ap.x) * cs.width;
            break;
        case LINEAR_GRAVITY_RIGHT:
            // Right gravity puts the right edge on the layout's edge: width 200, child 40 wide
            // anchored at 0.5 gives x = 200 - 20 = 180, spanning 160..200.
            x = layoutSize.width - (1.0f - ap.x) * cs.width;
            break;
        default:
            break;
        }
        const Margin& mg = parameter->getMargin();
        child->setPosition(CCPoint(x + mg.left, y - mg.top));
        // getBottomInParent is read after setPosition, so the next boundary follows the
        // margin-adjusted position.
        topBoundary = child->getBottomInParent() - mg.bottom;
    }
}

// Lines the children up from the left in m_widgetChildren order. Each child's left edge is at
// leftBoundary plus its left margin, and the next boundary is its right edge plus its right
// margin. Example: child 30 wide anchored at 0.5, left margin 4, right margin 2: x = 0 + 15 + 4 =
// 19, right edge at 34, next boundary 36. Default gravity is the top, and the top margin is
// subtracted for every gravity.
void Layout::doLinearHorizontal()
{
    const CCSize layoutSize = getSize();
    float leftBoundary = 0.0f;
    CCObject* obj = nullptr;
    CCARRAY_FOREACH(m_widgetChildren, obj)
    {
        Widget* child = static_cast<Widget*>(obj);
        LinearLayoutParameter* parameter =
            dynamic_cast<LinearLayoutParameter*>(child->getLayoutParameter(LAYOUT_PARAMETER_LINEAR));
        if (!parameter) {
            continue;
        }
        const CCPoint ap = child->getAnchorPoint();
        const CCSize cs = child->getSize();
        const float x = leftBoundary + ap.x * cs.width;
        float y = layoutSize.height - (1.0f - ap.y) * cs.height;
        switch (parameter->getGravity()) {
        case LINEAR_GRAVITY_CENTER_VERTICAL:
            // Vertical centre: layout height 100, child 20 high anchored at 0 gives y = 50 - 10 =
            // 40, spanning 40..60.
            y = layoutSize.height / 2.0f - (0.5f - ap.y) * cs.height;
            break;
        case LINEAR_GRAVITY_BOTTOM:
            // Bottom gravity: the child's bottom edge sits on 0.
            y = ap.y * cs.height;
            break;
        default:
            break;
        }
        const Margin& mg = parameter->getMargin();
        child->setPosition(CCPoint(x + mg.left, y - mg.top));
        leftBoundary = child->getRightInParent() + mg.right;
    }
}

namespace {

// Null when the widget has no relative parameter, or when what it holds under
// LAYOUT_PARAMETER_RELATIVE is another kind.
RelativeLayoutParameter* relativeParameterOf(Widget* widget)
{
    return dynamic_cast<RelativeLayoutParameter*>(widget->getLayoutParameter(LAYOUT_PARAMETER_RELATIVE));
}

// Relies on the location aligns being one consecutive range of enum values, from above-left to
// below-right.
bool isLocationAlign(int align)
{
    return align >= RELATIVE_LOCATION_ABOVE_LEFTALIGN && align <= RELATIVE_LOCATION_BELOW_RIGHTALIGN;
}

// The position of a child of size cs and anchor ap in a layout of size ls,
// aligned as the parameter says, against the sibling r (null when it has
// none or it is ignored).
CCPoint relativePosition(RelativeLayoutParameter* parameter, const CCPoint& ap, const CCSize& cs,
                         const CCSize& ls, Widget* r)
{
    const int align = parameter->getAlign();
    const Margin& m = parameter->getMargin();
    // Values outside 0..RELATIVE_LOCATION_BELOW_RIGHTALIGN put the child at the origin with no
    // margins.
    if (align > RELATIVE_LOCATION_BELOW_RIGHTALIGN || align < 0) {
        return CCPoint(0, 0);
    }
    // Without a sibling, or with one that has no relative parameter, the sibling's margin is zero
    // and its align counts as 0 in the margin rules below.
    RelativeLayoutParameter* rp = r ? relativeParameterOf(r) : nullptr;
    const Margin rm = rp ? rp->getMargin() : Margin();
    const int ra = rp ? static_cast<int>(rp->getAlign()) : 0;
    float x = 0.0f;
    float y = 0.0f;
    if (isLocationAlign(align) && !r) {
        // Nothing to be placed against: from the origin, margins as usual.
    } else {
        // Sibling edges in the layout's space; they are zero without a sibling, but only the
        // location cases read them, and those reach this point only with a sibling.
        const float rl = r ? r->getLeftInParent() : 0.0f;
        const float rr = r ? r->getRightInParent() : 0.0f;
        const float rt = r ? r->getTopInParent() : 0.0f;
        const float rb = r ? r->getBottomInParent() : 0.0f;
        const float rw = r ? r->getSize().width : 0.0f;
        const float rh = r ? r->getSize().height : 0.0f;
        switch (align) {
        // The parent aligns place the child against the layout's box alone; a sibling passed in is
        // not read. The anchor terms turn an edge into a position: top-left with anchor (0.5,
        // 0.5), child 40 by 20, in a 200 by 100 layout gives (20, 90).
        case RELATIVE_ALIGN_NONE:
        case RELATIVE_ALIGN_PARENT_TOP_LEFT:
            x = ap.x * cs.width;
            y = ls.height - (1.0f - ap.y) * cs.height;
            break;
        case RELATIVE_ALIGN_PARENT_TOP_CENTER_HORIZONTAL:
            x = ls.width / 2.0f - (0.5f - ap.x) * cs.width;
            y = ls.height - (1.0f - ap.y) * cs.height;
            break;
        case RELATIVE_ALIGN_PARENT_TOP_RIGHT:
            x = ls.width - (1.0f - ap.x) * cs.width;
            y = ls.height - (1.0f - ap.y) * cs.height;
            break;
        case RELATIVE_ALIGN_PARENT_LEFT_CENTER_VERTICAL:
            x = ap.x * cs.width;
            y = ls.height / 2.0f - (0.5f - ap.y) * cs.height;
            break;
        case RELATIVE_CENTER_IN_PARENT:
            x = ls.width / 2.0f - (0.5f - ap.x) * cs.width;
            y = ls.height / 2.0f - (0.5f - ap.y) * cs.height;
            break;
        case RELATIVE_ALIGN_PARENT_RIGHT_CENTER_VERTICAL:
            x = ls.width - (1.0f - ap.x) * cs.width;
            y = ls.height / 2.0f - (0.5f - ap.y) * cs.height;
            break;
        case RELATIVE_ALIGN_PARENT_LEFT_BOTTOM:
            x = ap.x * cs.width;
            y = ap.y * cs.height;
            break;
        case RELATIVE_ALIGN_PARENT_BOTTOM_CENTER_HORIZONTAL:
            x = ls.width / 2.0f - (0.5f - ap.x) * cs.width;
            y = ap.y * cs.height;
            break;
        case RELATIVE_ALIGN_PARENT_RIGHT_BOTTOM:
            x = ls.width - (1.0f - ap.x) * cs.width;
            y = ap.y * cs.height;
            break;
        // Location aligns put the child outside one side of the sibling, lined up with one of its
        // edges or its centre. Above-left, with sibling left 10 and top 60, child 40 by 20
        // anchored at 0.5: (30, 70).
        case RELATIVE_LOCATION_ABOVE_LEFTALIGN:
            x = rl + ap.x * cs.width;
            y = rt + ap.y * cs.height;
            break;
        case RELATIVE_LOCATION_ABOVE_CENTER:
            // Centres on the sibling: sibling from 10 and 60 wide, child 40 wide anchored at 0
            // gives x = 10 + 30 + 0 - 20 = 20, spanning 20..60 around the sibling's middle at 40.
            x = rl + rw / 2.0f + ap.x * cs.width - cs.width / 2.0f;
            y = rt + ap.y * cs.height;
            break;
        case RELATIVE_LOCATION_ABOVE_RIGHTALIGN:
            x = rr - (1.0f - ap.x) * cs.width;
            y = rt + ap.y * cs.height;
            break;
        case RELATIVE_LOCATION_LEFT_OF_TOPALIGN:
            x = rl - (1.0f - ap.x) * cs.width;
            y = rt - (1.0f - ap.y) * cs.height;
            break;
        case RELATIVE_LOCATION_LEFT_OF_CENTER:
            x = rl - (1.0f - ap.x) * cs.width;
            y = rb + rh / 2.0f + ap.y * cs.height - cs.height / 2.0f;
            break;
        case RELATIVE_LOCATION_LEFT_OF_BOTTOMALIGN:
            x = rl - (1.0f - ap.x) * cs.width;
            y = rb + ap.y * cs.height;
            break;
        case RELATIVE_LOCATION_RIGHT_OF_TOPALIGN:
            x = rr + ap.x * cs.width;
            y = rt - (1.0f - ap.y) * cs.height;
            break;
        case RELATIVE_LOCATION_RIGHT_OF_CENTER:
            x = rr + ap.x * cs.width;
            y = rb + rh / 2.0f + ap.y * cs.height - cs.height / 2.0f;
            break;
        case RELATIVE_LOCATION_RIGHT_OF_BOTTOMALIGN:
            x = rr + ap.x * cs.width;
            y = rb + ap.y * cs.height;
            break;
        case RELATIVE_LOCATION_BELOW_LEFTALIGN:
            x = rl + ap.x * cs.width;
            y = rb - (1.0f - ap.y) * cs.height;
            break;
        case RELATIVE_LOCATION_BELOW_CENTER:
            x = rl + rw / 2.0f + ap.x * cs.width - cs.width / 2.0f;
            y = rb - (1.0f - ap.y) * cs.height;
            break;
        case RELATIVE_LOCATION_BELOW_RIGHTALIGN:
            x = rr - (1.0f - ap.x) * cs.width;
            y = rb - (1.0f - ap.y) * cs.height;
            break;
        default:
            break;
        }
    }

    // The margins: the child's own, and for a place beside the sibling the
    // sibling's margin on that side unless the sibling sits against the
    // layout's edge on that side.
    switch (align) {
    case RELATIVE_ALIGN_NONE:
    case RELATIVE_ALIGN_PARENT_TOP_LEFT:
        x += m.left;
        y -= m.top;
        break;
    case RELATIVE_ALIGN_PARENT_TOP_CENTER_HORIZONTAL:
        y -= m.top;
        break;
    case RELATIVE_ALIGN_PARENT_TOP_RIGHT:
        x -= m.right;
        y -= m.top;
        break;
    case RELATIVE_ALIGN_PARENT_LEFT_CENTER_VERTICAL:
        x += m.left;
        break;
    case RELATIVE_CENTER_IN_PARENT:
        break;
    case RELATIVE_ALIGN_PARENT_RIGHT_CENTER_VERTICAL:
        x -= m.right;
        break;
    case RELATIVE_ALIGN_PARENT_LEFT_BOTTOM:
        x += m.left;
        y += m.bottom;
        break;
    case RELATIVE_ALIGN_PARENT_BOTTOM_CENTER_HORIZONTAL:
        y += m.bottom;
        break;
    case RELATIVE_ALIGN_PARENT_RIGHT_BOTTOM:
        x -= m.right;
        y += m.bottom;
        break;
    case RELATIVE_LOCATION_ABOVE_LEFTALIGN:
    case RELATIVE_LOCATION_ABOVE_CENTER:
    case RELATIVE_LOCATION_ABOVE_RIGHTALIGN:
        // Above the sibling: the child's bottom margin, plus the sibling's top margin unless the
        // sibling is pinned to the layout's top. Example: a sibling aligned
        // PARENT_LEFT_CENTER_VERTICAL with top margin 6 and a child bottom margin of 4 raise y by
        // 10; were the sibling PARENT_TOP_LEFT, by 4 only.
        y += m.bottom;
        if (ra != RELATIVE_ALIGN_NONE && ra != RELATIVE_ALIGN_PARENT_TOP_LEFT &&
            ra != RELATIVE_ALIGN_PARENT_TOP_CENTER_HORIZONTAL && ra != RELATIVE_ALIGN_PARENT_TOP_RIGHT) {
            y += rm.top;
        }
        if (align == RELATIVE_LOCATION_ABOVE_LEFTALIGN) {
            x += m.left;
        } else if (align == RELATIVE_LOCATION_ABOVE_RIGHTALIGN) {
            x -= m.right;
        }
        break;
    case RELATIVE_LOCATION_LEFT_OF_TOPALIGN:
    case RELATIVE_LOCATION_LEFT_OF_CENTER:
    case RELATIVE_LOCATION_LEFT_OF_BOTTOMALIGN:
        // Left of the sibling: the gap is the child's right margin plus the sibling's left margin,
        // the latter dropped when the sibling is pinned to the layout's left.
        x -= m.right;
        if (ra != RELATIVE_ALIGN_NONE && ra != RELATIVE_ALIGN_PARENT_TOP_LEFT &&
            ra != RELATIVE_ALIGN_PARENT_LEFT_CENTER_VERTICAL && ra != RELATIVE_ALIGN_PARENT_LEFT_BOTTOM) {
            x -= rm.left;
        }
        if (align == RELATIVE_LOCATION_LEFT_OF_TOPALIGN) {
            y -= m.top;
        } else if (align == RELATIVE_LOCATION_LEFT_OF_BOTTOMALIGN) {
            y += m.bottom;
        }
        break;
    case RELATIVE_LOCATION_RIGHT_OF_TOPALIGN:
    case RELATIVE_LOCATION_RIGHT_OF_CENTER:
    case RELATIVE_LOCATION_RIGHT_OF_BOTTOMALIGN:
        // Right of the sibling: the sibling's right margin is added unless the sibling is pinned
        // to the layout's right; a sibling aligned RELATIVE_ALIGN_NONE counts here as not pinned.
        x += m.left;
        if (ra != RELATIVE_ALIGN_PARENT_TOP_RIGHT && ra != RELATIVE_ALIGN_PARENT_RIGHT_CENTER_VERTICAL &&
            ra != RELATIVE_ALIGN_PARENT_RIGHT_BOTTOM) {
            x += rm.right;
        }
        if (align == RELATIVE_LOCATION_RIGHT_OF_TOPALIGN) {
            y -= m.top;
        } else if (align == RELATIVE_LOCATION_RIGHT_OF_BOTTOMALIGN) {
            y += m.bottom;
        }
        break;
    case RELATIVE_LOCATION_BELOW_LEFTALIGN:
    case RELATIVE_LOCATION_BELOW_CENTER:
    case RELATIVE_LOCATION_BELOW_RIGHTALIGN:
        // Below the sibling: the child's top margin plus the sibling's bottom margin, unless the
        // sibling is pinned to the layout's bottom. Example: y 40 with top margin 4 and a free
        // sibling's bottom margin 2 gives 34.
        y -= m.top;
        if (ra != RELATIVE_ALIGN_PARENT_LEFT_BOTTOM && ra != RELATIVE_ALIGN_PARENT_BOTTOM_CENTER_HORIZONTAL &&
            ra != RELATIVE_ALIGN_PARENT_RIGHT_BOTTOM) {
            y -= rm.bottom;
        }
        if (align == RELATIVE_LOCATION_BELOW_LEFTALIGN) {
            x += m.left;
        } else if (align == RELATIVE_LOCATION_BELOW_RIGHTALIGN) {
            x -= m.right;
        }
        break;
    default:
        break;
    }
    return CCPoint(x, y);
}

} // namespace

// Places relatively laid-out children in passes. Every parameter is first marked unplaced; each
// pass then places the children whose sibling is already placed, absent or not relative. Example:
// A placed relative to B, and B relative to the layout, listed A then B: pass one places B only,
// and pass two places A. Children without a relative parameter are neither counted nor moved.
void Layout::doRelative()
{
    const CCSize layoutSize = getSize();
    const unsigned int length = m_widgetChildren->count();
    unsigned int unplaced = 0;
    for (unsigned int i = 0; i < length; ++i) {
        if (RelativeLayoutParameter* parameter =
                relativeParameterOf(static_cast<Widget*>(m_widgetChildren->objectAtIndex(i)))) {
            parameter->setPlaced(false);
            // unplaced counts only children that carry a relative parameter; the loop below ends
            // when it reaches 0.
            ++unplaced;
        }
    }

    // One pass over the children that are still waiting. With breakCycle,
    // the first child that waits for an unplaced sibling is placed as if
    // that sibling were missing.
    auto pass = [&](bool breakCycle) {
        unsigned int placed = 0;
        for (unsigned int i = 0; i < length; ++i) {
            Widget* child = static_cast<Widget*>(m_widgetChildren->objectAtIndex(i));
            RelativeLayoutParameter* parameter = relativeParameterOf(child);
            if (!parameter || parameter->isPlaced()) {
                continue;
            }
            Widget* relative = nullptr;
            const char* relativeName = parameter->getRelativeToWidgetName();
            // An empty name means no sibling; the name is looked up from this layout.
            if (relativeName[0] != '\0') {
                relative = UIHelper::seekWidgetByRelativeName(this, relativeName);
            }
            // Only location aligns depend on the sibling's position. A parent align is placed at
            // once even if its named sibling is waiting, and a sibling without a relative
            // parameter counts as ready.
            if (relative && isLocationAlign(parameter->getAlign())) {
                RelativeLayoutParameter* relativeParameter = relativeParameterOf(relative);
                if (relativeParameter && !relativeParameter->isPlaced()) {
                    if (!breakCycle) {
                        continue;
                    }
                    // Only one child per breaking pass is cut loose; later ones in the same pass
                    // may then find their sibling placed.
                    breakCycle = false;
                    relative = nullptr;
                }
            }
            // Children placed earlier in this same pass already have their new position, so a
            // child whose sibling is listed before it resolves within one pass.
            child->setPosition(relativePosition(parameter, child->getAnchorPoint(), child->getSize(), layoutSize,
                                                relative));
            parameter->setPlaced(true);
            ++placed;
        }
        return placed;
    };

    // Each round places at least one child. A plain pass that places none means every waiting
    // child waits on another waiting one, and the breaking pass then places the first of them, so
    // the loop ends.
    while (unplaced > 0) {
        unsigned int placed = pass(false);
        if (placed == 0) {
            // The waiting children refer to one another (or to themselves)
            // in a cycle: no pass would ever place them. Said once per
            // layout: the same children are placed again on every resize.
            if (!m_bRelativeCycleLogged) {
                CCLog("Layout \"%s\": %u children are placed relative to one another in a cycle; the first of "
                      "them is placed as if its relative widget were missing. Make the relative names form a "
                      "chain that ends at the layout.",
                      getName(), unplaced);
                m_bRelativeCycleLogged = true;
            }
            placed = pass(true);
        }
        unplaced -= placed;
    }
}

// ---- Background colour -------------------------------------------------------

void Layout::setBackGroundColorType(LayoutBackGroundColorType type)
{
    // Same type: nothing is rebuilt, and the current render keeps its settings.
    if (m_colorType == type) {
        return;
    }
    // Removes the render kept for the old type; from NONE both renders are removed. Renders are
    // rebuilt from the stored colour, opacity and vector, so settings made while the type was
    // different still take effect.
    switch (m_colorType) {
    case LAYOUT_COLOR_NONE:
        if (m_pColorRender) {
            CCNodeRGBA::removeChild(m_pColorRender, true);
            m_pColorRender = nullptr;
        }
        if (m_pGradientRender) {
            CCNodeRGBA::removeChild(m_pGradientRender, true);
            m_pGradientRender = nullptr;
        }
        break;
    case LAYOUT_COLOR_SOLID:
        if (m_pColorRender) {
            CCNodeRGBA::removeChild(m_pColorRender, true);
            m_pColorRender = nullptr;
        }
        break;
    case LAYOUT_COLOR_GRADIENT:
        if (m_pGradientRender) {
            CCNodeRGBA::removeChild(m_pGradientRender, true);
            m_pGradientRender = nullptr;
        }
        break;
    default:
        break;
    }
    m_colorType = type;
    switch (m_colorType) {
    case LAYOUT_COLOR_SOLID:
        m_pColorRender = CCLayerColor::create();
        if (m_pColorRender) {
            m_pColorRender->setContentSize(m_size);
            m_pColorRender->setOpacity(static_cast<GLubyte>(m_nCOpacity));
            m_pColorRender->setColor(m_cColor);
            // Added through CCNodeRGBA::addChild, skipping Layout's and Widget's addChild. It goes
            // at z -2, so it lies under the background image at -1, with tag -1.
            CCNodeRGBA::addChild(m_pColorRender, -2, -1);
        }
        break;
    case LAYOUT_COLOR_GRADIENT:
        m_pGradientRender = CCLayerGradient::create();
        if (m_pGradientRender) {
            m_pGradientRender->setContentSize(m_size);
            m_pGradientRender->setOpacity(static_cast<GLubyte>(m_nCOpacity));
            m_pGradientRender->setStartColor(m_gStartColor);
            m_pGradientRender->setEndColor(m_gEndColor);
            m_pGradientRender->setVector(m_AlongVector);
            CCNodeRGBA::addChild(m_pGradientRender, -2, -1);
        }
        break;
    default:
        break;
    }
}

void Layout::setBackGroundColor(const ccColor3B& color)
{
    // Stored even without a solid render, for when the type becomes solid.
    m_cColor = color;
    if (m_pColorRender) {
        m_pColorRender->setColor(color);
    }
}

void Layout::setBackGroundColor(const ccColor3B& startColor, const ccColor3B& endColor)
{
    // Kept for a later switch to the gradient type; only the gradient render takes them.
    m_gStartColor = startColor;
    m_gEndColor = endColor;
    if (m_pGradientRender) {
        m_pGradientRender->setStartColor(startColor);
        m_pGradientRender->setEndColor(endColor);
    }
}

void Layout::setBackGroundColorOpacity(int opacity)
{
    // Stored as an int and cast to GLubyte when applied, so it is meant to be in 0..255. It is
    // applied only to the render of the current type; the other render picks it up when created.
    m_nCOpacity = opacity;
    switch (m_colorType) {
    case LAYOUT_COLOR_SOLID:
        if (m_pColorRender) {
            m_pColorRender->setOpacity(static_cast<GLubyte>(opacity));
        }
        break;
    case LAYOUT_COLOR_GRADIENT:
        if (m_pGradientRender) {
            m_pGradientRender->setOpacity(static_cast<GLubyte>(opacity));
        }
        break;
    default:
        break;
    }
}

void Layout::setBackGroundColorVector(const CCPoint& vector)
{
    // The direction handed to CCLayerGradient::setVector, now and whenever a gradient render is
    // built.
    m_AlongVector = vector;
    if (m_pGradientRender) {
        m_pGradientRender->setVector(vector);
    }
}

// ---- Background image --------------------------------------------------------

void Layout::addBackGroundImage()
{
    // Makes an empty sprite of the kind the scale-9 flag asks for. The other image methods
    // static_cast m_pBackGroundImage according to that flag, so the two must agree. The sprite
    // sits at z -1, above the colour render, centred on the layout.
    if (m_bBackGroundScale9Enabled) {
        CCScale9Sprite* sprite = CCScale9Sprite::create();
        sprite->setPreferredSize(m_size);
        m_pBackGroundImage = sprite;
    } else {
        m_pBackGroundImage = CCSprite::create();
    }
    if (!m_pBackGroundImage) {
        return;
    }
    CCNodeRGBA::addChild(m_pBackGroundImage, -1, -1);
    m_pBackGroundImage->setPosition(CCPoint(m_size.width / 2.0f, m_size.height / 2.0f));
}

void Layout::setBackGroundImage(const char* fileName, TextureResType texType)
{
    // Null or empty names are ignored and leave the current image as it is.
    if (!fileName || fileName[0] == '\0') {
        return;
    }
    // The sprite is created on first use, then re-initialised in place for each new file.
    if (!m_pBackGroundImage) {
        addBackGroundImage();
        if (!m_pBackGroundImage) {
            return;
        }
    }
    bool loaded = false;
    if (m_bBackGroundScale9Enabled) {
        CCScale9Sprite* sprite = static_cast<CCScale9Sprite*>(m_pBackGroundImage);
        loaded = texType == UI_TEX_TYPE_PLIST ? sprite->initWithSpriteFrameName(fileName)
                                              : sprite->initWithFile(fileName);
        // The preferred size is set again after the init, so the nine-slice sprite covers the
        // layout.
        sprite->setPreferredSize(m_size);
    } else {
        CCSprite* sprite = static_cast<CCSprite*>(m_pBackGroundImage);
        loaded = texType == UI_TEX_TYPE_PLIST ? sprite->initWithSpriteFrameName(fileName)
                                              : sprite->initWithFile(fileName);
    }
    // On failure, the stored name and texture type stay those of the last image that loaded.
    if (!loaded) {
        CCLog("Layout \"%s\": background image \"%s\" (%s) could not be loaded; check the name and that the %s",
              getName(), fileName, texType == UI_TEX_TYPE_PLIST ? "sprite frame" : "file",
              texType == UI_TEX_TYPE_PLIST ? "sheet holding it was loaded" : "file is on the search paths");
        return;
    }
    m_strBackGroundImageFileName = fileName;
    m_eBGImageTexType = texType;
    // The image takes the layout's own colour and opacity, for sprites that accept them.
    if (CCRGBAProtocol* rgba = dynamic_cast<CCRGBAProtocol*>(m_pBackGroundImage)) {
        rgba->setColor(getColor());
        rgba->setOpacity(getOpacity());
    }
    m_backGroundImageTextureSize = m_pBackGroundImage->getContentSize();
    m_pBackGroundImage->setPosition(CCPoint(m_size.width / 2.0f, m_size.height / 2.0f));
}

void Layout::setBackGroundImageScale9Enabled(bool enabled)
{
    // Switching kinds throws the sprite away and builds one of the new kind, then reloads the
    // stored file and cap insets into it; a CCSprite and a CCScale9Sprite cannot stand in for each
    // other.
    if (m_bBackGroundScale9Enabled == enabled) {
        return;
    }
    if (m_pBackGroundImage) {
        CCNodeRGBA::removeChild(m_pBackGroundImage, true);
        m_pBackGroundImage = nullptr;
    }
    m_bBackGroundScale9Enabled = enabled;
    addBackGroundImage();
    if (!m_strBackGroundImageFileName.empty()) {
        // Copied first, because setBackGroundImage writes m_strBackGroundImageFileName; this way
        // it is not handed a pointer into that same string.
        const std::string name = m_strBackGroundImageFileName;
        setBackGroundImage(name.c_str(), m_eBGImageTexType);
    }
    setBackGroundImageCapInsets(m_backGroundImageCapInsets);
}

void Layout::setBackGroundImageCapInsets(const CCRect& capInsets)
{
    // Stored even for a plain sprite, so the insets apply once scale-9 is switched on.
    m_backGroundImageCapInsets = capInsets;
    if (m_bBackGroundScale9Enabled && m_pBackGroundImage) {
        static_cast<CCScale9Sprite*>(m_pBackGroundImage)->setCapInsets(capInsets);
    }
}

void Layout::removeBackGroundImage()
{
    if (!m_pBackGroundImage) {
        return;
    }
    // Also clears the stored name, so a later scale-9 switch builds an empty sprite and does not
    // bring the image back.
    CCNodeRGBA::removeChild(m_pBackGroundImage, true);
    m_pBackGroundImage = nullptr;
    m_strBackGroundImageFileName = "";
    m_backGroundImageTextureSize = CCSize(0, 0);
}

// ---- Size --------------------------------------------------------------------

void Layout::onSizeChanged()
{
    // Keeps every size-bound part in step: the stencil rectangle, the placement (marked dirty and
    // redone on the next sort), the centred background image and its nine-slice size, and both
    // colour renders.
    Widget::onSizeChanged();
    setStencilClippingSize(m_size);
    m_bDoLayoutDirty = true;
    if (m_pBackGroundImage) {
        m_pBackGroundImage->setPosition(CCPoint(m_size.width / 2.0f, m_size.height / 2.0f));
        if (m_bBackGroundScale9Enabled) {
            static_cast<CCScale9Sprite*>(m_pBackGroundImage)->setPreferredSize(m_size);
        }
    }
    if (m_pColorRender) {
        m_pColorRender->setContentSize(m_size);
    }
    if (m_pGradientRender) {
        m_pGradientRender->setContentSize(m_size);
    }
}

// ---- Clipping ----------------------------------------------------------------

void Layout::setClippingEnabled(bool enabled)
{
    if (enabled == m_bClippingEnabled) {
        return;
    }
    m_bClippingEnabled = enabled;
    // Only the stencil type keeps state; for the scissor type, the flag alone switches clipping on
    // and off.
    if (m_eClippingType != LAYOUT_CLIPPING_STENCIL) {
        return;
    }
    if (enabled) {
        // Reads the stencil depth of the current GL surface into the value shared by all layouts,
        // so a GL context must be current. With fewer than 1 bit, stencil clipping draws
        // unclipped.
        CC_GL(GetIntegerv)(GL_STENCIL_BITS, &s_stencilBits);
        m_pClippingStencil = CCDrawNode::create();
        if (!m_pClippingStencil) {
            return;
        }
        // The stencil node is not a child, so it does not get the scene's onEnter and onExit. They
        // are forwarded here and in onEnter and onExit, keeping the node in step with the layout's
        // running state.
        if (m_bRunning) {
            m_pClippingStencil->onEnter();
        }
        m_pClippingStencil->retain();
        setStencilClippingSize(m_size);
    } else if (m_pClippingStencil) {
        if (m_bRunning) {
            m_pClippingStencil->onExit();
        }
        m_pClippingStencil->release();
        m_pClippingStencil = nullptr;
    }
}

void Layout::setClippingType(LayoutClippingType type)
{
    if (type == m_eClippingType) {
        return;
    }
    // Clipping is switched off under the old type, which drops any stencil node, then back on
    // under the new one, which builds a node if the new type is stencil.
    const bool clipping = m_bClippingEnabled;
    setClippingEnabled(false);
    m_eClippingType = type;
    setClippingEnabled(clipping);
}

void Layout::setStencilClippingSize(const CCSize& size)
{
    // Redraws the stencil as one filled rectangle from (0, 0) to size in the layout's space; its
    // colour never shows, and only the area it covers sets the stencil bit.
    if (!m_bClippingEnabled || m_eClippingType != LAYOUT_CLIPPING_STENCIL || !m_pClippingStencil) {
        return;
    }
    CCPoint rect[4];
    rect[0] = CCPoint(0, 0);
    rect[1] = CCPoint(size.width, 0);
    rect[2] = CCPoint(size.width, size.height);
    rect[3] = CCPoint(0, size.height);
    const ccColor4F green = {0, 1, 0, 1};
    m_pClippingStencil->clear();
    m_pClippingStencil->drawPolygon(rect, 4, green, 0, green);
}

// Gives the layout's box in world space, cut to the box of its nearest clipping ancestor, and as a
// side effect decides whether this layout owns the scissor test. Scale is the length of each
// transformed unit axis, so rotation does not change it: a = 2, b = 0 gives scaleX 2, and a width
// of 100 becomes 200.
const CCRect& Layout::getClippingRect()
{
    // This layout owns the scissor test unless the walk below finds a scissor-clipping ancestor.
    m_bHandleScissor = true;
    const CCAffineTransform t = nodeToWorldTransform();
    const CCPoint worldPos = CCPointApplyAffineTransform(CCPoint(0, 0), t);
    const float scaleX = std::sqrt(t.a * t.a + t.b * t.b);
    const float scaleY = std::sqrt(t.c * t.c + t.d * t.d);
    const float width = m_size.width * scaleX;
    const float height = m_size.height * scaleY;
    const CCPoint& anchor = getAnchorPoint();

    // The nearest clipping ancestor; a scissor-clipping one above owns the
    // GL scissor test. Plain widgets and nodes between layouts are passed
    // through, so that a clipping layout anywhere above is found.
    m_pClippingParent = nullptr;
    for (CCNode* parent = getParent(); parent; parent = parent->getParent()) {
        Layout* layout = dynamic_cast<Layout*>(parent);
        if (!layout || !layout->isClippingEnabled()) {
            continue;
        }
        if (!m_pClippingParent) {
            m_pClippingParent = layout;
        }
        if (layout->getClippingType() == LAYOUT_CLIPPING_SCISSOR) {
            m_bHandleScissor = false;
            break;
        }
    }

    float x = worldPos.x - width * anchor.x;
    float y = worldPos.y - height * anchor.y;
    float w = width;
    float h = height;
    if (m_pClippingParent) {
        // Within the ancestor's rectangle.
        const CCRect parentRect = m_pClippingParent->getClippingRect();
        // Intersection: own box (10, 10, 100, 100) with parent (0, 0, 50, 200) gives right 50 and
        // top 110, so (10, 10, 40, 100). Boxes that do not overlap give width or height 0.
        const float right = std::min(x + w, parentRect.origin.x + parentRect.size.width);
        const float top = std::min(y + h, parentRect.origin.y + parentRect.size.height);
        x = std::max(x, parentRect.origin.x);
        y = std::max(y, parentRect.origin.y);
        w = std::max(0.0f, right - x);
        h = std::max(0.0f, top - y);
    }
    m_clippingRect = CCRect(x, y, w, h);
    return m_clippingRect;
}

void Layout::visit()
{
    // A layout that is not enabled is not drawn at all, children included.
    if (!m_bEnabled) {
        return;
    }
    // Unclipped layouts draw as plain nodes; both clipping paths below wrap the same
    // CCNodeRGBA::visit.
    if (!m_bClippingEnabled) {
        CCNodeRGBA::visit();
        return;
    }
    switch (m_eClippingType) {
    case LAYOUT_CLIPPING_STENCIL:
        stencilClippingVisit();
        break;
    case LAYOUT_CLIPPING_SCISSOR:
        scissorClippingVisit();
        break;
    default:
        CCNodeRGBA::visit();
        break;
    }
}

// Gives each nested stencil layout one stencil bit: s_layer counts the depth, and bit n belongs to
// depth n. Children are drawn only where bits 0..n are all set, which is the overlap of every
// enclosing stencil shape; depth 2 uses mask 4 and tests the low three bits against 7. The stencil
// state it changes is saved first and restored at the end, and s_layer is stepped back, so
// siblings see the state the parent left.
void Layout::stencilClippingVisit()
{
    if (!m_bVisible) {
        return;
    }
    // With no usable stencil node, or a surface without stencil bits, the children are drawn
    // without clipping.
    if (!m_pClippingStencil || !m_pClippingStencil->isVisible() || s_stencilBits < 1) {
        CCNodeRGBA::visit();
        return;
    }
    const GLint layer = s_layer + 1;
    if (layer >= s_stencilBits) {
        // Every bit is taken by the enclosing layouts: drawn without a
        // clip of its own.
        CCNodeRGBA::visit();
        return;
    }
    s_layer = layer;
    const GLint mask = 1 << layer;
    const GLint maskLessThan = mask - 1;
    const GLint equalOrLessThan = mask | maskLessThan;

    const GLboolean currentStencilEnabled = CC_GL(IsEnabled)(GL_STENCIL_TEST);
    GLint currentWriteMask = ~0;
    GLint currentFunc = GL_ALWAYS;
    GLint currentRef = 0;
    GLint currentValueMask = ~0;
    GLint currentFail = GL_KEEP;
    GLint currentPassDepthFail = GL_KEEP;
    GLint currentPassDepthPass = GL_KEEP;
    GLboolean currentDepthWriteMask = GL_TRUE;
    CC_GL(GetIntegerv)(GL_STENCIL_WRITEMASK, &currentWriteMask);
    CC_GL(GetIntegerv)(GL_STENCIL_FUNC, &currentFunc);
    CC_GL(GetIntegerv)(GL_STENCIL_REF, &currentRef);
    CC_GL(GetIntegerv)(GL_STENCIL_VALUE_MASK, &currentValueMask);
    CC_GL(GetIntegerv)(GL_STENCIL_FAIL, &currentFail);
    CC_GL(GetIntegerv)(GL_STENCIL_PASS_DEPTH_FAIL, &currentPassDepthFail);
    CC_GL(GetIntegerv)(GL_STENCIL_PASS_DEPTH_PASS, &currentPassDepthPass);
    CC_GL(GetBooleanv)(GL_DEPTH_WRITEMASK, &currentDepthWriteMask);

    // Writes go only to this layer's bit, and depth writes are off, so the stencil shape leaves
    // the depth buffer alone.
    CC_GL(Enable)(GL_STENCIL_TEST);
    CC_GL(StencilMask)(static_cast<GLuint>(mask));
    CC_GL(DepthMask)(GL_FALSE);

    // Clear this layer's bit over the whole surface (the write mask keeps
    // the enclosing layouts' bits): a clear, not a surface of fragments.
    GLint currentClearValue = 0;
    CC_GL(GetIntegerv)(GL_STENCIL_CLEAR_VALUE, &currentClearValue);
    CC_GL(ClearStencil)(0);
    CC_GL(Clear)(GL_STENCIL_BUFFER_BIT);
    CC_GL(ClearStencil)(currentClearValue);

    // Set it where the stencil shape covers, in this layout's space.
    CC_GL(StencilFunc)(GL_NEVER, mask, static_cast<GLuint>(mask));
    CC_GL(StencilOp)(GL_REPLACE, GL_KEEP, GL_KEEP);
    // Drawn under this layout's transform, so the rectangle from setStencilClippingSize lands on
    // the layout's box.
    kmGLPushMatrix();
    transform();
    m_pClippingStencil->visit();
    kmGLPopMatrix();

    // Draw where this bit and every enclosing layout's bit are set.
    CC_GL(DepthMask)(currentDepthWriteMask);
    // Equality under the mask of bits 0..layer passes only where this bit and every lower one are
    // 1; GL_KEEP leaves the bits for nested layouts to build on.
    CC_GL(StencilFunc)(GL_EQUAL, equalOrLessThan, static_cast<GLuint>(equalOrLessThan));
    CC_GL(StencilOp)(GL_KEEP, GL_KEEP, GL_KEEP);
    {
        // What lies outside the stencil's box shows nowhere: not drawn.
        const CCRect stencilBox(0, 0, m_size.width, m_size.height);
        CCCullingClip clip(CCRectApplyAffineTransform(stencilBox, nodeToWorldTransform()));
        CCNodeRGBA::visit();
    }

    // Restores the caller's stencil setup; the test is turned off again only if it was off before
    // this layout.
    CC_GL(StencilFunc)(static_cast<GLenum>(currentFunc), currentRef, static_cast<GLuint>(currentValueMask));
    CC_GL(StencilOp)(static_cast<GLenum>(currentFail), static_cast<GLenum>(currentPassDepthFail),
                     static_cast<GLenum>(currentPassDepthPass));
    CC_GL(StencilMask)(static_cast<GLuint>(currentWriteMask));
    if (!currentStencilEnabled) {
        CC_GL(Disable)(GL_STENCIL_TEST);
    }
    s_layer--;
}

void Layout::scissorClippingVisit()
{
    // Must come first: it sets m_bHandleScissor, which picks the branch below.
    const CCRect clippingRect = getClippingRect();
    // An enclosing scissor layout keeps the test on; its box comes back
    // after this subtree so that its later children are clipped by it and
    // not by this layout's box.
    GLint outerBox[4] = {0, 0, 0, 0};
    // With no enclosing scissor layout, this one switches the test on and off around its subtree.
    if (m_bHandleScissor) {
        CC_GL(Enable)(GL_SCISSOR_TEST);
    } else {
        CC_GL(GetIntegerv)(GL_SCISSOR_BOX, outerBox);
    }
    // The box is already the intersection with the ancestors' boxes, so nested scissors narrow it.
    CCEGLView::sharedOpenGLView()->setScissorInPoints(clippingRect.origin.x, clippingRect.origin.y,
                                                      clippingRect.size.width, clippingRect.size.height);
    {
        // What lies outside the box shows nowhere: not drawn.
        CCCullingClip clip(clippingRect);
        CCNodeRGBA::visit();
    }
    if (m_bHandleScissor) {
        CC_GL(Disable)(GL_SCISSOR_TEST);
    } else {
        CC_GL(Scissor)(outerBox[0], outerBox[1], outerBox[2], outerBox[3]);
    }
}

// ---- Life cycle ----------------------------------------------------------------

void Layout::onEnter()
{
    Widget::onEnter();
    // Forwarded to the stencil node, which is not in the child list.
    if (m_pClippingStencil) {
        m_pClippingStencil->onEnter();
    }
}

void Layout::onExit()
{
    Widget::onExit();
    // Mirrors onEnter, so the stencil node leaves the running state with the layout.
    if (m_pClippingStencil) {
        m_pClippingStencil->onExit();
    }
}

// ---- Cloning -------------------------------------------------------------------

Widget* Layout::createCloneInstance()
{
    // The clone starts as an empty, initialised Layout; copySpecialProperties then fills it.
    return Layout::create();
}

void Layout::copyClonedWidgetChildren(Widget* model)
{
    Widget::copyClonedWidgetChildren(model);
}

void Layout::copySpecialProperties(Widget* widget)
{
    // Copies the layout settings from a Layout model; any other widget is ignored. Scale-9 comes
    // before the image so the image loads into the right sprite kind, and an empty name leaves the
    // clone without an image. Clipping is turned on before the type is set, since setClippingType
    // re-enables it under the new type with the flag just copied.
    Layout* layout = dynamic_cast<Layout*>(widget);
    if (!layout) {
        return;
    }
    setBackGroundImageScale9Enabled(layout->m_bBackGroundScale9Enabled);
    setBackGroundImage(layout->m_strBackGroundImageFileName.c_str(), layout->m_eBGImageTexType);
    setBackGroundImageCapInsets(layout->m_backGroundImageCapInsets);
    setBackGroundColorType(layout->m_colorType);
    setBackGroundColor(layout->m_cColor);
    setBackGroundColor(layout->m_gStartColor, layout->m_gEndColor);
    setBackGroundColorOpacity(layout->m_nCOpacity);
    setBackGroundColorVector(layout->m_AlongVector);
    setLayoutType(layout->m_eLayoutType);
    setClippingEnabled(layout->m_bClippingEnabled);
    setClippingType(layout->m_eClippingType);
    // A CCString user object is copied into a new string, not shared; other user objects are not
    // copied here.
    if (CCString* text = dynamic_cast<CCString*>(layout->getUserObject())) {
        setUserObject(CCString::create(text->getCString()));
    }
}

} // namespace gui
} // namespace engine
