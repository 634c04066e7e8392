#include "Classes/scene/EquipmentEntryPoints.h"

#include "engine/platform/CCCommon.h"

// Popups that this client does not have yet are announced in the log, so a
// run shows which one a touch would have opened.
namespace {
void notBuilt(const char* popup, unsigned long long uniqueId)
{
    engine::CCLog("%s for item %llu: this popup is not available in this client yet", popup, uniqueId);
}
} // namespace

// ShowItemDetail and ShowItemViewOther open the item detail (ItemDetail.cpp).

// ShowRefreshEquip and ShowEnhanceEquip open their popups (RefreshEquip.cpp,
// EnhanceEquip.cpp); ShowGemEmbed and SendGemEmbedMsg are in GemEmbed.cpp,
// ShowGemLevelUp in GemLevelup.cpp; ShowRemakeEquipment opens the smelting
// dialog (RemakeEquipment.cpp). ShowSQEatEquip and AssignEatItems are in
// SQEatEquip.cpp, ShowSQInheritEquip and SelectInheritEquip in
// SQInheritEquip.cpp.

void ShowSQCombinEquipment(UILayerEx*, unsigned long long uniqueId)
{
    notBuilt("SQCombinEquipment", uniqueId);
}

