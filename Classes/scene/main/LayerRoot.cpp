/*
 * The main-screen HUD layer. OnChangeDeviceOrientation attaches the "main-main" layout for the
 * current orientation, binds its buttons to OnButtonClick and fills the name, level, VIP, battle
 * power, gold and crystal labels from DPlayerData. Property and ability changes become floating
 * texts, and several methods set or clear "new" badges. find returns null while no layout is set,
 * so the other methods then do nothing. sharedLayerRoot returns the last constructed instance
 * until that instance is destroyed. Badges and animations sit on widgets under fixed tags so they
 * can be found, replaced or removed later.
 */
#include "Classes/scene/main/LayerRoot.h"

#include <cstdio>

#include "Classes/CPSprite.h"
#include "Classes/DPlayerData.h"
#include "Classes/GameDataServices.h"
#include "Classes/SpriteBuilders.h"
#include "Classes/TemplateData.h"
#include "Classes/TemplateData/GuildSkillVipTables.h"
#include "Classes/network/ServerLink.h"
#include "Classes/protocol/AccountMessages.h"
#include "Classes/protocol/MercenaryMessages.h"
#include "Classes/scene/PlayerBaseData.h"
#include "Classes/scene/activities/DlgActivityList.h"
#include "Classes/scene/main/ChatWidget.h"
#include "Classes/scene/social/DlgBattlePowerRank.h"
#include "Classes/scene/social/DlgLayerFriend.h"
#include "Classes/scene/social/LayerFaction.h"
#include "Classes/scene/NewBadge.h"
#include "Classes/scene/main/DlgMailBox.h"
#include "Classes/scene/battle/DlgBattleList.h"
#include "Classes/scene/activities/Charge.h"
#include "Classes/scene/main/PlayerInfo.h"
#include "Classes/scene/items/RemakeEquipment.h"
#include "Classes/scene/main/SceneMain.h"
#include "Classes/scene/social/SocialScreenUtil.h"
#include "Classes/scene/TaggedNodes.h"
#include "Classes/scene/hoverlayer/ActivityHooks.h"
#include "Classes/scene/hoverlayer/FuncAssemble.h"
#include "Classes/scene/hoverlayer/PopupMessageBox.h"
#include "Classes/scene/hoverlayer/UIHelperOverlayer.h"
#include "Classes/scene/hoverlayer/UIUtility.h"
#include "Classes/utility/TextFormat.h"
#include "engine/actions/CCActionInstant.h"
#include "engine/actions/CCActionInterval.h"
#include "engine/actions/CCActionAnimate.h"
#include "engine/CCDirector.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/CCFileUtils.h"
#include "engine/sprite_nodes/CCSpriteFrameCache.h"
#include "engine/support/user_default/CCUserDefault.h"
#include "extensions/studio/GUI/UIWidgets/UIButton.h"
#include "extensions/studio/GUI/UIWidgets/UIImageView.h"
#include "extensions/studio/GUI/UIWidgets/UILabel.h"
#include "extensions/studio/GUI/UIWidgets/UILabelBMFont.h"
#include "proj.linux/PlatformBridge.h"

using namespace engine;
namespace pgs = protocol::game_server;

namespace {

// Points at the last constructed LayerRoot. The destructor clears it only if it still points at
// the dying instance, so a newer layer is kept.
LayerRoot*& rootInstance()
{
    static LayerRoot* layer = nullptr;
    return layer;
}

// Sets text on a Label or a LabelBMFont; other widgets and null are ignored.
void setRootLabel(gui::Widget* w, const char* value)
{
    if (gui::Label* l = dynamic_cast<gui::Label*>(w)) l->setText(value);
    else if (gui::LabelBMFont* b = dynamic_cast<gui::LabelBMFont*>(w)) b->setText(value);
}

// String-table keys indexed by ABILITY_TYPE, 27 entries; index 16 is battle power. OnAbilityUpdate
// rejects values outside this range.
const char* const kAbilityKeys[] = {
    "ABILITY_TYPE_POWER", "ABILITY_TYPE_AGILITY", "ABILITY_TYPE_INTELLIGENCE", "ABILITY_TYPE_ENDURANCE",
    "ABILITY_TYPE_ARMOR", "ABILITY_TYPE_HP_MAX", "ABILITY_TYPE_MP_MAX", "ABILITY_TYPE_DAMAGE_MIN",
    "ABILITY_TYPE_DAMAGE_MAX", "ABILITY_TYPE_PHYSICS_DEF", "ABILITY_TYPE_MAGIC_DEF", "ABILITY_TYPE_CRITICAL",
    "ABILITY_TYPE_TENACITY", "ABILITY_TYPE_ACCURACY", "ABILITY_TYPE_DODGE", "ABILITY_TYPE_MP_RECOVER",
    "ABILITY_TYPE_BATTLE_POWER", "ABILITY_TYPE_S_HPRECOVER", "ABILITY_TYPE_S_DROPEQUIP", "ABILITY_TYPE_S_GLOD",
    "ABILITY_TYPE_S_CRITICAL", "ABILITY_TYPE_S_HP_MAX", "ABILITY_TYPE_S_EXP", "ABILITY_TYPE_S_RESIST_DB",
    "ABILITY_TYPE_S_DRINK_HP", "ABILITY_TYPE_S_SKIP_ARMOR", "ABILITY_TYPE_S_DAMAGE_APP"};

void pushFloat(const char* line)
{
    if (SceneMain* s = SceneMain::sharedSceneMain()) s->pushFloatInfo(line);
}

// "<label> + n" in green for a rise, "<label> - n" in red otherwise.
void pushChange(const char* label, long long oldValue, long long newValue)
{
    // The difference is cast to unsigned int, so 1000 falling to 750 floats "- 250" in red.
    char line[256];
    if (newValue <= oldValue)
        std::snprintf(line, sizeof line, "%s <c=ff0000>- %u", label, static_cast<unsigned int>(oldValue - newValue));
    else
        std::snprintf(line, sizeof line, "%s <c=00ff00>+ %u", label, static_cast<unsigned int>(newValue - oldValue));
    pushFloat(line);
}

} // namespace

LayerRoot::LayerRoot()
{
    rootInstance() = this;
}

LayerRoot::~LayerRoot()
{
    if (rootInstance() == this) rootInstance() = nullptr;
    // Balances the retain taken in init.
    if (m_chatWidget) m_chatWidget->release();
}

LayerRoot* LayerRoot::create()
{
    LayerRoot* layer = new LayerRoot();
    // A successful layer is autoreleased for the caller. A failed one is deleted, and its
    // destructor then clears the shared pointer it had just set.
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

LayerRoot* LayerRoot::sharedLayerRoot()
{
    return rootInstance();
}

bool LayerRoot::init()
{
    if (!UILayerEx::init()) return false;
    m_chatWidget = Chat_Widget::create();
    // The layer retains the chat widget and releases it in the destructor. A build failure is
    // logged and init still succeeds.
    if (m_chatWidget) m_chatWidget->retain();
    else CCLog("LayerRoot: the chat widget could not be built; the HUD has no chat");
    return true;
}

void LayerRoot::onEnter()
{
    CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile("new.plist");
    RegisterNoticeHandlers();
    UILayerEx::onEnter();
    // Only this message is handled directly; onExit unregisters it and clears the handler map
    // before the base onExit.
    if (MsgDispatcher* d = ServerLink::instance())
        d->RegMsgDelegate(103, this, msgdispatch_selector(LayerRoot::OnRecvMsgFactionBattleEventNotify));
}

void LayerRoot::onExit()
{
    if (MsgDispatcher* d = ServerLink::instance()) d->UnregAllMsgDelegate(this);
    ClearHandleMap();
    UILayerEx::onExit();
}

gui::Widget* LayerRoot::find(const char* path) const
{
    return m_layout ? UIHelperOverlayer::seekWidgetByName(m_layout, path).get() : nullptr;
}

void LayerRoot::OnChangeDeviceOrientation(ScreenOrientation)
{
    gui::Widget* layout = m_layout;
    // A failed load or a null result returns before anything changes, keeping the old layout.
    if (!SceneMain::LoadNewWidgetByScreenOrientation(layout, "main-main") || !layout) return;
    // The old layout is detached without cleanup before the new one is added. Then every button
    // under it, and the layout itself, are bound to OnButtonClick.
    if (m_layout) m_layout->removeFromParentAndCleanup(false);
    m_layout = layout;
    addWidget(m_layout);
    UIHelperOverlayer::TraverseRestore(m_layout);
    const FuncAssemble::SEL_Touch handler = static_cast<FuncAssemble::SEL_Touch>(&LayerRoot::OnButtonClick);
    TraverseAll(m_layout, BindButtons(this, handler, true));
    FuncAssemble::singleton()->RegTouchEvent(m_layout, this, handler);

    const pgs::SPlayerBaseData& b = playerBaseData();
    setRootLabel(find("lbl_username"), b.name.c_str());
    if (gui::ImageView* job = dynamic_cast<gui::ImageView*>(find("icon_job"))) {
        static const char* const frames[] = {"img_bg_061.png", "img_bg_059.png", "img_bg_060.png"};
        // The race picks one of three frames and wraps, so race 4 shows the same frame as race 1.
        job->loadTexture(frames[b.race % 3], gui::UI_TEX_TYPE_PLIST);
    }
    // Both badges start hidden and disabled after each rebuild.
    for (const char* badge : {"btn_getnews:img_new", "btn_mail:img_new"}) {
        if (gui::Widget* w = find(badge)) {
            w->setEnabled(false);
            w->setVisible(false);
        }
    }
    // The user-centre button, effects, VIP badge, labels and faction badge are redone for the new
    // layout, and the VIP gift state is requested again.
    placeUserCenter();
    startEffects();
    if (gui::Widget* vip = find("img_viplvchanged")) vip->setVisible(false);
    AskVipGiftState();
    UpdateUI();
    UpdateFactionBattleNotify();
}

void LayerRoot::placeUserCenter()
{
    // No user-centre button is made unless ucenter.png exists.
    if (!CCFileUtils::sharedFileUtils()->isFileExist("ucenter.png")) return;
    gui::Widget* root = getRootWidget();
    if (!root) return;
    // Kept among the layer's own widgets, not in the HUD layout, so that it
    // outlives a layout rebuild.
    gui::Widget* ucenter = root->getChildByName("ucenter");
    if (!ucenter) {
        gui::ImageView* image = gui::ImageView::create();
        if (!image) return;
        image->loadTexture("ucenter.png");
        image->setTouchEnabled(true);
        image->setAnchorPoint(CCPoint(0, 1));
        image->setName("ucenter");
        image->setZOrder(10);
        addWidget(image);
        ucenter = image;
    }
    // Anchored top-left at (0, 960) and bound on every call, whether the image is new or reused.
    ucenter->setPosition(CCPoint(0, 960));
    FuncAssemble::singleton()->RegTouchEvent(ucenter, this,
                                             static_cast<FuncAssemble::SEL_Touch>(&LayerRoot::onTouchUserCenter));
}

void LayerRoot::onTouchUserCenter(CCObject*, gui::TouchEventType event)
{
    if (event == gui::TOUCH_EVENT_ENDED) showUserCenter();
}

void LayerRoot::AskVipGiftState()
{
    pgs::C2S_JsonMsg ask;
    ask.json = "{\"ptype\":\"vipgift_state\"}";
    g_SendMsg(&ask);
}

void LayerRoot::startEffects()
{
    struct Effect {
        const char* widget;
        const char* format;
        const char* sheet;
        float delay;
        int frames;
        float wait;
        float scale;
        int tag;
        CCPoint position;
    };
    // The two header icons play 10 frames at 0.1 s, hide and wait 4 or 3 s, then repeat. The
    // background plays 20 cloud frames at 0.15 s with no pause.
    const Effect effects[] = {
        {"img_header:icon_zs", "e_diamond_%02u.png", "e_mainben.plist", 0.1f, 10, 4.f, 1.5f, -9527, CCPoint(0, 0)},
        {"img_header:icon_money", "e_main_gold_%02u.png", "e_mainben.plist", 0.1f, 10, 3.f, 1.5f, -9527, CCPoint(0, 0)},
        {"main_backgorund", "main_btn_cloud_effect_%02u.png", "cloud_effect.plist", 0.15f, 20, 0.f, 2.f, 9527,
         CCPoint(320, 745)},
    };
    for (const Effect& e : effects) {
        gui::Widget* w = find(e.widget);
        if (!w) continue;
        // A sprite with the same tag is removed first, so a rebuild does not stack effects.
        tagged::remove(w, e.tag);
        CPSprite* sprite = CPSprite::create();
        if (!sprite) continue;
        // If the animation cannot be built, the sprite is still added, with no action.
        if (CCAnimate* animate = CreateAnimateOnly(e.format, e.sheet, e.delay, e.frames)) {
            sprite->runAction(CCRepeatForever::create(static_cast<CCActionInterval*>(CCSequence::create(
                CCShow::create(), animate, CCHide::create(), CCDelayTime::create(e.wait), nullptr))));
        }
        sprite->setAnchorPoint(CCPoint(0.5f, 0.5f));
        sprite->setPosition(e.position);
        sprite->setScale(e.scale);
        tagged::add(w, sprite, 999, e.tag);
    }
}

void LayerRoot::UpdateUI()
{
    DPlayerData* p = DPlayerData::GetInstance();
    const pgs::SPlayerBaseData& b = p->m_PlayerData.playerFullData.playerBaseData;
    char line[64];
    if (gui::Widget* lv = find("lbl_lv")) {
        std::snprintf(line, sizeof line, "%u", b.level);
        setRootLabel(lv, line);
        SceneMain* scene = SceneMain::sharedSceneMain();
        CCUserDefault* defaults = CCUserDefault::sharedUserDefault();
        // From level 10, a pointing hand goes on the main bar's btn_hire once. The user-default
        // key is set before it is added, so it is not shown again while that key stays true.
        if (scene && b.level >= 10 && !defaults->getBoolForKey("_Main_btn_hire_") && scene->GetMainBar()) {
            if (gui::Widget* hire = scene->GetMainBar()->getChildByName("btn_hire")) {
                defaults->setBoolForKey("_Main_btn_hire_", true);
                CPSprite* hand = CreateAnimation("e_guide_shou_%02u.png", "e_mainben.plist", 0.15f, 3);
                        if (hand) {
                    hand->setAnchorPoint(CCPoint(0, 1));
                    hand->setScale(1.5f);
                    hand->setPosition(CCPoint(-20, 20));
                    // OnButtonClick removes tag -9875 from the button it handles.
                    tagged::add(hire, hand, 999, -9875);
                }
            }
        }
    }
    if (gui::Widget* vip = find("lbl_vip")) {
        std::snprintf(line, sizeof line, "%u", p->getCurrentVipLevel());
        setRootLabel(vip, line);
    }
    if (gui::Widget* power = find("lbl_power")) {
        std::snprintf(line, sizeof line, "%d",
                      static_cast<int>(p->m_PlayerData.playerStatus.abilityData[pgs::ABILITY_TYPE_BATTLE_POWER]));
        setRootLabel(power, line);
    }
    ShowTenThousands(find("lbm_coin"), "img_coin", b.money);
    gui::Widget* diamonds = find("lbm_zuanshi");
    ShowTenThousands(diamonds, "img_zs", b.cristal);
    // At 10000 crystals or more, the decimal label shows the tenths digit of the count in
    // ten-thousands and hides when it is 0. For 123456, the whole part is 12 and (12.3456 +
    // 0.00001 - 12) * 10 gives digit 3. The 0.00001 lifts a quotient that falls just short of a
    // tenth.
    if (diamonds && b.cristal >= 10000) {
        if (gui::Widget* decimal = find("img_zs:lbm_c")) {
            const float shown = static_cast<float>(b.cristal / 10000);
            const unsigned int digit =
                static_cast<unsigned int>((static_cast<float>(b.cristal) / 10000.f + 0.00001f - shown) * 10.f);
            std::snprintf(line, sizeof line, "%u", digit);
            setRootLabel(decimal, line);
            decimal->setVisible(digit != 0);
        }
    }
}

void LayerRoot::OnPropUpdate(pgs::SYNC_PROP_TYPE prop, long long oldValue, long long newValue)
{
    // Equal values do nothing. Props 0, 1, 3 and 4 refresh the labels and props 3, 12, 13 and 19
    // refresh the tips, both before the sync check, so they run even while texts are held back.
    if (oldValue == newValue) return;
    if (prop == 0 || prop == 1 || prop == 3 || prop == 4) UpdateUI();
    if (prop == 3 || prop == 12 || prop == 13 || prop == 19) ShowNewIconTips();
    // While the sync flags equal 1, only prop 16 still floats a text.
    if (SceneMain::getSyncFlags() == 1 && prop != 16) return;
    switch (prop) {
    case 0:
        // A level change also reports the new level to analytics and checks for newly reached
        // skills.
        gamedata::reportAnalytics(static_cast<int>(newValue));
        pushFloat(safeFormat(StringTableText("SYNC_PROP_TYPE_LEVEL"), {static_cast<unsigned int>(newValue)}).c_str());
        CheckShowNewSkill(static_cast<unsigned int>(oldValue), static_cast<unsigned int>(newValue));
        break;
    case 3: pushChange(StringTableText("SYNC_PROP_TYPE_CRISTAL"), oldValue, newValue); break;
    case 4: pushChange(StringTableText("SYNC_PROP_TYPE_MONEY"), oldValue, newValue); break;
    case 9: pushChange(StringTableText("SYNC_PROP_TYPE_REMAKEVALUE"), oldValue, newValue); break;
    case 16: pushChange(StringTableText("SYNC_PROP_TYPE_HONOR"), oldValue, newValue); break;
    case 19: pushChange(StringTableText("SYNC_PROP_TYPE_bossChallengeTimes"), oldValue, newValue); break;
    case 8:
        // Capacity floats only the gain, newValue - oldValue cast to unsigned.
        pushFloat(safeFormat(StringTableText("SYNC_PROP_TYPE_PACKAGECAPACITY"),
                             {static_cast<unsigned int>(newValue - oldValue)})
                      .c_str());
        break;
    default: break;
    }
}

void LayerRoot::OnAbilityUpdate(pgs::ABILITY_TYPE ability, unsigned int oldValue, unsigned int newValue)
{
    // Battle power never floats here, and nothing floats while the sync flags equal 1.
    if (oldValue == newValue || SceneMain::getSyncFlags() == 1 || ability == pgs::ABILITY_TYPE_BATTLE_POWER) return;
    if (ability < 0 || ability >= static_cast<int>(sizeof kAbilityKeys / sizeof *kAbilityKeys)) return;
    const char* label = StringTableText(kAbilityKeys[ability]);
    const bool rose = newValue > oldValue;
    const unsigned int diff = rose ? newValue - oldValue : oldValue - newValue;
    char line[256];
    // Entries below 16 are whole numbers. Entries from 17 are printed as hundredths of a percent,
    // so a rise of 250 floats "+ 2.50%".
    if (ability < 16)
        std::snprintf(line, sizeof line, rose ? "<c=00ff00>%s + %u" : "<c=ff0000>%s - %u", label, diff);
    else
        std::snprintf(line, sizeof line, rose ? "<c=00ff00>%s + %.02f%%" : "<c=ff0000>%s - %.02f%%", label,
                      diff / 100.0);
    pushFloat(line);
}

void LayerRoot::CheckShowNewSkill(unsigned int oldLevel, unsigned int newLevel)
{
    // A new skill shows as a badge on the skill button when the level change
    // reaches a skill of the player's race that the old level did not.
    unsigned int before = 0, after = 0;
    // Counts the race's skills reached at each level. With skills at 5, 10 and 20, going from 9 to
    // 12 gives 1 and 2, so the badge shows; a level drop that crosses a skill also shows it.
    for (unsigned int id : SkillAndBuffManager::GetSkillList(playerBaseData().race)) {
        const SSkillCfg* skill = SkillAndBuffManager::GetSkillCfg(id);
        if (!skill) continue;
        if (skill->skillsLv <= oldLevel) ++before;
        if (skill->skillsLv <= newLevel) ++after;
    }
    if (before != after) {
        if (SceneMain* s = SceneMain::sharedSceneMain()) s->HaveNewSkill(true);
    }
}

void LayerRoot::ShowBtnGuide(const char* name, bool show)
{
    // A null name passes a null widget to OnBtnGuide.
    OnBtnGuide(name ? find(name) : nullptr, show);
}

void LayerRoot::ShowNewIconTips()
{
    DPlayerData* p = DPlayerData::GetInstance();
    // The quick-fight tip is recomputed before it is read. The battle badge shows at level 9 or
    // below with a quick-fight tip or a non-zero win rate, or at any level with non-zero boss
    // challenge or quick-fight counts.
    p->CacQuickFightTip();
    const pgs::SPlayerBaseData& b = p->m_PlayerData.playerFullData.playerBaseData;
    const bool event =
        (b.level <= 9 && (p->m_quickFightTip || p->m_winRate != 0)) || b.bossChallengeTimes != 0 || b.quickFightTimes != 0;
    if (SceneMain* s = SceneMain::sharedSceneMain()) {
        s->HaveBattleEvent(event);
        s->ShowQuickFightTip();
        s->ShowBattleWinRateTip();
    }
    // The VIP badge shows while isVipGiftStateAllGetd reports false.
    OnVipLevelChangedShow(!p->isVipGiftStateAllGetd());
}

void LayerRoot::OnButtonClick(CCObject* sender, gui::TouchEventType event)
{
    if (event != gui::TOUCH_EVENT_ENDED) return;
    gui::Button* button = dynamic_cast<gui::Button*>(sender);
    if (!button) return;
    // Removes the guide hand (tag -9875) from whichever button was clicked, before the name is
    // matched.
    tagged::remove(button, -9875);
    const std::string name = button->getName();
    SceneMain* scene = SceneMain::sharedSceneMain();
    const pgs::SPlayerBaseData& b = playerBaseData();
    // Buttons are matched by layout name; any name not listed here does nothing.
    if (name == "Button_58") {
        // Below level 10, the rank list is refused with a message built with the number 10.
        if (b.level <= 9) {
            ShowMessage(safeFormat(StringTableText("GF_LEVEL_NEED"), {10}).c_str());
            return;
        }
        DlgBattlePowerRank::Show(this);
        return;
    } else if (name == "btn_union") {
        // A faction id of 0 opens the faction list instead of the player's faction.
        if (scene) scene->ChangeState(DPlayerData::GetInstance()->m_PlayerData.factionId != 0 ? MSS_FACTION : MSS_FACTION_LIST);
        SetClubBossOpenVisiable(false);
        return;
    } else if (name == "btn_pk") {
        if (scene) scene->ChangeState(MSS_ARENA);
        return;
    } else if (name == "btn_shop") {
        if (scene) scene->ChangeState(MSS_MALL);
        return;
    } else if (name == "btn_pvm") {
        DlgBattleList::Show(this);
        OnBattleBtnNew(false);
        return;
    } else if (name == "btn_liaotian") {
        if (scene) {
            scene->ChangeState(MSS_BATTLE);
            SetHostChatMode(scene->GetCurrentLayer(), true);
        }
        UpdatePrivateChatNew(false);
        return;
    } else if (name == "btn_userdetail") {
        PlayerInfo::Show(this);
        ShowNewBilityTips(false);
        return;
    } else if (name == "btn_mail") {
        // The mail badge is disabled but not hidden here.
        if (gui::Widget* badge = find("btn_mail:img_new")) badge->setEnabled(false);
        if (scene) DlgMailBox::Show(scene->GetCurrentLayer());
        return;
    } else if (name == "btn_ronglian") {
        ShowRemakeEquipment(this);
        return;
    } else if (name == "btn_help") {
        return;
    } else if (name == "btn_pay") {
        Charge::Show(this);
        OnVipLevelChangedShow(!DPlayerData::GetInstance()->isVipGiftStateAllGetd());
        return;
    } else if (name == "btn_gift") {
        if (scene) ShowDlgGift(scene->GetCurrentLayer());
        return;
    } else if (name == "btn_feedback") {
        DlgActivityList::Show(this);
        ShowPayActivityTips(false);
        return;
    } else if (name == "btn_haoyou") {
        // The friend dialog opens from the level in TemplateFriendLimit; the badge is cleared
        // either way.
        if (b.level >= TemplateFriendLimit::m_data.level) DlgLayerFriendMain::Show(this);
        else ShowKeyMessage("ROOT_NOT_OPEN");
        OnFriendNew(false);
        return;
    } else if (name == "btn_getnews") {
        // The server answers with the current news, which shows even when
        // it was seen before.
        DPlayerData::GetInstance()->m_bNewsCheck = false;
        pgs::C2S_RequestShowNews request;
        g_SendMsg(&request);
        return;
    }
}

void LayerRoot::ButtonNewShow(gui::Widget* widget, bool show, const CCPoint& point)
{
    if (!widget) return;
    // When showing, an existing badge under tag -200 is kept, so repeated calls leave one badge;
    // hiding always goes to replaceNewBadge.
    if (show && tagged::find(widget, -200)) return;
    replaceNewBadge(widget, -200, 10, point, show);
}

void LayerRoot::OnBattleBtnNew(bool show)
{
    replaceNewBadge(find("btn_pvm"), -9529, 999, CCPoint(10, 0), show);
}

void LayerRoot::OnFriendNew(bool show)
{
    gui::Widget* w = find("btn_haoyou");
    if (!w) return;
    const CCSize s = w->getSize();
    // The badge sits a third of the button's size in, for example at (40, 20) on a 120 by 60
    // button.
    replaceNewBadge(w, -9530, 999, CCPoint(s.width / 3, s.height / 3), show);
}

void LayerRoot::OnVipLevelChangedShow(bool show)
{
    gui::Widget* image = find("img_viplvchanged");
    if (!image) return;
    image->setVisible(show);
    tagged::remove(image, -9528);
    // The old animation is removed and a new one is built on every show.
    if (show) {
        if (CPSprite* anim = CreateAnimation("new_%02u.png", "new.plist", 0.1f, 10)) tagged::add(image, anim, 999, -9528);
    }
}

void LayerRoot::SetClubBossOpenVisiable(bool show)
{
    ButtonNewShow(find("btn_union"), show, CCPoint(0, 16));
}

void LayerRoot::UpdateFactionBattleNotify()
{
    gui::Widget* button = find("btn_union");
    if (!button) return;
    const bool on = LayerFaction::GetBattleEventNotify();
    // While LayerFaction reports an event, the centred badge is added once under tag -100;
    // otherwise it is removed.
    if (on && !tagged::find(button, -100)) {
        replaceNewBadgeAtCentre(button, -100, 10, true);
    } else if (!on) {
        tagged::remove(button, -100);
    }
}

void LayerRoot::OnRecvMsgFactionBattleEventNotify(MsgData&)
{
    // Only sets LayerFaction's flag; the badge follows at the next UpdateFactionBattleNotify call.
    LayerFaction::SetBattleEventNofity(true);
}

void LayerRoot::ShowNewBilityTips(bool show)
{
    ButtonNewShow(find("btn_userdetail"), show, CCPoint(0, 16));
}

void LayerRoot::ShowPayActivityTips(bool show)
{
    ButtonNewShow(find("btn_feedback"), show, CCPoint(0, 16));
}

void LayerRoot::OnLoginOpen_Activity(const std::string& key)
{
    static const char* const kAtLogin[] = {
        "PayActivity",    "GoldEggActivity",     "LoginActivity",        "LoginDateActivity", "ChargeActivity",
        "ConsumeActivity", "YBFZActivity",       "BetBSActivity",        "PayActivityEx",     "FirstChargeActivity",
        "LoginDiamondActivity", "ArenaActivity", "TimesActivityEx",      "VIPPrivilegeGift"};
    // Only these keys open at login, by exact match. A listed key that openActivity cannot open is
    // logged, and an unlisted key logs a different line.
    for (const char* k : kAtLogin) {
        if (key != k) continue;
        if (!openActivity(key, this)) CCLog("LayerRoot: the activity \"%s\" has no dialog in this client", key.c_str());
        return;
    }
    CCLog("LayerRoot: the login does not open the activity \"%s\"", key.c_str());
}

void LayerRoot::SetVisbleAchievementCounter(bool show)
{
    ButtonNewShow(find("btn_gift"), show, CCPoint(0, 16));
}
