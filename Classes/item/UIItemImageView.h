#pragma once

// The square item icon shown wherever the game shows an item: the item's
// picture inside a frame tinted by quality, with decorations on top (level
// and race, lock text, enhancement level, stars, gems, special-property
// animations, stack count, drop-safe mark). It keeps the item it shows and
// refreshes itself when the player data reports a change of that item.
//
// Child tags: -100 decorations, -99 the frame (inside the icon holder), -10
// stars, -8 the count, -7 the drop-safe mark, -11 the enhancement label.
// The count and the drop-safe mark share the bottom-right corner; when the
// owner schedules the update they take turns there, one second each.
//
// Main thread only.
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "Classes/scene/hoverlayer/ExVersion.h"
#include "extensions/studio/GUI/UIWidgets/UIImageView.h"

namespace engine {
class CCLabelAtlas;
}
namespace protocol::game_server {
class ItemBase;
class ItemEquipment;
}
struct ItemDataStruct;
class CPSprite;

// How an icon is used (chosen by the caller): 10 shows no level label; 1,
// 2, 6, 7 and 9 make the icon clickable; the item tips give meaning to
// others (8 and 9 leave out the activation lines, 9 is a shop view, 5 a bag
// cell with a sell button, 3 and 4 bag cells with a check box).
typedef int TipsLayerType;

// The kinds of special-property animation (getSqType).
typedef unsigned int E_SQ_TYPE;

class UIItemImageView : public engine::gui::ImageView, public SyncCallback {
public:
    static constexpr int TAGID_decoration = -100;
    static constexpr int TAGID_frame = -99;
    static constexpr int TAGID_enhance = -11;
    static constexpr int TAGID_star = -10;
    static constexpr int TAGID_icon_count = -8;
    static constexpr int TAGID_icon_dropsafe = -7;

    // Something the owner runs before a click is handled.
    struct PreClick {
        virtual ~PreClick() = default;
        virtual void operator()() = 0;
    };

    UIItemImageView();
    ~UIItemImageView() override;

    // Each returns the view autoreleased, or null when the item table has no
    // row for the template (or, for the first, when there is no item).
    static UIItemImageView* create(boost::shared_ptr<protocol::game_server::ItemBase> item, TipsLayerType kind,
                                   unsigned int value);
    static UIItemImageView* create(unsigned int templateId, TipsLayerType kind, unsigned int value,
                                   unsigned int count);
    static UIItemImageView* create(const ItemDataStruct* row, TipsLayerType kind, unsigned int value,
                                   unsigned int count);
    static UIItemImageView* createForEquipBook(unsigned int templateId, unsigned int index);

    bool initByTemplateId(unsigned int templateId, TipsLayerType kind, unsigned int value);

    void UpdateUI(boost::shared_ptr<protocol::game_server::ItemBase> item);
    void UpdateUI(unsigned int enhancedLevel, unsigned int starCount);
    void MakeStackCountIcon(const boost::shared_ptr<protocol::game_server::ItemBase>& item);
    bool MakeDropIcon(const ItemDataStruct* row, const boost::shared_ptr<protocol::game_server::ItemBase>& item);
    void setEquipColor(unsigned int colourIndex, E_SQ_TYPE kind);
    static void addSqAnim(engine::gui::Widget* parent, const char* frameFormat, int tag, float scale, int frameCount);
    // The special-property animations of an equipment kind on the parent.
    static void addSqAnims(engine::gui::Widget* parent, E_SQ_TYPE kind, int tag);
    void ShowItemWhiteFlash();
    void PreClickProcess();
    void StopScaleAction();
    void OnRunIcoChangeCallback();

    // The item tip (rich-text markup of the equipment's values) written into
    // the panel; see UIItemDetail.cpp. Always 0.
    static int MakeItemDetail(boost::shared_ptr<protocol::game_server::ItemBase> item, engine::gui::Widget* panel,
                              engine::gui::Widget* typeWidget, engine::gui::ImageView* iconHolder, int skip,
                              TipsLayerType kind, int offsetY, bool grow);
    // The markup alone (what MakeItemDetail puts into the panel).
    static std::string BuildItemDetailText(protocol::game_server::ItemEquipment& equipment, const ItemDataStruct& row,
                                           int skip, TipsLayerType kind);
    // One cell of the bag's selection list; null when the view can not be
    // made.
    static engine::gui::Widget* createDetail(boost::shared_ptr<protocol::game_server::ItemBase> item,
                                             TipsLayerType kind, unsigned int value);

    const engine::CCSize& getContentSize() const override;
    std::string getDescription() const override { return "UIItemImageView"; }
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void OnItemUpdate(SYNC_UPDATE_EVENT_TYPE event, protocol::game_server::PACKAGE_TYPE package,
                      unsigned long long uid, boost::shared_ptr<protocol::game_server::ItemBase>& first,
                      boost::shared_ptr<protocol::game_server::ItemBase>& second) override;

    engine::gui::ImageView* getIconHolder() const { return m_iconHolder; }
    unsigned int getTemplateId() const { return m_templateId; }
    unsigned long long getUniqueId() const { return m_uniqueId; }
    const boost::shared_ptr<protocol::game_server::ItemBase>& getItem() const { return m_item; }
    engine::CCLabelAtlas* getEnhanceLabel() const { return m_enhanceLabel; }
    engine::CCLabelAtlas* getCountLabel() const { return m_countLabel; }
    TipsLayerType getTipsKind() const { return m_tipsKind; }
    unsigned int getDetailValue() const { return m_detailValue; }
    int getHandbookIndex() const { return m_handbookIndex; }
    const std::vector<int>& getOverlayTags() const { return m_overlayTags; }

    void setPreClick(PreClick* preClick) { m_preClick = preClick; }
    void setAnimationName(const char* name) { m_animationName = name; }
    void setDisplayMode(int mode) { m_displayMode = mode; }
    int getDisplayMode() const { return m_displayMode; }
    // A 64-bit value scripts keep with the view.
    void SetUserData(unsigned long long value) { m_scriptUserData = value; }
    unsigned long long GetUserData() const { return m_scriptUserData; }
    void setOverlayIndex(int index) { m_overlayIndex = index; }
    int getOverlayIndex() const { return m_overlayIndex; }

private:
    // Removes every child (widget or plain node) of the parent with the tag.
    static void removeAllTagged(engine::gui::Widget* parent, int tag);
    engine::CCNode* frame() const;
    // The widget child or plain node with the tag.
    engine::CCNode* anyChildByTag(int tag);
    void addOverlayTag(int tag);
    // Shrinks the level caption to the icon's width, and to the width of
    // the slot the icon stands in when that is narrower.
    void fitCaption();

    engine::gui::ImageView* m_iconHolder = nullptr;
    engine::gui::Widget* m_caption = nullptr;  // a child, dropped with the decorations
    unsigned int m_templateId = 0;
    unsigned long long m_uniqueId = 0;
    boost::shared_ptr<protocol::game_server::ItemBase> m_item;
    engine::CCLabelAtlas* m_enhanceLabel = nullptr;
    engine::CCLabelAtlas* m_countLabel = nullptr;
    TipsLayerType m_tipsKind = 0;
    unsigned int m_detailValue = 4;
    PreClick* m_preClick = nullptr;
    CPSprite* m_animSprite = nullptr;
    const char* m_animationName = nullptr;
    int m_handbookIndex = -1;
    int m_displayMode = 0;
    unsigned long long m_scriptUserData = 0;
    std::vector<int> m_overlayTags;
    int m_overlayIndex = -1;
    float m_elapsed = 0;
    bool m_touchBound = false;
};

// Texts of special-property and star attributes from the string table. A
// type outside the tables (equipment type above 9, star type above 1) gives
// an empty text and a log line.
// The equipment type is the number the item table holds, checked here
// before it indexes anything.
std::string BuildSpecailDesc(const char* format, unsigned int type, int level);
std::string Build2SpecailDescWithValue(unsigned int type, unsigned int value);
std::string BuildStarDesc(unsigned short attrType, unsigned int value);

// The sprite frame of an equipment type's caption picture; null for a type
// above 9.
const char* EquipTypeImage(unsigned int equipType);
