// The whole store purchase against the fake game server: the charge query,
// the purchase in the local store, the receipt to the server, its answer,
// and the end of the transaction; and purchases that fail or are cancelled.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Classes/AppDelegate.h"
#include "Classes/AppState.h"
#include "Classes/network/NetServices.h"
#include "Classes/protocol/AccountMessages.h"
#include "proj.linux/IAPHelper.h"
#include "proj.linux/LocalPackages.h"
#include "proj.linux/LocalStore.h"
#include "proj.linux/PlatformBridge.h"
#include "tests/support/FakeGameServer.h"
#include "tests/support/LogCapture.h"
#include "tests/support/NetTestUtil.h"

namespace purchase_test {

using namespace protocol::game_server;
using MsgData = MsgDispatcher::MsgData;
using testsupport::FakeGameServer;
using testsupport::pollUntil;

namespace {

const char kProduct[] = "org.rpgclient.appstore.kwop.adv.diamond.500";

// Stands in for the overlay's charge handler and the HUD's receipt
// handler, which this test does not start.
class GameHandlers : public engine::CCObject {
public:
    // Passes the charge on to showPayView with the 64-bit role id split into its low and high
    // 32-bit halves: 0x100000007 gives 7 and 1, the same pair the tests below pass to showPayView
    // by hand.
    void OnRecvMsgQueryCharge(MsgData& d)
    {
        S2C_QueryCharge m;
        d.GetMsg(m);
        showPayView(static_cast<int>(m.amount), static_cast<unsigned int>(m.roleId),
                    static_cast<unsigned int>(m.roleId >> 32), m.chargeUrl.c_str(), m.roleName.c_str(),
                    m.callbackInfo.c_str());
    }
    // Ends the store transaction the server's answer names; this is what closes the open
    // transaction the first test polls for.
    void OnRecvMsgVerifyIOSReceipt(MsgData& d)
    {
        S2C_VerifyIOSReceipt m;
        d.GetMsg(m);
        endTransaction(m.transactionId.c_str());
    }
};

// Every global the purchase touches is reset before the AppDelegate is made, so no state carries
// over from one test into the next.
class PurchaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_appState.destroy();
        resetNetServices();
        platformSDK::resetForTesting();
        platformSDK::setAppstoreVersion(true);
        LocalStore::reset();
        ZededuRUDOzedar::purgeForTesting();
        // Records each wait-popup text in order; the handler gets null when the popup closes,
        // which is kept as "(closed)" so tests can compare plain strings.
        setChargeWaitPopupHandler([this](const char* text) { popup.push_back(text ? text : "(closed)"); });
        app = new AppDelegate(1);
        app->RegMsgDelegate(S2C_QueryCharge::kMsgId, &handlers,
                            msgdispatch_selector(GameHandlers::OnRecvMsgQueryCharge));
        app->RegMsgDelegate(S2C_VerifyIOSReceipt::kMsgId, &handlers,
                            msgdispatch_selector(GameHandlers::OnRecvMsgVerifyIOSReceipt));
    }
    void TearDown() override
    {
        // Removes the delegates registered in SetUp before the AppDelegate that holds them is
        // deleted.
        app->UnregAllMsgDelegate(&handlers);
        delete app;
        ZededuRUDOzedar::purgeForTesting();
        LocalStore::reset();
        setChargeWaitPopupHandler(nullptr);
        platformSDK::resetForTesting();
        resetNetServices();
    }
    // pollUntil runs this between checks; each step lets the network loop receive messages and
    // dispatch them to the handlers.
    std::function<void()> frame()
    {
        return [this] { loop.step(); };
    }
    // Asks for a charge and waits for the store's transaction to open.
    bool startPurchase(FakeGameServer& server)
    {
        // The server's answer is queued before connecting, so the fake server can reply to the
        // query as soon as it arrives.
        S2C_QueryCharge charge;
        charge.amount = 50;
        charge.roleId = 0x100000007ull;
        charge.roleName = kProduct; // the product the server names
        charge.callbackInfo = "cb";
        charge.chargeUrl = "-";
        // When the query arrives, the fake server checks its amount and then replies with the
        // charge above, which GameHandlers turns into a store purchase.
        server.expect<C2S_QueryCharge>([](const C2S_QueryCharge& m) { EXPECT_EQ(50u, m.amount); }).send(charge);
        if (!g_Connect("127.0.0.1", server.port()) ||
            !pollUntil([] { return g_IsConnected(); }, frame()))
            return false;
        C2S_QueryCharge query;
        query.amount = 50;
        query.productInfo = "diamond-500";
        g_SendMsg(&query);
        // True only when exactly one transaction is open, so a duplicate purchase also fails here.
        return pollUntil([] { return LocalStore::openTransactions().size() == 1; }, frame());
    }

    testsupport::NetFrameLoop loop;
    AppDelegate* app = nullptr;
    GameHandlers handlers;
    std::vector<std::string> popup;
};

} // namespace

TEST_F(PurchaseTest, ACompletedPurchaseIsVerifiedByTheServerAndThenFinished)
{
    FakeGameServer server;
    ASSERT_TRUE(startPurchase(server));
    const StoreTransaction open = LocalStore::openTransactions().at(0);
    EXPECT_EQ(kProduct, open.productId);
    EXPECT_EQ((std::vector<std::string>{"请等待IOS充值服务器响应"}), popup);

    std::string receipt;
    S2C_VerifyIOSReceipt verified;
    verified.transactionId = open.transactionId;
    verified.resultText = "ok";
    server.expect<C2S_VerifyIOSReceipt>([&](const C2S_VerifyIOSReceipt& m) {
              EXPECT_EQ(open.transactionId, m.transactionId);
              receipt = m.receipt;
          })
        .send(verified);
    // By default the local store does not settle payments itself, so the test completes the
    // payment by hand.
    ASSERT_TRUE(LocalStore::completePurchase(open.transactionId));
    // Paid, waiting for the server: the transaction stays open.
    EXPECT_EQ(1u, LocalStore::openTransactions().size());
    EXPECT_EQ("请等待游戏服进行充值确认", popup.back());

    // The transaction closes only after the verify answer is dispatched and endTransaction runs,
    // so this waits on the whole round trip to the server.
    ASSERT_TRUE(pollUntil([] { return LocalStore::openTransactions().empty(); }, frame()));
    EXPECT_TRUE(server.failures().empty()) << server.failureText();
    EXPECT_EQ(LocalStore::openTransactions().size(), 0u);
    EXPECT_NE(std::string::npos, receipt.find(open.transactionId)); // the store's receipt, bytes as they were
    // A NUL byte inside the receipt shows that it was passed on at full length rather than cut at
    // the first zero.
    EXPECT_EQ('\0', receipt.at(7));
    EXPECT_EQ("(closed)", popup.back());
    // A second answer for the same transaction changes nothing.
    testsupport::LogCapture log;
    // Repeating the finished id must not count toward the log line below; only the unknown id logs
    // that no completed purchase was found.
    endTransaction(open.transactionId.c_str());
    endTransaction("never-bought");
    EXPECT_EQ(1, log.count("no completed purchase never-bought"));
}

TEST_F(PurchaseTest, TheClientsStoreSettlesThePaymentItselfAndSendsTheReceiptToTheServer)
{
    // As the client runs it: nobody completes the payment by hand.
    LocalStore::setSettlesPayments(true);
    FakeGameServer server;
    std::string receipt;
    S2C_QueryCharge charge;
    charge.amount = 50;
    charge.roleId = 0x100000007ull;
    charge.roleName = kProduct;
    charge.callbackInfo = "cb";
    charge.chargeUrl = "-";
    server.expect<C2S_QueryCharge>([](const C2S_QueryCharge&) {}).send(charge);
    // No answer is queued for the receipt, so the transaction stays open in the purchased state,
    // waiting for the server.
    server.expect<C2S_VerifyIOSReceipt>([&](const C2S_VerifyIOSReceipt& m) { receipt = m.receipt; });
    ASSERT_TRUE(g_Connect("127.0.0.1", server.port()));
    ASSERT_TRUE(pollUntil([] { return g_IsConnected(); }, frame()));
    C2S_QueryCharge query;
    query.amount = 50;
    query.productInfo = "diamond-500";
    g_SendMsg(&query);
    ASSERT_TRUE(pollUntil([&] { return !receipt.empty(); }, frame())) << server.failureText();
    ASSERT_EQ(1u, LocalStore::openTransactions().size()) << "paid, waiting for the server";
    const StoreTransaction paid = LocalStore::openTransactions().at(0);
    EXPECT_EQ(StoreTransaction::kPurchased, paid.state);
    EXPECT_NE(std::string::npos, receipt.find(paid.transactionId));
    EXPECT_EQ("请等待游戏服进行充值确认", popup.back());
}

TEST_F(PurchaseTest, AFailedOrCancelledPurchaseClosesTheWaitPopupAndLeavesNoTransactionOpen)
{
    // Error code 2 is taken as a cancel and logs no transaction error; code 0 is taken as a
    // failure and logs one.
    for (int errorCode : {0, 2}) {
        SCOPED_TRACE(errorCode == 2 ? "cancelled" : "failed");
        popup.clear();
        FakeGameServer server;
        ASSERT_TRUE(startPurchase(server));
        const std::string id = LocalStore::openTransactions().at(0).transactionId;
        testsupport::LogCapture log;
        ASSERT_TRUE(LocalStore::failPurchase(id, errorCode));
        EXPECT_TRUE(LocalStore::openTransactions().empty());
        EXPECT_EQ("(closed)", popup.back());
        EXPECT_EQ(errorCode == 2 ? 0 : 1, log.count("Transaction error:"));
        // Nothing but the charge query reached the server.
        for (int i = 0; i < 5; ++i)
            loop.step();
        EXPECT_EQ(1u, server.received().size());
        // Disconnecting lets the next case connect afresh to its own fake server.
        g_Disconnect();
    }
}

TEST_F(PurchaseTest, UnknownProductsAndDisabledPaymentsSendNothingToTheStore)
{
    testsupport::LogCapture log;
    LocalStore::setUnknownProduct(kProduct);
    // Called directly, without a server, with the role id already split into 7 and 1.
    showPayView(50, 7, 1, "-", kProduct, "cb");
    EXPECT_TRUE(LocalStore::openTransactions().empty());
    EXPECT_EQ(1, log.count("未找到对应的产品信息"));
    EXPECT_EQ("(closed)", popup.back());

    LocalStore::setCanMakePayments(false);
    popup.clear();
    // A different product is used so that the unknown-product setting above does not decide this
    // case.
    showPayView(50, 7, 1, "-", "org.rpgclient.appstore.kwop.adv.monthcard", "cb");
    EXPECT_TRUE(LocalStore::openTransactions().empty());
    EXPECT_EQ(1, log.count("不允许程序内付费购买"));
    EXPECT_EQ((std::vector<std::string>{"请等待IOS充值服务器响应"}), popup); // stays open, as the store says nothing
}

TEST_F(PurchaseTest, TheChannelPathTitlesTheBillWithTenTimesTheAmount)
{
    platformSDK::setAppstoreVersion(false);
    LocalChannel::reset();
    // An amount of 6 gives a bill title naming 60, ten times the amount; the store path is not
    // taken, so no transaction opens.
    showPayView(6, 7, 1, "info", kProduct, "cb");
    EXPECT_EQ((std::vector<std::string>{"钻石60个"}), LocalChannel::payments());
    EXPECT_TRUE(LocalStore::openTransactions().empty());
}

} // namespace purchase_test
