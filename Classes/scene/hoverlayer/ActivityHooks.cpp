/*
 * Each of the three openers checks the shared hooks block first: a set std::function replaces the
 * dialog and the call returns at once; otherwise the dialog's own Show runs on the owner.
 */
#include "Classes/scene/hoverlayer/ActivityHooks.h"

#include "Classes/scene/activities/Charge.h"
#include "Classes/scene/activities/VIPDetail.h"
#include "Classes/scene/activities/DlgGift.h"
#include "engine/platform/CCCommon.h"

ActivityHooks& activityHooks()
{
    static ActivityHooks hooks;
    return hooks;
}

void ShowDlgGift(UILayerEx* owner)
{
    if (activityHooks().showDlgGift) {
        activityHooks().showDlgGift(owner);
        return;
    }
    DlgGift::Show(owner);
}

void ShowCharge(UILayerEx* owner)
{
    if (activityHooks().showCharge) {
        activityHooks().showCharge(owner);
        return;
    }
    Charge::Show(owner);
}

void ShowVipDetail(UILayerEx* owner)
{
    if (activityHooks().showVipDetail) {
        activityHooks().showVipDetail(owner);
        return;
    }
    VIPDetail::Show(owner);
}
