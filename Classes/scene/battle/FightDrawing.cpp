/*
 * Draws the fight for whichever view passes in its widgets. Fighter panels are found by name,
 * bound to a fighter and redrawn from that fighter's numbers. Each step becomes short-lived nodes
 * placed beside the panels, in the panels' parent. InitFightObjectDetailsFun binds and draws a
 * panel once per fight. UpdateFightInnerFrameFun then turns each step into floating numbers, a
 * flash, a lunge or a flying skill name, and ends by refreshing the target's bars. The bound panel
 * in FightObjData::panel is the shared state: the drawing functions start from it and do nothing
 * when it is empty.
 */
#include "Classes/scene/battle/FightDrawing.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "Classes/CPActions.h"
#include "Classes/CPAnimate.h"
#include "Classes/CPSprite.h"
#include "Classes/GameDataServices.h"
#include "Classes/SpriteBuilders.h"
#include "Classes/TemplateData/GuildSkillVipTables.h"
#include "Classes/scene/TaggedNodes.h"
#include "Classes/scene/WidgetShown.h"
#include "Classes/scene/hoverlayer/UIHelperOverlayer.h"
#include "Classes/ui_custom/CCStaticRichText.h"
#include "Classes/ui_custom/UIEnergyBar.h"
#include "engine/actions/CCActionEase.h"
#include "engine/actions/CCActionTransform.h"
#include "engine/label_nodes/CCLabelAtlas.h"
#include "engine/label_nodes/CCLabelBMFont.h"
#include "engine/platform/CCCommon.h"
#include "engine/sprite_nodes/CCAnimation.h"
#include "extensions/studio/GUI/Layouts/UILayout.h"
#include "extensions/studio/GUI/System/UIHelper.h"
#include "extensions/studio/GUI/UIWidgets/ScrollWidget/UIScrollView.h"
#include "extensions/studio/GUI/UIWidgets/UIImageView.h"
#include "extensions/studio/GUI/UIWidgets/UILabel.h"
#include "extensions/studio/GUI/UIWidgets/UILoadingBar.h"

using namespace engine;

namespace {

// A widget the panel contract names; a layout without it is logged.
gui::Widget* part(gui::Widget* panel, const char* name)
{
    // A null panel yields null, so a lookup can take another lookup's result directly and the
    // caller needs one null check at the end.
    return panel ? UIHelperOverlayer::seekWidgetByName(panel, name).get() : nullptr;
}

// Indexed by look % 6 in FightPortraitFrame, so these six frames are reused for every player look
// below 50.
const char* const kPlayerPortraits[6] = {"img_bg_053.png", "img_bg_057.png", "img_bg_054.png",
                                         "img_bg_056.png", "img_bg_055.png", "img_bg_058.png"};

// The centre of a panel in the space of its parent.
CCPoint centreInParent(gui::Widget* panel)
{
    // Goes through world space because the panel may sit under further transforms. The panel must
    // have a parent, which every caller checks first.
    const CCSize size = panel->getSize();
    return panel->getParent()->convertToNodeSpace(
        panel->convertToWorldSpace(CCPoint(size.width / 2, size.height / 2)));
}

// The origin of the panel's portrait holder in the space of the panel's
// parent (the panel's own origin without a holder).
CCPoint iconInParent(gui::Widget* panel)
{
    // A panel without "img_icon" falls back to its own origin, so the flash still lands on the
    // panel.
    CCNode* icon = gui::UIHelper::seekWidgetByName(panel, "img_icon");
    if (!icon) icon = panel;
    return panel->getParent()->convertToNodeSpace(icon->convertToWorldSpace(CCPoint(0, 0)));
}

// Puts a node beside the panel: a widget among the parent's widgets, any
// other node among its plain nodes.
void addBeside(gui::Widget* panel, CCNode* node, int zOrder, int tag)
{
    CCNode* parent = panel->getParent();
    // Widgets go through a widget parent's addChild so they join its widget children, which
    // ClearFightView reads with getChildren. Plain nodes such as a flash sprite go through
    // tagged::add.
    if (gui::Widget* w = dynamic_cast<gui::Widget*>(node)) {
        if (gui::Widget* host = dynamic_cast<gui::Widget*>(parent))
            host->addChild(w, zOrder, tag);
        else
            parent->addChild(w, zOrder, tag);
        return;
    }
    tagged::add(parent, node, zOrder, tag);
}

} // namespace

std::string FightPortraitFrame(uint32_t look, float* scale)
{
    // The longest result, "mon_(" plus ten digits plus ").png", is 20 characters and fits in 32.
    char frame[32];
    float factor = 1.0f;
    // Worked ranges: look 13 gives the second player frame at 1.1. Look 57 gives "mc_7.png" at
    // 0.9. Look 150 gives "mon_(50).png" and look 10003 gives "mon_(3).png", both at 1.
    if (look < 50) {
        std::snprintf(frame, sizeof frame, "%s", kPlayerPortraits[look % 6]);
        factor = 1.1f;
    } else if (look < 100) {
        std::snprintf(frame, sizeof frame, "mc_%u.png", look - 50);
        factor = 0.9f;
    } else if (look < 10000) {
        std::snprintf(frame, sizeof frame, "mon_(%u).png", look - 100);
    } else {
        std::snprintf(frame, sizeof frame, "mon_(%u).png", look - 10000);
    }
    // scale is optional; a null pointer only skips reporting the factor.
    if (scale) *scale = factor;
    return frame;
}

void InitFightObjectDetailsFun(gui::Widget*, gui::Layout* panel, FightDatStruct::FightObjData* fighter, bool asBoss,
                               const FightPanelScope& scope)
{
    if (!panel) return;
    // A panel without a fighter is hidden as well as disabled: the screen
    // enables the whole field again when the player turns from the chat
    // back to the fight log, and that reaches every panel under it.
    if (!fighter) {
        showTouchable(panel, false);
        return;
    }
    gui::Widget* shown = panel;
    // The clone needs the panel's parent to live in. A panel without a parent is drawn as an
    // ordinary panel even with asBoss.
    if (asBoss && panel->getParent()) {
        showTouchable(panel, false);
        gui::Widget* clone = panel->clone();
        // If cloning fails, shown stays the original panel, and the enable and show below bring it
        // back.
        if (clone) {
            static_cast<gui::Widget*>(panel->getParent())->addChild(clone);
            clone->setName("pnl_boss");
            shown = clone;
        }
    }
    // Every later update reads fighter->panel, so a fighter bound to the clone never touches the
    // hidden original.
    fighter->panel = scope.bind(shown);
    shown->setEnabled(true);
    shown->setVisible(true);

    if (gui::Label* name = dynamic_cast<gui::Label*>(part(shown, "lbl_name"))) name->setText(fighter->name.c_str());
    if (gui::Widget* boss = part(shown, "img_boss")) boss->setVisible(asBoss);

    if (gui::ImageView* icon = dynamic_cast<gui::ImageView*>(part(shown, "img_icon"))) {
        // The holder's own image is hidden and the portrait becomes a tagged child. The previous
        // portrait is removed first, so repeated binds do not stack portraits.
        if (CCNode* own = icon->getVirtualRenderer()) own->setVisible(false);
        tagged::remove(icon, kFightNodeTag);
        float factor = 1.0f;
        const std::string frame = FightPortraitFrame(fighter->look, &factor);
        if (CPSprite* portrait = CPSprite::createWithSpriteFrameName(frame.c_str())) {
            CPSprite* border = CPSprite::createWithSpriteFrameName("img_bg_012.png");
            if (border) {
                const CCSize s = border->getContentSize();
                // The first border is kept only at 62x62 or 60x60 content size; any other size
                // swaps in the second frame.
                if (!((s.width == 62 && s.height == 62) || (s.width == 60 && s.height == 60)))
                    border = CPSprite::createWithSpriteFrameName("img_bg_039.png");
            }
            if (border) portrait->addExtBlender(border);
            // The clone's scale drives a boss portrait, the holder's scale any other. Example: a
            // holder at 0.8 with a player look gives 0.8 * 1.1 = 0.88.
            portrait->setScale(factor * (asBoss ? shown->getScale() : icon->getScale()));
            tagged::add(icon, portrait, 1, kFightNodeTag);
        }
    }
    // Passing true makes a freshly bound panel jump straight to the fighter's numbers instead of
    // animating.
    UpdateFightObjectDetails(fighter, true);
    UpdateFightObjectBuffDetails(fighter);
}

void UpdateFightObjectDetails(const FightDatStruct::FightObjData* fighter, bool immediate)
{
    gui::Widget* panel = fighter ? fighter->panel.get() : nullptr;
    if (!panel) return;
    char text[32];
    if (UIEnergyBar* hp = dynamic_cast<UIEnergyBar*>(part(panel, "bar_hp"))) {
        hp->setPercent(fighter->HpPercent(), !immediate);
        if (gui::Label* t = dynamic_cast<gui::Label*>(part(hp, "text_hp"))) {
            // For example, 350 of 1200 HP shows "350/1200".
            std::snprintf(text, sizeof text, "%u/%u", fighter->hp, fighter->maxHp);
            t->setText(text);
            // A fallen foe shows the skull over its bar; its numbers would only hide under it.
            t->setVisible(fighter->hp != 0);
        }
        if (gui::Widget* dead = part(hp, "img_dead")) dead->setVisible(fighter->hp == 0);
    }
    // Only a panel named "pnl_player" gets its MP bar drawn; the boss clone is named "pnl_boss",
    // so it never does.
    if (std::strcmp(panel->getName(), "pnl_player") == 0) {
        if (UIEnergyBar* mp = dynamic_cast<UIEnergyBar*>(part(panel, "bar_mp")))
            mp->setPercent(fighter->MpPercent(), !immediate);
    }
}

void UpdateFightObjectBuffDetails(const FightDatStruct::FightObjData* fighter)
{
    gui::Widget* panel = fighter ? fighter->panel.get() : nullptr;
    // part() of a null panel is null, so a null or unbound fighter returns here before fighter is
    // dereferenced.
    gui::Widget* buffs = part(panel, "pnl_buff");
    if (!buffs) return;
    // Cleared before asking for the summary, so a fighter whose GetBuffStr reports nothing ends
    // with an empty holder rather than old buffs.
    buffs->removeAllChildren();
    std::string summary;
    if (!fighter->GetBuffStr(summary)) return;
    if (UIStaticRichText* text = UIStaticRichText::createWithString(summary.c_str(), 0, 0)) buffs->addChild(text);
}

void UpdateBattleLogFun(const FightDatStruct* fight, gui::ScrollView* scrollView)
{
    if (!scrollView || !fight) return;
    const std::string text = "<s=20>" + fight->GetBattleInfo();
    scrollView->setDirection(static_cast<gui::SCROLLVIEW_DIR>(2));
    // Each call rebuilds the whole log as one rich text, replacing the previous one.
    scrollView->removeAllChildren();
    // Leaves 70 px of the view's width free: a 470-wide view wraps at 400, and a view 70 wide or
    // less gets 0.
    const float width = scrollView->getSize().width - 70;
    UIStaticRichText* log =
        UIStaticRichText::createWithString(text.c_str(), width > 0 ? static_cast<unsigned int>(width) : 0, 3);
    if (!log) return;
    if (CCStaticRichText* r = log->getStaticRichText()) {
        r->enableBorder(false);
        r->setAnchorPoint(CCPoint(0, 0));
    }
    log->setAnchorPoint(CCPoint(0, 0));
    log->setPosition(CCPoint(4, 20));
    scrollView->addChild(log);
}

void FightDatStruct::FightObjData::FloatText(const char* image, const char* prefix, unsigned int value,
                                             float delay) const
{
    gui::Widget* shown = panel.get();
    // The parent is required because every floating node is placed in the panel's parent space.
    if (!shown || !shown->getParent() || !image) return;
    const CCPoint centre = centreInParent(shown);

    if (std::strcmp(image, "miss") == 0) {
        UIStaticRichText* miss = UIStaticRichText::createWithString("MISS", 0, 0);
        if (!miss) return;
        miss->setScale(2);
        miss->setVisible(false);
        miss->setPosition(centre);
        ccBezierConfig curve;
        // Mirrored by side: over one second an own-side fighter's text ends 100 px left and 50 up,
        // an enemy's 100 px right and 50 up.
        const float side = ownSide ? -1.0f : 1.0f;
        curve.endPosition = CCPoint(100 * side, 50);
        curve.controlPoint_1 = CCPoint(100 * side, 20);
        curve.controlPoint_2 = CCPoint(-100 * side, 40);
        miss->runAction(CPSequence::create(CPDelayTime::create(delay), CPShow::create(), CCBezierBy::create(1, curve),
                                           CPRemoveSelf::create(true), nullptr));
        addBeside(shown, miss, 100, kFightNodeTag);
        return;
    }

    char number[40];
    CCNode* label = nullptr;
    // These two fonts are digit atlases starting at '0', so the prefix is left out. Every other
    // image is a bitmap font that gets prefix and value, e.g. "-" and 250 give "-250".
    if (std::strcmp(image, "num_goods2.png") == 0 || std::strcmp(image, "num_renew1.png") == 0) {
        std::snprintf(number, sizeof number, "%u", value);
        // Index 4 is the letter after "num_": 'g' for "num_goods2.png", 'r' for "num_renew1.png".
        // It picks the 17x32 or the 30x34 glyph cell.
        const bool goods = image[4] == 'g';
        label = CCLabelAtlas::create(number, image, goods ? 17 : 30, goods ? 32 : 34, '0');
    } else {
        std::snprintf(number, sizeof number, "%s%u", prefix ? prefix : "", value);
        label = CCLabelBMFont::create(number, image);
    }
    if (!label) {
        CCLog("fight view: the number font \"%s\" could not be loaded; no floating number", image);
        return;
    }
    // A '+' prefix makes the number rise from 50 px below the centre to the centre. Any other
    // prefix, or none, starts at the centre and rises 50 above it.
    const bool rising = prefix && prefix[0] == '+';
    label->setAnchorPoint(CCPoint(0.5f, 0.5f));
    label->setPosition(rising ? CCPoint(centre.x, centre.y - 50) : centre);
    label->setVisible(false);
    if (rising) {
        label->setScale(1);
        label->runAction(CPSequence::create(CPDelayTime::create(delay), CPShow::create(),
                                            CPMoveBy::create(0.3f, CCPoint(0, 50)), CPDelayTime::create(0.2f),
                                            CPRemoveSelf::create(true), nullptr));
        // Runs alongside the move from the same delay, popping the label from 1 to 2 and back.
        // Meanwhile the move sequence removes the label after 0.5 s.
        label->runAction(CPSequence::create(CPDelayTime::create(delay), CPScaleTo::create(0.3f, 2),
                                            CPDelayTime::create(0.1f), CPScaleTo::create(0.1f, 1), nullptr));
    } else {
        // Other numbers start at double size, hold 1 s after rising and fade over 0.5 s before
        // removal.
        label->setScale(2);
        label->runAction(CPSequence::create(CPDelayTime::create(delay), CPShow::create(),
                                            CPMoveBy::create(0.3f, CCPoint(0, 50)), CPDelayTime::create(1),
                                            CPFadeOut::create(0.5f), CPRemoveSelf::create(true), nullptr));
    }
    addBeside(shown, label, 100, kFightNodeTag);
}

void UpdateFightInnerFrameFun(int tag, gui::Label* roundLabel, CCAnimation* hitAnimation, const FightDatStruct* fight,
                              const FightDatStruct::InnerFrameData* step)
{
    if (roundLabel) {
        // With a null step the label keeps its last text and is only hidden.
        if (step) roundLabel->setText(step->roundText.c_str());
        roundLabel->setVisible(step != nullptr);
    }
    if (!step || !fight) return;
    const FightDatStruct::FightObjData* actor = fight->GetFod(step->actorId);
    const FightDatStruct::FightObjData* target = fight->GetFod(step->targetId);

    if (step->stepSub == 1) {
        UpdateFightObjectBuffDetails(target);
    } else if (step->stepSub == 0) {
        switch (step->effect) {
        case 0:
            // The delay grows with extra: extra 1 shows this number after 1.2 s instead of 0.2 s.
            if (target) target->FloatText("num_renew1.png", "+", step->value, static_cast<float>(step->extra) + 0.2f);
            break;
        case 1:
            if (target) target->FloatText("num_goods2.png", "+", step->value, 0.2f);
            break;
        case 2: {
            const bool heavy = step->stepClass == 2 || (step->stepClass == 1 && step->extra == 2);
            if (target) target->FloatText(heavy ? "num_myhurt.fnt" : "num_hurt1.fnt", "-", step->value, 0.2f);
            break;
        }
        // Effect 3 floats nothing, but the skill name below may still fly for it.
        case 3:
            break;
        case -1:
            if (target) target->FloatText("miss", nullptr, 0, 0.2f);
            break;
        default:
            // Any other effect ends the step here, skipping the flash, the skill name and the
            // final bar update.
            gamedata::showMessage(nullptr, "error in UpdateFightInnerFrame idx = 1", nullptr);
            return;
        }
    }

    // A blow: the flash on the target's portrait, and the attacker lunges
    // towards the other side.
    const uint32_t result = step->extra;
    const bool blow = result == 0 || result == 1 || result == 2 || result == 5 || result == 6;
    if (step->stepClass == 1 && step->stepSub == 0 && blow && hitAnimation) {
        gui::Widget* targetPanel = target ? target->panel.get() : nullptr;
        if (targetPanel && targetPanel->getParent()) {
            // The flash plays the animation once and removes itself. It carries the caller's tag,
            // so ClearFightView collects it when the view passes kFightNodeTag.
            if (CPSprite* flash = CPSprite::create()) {
                flash->runAction(CPSequence::create(CPAnimate::create(hitAnimation, "", nullptr),
                                                    CPRemoveSelf::create(true), nullptr));
                flash->setPosition(iconInParent(targetPanel));
                addBeside(targetPanel, flash, 0, tag);
            }
        }
        gui::Widget* actorPanel = actor ? actor->panel.get() : nullptr;
        CCNode* icon = actorPanel ? gui::UIHelper::seekWidgetByName(actorPanel, "img_icon") : nullptr;
        CCNode* portrait = tagged::find(icon, kFightNodeTag);
        // A portrait still moving from an earlier lunge is left alone, so quick blows cannot stack
        // moves and leave it off its rest point.
        if (portrait && portrait->numberOfRunningActions() == 0) {
            // Absolute moves: out to x 32 for an own-side actor (-32 otherwise) in 0.1 s, then
            // back to the rest point (0,0) in 0.2 s.
            portrait->runAction(CPSequence::create(CPMoveTo::create(0.1f, CCPoint(actor->ownSide ? 32 : -32, 0)),
                                                   CPMoveTo::create(0.2f, CCPoint(0, 0)), nullptr));
        }
    }

    // A skill's MP cost: its name flies from the caster to each target.
    const SSkillCfg* skill = step->stepClass == 0 && step->stepSub == 0 && step->effect == 3 && step->extra != 0
                                 ? SkillAndBuffManager::GetSkillCfg(step->extra)
                                 : nullptr;
    // The names start at the centre of the panel of step->targetId. Each point is read in that
    // panel's parent space, where the names are added.
    gui::Widget* casterPanel = target ? target->panel.get() : nullptr;
    if (skill && casterPanel && casterPanel->getParent()) {
        const bool special = step->extra == 2 || step->extra == 17;
        for (int i = 0; i < 3; ++i) {
            const CCPoint& to = step->points[i];
            // A zero point marks an unused slot among the three destinations.
            if (to.x == 0 && to.y == 0) continue;
            UIStaticRichText* name = UIStaticRichText::createWithString(skill->name.c_str(), 0, 0);
            if (!name) continue;
            name->setOpacity(0);
            name->setScale(3);
            name->setPosition(centreInParent(casterPanel));
            // For extra 2 or 17 the names are tinted and staggered by i seconds (0, 1, 2). Each
            // shrinks, eases out to its point, grows back to 3 and fades. The other names all
            // leave together after a 0.3 s shrink and a 0.3 s wait.
            if (special) {
                name->setColor(ccc3(127, 255, 127));
                name->runAction(CPSequence::create(CPDelayTime::create(static_cast<float>(i)), CPFadeIn::create(0.3f),
                                                   CPDelayTime::create(0.4f), CPFadeOut::create(0.3f), nullptr));
                name->runAction(CPSequence::create(
                    CPDelayTime::create(static_cast<float>(i)), CPScaleTo::create(0.3f, 1),
                    CCEaseExponentialOut::create(CPMoveTo::create(0.4f, to)), CPScaleTo::create(0.3f, 3),
                    CPRemoveSelf::create(true), nullptr));
            } else {
                name->runAction(CPFadeIn::create(0.3f));
                name->runAction(CPSequence::create(CPScaleTo::create(0.3f, 1), CPDelayTime::create(0.3f),
                                                   CCEaseExponentialIn::create(CPMoveTo::create(0.4f, to)),
                                                   CPRemoveSelf::create(true), nullptr));
            }
            addBeside(casterPanel, name, 100, tag);
        }
    }
    // Passing false makes an HP loss from this step animate.
    UpdateFightObjectDetails(target, false);
}

// ---- What the views do alike ---------------------------------------------------------

CCAnimation* CreateFightHitAnimation()
{
    // Returned unretained; LayerBattle::init retains it and its destructor releases it.
    return CreateAnimationOnly("p102_%u.png", "p102.plist", 0.05f, 5);
}

void TakeOverFightBars(gui::Widget* panel, bool ownSide, bool withMp)
{
    if (!panel) return;
    struct Moved {
        const char* name;
        int zOrder;
    };
    // The energy bar takes the old bar's parent, named children, name and look, and only then is
    // the old bar removed.
    auto takeOver = [&](const char* name, std::initializer_list<Moved> children) {
        gui::LoadingBar* old = dynamic_cast<gui::LoadingBar*>(gui::UIHelper::seekWidgetByName(panel, name));
        if (!old) return; // replaced already: the layout tree is cached
        gui::Widget* parent = dynamic_cast<gui::Widget*>(old->getParent());
        UIEnergyBar* bar = parent ? UIEnergyBar::create() : nullptr;
        if (!bar) return;
        parent->addChild(bar, 10);
        for (const Moved& m : children) {
            gui::Widget* child = old->getChildByName(m.name);
            if (!child) continue;
            // Retained across the move so that leaving the old bar cannot drop its last reference
            // before the energy bar holds it.
            child->retain();
            old->removeChild(child, false);
            bar->addChild(child, m.zOrder);
            child->release();
        }
        // Keeping the old name lets later lookups such as part(panel, "bar_hp") find the new bar.
        bar->setName(name);
        bar->cloneFromLoadingBar(old);
        if (ownSide) bar->setDirection(gui::LoadingBarTypeRight);
        // Removed only after its children have moved out; removing it earlier would take the texts
        // and dead mark with it.
        parent->removeChild(old, true);
    };
    takeOver("bar_hp", {{"text_hp", 10}, {"img_dead", 11}});
    if (withMp) takeOver("bar_mp", {{"text_mp", 10}});
}

gui::Layout* FindFightPanel(gui::Widget* root, const char* name)
{
    return dynamic_cast<gui::Layout*>(part(root, name));
}

void ClearFightView(gui::Widget* root, const char* const* panels, size_t count)
{
    if (!root) return;
    for (size_t i = 0; i < count; ++i) {
        // Only the buff summaries of the named panels are cleared; their bars and portraits stay
        // as drawn.
        gui::Widget* panel = gui::UIHelper::seekWidgetByName(root, panels[i]);
        if (gui::Widget* buffs = panel ? gui::UIHelper::seekWidgetByName(panel, "pnl_buff") : nullptr)
            buffs->removeAllChildren();
    }
    gui::Widget* area = gui::UIHelper::seekWidgetByName(root, "Panel_121");
    if (!area) return;
    // Collected first and removed afterwards, because removing while walking the arrays would
    // shift later entries and skip them.
    std::vector<CCNode*> tagged;
    if (CCArray* nodes = area->getNodes()) {
        for (unsigned int i = 0; i < nodes->count(); ++i) {
            CCNode* n = static_cast<CCNode*>(nodes->objectAtIndex(i));
            if (n->getTag() == kFightNodeTag) tagged.push_back(n);
        }
    }
    if (CCArray* widgets = area->getChildren()) {
        for (unsigned int i = 0; i < widgets->count(); ++i) {
            CCNode* n = static_cast<CCNode*>(widgets->objectAtIndex(i));
            if (n->getTag() == kFightNodeTag) tagged.push_back(n);
        }
    }
    // Each node leaves through the list it came from: widgets by removeChild with cleanup, plain
    // nodes by removeNode.
    for (CCNode* n : tagged) {
        if (dynamic_cast<gui::Widget*>(n))
            area->removeChild(n, true);
        else
            area->removeNode(n);
    }
}

gui::Label* FindRoundLabel(gui::Widget* root)
{
    // A missing widget, or one that is not a label, gives null, which UpdateFightInnerFrameFun
    // accepts.
    return root ? dynamic_cast<gui::Label*>(UIHelperOverlayer::seekWidgetByName(root, "Panel_121:text_hp_0").get())
                : nullptr;
}
