/*
 * Holds small helpers shared by the mercenary and arena screens. One group finds widgets under a
 * root and sets label text whatever the label kind. Another builds widget names from a numbered
 * pattern and reads the player's level from the shared player data. The rest build the framed
 * mercenary picture, map arena head indexes to images, and forward to the player-view and
 * honour-forge popups.
 */
#include "Classes/scene/social/MercenaryArenaHelpers.h"

#include <cstdarg>
#include <cstdio>

#include "Classes/CPSprite.h"
#include "Classes/DPlayerData.h"
#include "Classes/TemplateData.h"
#include "Classes/scene/items/CreditMakeEquipment.h"
#include "Classes/scene/main/ViewPlayerEntryPoint.h"
#include "Classes/ui_custom/CCStaticRichText.h"
#include "extensions/studio/GUI/System/UIHelper.h"
#include "extensions/studio/GUI/UIWidgets/UILabel.h"
#include "extensions/studio/GUI/UIWidgets/UILabelBMFont.h"

using namespace engine;

namespace petarena {

gui::Widget* find(gui::Widget* root, const char* path)
{
    // Goes through UIHelperOverlayer's lookup; findQuiet uses the GUI library's own seek instead.
    return root ? UIHelperOverlayer::seekWidgetByName(root, path).get() : nullptr;
}

gui::Widget* findQuiet(gui::Widget* root, const char* name)
{
    return root ? gui::UIHelper::seekWidgetByName(root, name) : nullptr;
}

void setText(gui::Widget* widget, const std::string& text)
{
    // Tries each label kind in turn; a widget of no listed kind, or null, gets no text.
    if (gui::Label* label = dynamic_cast<gui::Label*>(widget)) {
        label->setText(text);
    } else if (gui::LabelBMFont* bm = dynamic_cast<gui::LabelBMFont*>(widget)) {
        bm->setText(text.c_str());
    } else if (UIStaticRichText* rich = dynamic_cast<UIStaticRichText*>(widget)) {
        rich->setText(text.c_str());
    }
}

std::string numbered(const char* pattern, unsigned int n)
{
    char name[64];
    // The name is built in a 64-byte buffer, so a longer result is cut short.
    std::snprintf(name, sizeof name, pattern, n);
    return name;
}

unsigned int playerLevel()
{
    return DPlayerData::GetInstance()->m_PlayerData.playerFullData.playerBaseData.level;
}

CPSprite* framedMercenary(uint32_t mercenaryId, float frameScale, float pictureScale)
{
    CPSprite* frame = CPSprite::createWithSpriteFrameName("equip_frame_01.png");
    if (!frame) return nullptr;
    frame->setScale(frameScale);
    char name[32];
    std::snprintf(name, sizeof name, "mc_%u.png", mercenaryId);
    if (CPSprite* picture = CPSprite::createWithSpriteFrameName(name)) {
        const CCSize size = frame->getContentSize();
        // The picture is centred on the frame's unscaled content size, so it moves with the
        // frame's scale.
        picture->setPosition(CCPoint(size.width / 2, size.height / 2));
        picture->setScale(pictureScale);
        frame->addChild(picture);
    }
    return frame;
}

const char* heroHeadImage(uint32_t index)
{
    static const char* const kHeads[6] = {"hero_0.jpg", "hero_3.jpg", "hero_2.jpg",
                                          "hero_1.jpg", "hero_4.jpg", "hero_5.jpg"};
    // The table is not in index order: index 1 gives "hero_3.jpg", and an index such as 9 falls
    // back to index 0, "hero_0.jpg".
    return kHeads[index < 6 ? index : 0];
}

void ShowPlayerView(UILayerEx* owner, unsigned long long roleId)
{
    ShowViewPlayer(owner, roleId);
}

void ShowHonourForge(UILayerEx* owner)
{
    ShowCreditMake(owner);
}

} // namespace petarena
