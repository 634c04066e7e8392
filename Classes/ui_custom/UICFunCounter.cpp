/*
 * Keeps one badge pointer per counter type in a fixed global array, so data code can change a
 * count by type alone. Slots do not retain badges, and a badge's destructor clears every slot
 * still pointing at it. Each badge retains its digit label and derives its visibility from its
 * count.
 */
#include "Classes/ui_custom/UICFunCounter.h"

#include "Classes/gdefine.h"
#include "Classes/scene/hoverlayer/UIUtility.h"
#include "engine/platform/CCCommon.h"
#include "extensions/studio/GUI/UIWidgets/UILabelAtlas.h"

namespace {

struct CounterRegistry {
    UICFunCounter* slots[kFunCounterTypeCount];
};

bool validType(CFunCounterType type)
{
    return type >= 0 && type < kFunCounterTypeCount;
}

} // namespace

static gdefine<CounterRegistry> g_counterRegistry;

UICFunCounter::UICFunCounter() = default;

UICFunCounter::~UICFunCounter()
{
    // Only a created registry can hold this badge; at exit it may be gone.
    if (g_counterRegistry.created()) {
        // One badge may be registered under several types, so every slot is checked.
        for (UICFunCounter*& slot : g_counterRegistry->slots)
            if (slot == this) slot = nullptr;
    }
    if (m_digits) m_digits->release();
}

UICFunCounter* UICFunCounter::create(engine::gui::LabelAtlas* digits)
{
    UICFunCounter* badge = new UICFunCounter();
    if (!badge->init()) {
        delete badge;
        return nullptr;
    }
    if (digits) {
        digits->retain();
        badge->m_digits = digits;
        if (!digits->getParent()) badge->addChild(digits);
    }
    badge->setVisible(false);
    badge->autorelease();
    return badge;
}

void UICFunCounter::UpdateCount(int count)
{
    // Visibility follows the stored count before the early return, so repeating the same count
    // still corrects a badge that was shown or hidden from outside.
    setVisible(m_count > 0);
    if (count == m_count) return;
    // Negative counts are stored as 0: -3 hides the badge, and GetCount then answers 0.
    m_count = count > 0 ? count : 0;
    if (m_count == 0) {
        setVisible(false);
        return;
    }
    setVisible(true);
    if (m_digits) m_digits->setStringValue(static_cast<const char*>(formater<256>("%d", m_count)));
}

void UICFunCounter::Register(CFunCounterType type, UICFunCounter* badge)
{
    if (!validType(type)) {
        engine::CCLog("counter badge type %d is out of range 0..%d; not registered", type, kFunCounterTypeCount - 1);
        return;
    }
    // Replaces whatever badge held the slot; the new badge is not retained.
    g_counterRegistry->slots[type] = badge;
}

void UICFunCounter::UpdateCount(CFunCounterType type, int count)
{
    if (!validType(type)) return;
    if (UICFunCounter* badge = g_counterRegistry->slots[type]) badge->UpdateCount(count);
}

int UICFunCounter::GetCount(CFunCounterType type)
{
    if (!validType(type)) return 0;
    UICFunCounter* badge = g_counterRegistry->slots[type];
    return badge ? badge->getCount() : 0;
}

void UICFunCounter::RestoreAll()
{
    for (UICFunCounter* badge : g_counterRegistry->slots) {
        if (!badge) continue;
        TraverseRestoreTextures(badge);
    }
}
