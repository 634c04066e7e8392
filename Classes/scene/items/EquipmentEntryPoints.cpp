#include "Classes/scene/items/EquipmentEntryPoints.h"

#include "engine/platform/CCCommon.h"

// ShowItemDetail and ShowItemViewOther open the item detail (ItemDetail.cpp).

// ShowRefreshEquip and ShowEnhanceEquip open their popups (RefreshEquip.cpp,
// EnhanceEquip.cpp); ShowGemEmbed and SendGemEmbedMsg are in GemEmbed.cpp,
// ShowGemLevelUp in GemLevelup.cpp; ShowRemakeEquipment opens the smelting
// dialog (RemakeEquipment.cpp). ShowSQEatEquip and AssignEatItems are in
// SQEatEquip.cpp, ShowSQInheritEquip and SelectInheritEquip in
// SQInheritEquip.cpp, ShowSQCombinEquipment in SQCombinEquipment.cpp.


