#pragma once

// The idle battle screen: the main scene's battle state and the view of the
// idle fights (view type 0), the player's endless fights against the
// monsters of the current map. It shows the map picture and name, the
// player's panel with HP and MP bars, the companion's panel, up to three
// enemy panels, the battle log, the round label and the countdown to the
// next fight, and offers the map change, the quick fight and the win-rate
// tip. It draws what the replay model reports through the shared fight
// drawing.
//
// It opens the dungeon selection, the battle map and the become-stronger
// guide itself. The chat panel it borrows belongs to the HUD, which sets
// the entries of battleScreenLinks() (an entry left empty does nothing).
//
// Main thread only.
#include <functional>

#include "Classes/scene/battle/BattleStructure.h"
#include "Classes/scene/hoverlayer/UILayerEx.h"

namespace engine {
class CCAnimation;
}

// What the battle screens borrow from the HUD.
struct BattleScreenLinks {
    // Lends the HUD's chat panel to a battle screen (null owner: taken back),
    // with the host mode of the screen (4, 12, 13).
    std::function<void(UILayerEx* owner, int mode)> setChatWidgetFather;
    // Switches the lent chat panel between chat and the fight log.
    std::function<void(bool chat)> setChatWidgetChatMode;
};
BattleScreenLinks& battleScreenLinks();

class LayerBattle : public UILayerEx, public FightView {
public:
    // The fighter panels, in binding order.
    static const char* const panelName[5];

    LayerBattle();
    ~LayerBattle() override;

    static LayerBattle* create();
    // The live screen, or null.
    static LayerBattle* sharedLayerBattle();

    bool init() override;
    void onEnter() override;
    void onExit() override;
    void OnChangeDeviceOrientation(ScreenOrientation) override {}
    // A new scene id changes the map picture and name.
    void OnPropUpdate(protocol::game_server::SYNC_PROP_TYPE type, long long oldValue, long long newValue) override;

    // The fight view.
    void FightBegin(FightDatStruct* fight) override;
    void UpdateFightInnerFrame(const FightDatStruct* fight, const FightDatStruct::InnerFrameData* step) override;
    void UpdateFightInnerFrame(const FightDatStruct* fight, const FightDatStruct::InnerFrameData* step, bool);
    void UpdateFightObjectBuffDetails(const FightDatStruct::FightObjData* fighter) override;
    void UpdateBattleLog(const FightDatStruct* fight);
    void InitFightObjectDetails(engine::gui::Widget* root, const char* name, FightDatStruct::FightObjData* fighter);

    // Refreshers the main scene and the HUD call.
    void SetChatMode(bool chat);
    void ChangeTimes();
    void ShowQuickFightTip();
    void UpdateFbBtnNew();
    void ShowToBeStrong();
    void ShowBattleWinRateTip();

    void onClickBtn(engine::CCObject* sender, engine::gui::TouchEventType type);
    // Message-box confirmations.
    void OnConfirmQuickBattle();
    void GoBossMap();

    engine::gui::Widget* GetRoot() const { return m_root; }

private:
    engine::gui::Widget* find(const char* path) const;
    void showMap(unsigned int sceneId, float scaleX, float scaleY);

    engine::gui::Widget* m_root = nullptr;
    engine::CCAnimation* m_hitAnimation = nullptr;
    FightPanelScope m_panels;
};

// Opens the battle map on the owner.
void BattleMapNFBSelectShow(UILayerEx* owner);
