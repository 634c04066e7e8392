/*
 * A gtest fixture over the main-scene harness that the guild and friend screen tests share. SetUp
 * and TearDown both reset the shared guild block, so no test sees another's guild data. SetUp also
 * loads string formats that echo their arguments, so labels compare as plain text. The helpers
 * read and drive whichever screen is current, advancing half a second wherever a fade must end.
 * Lookups that find nothing return an empty list, "?", false or null, so that the test's own
 * assertion reports the mismatch.
 */
#pragma once

// The guild and friend screen tests: the main scene through the harness,
// with string-table texts that show their arguments plainly, and helpers
// for list rows and the guild's own member role.
#include <string>
#include <vector>

#include "Classes/protocol/GuildMessages.h"
#include "Classes/scene/social/LayerFaction.h"
#include "extensions/studio/GUI/UIWidgets/ScrollWidget/UIListView.h"
#include "tests/support/MainSceneHarness.h"

namespace guildtest {

class GuildScreenTest : public mainscenetest::MainSceneTest {
protected:
    void SetUp() override
    {
        mainscenetest::MainSceneTest::SetUp();
        // If the base setup failed fatally, the scene that the reset and the strings rely on may
        // not exist.
        if (HasFatalFailure()) return;
        guildBlock() = GuildBlock();
        // For example, SD02_FACTION_LEVEL with 2 reads "level 2", and SD_KICK_CLUB with Mira reads
        // "kick Mira?".
        strings({
            {"SD02_FACTION_ID", "%u-%u"},
            {"SD02_FACTION_MEMBER_NUM", "%u/%u"},
            {"SD02_FACTION_EXP", "%u/%u"},
            {"SD02_FACTION_LEVEL", "level %u"},
            {"SD02_FACTION_BOSS_LEVEL", "boss %u"},
            {"SD02_FACTION_BOSS_CONTRIBUTION", "gave %u"},
            {"SD02_FACTION_BOSS_CONTRIBUTIONVIP", "gave %u x%.1f"},
            {"SD02_FACTION_BOSS_HP", "%u of %u"},
            {"SD02_FACTION_BOSS_BATTLE_ENCOURAGE", "cheered %u"},
            {"SD02_FACTION_USE_CRYSTAL_OPEN_BOSS", "open for %u crystals?"},
            {"SD02_FACTION_BAD_FACTION_ID", "bad id"},
            {"SD_FACTION_JION_OK", "join?"},
            {"SD_INVALID_NAME", "bad name"},
            {"SD02_FACTION_CAREER_0", "member"},
            {"SD02_FACTION_CAREER_1", "vice"},
            {"SD02_FACTION_CAREER_2", "leader"},
            {"SD_KICK_CLUB", "kick %s?"},
            {"SD_APPOINT_VP", "vice %s?"},
            {"SD_APPOINT_RVP", "unvice %s?"},
            {"SD_APPOINT_CP", "lead %s?"},
            {"SD_QUIT_CLUB", "leave?"},
            {"SD_KICK_CLUB_TIP", "you were kicked"},
            {"SD_DISMISS_CLUB_TIP", "dismiss?"},
            {"SD02_FACTION_JOIN_CONDITION", "power %u"},
            {"SD02_FACTION_NO_RANK", "no rank"},
            {"SD02_FACTION_MY_RANK", "rank %d"},
            {"SD02_FACTION_LEADER_NAME", "led by %s"},
            {"SD02_FACTION_SHOP_ITEM_LIMIT", "x%u"},
            {"SD02_FACTION_SHOP_ITEM_PRICE", "%u pts"},
            {"SD02_FACTION_SHOP_BUY_ITEM_OK", "bought"},
            {"SD02_FACTION_SHOP_BUY_ITEM_NOT_EXISTS", "gone"},
            {"SD02_FACTION_SHOP_BUY_ITEM_NOT_ENOUGH_CONTRIBUTION", "too poor"},
            {"SD02_FACTION_SHOP_BUY_ITEM_LIMITED", "limit"},
            {"SD02_FACTION_SHOP_BUY_ITEM_BACKPACK_FULL", "bag full"},
            {"SD02_FACTION_BATTLE_ENCOURAGE", "cheers %u"},
            {"SD02_FACTION_BATTLE_NONE", "idle"},
            {"SD02_FACTION_BATTLE_SEARCH", "found %s %u %u"},
            {"SD02_FACTION_BATTLE_CHALLENGE", "fight %s %u %u"},
            {"SD02_FACTION_BATTLE_PREPARE", "ready %s %u %u"},
            {"FRIENDS_IN_RANK", "you are %d"},
            {"FRIENDS_IN_NORANK", "unranked"},
            {"FRIENDS_COUNT_LIMIT", "%d/%d"},
            {"FRIENDS_MYID", "my id %s"},
            {"SD2_BattlePower", "power %d"},
            {"SD_Warrior", "warrior"},
            {"SD_Mage", "mage"},
            {"SD_Priest", "priest"},
            {"SD_MODEL_NOOPEN", "not yet"},
            {"ROOT_NOT_OPEN", "locked"},
        });
    }

    void TearDown() override
    {
        // The block is cleared before the harness tears down, so the next test starts from an
        // empty block.
        guildBlock() = GuildBlock();
        mainscenetest::MainSceneTest::TearDown();
    }

    // A character whose guild and career are given.
    static protocol::game_server::S2C_CharacterData member(uint64_t factionId, uint32_t career)
    {
        // Starting from the sample character means only the guild and career differ from the
        // player used by other tests.
        protocol::game_server::S2C_CharacterData c = chartest::sampleCharacter();
        c.factionId = factionId;
        c.factionCareer = career;
        return c;
    }

    // This matches the role id inside member()'s character, so a notice naming it reaches the
    // player's own data.
    static uint64_t ownId() { return chartest::sampleCharacter().playerFullData.playerBaseData.roleId; }

    // The rows of the list view at the path.
    std::vector<engine::gui::Widget*> rows(const char* path)
    {
        std::vector<engine::gui::Widget*> out;
        auto* list = dynamic_cast<engine::gui::ListView*>(widget(path));
        // A path that is not a list view, or a list without an item array, gives no rows; items
        // that are not widgets enter as null.
        if (!list || !list->getItems()) return out;
        for (unsigned int i = 0; i < list->getItems()->count(); ++i)
            out.push_back(dynamic_cast<engine::gui::Widget*>(list->getItems()->objectAtIndex(i)));
        return out;
    }

    static std::string textOf(engine::gui::Widget* root, const char* name)
    {
        // The search covers root's whole subtree. A null root, a missing widget, or one that is
        // neither Label nor LabelBMFont gives "?", which matches no expected text.
        engine::gui::Widget* w = root ? UIHelperOverlayer::seekWidgetByName(root, name).get() : nullptr;
        if (auto* l = dynamic_cast<engine::gui::Label*>(w)) return l->getStringValue();
        if (auto* b = dynamic_cast<engine::gui::LabelBMFont*>(w)) return b->getStringValue();
        return "?";
    }

    // A touch on the middle of a list row (rows are anchored at their
    // corner, which the next row shares).
    void pressRow(engine::gui::Widget* row)
    {
        ASSERT_NE(row, nullptr);
        const engine::CCSize size = row->getSize();
        // The touch goes to the row's centre, in world coordinates, so it does not land on the
        // corner the row shares with its neighbour.
        const engine::CCPoint p = row->convertToWorldSpace(engine::CCPoint(size.width / 2, size.height / 2));
        engine::CCNode* host = row;
        while (host && !dynamic_cast<engine::gui::TouchGroup*>(host)) host = host->getParent();
        ASSERT_NE(host, nullptr);
        tapAt(static_cast<engine::gui::TouchGroup*>(host), p.x, p.y);
    }

    // Closes the dialog on top (only it) and lets its fade end.
    void closeTop()
    {
        UILayerEx* layer = sceneMain() ? sceneMain()->GetCurrentLayer() : nullptr;
        ASSERT_TRUE(layer && layer->GetPopupStack());
        layer->GetPopupStack()->close(false, false);
        advance(0.5f);
    }

    bool enabled(const char* path)
    {
        engine::gui::Widget* w = widget(path);
        // A missing widget counts as disabled.
        return w && w->isEnabled();
    }

    // The dialog on top of the shown screen, as D (null when another is).
    template <class D>
    D* topDialog()
    {
        UILayerEx* layer = sceneMain() ? sceneMain()->GetCurrentLayer() : nullptr;
        // The result is null when there is no layer, no popup, or a top popup that is not a D.
        return layer ? dynamic_cast<D*>(layer->GetPopupStack()) : nullptr;
    }

    // Closes every dialog of the shown screen at once.
    void closeDialogs()
    {
        // Unlike closeTop, this empties the whole popup stack.
        if (UILayerEx* layer = sceneMain() ? sceneMain()->GetCurrentLayer() : nullptr) layer->ClearPopup();
        advance(0.5f); // dialogs that closed themselves fade out
    }
};

} // namespace guildtest
