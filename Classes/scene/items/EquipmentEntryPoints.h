#pragma once

// The free functions through which the rest of the client opens the
// equipment popups by unique id: the main scene's item icon router, the
// become-stronger guide and the artifact pickers call these instead of the
// popups' classes, so a screen needs only this header.
//
// Main thread only.
#include <boost/shared_ptr.hpp>

#include "Classes/item/ItemBase.h"
#include "Classes/item/UIItemImageView.h"
#include "Classes/scene/hoverlayer/UILayerEx.h"
#include "Classes/scene/hoverlayer/UIPopupLayer.h"

// The item detail of an item the player owns (in the bag, worn by the hero,
// or worn by the mercenary given; 0 for the hero and the bag).
void ShowItemDetail(UILayerEx* owner, unsigned long long uniqueId, unsigned int mercenaryId);
// The view-only item detail of an item that is not the player's.
void ShowItemViewOther(UILayerEx* owner, boost::shared_ptr<protocol::game_server::ItemBase> item, TipsLayerType kind);
// The workshop popups of one piece of equipment.
void ShowRefreshEquip(UILayerEx* owner, unsigned long long uniqueId);
void ShowEnhanceEquip(UILayerEx* owner, unsigned long long uniqueId);
void ShowGemEmbed(UILayerEx* owner, unsigned long long uniqueId);
void ShowGemLevelUp(UILayerEx* owner, unsigned long long uniqueId);
// The artifact popups of one piece: devour, inherit and fusion.
void ShowSQEatEquip(UILayerEx* owner, unsigned long long uniqueId);
void ShowSQInheritEquip(UILayerEx* owner, unsigned long long uniqueId);
void ShowSQCombinEquipment(UILayerEx* owner, unsigned long long uniqueId);
// The smelting popup.
void ShowRemakeEquipment(UILayerEx* owner);
// Hands a choice made in a picker to the popup that asked for it; each does
// nothing when the popup is not of the kind that asks.
void SendGemEmbedMsg(UILayerEx::UIPopupLayer* popup, unsigned long long gemId);
void SelectInheritEquip(UILayerEx::UIPopupLayer* popup, unsigned long long uniqueId);
void AssignEatItems(UILayerEx::UIPopupLayer* popup, unsigned long long* uniqueIds);
