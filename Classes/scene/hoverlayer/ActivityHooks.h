#pragma once

// The gift, recharge and VIP detail dialogs, which the activity screens provide: a
// message box opens them on the main scene's current layer. An opener set
// here takes the place of the dialog (tests use it); without one each
// opens its own dialog.
#include <functional>

class UILayerEx;

struct ActivityHooks {
    std::function<void(UILayerEx* owner)> showDlgGift;
    std::function<void(UILayerEx* owner)> showCharge;
    std::function<void(UILayerEx* owner)> showVipDetail;
};

ActivityHooks& activityHooks();

// Opens the gift dialog (DlgGift) / the recharge dialog (Charge) modally on
// the owner.
void ShowDlgGift(UILayerEx* owner);
void ShowCharge(UILayerEx* owner);
// Opens the VIP details (VIPDetail) modally on the owner.
void ShowVipDetail(UILayerEx* owner);
