#pragma once

// The drawing the three fight views share (the idle battle screen, the
// battleground view and the elite team view): a fighter panel with its
// portrait, name, HP and MP bars and buff summary; the floating numbers over
// a fighter; the hit flash and the attacker's lunge; the skill name that
// flies from the caster to its targets; the round label; and the battle log
// as rich text in a scroll view.
//
// A fighter panel is a layout panel whose widgets are found by name:
// "lbl_name", "img_boss", "img_icon" (the portrait holder), "bar_hp" with its
// "text_hp" and "img_dead", "bar_mp" (drawn only on "pnl_player") and
// "pnl_buff". Every node added for a step carries the tag kFightNodeTag so
// that a view can find and remove them.
//
// Main thread only.
#include <cstddef>
#include <string>

#include "Classes/scene/battle/BattleStructure.h"

namespace engine {
class CCAnimation;
namespace gui {
class Label;
class Layout;
class ScrollView;
class Widget;
}
}

// The tag of the portraits and of every node a step adds.
constexpr int kFightNodeTag = -100;

// The portrait frame of a fighter's look and its scale against the scale of
// the portrait holder: players by look modulo 6 (1.1), mercenaries
// "mc_%u.png" (0.9), monsters and bosses "mon_(%u).png" (1).
std::string FightPortraitFrame(uint32_t look, float* scale);

// Binds the panel to the fighter (through the view's scope, so the model
// lets go of it when the view goes) and draws it in full. A null fighter
// disables the panel. With asBoss the panel is hidden and a clone named
// "pnl_boss" beside it is bound instead.
void InitFightObjectDetailsFun(engine::gui::Widget* root, engine::gui::Layout* panel,
                               FightDatStruct::FightObjData* fighter, bool asBoss, const FightPanelScope& scope);
// HP (and on "pnl_player" MP) bars and texts; with immediate false a loss
// flashes away.
void UpdateFightObjectDetails(const FightDatStruct::FightObjData* fighter, bool immediate);
// The buff summary in the panel's "pnl_buff".
void UpdateFightObjectBuffDetails(const FightDatStruct::FightObjData* fighter);
// The battle log, as one rich text filling the scroll view.
void UpdateBattleLogFun(const FightDatStruct* fight, engine::gui::ScrollView* scrollView);
// Draws one step: the round label (hidden without a step), the floating
// number, the hit flash with the lunge, the flying skill name.
void UpdateFightInnerFrameFun(int tag, engine::gui::Label* roundLabel, engine::CCAnimation* hitAnimation,
                              const FightDatStruct* fight, const FightDatStruct::InnerFrameData* step);

// ---- What the views do alike -------------------------------------------------------

// The hit flash of every view, retained by the view.
engine::CCAnimation* CreateFightHitAnimation();
// Replaces the panel's layout loading bar "bar_hp" (and with withMp its
// "bar_mp") by an energy bar that takes over its look, its texts and its
// dead mark; own-side bars fill from the other end. A panel whose bars were
// replaced already (the layout is cached) is left as it is.
void TakeOverFightBars(engine::gui::Widget* panel, bool ownSide, bool withMp);
// The layout panel of that name under root, or null.
engine::gui::Layout* FindFightPanel(engine::gui::Widget* root, const char* name);
// What a view clears when it leaves: the buff summaries of its panels and
// the step nodes under "Panel_121".
void ClearFightView(engine::gui::Widget* root, const char* const* panels, size_t count);
// The label at a "parent:child" path under root, or null.
engine::gui::Label* FindRoundLabel(engine::gui::Widget* root);
