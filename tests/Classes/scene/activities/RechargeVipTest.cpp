// The recharge dialog and the VIP details in the running main scene against
// the fake server: the VIP level, progress and tip, the first-purchase
// marks, the packs' prices and product texts in both builds, a whole store
// purchase through the overlay, the local store and the server, a channel
// payment reported to the game server (or refused, the player told why),
// and the VIP pages with their gift claims.
#include <string>

#include "Classes/protocol/AccountMessages.h"
#include "Classes/scene/activities/Charge.h"
#include "Classes/scene/main/QuickBattleInfo.h"
#include "Classes/scene/TaggedNodes.h"
#include "Classes/scene/activities/VIPDetail.h"
#include "extensions/studio/GUI/UIWidgets/UIImageView.h"
#include "extensions/studio/GUI/UIWidgets/UILoadingBar.h"
#include "proj.linux/IAPHelper.h"
#include "proj.linux/LocalPackages.h"
#include "proj.linux/LocalStore.h"
#include "proj.linux/PlatformBridge.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MainSceneHarness.h"
#include "tools/tables/SampleTables.h"

namespace recharge_vip_test {

namespace {

using namespace protocol::game_server;
using tables::sample::vipCharge;

const char kDiamond500[] = "\xE9\x92\xBB\xE7\x9F\xB3-500";   // 钻石-500
const char kDiamond5000[] = "\xE9\x92\xBB\xE7\x9F\xB3-5000"; // 钻石-5000

S2C_JsonMsg giftState(unsigned int mask)
{
    S2C_JsonMsg m;
    m.json = "{\"ptype\":\"vipgift_state\",\"data\":{\"vipgift_data\":" + std::to_string(mask) + "}}";
    return m;
}

PropModify prop(SYNC_PROP_TYPE type, int64_t value)
{
    PropModify p;
    p.propType = type;
    p.value = value;
    return p;
}

class RechargeVipTest : public mainscenetest::MainSceneTest {
protected:
    void SetUp() override
    {
        MainSceneTest::SetUp();
        if (HasFatalFailure()) return;
        platformSDK::resetForTesting();
        LocalStore::reset();
        ZededuRUDOzedar::purgeForTesting();
        overlayGlobals().purchaseBusy = false;
        overlayGlobals().purchaseGuardUntil = 0;
    }
    void TearDown() override
    {
        ZededuRUDOzedar::purgeForTesting();
        LocalStore::reset();
        platformSDK::resetForTesting();
        MainSceneTest::TearDown();
    }

    // The main scene for a player with that charge total, first-purchase
    // mask and claimed-gift mask (told by the server as the HUD asks).
    void start(unsigned int totalCharge, unsigned int mCardGet = 0, unsigned int giftMask = 0)
    {
        S2C_CharacterData c = chartest::sampleCharacter();
        c.playerFullData.playerBaseData.totalCharge = totalCharge;
        c.playerFullData.playerBaseData.mCardGet = mCardGet;
        ASSERT_NO_FATAL_FAILURE(startMainScene([&](testsupport::FakeGameServer& s) { s.send(giftState(giftMask)); }, c));
        ASSERT_TRUE(waitUntil([&] { return DPlayerData::GetInstance()->getVipGiftState() == giftMask; }));
    }

    // The server changes the charge total and the claimed gifts while no
    // dialog is open.
    void becomes(unsigned int totalCharge, unsigned int giftMask)
    {
        S2C_SyncPlayerStatus sync;
        sync.props = {prop(SYNC_PROP_TYPE_totalCharge, totalCharge)};
        fromServer(sync);
        fromServer(giftState(giftMask));
        const SPlayerBaseData& b = DPlayerData::GetInstance()->m_PlayerData.playerFullData.playerBaseData;
        ASSERT_TRUE(waitUntil([&] {
            return b.totalCharge == totalCharge && DPlayerData::GetInstance()->getVipGiftState() == giftMask;
        }));
    }

    Charge* openCharge()
    {
        press("btn_pay");
        return dialog<Charge>();
    }

    // The tip's text in "pnl_info1".
    static std::string tip(UILayerEx::UIPopupLayer* d)
    {
        engine::gui::Widget* panel = dialogWidget(d, "pnl_info1");
        if (!panel || panel->getChildren()->count() != 1) return "<not one tip>";
        auto* rich = dynamic_cast<UIStaticRichText*>(panel->getChildren()->objectAtIndex(0));
        return rich && rich->getStringValue() ? rich->getStringValue() : "<none>";
    }
    static std::string richText(UILayerEx::UIPopupLayer* d, const char* name)
    {
        auto* rich = dynamic_cast<UIStaticRichText*>(dialogWidget(d, name));
        return rich && rich->getStringValue() ? rich->getStringValue() : "<none>";
    }
    static bool badgeAnimated(engine::gui::Widget* image)
    {
        return image && image->isVisible() && tagged::find(image, -9528) != nullptr;
    }
};

TEST_F(RechargeVipTest, TheRechargeDialogShowsTheVipLevelProgressAndTip)
{
    const struct {
        unsigned int totalCharge;
        const char* now;
        const char* next;
        bool barShown;
        int percent;
        const char* tip;
    } cases[] = {
        // Below the first threshold: level 0, no progress, no bar.
        {0, "VIP 0", "VIP 1", false, 0, "100 more diamonds for VIP 1"},
        // 2570 of the 2500..3600 span: 70 / 1100 is 6 percent, truncated.
        {vipCharge(5) + 70, "VIP 5", "VIP 6", true, 6, "1030 more diamonds for VIP 6"},
        {vipCharge(15) + 1000, "VIP 15", "VIP 15", true, 100, "You are at the top VIP level"},
    };
    ASSERT_NO_FATAL_FAILURE(start(0));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.totalCharge);
        ASSERT_NO_FATAL_FAILURE(becomes(c.totalCharge, 0));
        Charge* charge = openCharge();
        ASSERT_NE(charge, nullptr);
        EXPECT_EQ(dialogText(charge, "bmf_vip_now"), c.now);
        EXPECT_EQ(dialogText(charge, "bmf_vip_next"), c.next);
        auto* bar = dynamic_cast<engine::gui::LoadingBar*>(dialogWidget(charge, "expbar"));
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->isVisible(), c.barShown);
        if (c.barShown) {
            EXPECT_EQ(bar->getPercent(), c.percent);
        }
        EXPECT_EQ(tip(charge), c.tip);
        // Sample players at VIP 1 and above have unclaimed gifts.
        EXPECT_EQ(badgeAnimated(dialogWidget(charge, "img_viplvchanged")), c.totalCharge >= vipCharge(1));
        pressIn(charge, "btn_close");
        advance(0.5f);
        EXPECT_EQ(dialog<Charge>(), nullptr);
    }
}

TEST_F(RechargeVipTest, ProgressIsComputedIn64BitsAndAFlatSpanLeavesTheBarAlone)
{
    const struct {
        unsigned int cur, next, progress;
        int percent;
    } cases[] = {
        {0, 10, 0, 0},
        {250, 360, 7, 6},
        // 50 million times 100 overflows 32 bits.
        {100000000u, 200000000u, 50000000u, 50},
        {0, 4000000000u, 3900000000u, 97},
        {0, 0, 0, -1},       // no next threshold
        {500, 500, 0, -1},   // no span
        {500, 400, 10, -1},  // thresholds that fall
    };
    for (const auto& c : cases)
        EXPECT_EQ(Charge::VipProgressPercent(c.cur, c.next, c.progress), c.percent)
            << c.cur << " " << c.next << " " << c.progress;
    testsupport::LogCapture capture;
    Charge::VipProgressPercent(500, 500, 0);
    EXPECT_EQ(capture.count("the progress bar is left as it is"), 1);
}

TEST_F(RechargeVipTest, FirstPurchaseMarksFollowTheMaskAndPacksSendTheirPriceAndProductText)
{
    ASSERT_NO_FATAL_FAILURE(start(vipCharge(5), 0x20));
    Charge* charge = openCharge();
    ASSERT_NE(charge, nullptr);
    for (int pack = 2; pack <= 9; ++pack) {
        const std::string mark = "pnl_buy_" + std::to_string(pack) + ":Image_25";
        EXPECT_EQ(dialogWidget(charge, mark.c_str())->isVisible(), pack != 3) << mark;
    }
    // Normal build: the layout's labels stay; pack 5 at 50 with the crystal
    // balance after its label.
    EXPECT_EQ(dialogText(charge, "pnl_buy_2:lbl_price"), "500");
    pressIn(charge, "pnl_buy_5:btn_buy");
    C2S_QueryCharge query;
    ASSERT_TRUE(toServer(query));
    EXPECT_EQ(query.amount, 50u);
    EXPECT_EQ(query.productInfo, std::string(kDiamond500) + "-300");
    // Within the pay view's 5 s a second tap sends nothing.
    pressIn(charge, "pnl_buy_4:btn_buy");
    EXPECT_FALSE(sentSince<C2S_QueryCharge>());

    // A mask change while open moves the marks at once.
    S2C_SyncPlayerStatus sync;
    sync.props = {prop(SYNC_PROP_TYPE_mCardGet, 0x20 | 0x08)};
    fromServer(sync);
    ASSERT_TRUE(waitUntil([&] { return !dialogWidget(charge, "pnl_buy_5:Image_25")->isVisible(); }));
    EXPECT_TRUE(dialogWidget(charge, "pnl_buy_6:Image_25")->isVisible());

    EXPECT_EQ(Charge::PackIndex("pnl_buy_1"), 0);
    EXPECT_EQ(Charge::PackIndex("pnl_buy_9"), 8);
    EXPECT_EQ(Charge::PackIndex("pnl_buy_0"), 0);
    EXPECT_EQ(Charge::PackIndex("pnl_buy_10"), -1) << "no tenth pack";
    EXPECT_EQ(Charge::PackIndex("pnl_buy"), -1);
}

TEST_F(RechargeVipTest, TheAppStoreBuildShowsItsOwnPricesForTheFirstSixPacksOnly)
{
    platformSDK::setAppstoreVersion(true);
    ASSERT_NO_FATAL_FAILURE(start(vipCharge(5)));
    Charge* charge = openCharge();
    ASSERT_NE(charge, nullptr);
    EXPECT_EQ(dialogText(charge, "pnl_buy_2:lbl_ug"), "5180");
    EXPECT_EQ(dialogText(charge, "pnl_buy_2:lbl_price"), "518");
    EXPECT_EQ(dialogText(charge, "pnl_buy_6:lbl_ug"), "120");
    EXPECT_EQ(dialogText(charge, "pnl_buy_7:lbl_price"), "1000") << "the layout's text";

    pressIn(charge, "pnl_buy_2:btn_buy");
    C2S_QueryCharge query;
    ASSERT_TRUE(toServer(query));
    EXPECT_EQ(query.amount, 518u);
    EXPECT_EQ(query.productInfo, std::string(kDiamond5000) + "-300");
    S2C_QueryCharge refused; // amount 0: no payment, and the pay view is free again
    fromServer(refused);
    ASSERT_TRUE(waitUntil([] { return !overlayGlobals().purchaseBusy; }));
    pressIn(charge, "pnl_buy_7:btn_buy");
    ASSERT_TRUE(toServer(query));
    EXPECT_EQ(query.amount, 1000u);
    EXPECT_TRUE(LocalStore::openTransactions().empty());
}

TEST_F(RechargeVipTest, APackBoughtRunsTheWholePurchaseAndTheDialogFollowsTheNewCharge)
{
    platformSDK::setAppstoreVersion(true);
    LocalStore::setSettlesPayments(true);
    setChargeWaitPopupHandler([](const char* text) { _showChargeWaitPopup(text); }); // as the application does
    ASSERT_NO_FATAL_FAILURE(start(vipCharge(5) + 700));
    Charge* charge = openCharge();
    ASSERT_NE(charge, nullptr);
    ASSERT_TRUE(dialogWidget(charge, "pnl_buy_5:Image_25")->isVisible());

    pressIn(charge, "pnl_buy_5:btn_buy");
    C2S_QueryCharge query;
    ASSERT_TRUE(toServer(query));
    S2C_QueryCharge order;
    order.amount = query.amount;
    order.roleId = DPlayerData::GetInstance()->m_PlayerData.playerFullData.playerBaseData.roleId;
    order.roleName = "org.rpgclient.appstore.kwop.adv.diamond.500";
    order.callbackInfo = "order-1";
    order.chargeUrl = "http://127.0.0.1/charge";
    fromServer(order);

    // The store takes the payment and the receipt goes to the server.
    C2S_VerifyIOSReceipt receipt;
    ASSERT_TRUE(toServer(receipt));
    ASSERT_EQ(LocalStore::openTransactions().size(), 1u);
    const StoreTransaction paid = LocalStore::openTransactions().front();
    EXPECT_EQ(paid.productId, order.roleName);
    EXPECT_EQ(paid.state, StoreTransaction::kPurchased);
    EXPECT_EQ(receipt.transactionId, paid.transactionId);
    EXPECT_EQ(receipt.receipt, paid.receipt);
    ASSERT_NE(dialog<ChargeWaitPopup>(), nullptr) << "the player waits for the server";

    // The server credits the pack (doubled: the first purchase) and then
    // confirms the receipt, which finishes the transaction.
    const unsigned int total = vipCharge(5) + 700 + 500;
    S2C_SyncPlayerStatus credit;
    credit.props = {prop(SYNC_PROP_TYPE_mCardGet, 0x08), prop(SYNC_PROP_TYPE_totalCharge, total),
                    prop(SYNC_PROP_TYPE_cristal, 1300)};
    fromServer(credit);
    S2C_VerifyIOSReceipt verified;
    verified.transactionId = paid.transactionId;
    verified.resultText = "verified";
    fromServer(verified);
    ASSERT_TRUE(waitUntil([] { return LocalStore::openTransactions().empty(); }));
    advance(0.5f); // the wait popup fades out

    // 3700 lies in VIP 6's span 3600..4900.
    EXPECT_EQ(dialog<Charge>(), charge) << "the dialog stays open";
    EXPECT_EQ(dialogText(charge, "bmf_vip_now"), "VIP 6");
    EXPECT_EQ(dialogText(charge, "bmf_vip_next"), "VIP 7");
    EXPECT_EQ(dynamic_cast<engine::gui::LoadingBar*>(dialogWidget(charge, "expbar"))->getPercent(), 100 * 100 / 1300);
    EXPECT_EQ(tip(charge), "1200 more diamonds for VIP 7");
    EXPECT_FALSE(dialogWidget(charge, "pnl_buy_5:Image_25")->isVisible());
    EXPECT_TRUE(dialogWidget(charge, "pnl_buy_4:Image_25")->isVisible());
    EXPECT_EQ(labelText("lbl_vip"), "6") << "the HUD follows too";
}

TEST_F(RechargeVipTest, TheVipDetailsOpenOnTheFirstClaimableGiftOrTheOwnLevel)
{
    const struct {
        unsigned int totalCharge, giftMask;
        int page;
        bool claimable;
    } cases[] = {
        {0, 0, 1, false},                 // level 0 is shown as page 1
        {vipCharge(5), 0x3, 3, true},     // gifts 1 and 2 claimed
        {vipCharge(5), 0x1F, 5, false},   // all claimed up to the own level
    };
    ASSERT_NO_FATAL_FAILURE(start(0));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        ASSERT_NO_FATAL_FAILURE(becomes(c.totalCharge, c.giftMask));
        Charge* charge = openCharge();
        ASSERT_NE(charge, nullptr);
        pressIn(charge, "btn_charge");
        advance(0.5f); // the recharge dialog fades out
        VIPDetail* vip = dialog<VIPDetail>();
        ASSERT_NE(vip, nullptr);
        EXPECT_EQ(vip->GetPageLevel(), c.page);
        EXPECT_EQ(engine::gui::UIHelper::seekWidgetByName(vip->GetRootWidget(), "lbl_times"), nullptr);
        EXPECT_EQ(richText(vip, "lbl_vip"), "VIP " + std::to_string(c.page) + " privileges");
        auto* claim = dialogWidget(vip, "btn_charge_receive");
        EXPECT_EQ(claim->isEnabled(), c.claimable);
        if (c.claimable) {
            EXPECT_TRUE(badgeAnimated(dialogWidget(vip, "btn_charge_receive:img_viplvchanged")));
        }
        pressIn(vip, "btn_close");
        advance(0.5f);
        EXPECT_EQ(dialog<VIPDetail>(), nullptr);
    }
}

TEST_F(RechargeVipTest, EachPageShowsItsLevelsPrivilegesAndTheEndsDoNotTurn)
{
    ASSERT_NO_FATAL_FAILURE(start(0));
    VIPDetail::Show(sceneMain()->GetCurrentLayer());
    VIPDetail* vip = dialog<VIPDetail>();
    ASSERT_NE(vip, nullptr);
    ASSERT_EQ(vip->GetPageLevel(), 1);
    pressIn(vip, "btn_prev");
    EXPECT_EQ(vip->GetPageLevel(), 1);
    for (int page = 2; page <= 15; ++page) {
        pressIn(vip, "btn_next");
        ASSERT_EQ(vip->GetPageLevel(), page);
    }
    pressIn(vip, "btn_next");
    EXPECT_EQ(vip->GetPageLevel(), 15);
    EXPECT_FALSE(jsonSentSince("vipgift_get"));

    // Page 6 from the sample VIP row of level 6, in the text's order.
    for (int page = 15; page > 6; --page) pressIn(vip, "btn_prev");
    ASSERT_EQ(vip->GetPageLevel(), 6);
    EXPECT_EQ(richText(vip, "lbl_vip"), "VIP 6 privileges");
    const std::string info = richText(vip, "lbl_info");
    EXPECT_EQ(info.rfind("Reached with 3600 diamonds charged (VIP 6)", 0), 0u) << info;
    for (const char* part : {"Gift: Gift 6", "Elite challenges: 3", "Quick battles: 9", "Boss challenges: 3",
                             "Gold purchases: 8", "Boss award: Boss award +30%", "Training: Training", "VIP 6",
                             "Ten trainings at once: yes", "Essence 6", "Boss 6", "Arena 6", "Loudspeakers: 6, 12, 18"})
        EXPECT_NE(info.find(part), std::string::npos) << part << " in " << info;
    pressIn(vip, "btn_prev");
    EXPECT_NE(richText(vip, "lbl_info").find("Ten trainings at once: no"), std::string::npos);
}

TEST_F(RechargeVipTest, GiftsAreClaimedOnceEachAndTheClaimNoticeMovesToTheNextClaimablePage)
{
    ASSERT_NO_FATAL_FAILURE(start(vipCharge(5), 0, 0x3));
    VIPDetail::Show(sceneMain()->GetCurrentLayer());
    VIPDetail* vip = dialog<VIPDetail>();
    ASSERT_NE(vip, nullptr);
    ASSERT_EQ(vip->GetPageLevel(), 3);
    unsigned int mask = 0x3;
    for (int level = 3; level <= 5; ++level) {
        SCOPED_TRACE(level);
        ASSERT_EQ(vip->GetPageLevel(), level);
        pressIn(vip, "btn_charge_receive");
        std::string claim;
        ASSERT_TRUE(jsonToServer("vipgift_get", claim));
        EXPECT_EQ(claim, "{\"ptype\":\"vipgift_get\",\"getindex\":\"" + std::to_string(level) + "\"}");
        mask |= 1u << (level - 1);
        fromServer(giftState(mask));
        // The HUD stores the mask before the dialog moves on.
        ASSERT_TRUE(waitUntil([&] { return DPlayerData::GetInstance()->getVipGiftState() == mask; }));
        advance(0.1f);
    }
    // Level 6 is above the player's own: page 5 stays, its gift claimed.
    EXPECT_EQ(vip->GetPageLevel(), 5);
    EXPECT_FALSE(dialogWidget(vip, "btn_charge_receive")->isEnabled());
    for (int page = 4; page >= 1; --page) {
        pressIn(vip, "btn_prev");
        EXPECT_FALSE(dialogWidget(vip, "btn_charge_receive")->isEnabled()) << page;
    }
    EXPECT_FALSE(jsonSentSince("vipgift_get"));
    // A notice for another ptype, or one without a ptype, leaves the page.
    S2C_JsonMsg other;
    other.json = "{\"data\":{}}";
    fromServer(other);
    fromServer(giftState(mask));
    advance(0.2f);
    EXPECT_EQ(vip->GetPageLevel(), 1);

    // The recharge button leaves for the recharge dialog on the same layer.
    pressIn(vip, "btn_charge");
    EXPECT_NE(dialog<Charge>(), nullptr);
    EXPECT_EQ(dialog<Charge>()->GetParent(), nullptr);
}

} // namespace

TEST_F(RechargeVipTest, TheChannelBuildReportsAPaidPackToTheGameServerOrTellsThePlayerWhyNot)
{
    // The game server's charge address answers the channel's report: taken,
    // refused, or not there at all.
    const struct {
        const char* what;
        int status;
        const char* body;
        bool reachable;
        bool taken;
    } cases[] = {
        {"taken", 200, "ok\n", true, true},
        {"refused by the server", 200, "refused: no such role\n", true, false},
        {"a garbled answer that begins like the acceptance", 200, "okay? no\n", true, false},
        {"a server error", 500, "", true, false},
        {"no server", 0, "", false, false},
    };
    platformSDK::setAppstoreVersion(false);
    ASSERT_NO_FATAL_FAILURE(start(vipCharge(5)));
    const uint64_t roleId = DPlayerData::GetInstance()->m_PlayerData.playerFullData.playerBaseData.roleId;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LocalChannel::reset();
        overlayGlobals().purchaseBusy = false;
        overlayGlobals().purchaseGuardUntil = 0;
        testsupport::LocalHttpServer http;
        testsupport::HttpRoute route;
        route.status = c.status;
        route.body = c.body;
        http.route("/charge", route);
        const std::string address = c.reachable ? http.url("/charge")
                                                : "http://127.0.0.1:" +
                                                      std::to_string(testsupport::LocalHttpServer::unusedPort()) +
                                                      "/charge";
        testsupport::LogCapture capture;
        Charge* charge = openCharge();
        ASSERT_NE(charge, nullptr);
        pressIn(charge, "pnl_buy_6:btn_buy");
        C2S_QueryCharge query;
        ASSERT_TRUE(toServer(query));
        S2C_QueryCharge order;
        order.amount = query.amount;
        order.roleId = roleId;
        order.callbackInfo = "order-data";
        order.chargeUrl = address;
        fromServer(order);

        // The channel takes the payment and reports the order to the game
        // server's address: the bill, the role and the amount.
        ASSERT_TRUE(waitUntil([&] { return LocalChannel::payments().size() == 1; }));
        EXPECT_EQ(LocalChannel::payments()[0], "\xE9\x92\xBB\xE7\x9F\xB3" + std::to_string(query.amount * 10) +
                                                   "\xE4\xB8\xAA");  // 钻石N个
        if (c.reachable) {
            ASSERT_TRUE(http.waitForRequests(1, 60000));
            const std::string path = http.requests()[0].path;
            EXPECT_EQ(0u, path.find("/charge?order=")) << path;
            // The role id goes in its two 32-bit halves.
            EXPECT_NE(std::string::npos, path.find("&role=" + std::to_string(roleId & 0xffffffffu) + "&zone=" +
                                                   std::to_string(roleId >> 32) + "&amount=" +
                                                   std::to_string(query.amount)))
                << path;
        }
        const std::string told = "\xE5\x85\x85\xE5\x80\xBC\xE5\xA4\xB1\xE8\xB4\xA5";  // 充值失败
        ASSERT_TRUE(waitUntil([&] { return capture.contains("LocalChannel: the game server took the order") ||
                                           capture.contains(told); }));
        EXPECT_EQ(capture.contains(told), !c.taken) << "the player is told when the payment is not taken";
        if (c.taken) {
            // The game server credits the order: the crystals and the charge
            // total follow, and the player sees the new crystals on the HUD.
            S2C_SyncPlayerStatus credit;
            credit.props = {prop(SYNC_PROP_TYPE_totalCharge, vipCharge(5) + 120),
                            prop(SYNC_PROP_TYPE_cristal, 420)};
            fromServer(credit);
            S2C_JsonMsg notice;
            notice.json = R"({"ptype":"ChargeNotify","data":{"amount":120,"realAmount":12,"orderId":"b1"}})";
            fromServer(notice);
            ASSERT_TRUE(waitUntil([&] { return labelText("lbm_zuanshi") == "420"; }));
        }
        pressIn(charge, "btn_close");
        advance(0.5f);
    }
}

} // namespace recharge_vip_test
