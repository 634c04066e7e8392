#pragma once

// Friends: three popups that talk to the server over the JSON side channel
// ("ptype" "friends", the sub-command in "type_"): the friend list with the
// player's own place among the friends and the count against the cap; up
// to six recommended players to add; and the search by player id with the
// list of players who applied to the player, to agree or refuse.
//
// Main thread only.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "Classes/network/MsgDispatcher.h"
#include "Classes/scene/hoverlayer/UIPopupLayer.h"

// One friend of the list (and, once, the player).
struct FriendJsonCfg {
    uint64_t uid = 0;
    std::string name;
    int level = 1;
    int power = 0;
    int race = 0;
    int rank = -1;
};

// The rank a negative rank is stored as, so that unranked players sort last.
constexpr int kFriendNoRank = 999999999;

bool SortFriendJsonCfg(const FriendJsonCfg& a, const FriendJsonCfg& b);
// "FRIENDS_COUNT_LIMIT" with the friend count of the last list and the cap
// of the player's level (20, and 5 more for every ten levels above 20).
std::string GetFriendCountStr();
// The number of friends in the last list built.
extern int g_FriendCount;
// The head frame for a race (0 to 2) and sex: race + 3 when sex is above
// 0, else the first; null for a race outside the table.
const char* FriendHeadFrame(int race, int sex);

class DlgLayerFriendMain : public UILayerEx::UIPopupLayer, public MsgDispatcher::MsgDelegate {
public:
    static void Show(UILayerEx* owner);
    ~DlgLayerFriendMain() override;
    bool init() override;
    void onEnter() override;
    void onExit() override;
    void onShow() override {}
    void onClose() override;

    void Onbtn_close(engine::gui::Widget* widget);
    void Onbtn_tuijianfrends(engine::gui::Widget* widget);
    void Onbtn_Searchfrends(engine::gui::Widget* widget);
    void Onbtn_btn_give_yb(engine::gui::Widget* widget);
    void Onbtn_click(engine::CCObject* sender, engine::gui::TouchEventType type);
    void UpdateFriendNew();
    void OnFriendNew(bool show, int index);

    void OnRecvMsgJsonMsg(MsgData& msg);
    void GenFriendJsonCfg(const rapidjson::Value& document);
    void GenList();

    const std::vector<FriendJsonCfg>& friends() const { return m_friends; }
    int myPosition() const { return m_myPosition; }

private:
    std::vector<FriendJsonCfg> m_friends;
    int m_myPosition = -1;
};

class DlgLayerFriendTuiJian : public UILayerEx::UIPopupLayer, public MsgDispatcher::MsgDelegate {
public:
    static const int kFrames = 6;
    static void Show(UILayerEx* owner);
    bool init() override;
    void onEnter() override;
    void onExit() override;
    void onShow() override {}
    void onClose() override {}

    void Onbtn_close(engine::gui::Widget* widget);
    void Onbtn_Refresh(engine::gui::Widget* widget);
    void SendRefreshMsg();
    void HideAllItems();
    void GenList(const rapidjson::Value& document);
    void Onbtn_clickAdd(engine::CCObject* sender, engine::gui::TouchEventType type);
    void Onbtn_click(engine::CCObject* sender, engine::gui::TouchEventType type);
    void OnRecvMsgJsonMsg(MsgData& msg);
};

class DlgLayerFriendSearch : public UILayerEx::UIPopupLayer, public MsgDispatcher::MsgDelegate {
public:
    static void Show(UILayerEx* owner);
    ~DlgLayerFriendSearch() override;
    bool init() override;
    void onEnter() override;
    void onExit() override;
    void onShow() override {}
    void onClose() override {}

    void Onbtn_close(engine::gui::Widget* widget);
    void Onbtn_Search(engine::gui::Widget* widget);
    void SendRefreshMsg();
    void ShowSearchedWgt(bool on);
    void GenList(const rapidjson::Value& document);
    void updateSearchedWgt(const rapidjson::Value& document);
    void Onbtn_clickAgree(engine::CCObject* sender, engine::gui::TouchEventType type);
    void Onbtn_click(engine::CCObject* sender, engine::gui::TouchEventType type);
    void Onbtn_SearchApply(engine::CCObject* sender, engine::gui::TouchEventType type);
    void Onbtn_Searchclose(engine::CCObject* sender, engine::gui::TouchEventType type);
    void OnRecvMsgJsonMsg(MsgData& msg);

    uint64_t searchedUid() const { return m_searchedUid; }

private:
    std::map<int, uint64_t> m_rowUids;
    uint64_t m_searchedUid = 0;
};
