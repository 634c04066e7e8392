/*
 * Maps activity keys to the functions that open their dialogs, and opens the dialog for a given
 * key. The table is a function-local static, built on the first call and kept for the rest of the
 * program. openActivityPage scans it in order and calls the first entry whose key matches exactly.
 */
#include "Classes/scene/ActivityPageKeys.h"

#include "Classes/scene/ActivityInfoPanels.h"
#include "Classes/scene/DlgBetBSActivity.h"
#include "Classes/scene/DlgGoldEgg.h"
#include "Classes/scene/DlgLoginActivity.h"
#include "Classes/scene/LevelActivity.h"
#include "Classes/scene/RankActivity.h"

const std::vector<std::pair<std::string, ActivityPageOpener>>& activityPages()
{
    // The bonus events share one panel, told apart by their key.
    static const auto general = [](const char* key) {
        // Each opener captures the key pointer; every argument below is a string literal, so the
        // pointer stays valid for every later call.
        return [key](UILayerEx* owner) { ActivityInfo_general::Show(owner, key); };
    };
    // Each key appears once, so the order only matters to callers that walk the list.
    static const std::vector<std::pair<std::string, ActivityPageOpener>> pages = {
        {"GoldEggActivity", &DlgGoldEgg::Show},
        {"LoginActivity", &DlgLoginActivity::Show},
        {"LoginDateActivity", &DlgLoginDateActivity::Show},
        {"BetBSActivity", &DlgBetBSActivity::Show},
        {"FirstChargeActivity", &FirstChargeActivityInfo::Show},
        {"LoginDiamondActivity", &LoginDiamondActivityInfo::Show},
        {"ArenaActivity", &ArenaActivityInfo::Show},
        {"TimesActivityEx", &TimesActivityInfo::Show},
        {"ActivityGeneral_money", general("ActivityGeneral_money")},
        {"ActivityGeneral_drop", general("ActivityGeneral_drop")},
        {"ActivityGeneral_exp", general("ActivityGeneral_exp")},
        {"ActivityGeneral_remark", general("ActivityGeneral_remark")},
        {"ActivityGeneral_mall", general("ActivityGeneral_mall")},
        {"ActivityGeneral_fight", general("ActivityGeneral_fight")},
        {"ChargeRankActivity", &ChargeRankActivity::Show},
        {"ConsumeRankActivity", &ConsumeRankActivity::Show},
        {"VIPPrivilegeGift", &VIPPrivilegeGiftInfo::Show},
        {"LevelActivity", &LevelActivity::Show},
    };
    return pages;
}

bool openActivityPage(const std::string& key, UILayerEx* owner)
{
    // A null owner is refused before the scan, so no opener ever receives null.
    if (!owner) return false;
    for (const auto& page : activityPages()) {
        // Exact, case-sensitive match: "activityGeneral_exp" finds nothing, and the function
        // returns false.
        if (page.first == key) {
            page.second(owner);
            return true;
        }
    }
    return false;
}
