#include "Classes/scene/items/WorkshopSupport.h"

#include "Classes/DPlayerData.h"
#include "Classes/TemplateData.h"
#include "Classes/item/ItemManager.h"
#include "Classes/network/ServerLink.h"
#include "Classes/protocol/AccountMessages.h"
#include "Classes/protocol/ItemMessages.h"
#include "Classes/scene/main/SceneMain.h"
#include "engine/platform/CCCommon.h"
#include "extensions/studio/GUI/UIWidgets/UILabel.h"
#include "extensions/studio/GUI/UIWidgets/UILabelBMFont.h"

namespace pgs = protocol::game_server;

namespace workshop {

pgs::ItemPtr findOwnedItem(uint64_t uniqueId, Place* place)
{
    if (pgs::ItemPtr item = ItemManager::GetInstance()->GetItem(uniqueId)) {
        *place = kInBag;
        return item;
    }
    if (pgs::ItemPtr item = DPlayerData::GetInstance()->GetEquipment(uniqueId)) {
        *place = kWornByHero;
        return item;
    }
    if (pgs::ItemPtr item = DPlayerData::GetInstance()->GetMercenaryEquipment(uniqueId)) {
        *place = kWornByMercenary;
        return item;
    }
    return pgs::ItemPtr();
}

std::string format(const char* key, std::initializer_list<FmtArg> args)
{
    return safeFormat(StringTableText(key), args);
}

void setLabel(engine::gui::Widget* widget, const std::string& text)
{
    if (auto* label = dynamic_cast<engine::gui::Label*>(widget))
        label->setText(text);
    else if (auto* bm = dynamic_cast<engine::gui::LabelBMFont*>(widget))
        bm->setText(text.c_str());
}

std::string captionPrefix(engine::gui::Widget* label, size_t bytes)
{
    std::string caption;
    if (auto* l = dynamic_cast<engine::gui::Label*>(label))
        caption = l->getStringValue();
    else if (auto* bm = dynamic_cast<engine::gui::LabelBMFont*>(label))
        caption = bm->getStringValue();
    return utf8Prefix(caption, bytes);
}

void sendRefreshHeroAttributes()
{
    pgs::C2S_RefreshEquipProperty refresh;
    refresh.uniqueId = 0;
    g_SendMsg(&refresh);
}

} // namespace workshop

namespace workshop {

void sendMercenaryRefresh(unsigned int mercenaryId)
{
    if (SceneMain* scene = SceneMain::sharedSceneMain())
        scene->SendSpeiclMsg(1, mercenaryId);
    else
        engine::CCLog("no main scene: the attribute refresh of mercenary %u is not asked for", mercenaryId);
}

} // namespace workshop
