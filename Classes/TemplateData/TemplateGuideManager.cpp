/*
 * Loads guide rows by name and drives them. A type 2 guide lists buttons in order, each with an
 * optional tag and hand position, and shows a hand on the next one; a type 1 guide shows a message
 * once. Each guide's needact state is changed by AtciveGuide, and finished button steps persist in
 * CCUserDefault under StepKey keys. OnCreate and OnGuideClickedChange are the entry points from
 * widget creation and from clicks, and both lead to OnGuideShow.
 */
#include "Classes/TemplateData/TemplateGuideManager.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Classes/DPlayerData.h"
#include "Classes/GameDataServices.h"
#include "Classes/TemplateData.h"
#include "engine/base/CCString.h"
#include "engine/base_nodes/CCNode.h"
#include "engine/support/user_default/CCUserDefault.h"

using engine::CCNode;
using engine::CCUserDefault;

bool TemplateGuideManager::LoadFromFile(const char* path)
{
    TFReader r;
    r.create(path);
    if (!r.valid()) return false;
    for (unsigned int row = 0; row < r.GetItemCount(); ++row) {
        TemplateGuideData g;
        r.Read(row, "name", g.name);
        r.Read(row, "type", g.type);
        r.Read(row, "level", g.level);
        r.Read(row, "fight", g.fight);
        r.Read(row, "needact", g.needact);
        r.Read(row, "nextactname", g.nextactname);
        r.Read(row, "bora", g.bora);
        g.index = row + 1;
        const std::string guideName = g.name.text();
        if (g.type == 2) {
            r.Read(row, "describe", g.describe);
            // Columns come in pairs btn_name1, pos1, btn_name2, pos2 and so on. The loop stops at
            // the first missing column, failed read or empty cell, so a button read without its
            // pos leaves one more button than positions.
            for (int d = 1;; ++d) {
                char column[32];
                std::snprintf(column, sizeof column, "btn_name%d", d);
                std::string cell;
                if (!r.ContainsKey(column) || !r.Read(row, column, cell) || cell.empty()) break;
                int tag = 0;
                // A cell "btnOk:12" gives button btnOk with tag 12; with no colon, or a tag that
                // atoi reads as 0, no tag is recorded.
                const size_t colon = cell.find(':');
                if (colon != std::string::npos) {
                    tag = std::atoi(cell.c_str() + colon + 1);
                    cell.resize(colon);
                }
                g.buttons.push_back(cell);
                // A button name listed by two guides maps to the one loaded last.
                m_buttonGuides[cell] = guideName;
                if (tag != 0) m_buttonTags[cell] = tag;

                std::snprintf(column, sizeof column, "pos%d", d);
                std::string pos;
                if (!r.ContainsKey(column) || !r.Read(row, column, pos) || pos.empty()) break;
                const size_t comma = pos.find(',');
                // atoi stops at the comma, so "120,45" gives (120, 45), and "80" without a comma
                // gives (80, 80).
                const float x = static_cast<float>(std::atoi(pos.c_str()));
                const float y = static_cast<float>(std::atoi(comma == std::string::npos ? pos.c_str()
                                                                                        : pos.c_str() + comma + 1));
                g.positions.emplace_back(x, y);
            }
        } else if (g.type == 1) {
            r.Read(row, "describe", g.describe);
        }
        m_guides[guideName] = g;
    }
    return true;
}

TemplateGuideData* TemplateGuideManager::find(const char* name)
{
    if (!name) return nullptr;
    auto it = m_guides.find(name);
    return it == m_guides.end() ? nullptr : &it->second;
}

const TemplateGuideData* TemplateGuideManager::GetGuideData(const char* name) const
{
    return const_cast<TemplateGuideManager*>(this)->find(name);
}

bool TemplateGuideManager::IsAtcitveGuide(const char* name, unsigned int state) const
{
    const TemplateGuideData* g = GetGuideData(name);
    return g && g->needact == state;
}

bool TemplateGuideManager::AtciveGuide(const char* name, unsigned int state)
{
    TemplateGuideData* g = find(name);
    // Returns false for an unknown guide or for one already in that state.
    if (!g || g->needact == state) return false;
    g->needact = state;
    // Setting a guide to 1 sets the guide named by nextactname to 2. Since 2 does not recurse, the
    // chain moves one guide per call: for A with next B, AtciveGuide(A, 1) gives A 1 and B 2.
    if (state == 1) {
        const std::string next = g->nextactname.text();
        AtciveGuide(next.c_str(), 2);
    }
    return true;
}

int TemplateGuideManager::GetBtnTag(const char* button) const
{
    if (!button) return 0;
    auto it = m_buttonTags.find(button);
    return it == m_buttonTags.end() ? 0 : it->second;
}

std::string TemplateGuideManager::GetBtnStep(const char* guide, const char* button) const
{
    const TemplateGuideData* g = GetGuideData(guide);
    if (!g || !button) return std::string();
    // With buttons a, b, c: a gives b, while c gives "", and so does an unlisted name.
    for (size_t i = 0; i < g->buttons.size(); ++i)
        if (g->buttons[i] == button) return i + 1 < g->buttons.size() ? g->buttons[i + 1] : std::string();
    return std::string();
}

std::string TemplateGuideManager::StepKey(const std::string& guide, const std::string& button)
{
    // Guide g1 and button b give the key g1_b_Index.
    return guide + "_" + button + "_Index";
}

bool TemplateGuideManager::stepDone(const std::string& guide, const std::string& button) const
{
    return CCUserDefault::sharedUserDefault()->getBoolForKey(StepKey(guide, button).c_str());
}

bool TemplateGuideManager::IsBtnStep(const char* guide, const char* button) const
{
    const TemplateGuideData* g = GetGuideData(guide);
    if (!g || !button || g->buttons.empty()) return false;
    // A button is the current step when the one before it is done (or it is first) and it is not
    // done itself. With a, b and nothing stored, a is true and b false; once a is stored, a is
    // false and b true.
    for (size_t j = 0; j < g->buttons.size(); ++j) {
        if (g->buttons[j] != button) continue;
        if (j > 0 && !stepDone(guide, g->buttons[j - 1])) return false;
        if (!stepDone(guide, g->buttons[j])) return true;
    }
    return false;
}

void TemplateGuideManager::SetBtnStep(const std::string& guide, const std::string& button)
{
    CCUserDefault::sharedUserDefault()->setBoolForKey(StepKey(guide, button).c_str(), true);
}

void TemplateGuideManager::OnGuideShow(const char* guide, CCNode* button)
{
    TemplateGuideData* g = find(guide);
    if (!g || g->needact == 1 || g->type != 2 || !button || g->buttons.empty()) return;
    const std::string buttonName = gamedata::widgetName(button);
    size_t step = g->buttons.size();
    for (size_t i = 0; i < g->buttons.size(); ++i)
        if (g->buttons[i] == buttonName) {
            step = i;
            break;
        }
    if (step == g->buttons.size()) return;
    const int tag = GetBtnTag(buttonName.c_str());
    // A button with a recorded tag must also carry that node tag, so a widget with the same name
    // but another tag gets no hand.
    if (tag != 0 && button->getTag() != tag) return;
    // The step is stored as done only while needact is 0, and IsBtnStep for the next button
    // depends on it.
    if (g->needact == 0) SetBtnStep(guide, buttonName);
    // Removing the old hand first keeps repeated shows from stacking hands.
    button->removeChildByTag(kHandTag, true);
    if (step < g->positions.size()) {
        CCNode* hand = gamedata::createAnimation("e_guide_shou_%02u.png", "e_mainben.plist", 0.15f, 3);
        if (!hand) return;
        hand->setAnchorPoint(engine::CCPoint(0, 1));
        hand->setScale(1.5f);
        hand->setPosition(g->positions[step]);
        button->addChild(hand, 999, kHandTag);
    }
}

void TemplateGuideManager::OnCreate(CCNode* widget)
{
    if (!gamedata::mainSceneExists() || !widget) return;
    const std::string name = gamedata::widgetName(widget);
    auto it = m_buttonGuides.find(name);
    if (it == m_buttonGuides.end() || it->second.empty()) return;
    const std::string guide = it->second;
    // The hand goes on a newly built widget only if it is its guide's current step.
    if (find(guide.c_str()) && IsBtnStep(guide.c_str(), name.c_str())) OnGuideShow(guide.c_str(), widget);
}

void TemplateGuideManager::OnGuideClicked(const char* name, CCNode* target, unsigned int when)
{
    TemplateGuideData* g = find(name);
    if (!g || g->bora != when || g->type != 1) return;
    const auto& data = DPlayerData::GetInstance()->m_PlayerData;
    const unsigned int level = data.playerFullData.playerBaseData.level;
    const unsigned int power = data.playerStatus.abilityData[protocol::game_server::ABILITY_TYPE_BATTLE_POWER];
    if (level < g->level || power < g->fight) return;
    CCUserDefault* defaults = CCUserDefault::sharedUserDefault();
    // The message is shown once ever: the guide's own name is the CCUserDefault flag, a key apart
    // from the step keys.
    if (defaults->getBoolForKey(name)) return;
    defaults->setBoolForKey(name, true);
    gamedata::showMessage(TemplateData::Instance()->GetString("GUIDE_TITLE")->getCString(), g->describe.text(),
                          target);
}

void TemplateGuideManager::OnGuideClickedChange(CCNode* widget, unsigned int when)
{
    if (!gamedata::mainSceneExists() || !widget) return;
    const std::string name = gamedata::widgetName(widget);
    if (m_buttonGuides.find(name) == m_buttonGuides.end()) return;
    widget->removeChildByTag(kHandTag, true);

    CCNode* panel = nullptr;
    std::string guide;
    // Walks up to the nearest ancestor of widget type 1 that is named after a guide; a negative
    // widget type ends the call.
    for (CCNode* p = widget->getParent(); p; p = p->getParent()) {
        const int type = gamedata::widgetType(p);
        if (type < 0) return;
        if (type == 1) {
            const std::string panelName = gamedata::widgetName(p);
            if (find(panelName.c_str())) {
                panel = p;
                guide = panelName;
                break;
            }
        }
    }
    if (!panel) return;
    TemplateGuideData* g = find(guide.c_str());
    if (g->bora != when) return;
    // The next button is searched under the panel and gets a hand only if IsBtnStep holds, which
    // needs the clicked button's step stored by OnGuideShow.
    const std::string next = GetBtnStep(guide.c_str(), name.c_str());
    if (!next.empty()) {
        CCNode* button = gamedata::seekWidgetByName(panel, next.c_str());
        if (button && gamedata::isButton(button) && IsBtnStep(guide.c_str(), next.c_str()))
            OnGuideShow(guide.c_str(), button);
    }
    // A guide in state 2 moves to 1 on this click, which also sets its next guide to 2.
    if (g->needact == 2) AtciveGuide(guide.c_str(), 1);
}
