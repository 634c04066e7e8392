/*
 * Converts between window pixels and design points for the viewport, the scissor box and touches,
 * and follows touches across events. setFrameSize records the window size, and
 * setDesignResolutionSize then derives the two scales and a centred viewport from the policy. The
 * touch handlers give each platform touch id a small engine id, marked in a bit mask. They keep
 * one CCTouch per engine id in a table and hand sets of touches to the delegate. Begin takes ids,
 * move updates them, and end or cancel gives them back. The touch state is shared by every view in
 * the process.
 */
#include "engine/platform/CCEGLViewProtocol.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/base/CCDictionary.h"
#include "engine/base/CCInteger.h"
#include "engine/base/CCSet.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/CCGL.h"
#include "engine/touch_dispatcher/CCTouch.h"
#include "engine/touch_dispatcher/CCTouchDispatcher.h"

namespace engine {

namespace {

// Told the new design size after each accepted setDesignResolutionSize call.
CCDesignResolutionListener s_designResolutionListener = nullptr;

// Touch bookkeeping for the whole process: which engine ids are taken, the
// touch of each (the table holds one reference), and the engine id of each
// platform id.
unsigned int s_indexBitsUsed = 0;
CCTouch* s_pTouches[CCEGLViewProtocol::kMaxTouches] = {};
CCDictionary* s_pTouchIdDict = nullptr;

CCDictionary* touchIdDict()
{
    if (!s_pTouchIdDict) {
        s_pTouchIdDict = new CCDictionary();
    }
    return s_pTouchIdDict;
}

// Takes the lowest free engine id; -1 when all are taken.
int takeUnusedIndex()
{
    // Scans the bits from the lowest. With ids 0 and 1 taken (mask 0b11), it returns 2 and the
    // mask becomes 0b111.
    for (int i = 0; i < CCEGLViewProtocol::kMaxTouches; ++i) {
        if (!(s_indexBitsUsed & (1u << i))) {
            s_indexBitsUsed |= 1u << i;
            return i;
        }
    }
    return -1;
}

void releaseIndex(int index)
{
    s_indexBitsUsed &= ~(1u << index);
}

// The engine id of a platform id, or -1 when the id is not followed.
int indexOfId(int id)
{
    // Keys are platform ids widened to intptr_t; values are the engine ids boxed as CCInteger.
    const CCInteger* index = static_cast<CCInteger*>(touchIdDict()->objectForKey(static_cast<intptr_t>(id)));
    return index ? index->getValue() : -1;
}

} // namespace

void CCEGLViewProtocol::setDesignResolutionListener(CCDesignResolutionListener listener)
{
    s_designResolutionListener = listener;
}

CCEGLViewProtocol::CCEGLViewProtocol()
    : m_pDelegate(nullptr),
      m_fScaleX(1.0f),
      m_fScaleY(1.0f),
      m_eResolutionPolicy(kResolutionUnKnown)
{
    std::memset(m_szViewName, 0, sizeof(m_szViewName));
}

CCEGLViewProtocol::~CCEGLViewProtocol()
{
}

void CCEGLViewProtocol::setDesignResolutionSize(float width, float height, ResolutionPolicy resolutionPolicy)
{
    // The negated form also rejects NaN. Only a size with no zero side is logged, so 0 x 0 is
    // dropped silently while -5 x 300 is logged.
    if (!(width > 0.0f) || !(height > 0.0f)) {
        if (width != 0.0f && height != 0.0f) {
            CCLog("CCEGLView::setDesignResolutionSize: design size %gx%g ignored (both sides must be positive)",
                  width, height);
        }
        return;
    }

    m_obDesignResolutionSize.setSize(width, height);
    // Example: frame 1024x768 with design 480x320 gives scaleX 2.133 and scaleY 2.4. NoBorder
    // takes 2.4 and fills the frame, cutting off the sides. ShowAll takes 2.133 and leaves bands
    // above and below.
    m_fScaleX = m_obScreenSize.width / m_obDesignResolutionSize.width;
    m_fScaleY = m_obScreenSize.height / m_obDesignResolutionSize.height;

    switch (resolutionPolicy) {
    case kResolutionNoBorder:
        m_fScaleX = m_fScaleY = std::max(m_fScaleX, m_fScaleY);
        break;
    case kResolutionShowAll:
        m_fScaleX = m_fScaleY = std::min(m_fScaleX, m_fScaleY);
        break;
    case kResolutionFixedHeight:
        m_fScaleX = m_fScaleY;
        // Guards the division when the frame height is 0, as with no window. With scale 2.4 and
        // width 1024, the design width becomes ceil(426.67) = 427.
        if (m_fScaleY > 0.0f) {
            m_obDesignResolutionSize.width = std::ceil(m_obScreenSize.width / m_fScaleY);
        }
        break;
    case kResolutionFixedWidth:
        m_fScaleY = m_fScaleX;
        if (m_fScaleX > 0.0f) {
            m_obDesignResolutionSize.height = std::ceil(m_obScreenSize.height / m_fScaleX);
        }
        break;
    default:
        break;
    }

    // The viewport is centred. For ShowAll in the example it is 1024 x 682.67 at y = 42.67. Under
    // NoBorder it overflows, so its origin goes negative.
    const float viewPortW = m_obDesignResolutionSize.width * m_fScaleX;
    const float viewPortH = m_obDesignResolutionSize.height * m_fScaleY;
    m_obViewPortRect.setRect((m_obScreenSize.width - viewPortW) / 2, (m_obScreenSize.height - viewPortH) / 2,
                             viewPortW, viewPortH);

    // Stored only once a size is accepted; getVisibleSize and getVisibleOrigin depend on it.
    m_eResolutionPolicy = resolutionPolicy;

    if (s_designResolutionListener) {
        s_designResolutionListener(m_obDesignResolutionSize);
    }
}

const CCSize& CCEGLViewProtocol::getDesignResolutionSize() const
{
    return m_obDesignResolutionSize;
}

const CCSize& CCEGLViewProtocol::getFrameSize() const
{
    return m_obScreenSize;
}

void CCEGLViewProtocol::setFrameSize(float width, float height)
{
    // Resets the design size to the frame but leaves the scales and viewport as they were until
    // the next setDesignResolutionSize.
    m_obDesignResolutionSize = m_obScreenSize = CCSize(width, height);
}

CCSize CCEGLViewProtocol::getVisibleSize() const
{
    // Under NoBorder only part of the design area shows. In the example, 1024 / 2.4 = 426.67 of
    // the 480 points are visible, and the origin is (480 - 426.67) / 2 = 26.67.
    if (m_eResolutionPolicy == kResolutionNoBorder && m_fScaleX > 0.0f && m_fScaleY > 0.0f) {
        return CCSize(m_obScreenSize.width / m_fScaleX, m_obScreenSize.height / m_fScaleY);
    }
    return m_obDesignResolutionSize;
}

CCPoint CCEGLViewProtocol::getVisibleOrigin() const
{
    if (m_eResolutionPolicy == kResolutionNoBorder && m_fScaleX > 0.0f && m_fScaleY > 0.0f) {
        const CCSize visible = getVisibleSize();
        return CCPoint((m_obDesignResolutionSize.width - visible.width) / 2,
                       (m_obDesignResolutionSize.height - visible.height) / 2);
    }
    return CCPoint(0.0f, 0.0f);
}

void CCEGLViewProtocol::setTouchDelegate(EGLTouchDelegate* pDelegate)
{
    m_pDelegate = pDelegate;
}

void CCEGLViewProtocol::setViewPortInPoints(float x, float y, float w, float h)
{
    // Points become pixels by scaling and adding the viewport origin; the casts truncate
    // fractions.
    CC_GL(Viewport)(static_cast<GLint>(x * m_fScaleX + m_obViewPortRect.origin.x),
                    static_cast<GLint>(y * m_fScaleY + m_obViewPortRect.origin.y),
                    static_cast<GLsizei>(w * m_fScaleX), static_cast<GLsizei>(h * m_fScaleY));
}

void CCEGLViewProtocol::setScissorInPoints(float x, float y, float w, float h)
{
    CC_GL(Scissor)(static_cast<GLint>(x * m_fScaleX + m_obViewPortRect.origin.x),
                   static_cast<GLint>(y * m_fScaleY + m_obViewPortRect.origin.y),
                   static_cast<GLsizei>(w * m_fScaleX), static_cast<GLsizei>(h * m_fScaleY));
}

bool CCEGLViewProtocol::isScissorEnabled()
{
    return CC_GL(IsEnabled)(GL_SCISSOR_TEST) != GL_FALSE;
}

CCRect CCEGLViewProtocol::getScissorRect()
{
    GLfloat params[4] = {0, 0, 0, 0};
    CC_GL(GetFloatv)(GL_SCISSOR_BOX, params);
    // Inverts the mapping of setScissorInPoints; a zero scale gives an empty rectangle instead of
    // a division by zero.
    if (m_fScaleX == 0.0f || m_fScaleY == 0.0f) {
        return CCRect();
    }
    const float x = (params[0] - m_obViewPortRect.origin.x) / m_fScaleX;
    const float y = (params[1] - m_obViewPortRect.origin.y) / m_fScaleY;
    const float w = params[2] / m_fScaleX;
    const float h = params[3] / m_fScaleY;
    return CCRect(x, y, w, h);
}

void CCEGLViewProtocol::handleTouchesBegin(int num, const int ids[], const float xs[], const float ys[])
{
    CCSet set;
    for (int i = 0; i < num; ++i) {
        const int id = ids[i];
        // A second begin for an id that is already down is ignored.
        if (indexOfId(id) != -1) {
            continue; // already down
        }
        const int index = takeUnusedIndex();
        // A finger dropped here gets no entry in the dictionary. Its later moves and ends
        // therefore find -1 and are skipped too.
        if (index == -1) {
            continue; // every engine id is taken: this finger is not followed
        }
        // The table keeps the reference that new gives. Window coordinates are converted to design
        // points with the same mapping as the viewport.
        CCTouch* touch = s_pTouches[index] = new CCTouch();
        touch->setTouchInfo(index, (xs[i] - m_obViewPortRect.origin.x) / m_fScaleX,
                            (ys[i] - m_obViewPortRect.origin.y) / m_fScaleY);
        CCInteger* boxedIndex = new CCInteger(index);
        touchIdDict()->setObject(boxedIndex, static_cast<intptr_t>(id));
        boxedIndex->release();
        set.addObject(touch);
    }
    // The touches stay recorded even when nobody is told about them.
    if (set.count() == 0 || !m_pDelegate) {
        return;
    }
    m_pDelegate->touchesBegan(&set, nullptr);
}

void CCEGLViewProtocol::handleTouchesMove(int num, const int ids[], const float xs[], const float ys[])
{
    CCSet set;
    for (int i = 0; i < num; ++i) {
        // Moves of ids that were never begun, or were dropped, are skipped.
        const int index = indexOfId(ids[i]);
        if (index == -1) {
            continue;
        }
        CCTouch* touch = s_pTouches[index];
        if (!touch) {
            CCLog("CCEGLView: touch move with a lost touch %d; the event is dropped", index);
            return;
        }
        touch->setTouchInfo(index, (xs[i] - m_obViewPortRect.origin.x) / m_fScaleX,
                            (ys[i] - m_obViewPortRect.origin.y) / m_fScaleY);
        set.addObject(touch);
    }
    if (set.count() == 0 || !m_pDelegate) {
        return;
    }
    m_pDelegate->touchesMoved(&set, nullptr);
}

void CCEGLViewProtocol::getSetOfTouchesEndOrCancel(CCSet& set, int num, const int ids[], const float xs[],
                                                   const float ys[])
{
    for (int i = 0; i < num; ++i) {
        const int id = ids[i];
        const int index = indexOfId(id);
        if (index == -1) {
            continue;
        }
        CCTouch* touch = s_pTouches[index];
        if (!touch) {
            CCLog("CCEGLView: touch end with a lost touch %d", index);
            return;
        }
        touch->setTouchInfo(index, (xs[i] - m_obViewPortRect.origin.x) / m_fScaleX,
                            (ys[i] - m_obViewPortRect.origin.y) / m_fScaleY);
        set.addObject(touch);
        // The set holds the touch for the delivery.
        s_pTouches[index]->release();
        // Clearing the slot, the bit and the dictionary entry lets the engine id be reused. It
        // also lets the same platform id begin a fresh touch.
        s_pTouches[index] = nullptr;
        releaseIndex(index);
        touchIdDict()->removeObjectForKey(static_cast<intptr_t>(id));
    }
}

void CCEGLViewProtocol::handleTouchesEnd(int num, const int ids[], const float xs[], const float ys[])
{
    CCSet set;
    // Unlike begin and move, end and cancel call the delegate even when the set is empty.
    getSetOfTouchesEndOrCancel(set, num, ids, xs, ys);
    if (m_pDelegate) {
        m_pDelegate->touchesEnded(&set, nullptr);
    }
}

void CCEGLViewProtocol::handleTouchesCancel(int num, const int ids[], const float xs[], const float ys[])
{
    CCSet set;
    getSetOfTouchesEndOrCancel(set, num, ids, xs, ys);
    if (m_pDelegate) {
        m_pDelegate->touchesCancelled(&set, nullptr);
    }
}

void CCEGLViewProtocol::setViewName(const char* pszViewName)
{
    // A null or empty name leaves the current name unchanged.
    if (!pszViewName || pszViewName[0] == '\0') {
        return;
    }
    size_t length = std::strlen(pszViewName);
    if (length >= kViewNameCapacity) {
        length = kViewNameCapacity - 1;
        // Do not keep half of a multi-byte character: back up over the
        // continuation bytes of the character that would be cut.
        size_t keep = length;
        // pszViewName[keep] is the first byte left out. If it is a continuation byte (10xxxxxx),
        // the character began earlier. Backing up to its lead byte drops that whole character. For
        // a two-byte character cut after its first byte, keep falls by one.
        while (keep > 0 && (static_cast<unsigned char>(pszViewName[keep]) & 0xC0) == 0x80) {
            --keep;
        }
        length = keep;
    }
    std::memcpy(m_szViewName, pszViewName, length);
    m_szViewName[length] = '\0';
}

} // namespace engine
