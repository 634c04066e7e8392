#include "Classes/scene/hoverlayer/ActivityHooks.h"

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
    engine::CCLog("the gift dialog is not available in this build: nothing opened");
}

void ShowCharge(UILayerEx* owner)
{
    if (activityHooks().showCharge) {
        activityHooks().showCharge(owner);
        return;
    }
    engine::CCLog("the recharge dialog is not available in this build: nothing opened");
}

void ShowVipDetail(UILayerEx* owner)
{
    if (activityHooks().showVipDetail) {
        activityHooks().showVipDetail(owner);
        return;
    }
    engine::CCLog("the VIP details are not available in this build: nothing opened");
}
