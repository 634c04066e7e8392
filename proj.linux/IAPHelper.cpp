/*
 * Buys the game's products through the local store and hands each completed purchase's receipt to
 * the game server. buy() asks the store for the product, productsResponse() adds the payment, and
 * transactionsUpdated() handles each state the store reports. Completed transactions are kept in
 * m_purchased and finished only when endTransaction() is called; failed and restored ones are
 * finished at once. ZededuRUDOzedar holds the one lazily made shared instance.
 */
#include "proj.linux/IAPHelper.h"

#include <memory>

#include "engine/platform/CCCommon.h"
#include "engine/support/user_default/CCUserDefault.h"
#include "Classes/AppDelegate.h"
#include "proj.linux/PlatformBridge.h"

namespace {

// The tag in front of the store's alert texts (with a full-width colon).
const char kAlertTag[] = "商城\xef\xbc\x9a";

// Puts the alert tag in front of the message.
std::string tagged(const std::string& text)
{
    return kAlertTag + text;
}

// The publisher's store prefix of the product identifiers.
const char kProductPrefix[] = "org.rpgclient.appstore.kwop.adv";

// A function-local static, so the shared slot exists before first use whatever the order of static
// initialisation.
std::unique_ptr<ZededuRUDOzedar>& sharedSlot()
{
    static std::unique_ptr<ZededuRUDOzedar> instance;
    return instance;
}

} // namespace

// Registering in the constructor and clearing in the destructor keeps the store from calling back
// into a destroyed helper.
IAPHelper::IAPHelper(const std::set<std::string>& productIdentifiers) : m_productIdentifiers(productIdentifiers)
{
    LocalStore::setObserver(this);
}

IAPHelper::~IAPHelper()
{
    LocalStore::setObserver(nullptr);
}

void IAPHelper::alert(const char* message, const char* title)
{
    // A null title gets a default title.
    engine::CCMessageBox(message, title ? title : "警告");
}

// If payments are not allowed, the user is alerted and no request is sent.
void IAPHelper::buy(const std::string& productIdentifier)
{
    if (!LocalStore::canMakePayments()) {
        alert(tagged("不允许程序内付费购买").c_str(), nullptr);
        return;
    }
    m_requestInFlight = true;
    LocalStore::requestProduct(productIdentifier);
}

// A null productId means the store has no such product; the wait popup is dismissed with null.
void IAPHelper::productsResponse(const std::string* productId)
{
    m_requestInFlight = false;
    if (!productId) {
        engine::CCLog("IAPHelper: the store has no such product");
        alert(tagged("未找到对应的产品信息").c_str(), nullptr);
        showChargeWaitPopup(nullptr);
        return;
    }
    engine::CCLog("IAPHelper: product %s", productId->c_str());
    buyProduct(*productId);
    engine::CCLog("付费处理结束");
}

// The store's error text is shown with the store's tag in front.
void IAPHelper::requestFailed(const std::string& error)
{
    m_requestInFlight = false;
    alert(tagged(error).c_str(), nullptr);
}

void IAPHelper::buyProduct(const std::string& productId)
{
    engine::CCLog("Buying %s...", productId.c_str());
    LocalStore::addPayment(productId);
}

// Transactions are handled in the order given. Completed ones show the success alert and a wait
// popup until the server confirms.
void IAPHelper::transactionsUpdated(const std::vector<StoreTransaction>& transactions)
{
    for (const StoreTransaction& t : transactions) {
        switch (t.state) {
        case StoreTransaction::kPurchasing:
            engine::CCLog("商品添加进处理列表");
            break;
        case StoreTransaction::kPurchased:
            completeTransaction(t);
            alert("付费成功", "恭喜");
            showChargeWaitPopup("请等待游戏服进行充值确认");
            break;
        case StoreTransaction::kFailed:
            engine::CCLog("IAPHelper: %s", t.errorText.c_str());
            alert(tagged("购买失败，请重新尝试").c_str(), nullptr);
            failedTransaction(t);
            showChargeWaitPopup(nullptr);
            break;
        case StoreTransaction::kRestored:
            engine::CCLog("已经购买过该商品");
            restoreTransaction(t);
            showChargeWaitPopup(nullptr);
            break;
        }
    }
}

// The entry is keyed by transactionId, so a transaction reported again overwrites its earlier
// copy.
void IAPHelper::completeTransaction(const StoreTransaction& t)
{
    engine::CCLog("completeTransaction...");
    m_purchased[t.transactionId] = t;
    provideContentForProductIdentifier(t.productId);
    onBuySucceeded(t);
}

// Records the product identifier as a true flag in user defaults and flushes it straight away.
void IAPHelper::provideContentForProductIdentifier(const std::string& productId)
{
    engine::CCUserDefault* defaults = engine::CCUserDefault::sharedUserDefault();
    defaults->setBoolForKey(productId.c_str(), true);
    defaults->flush();
}

void IAPHelper::onBuySucceeded(const StoreTransaction& t)
{
    // The part after the last dot is used: ".diamond.100" gives "100"; an identifier without a dot
    // is used whole.
    const size_t dot = t.productId.rfind('.');
    const std::string last = dot == std::string::npos ? t.productId : t.productId.substr(dot + 1);
    // An empty identifier, or one ending in a dot, skips the server verification, although the
    // flag was already set.
    if (t.productId.empty() || last.empty())
        return;
    // Passes the receipt bytes and their length; a receipt longer than unsigned int can hold would
    // be truncated by the cast.
    verifyIOSReceipt(t.transactionId.c_str(), t.receipt.data(), static_cast<unsigned int>(t.receipt.size()));
    engine::CCLog("onBuySucceeded:%s", last.c_str());
}

void IAPHelper::restoreTransaction(const StoreTransaction& t)
{
    engine::CCLog("restoreTransaction...");
    LocalStore::finishTransaction(t.transactionId);
}

void IAPHelper::failedTransaction(const StoreTransaction& t)
{
    engine::CCLog("failedTransaction...");
    // Any error code other than 2 also logs the error text.
    if (t.errorCode != 2)
        engine::CCLog("Transaction error: %s", t.errorText.c_str());
    LocalStore::finishTransaction(t.transactionId);
}

// Only transactions recorded by completeTransaction are finished; any other identifier is logged
// and ignored.
void IAPHelper::endTransaction(const std::string& transactionIdentifier)
{
    auto it = m_purchased.find(transactionIdentifier);
    if (it == m_purchased.end()) {
        engine::CCLog("IAPHelper: no completed purchase %s to finish", transactionIdentifier.c_str());
        return;
    }
    LocalStore::finishTransaction(transactionIdentifier);
}

// The six identifiers all share kProductPrefix.
ZededuRUDOzedar::ZededuRUDOzedar()
    : IAPHelper({std::string(kProductPrefix) + ".diamond.100", std::string(kProductPrefix) + ".diamond.500",
                 std::string(kProductPrefix) + ".diamond.1080", std::string(kProductPrefix) + ".diamond.3080",
                 std::string(kProductPrefix) + ".diamond.5180", std::string(kProductPrefix) + ".monthcard"})
{
}

// Made on first call, and made again after purgeForTesting().
ZededuRUDOzedar* ZededuRUDOzedar::sharedInstance()
{
    std::unique_ptr<ZededuRUDOzedar>& slot = sharedSlot();
    if (!slot)
        slot.reset(new ZededuRUDOzedar());
    return slot.get();
}

// Destroys the instance, which clears the store observer through the destructor.
void ZededuRUDOzedar::purgeForTesting()
{
    sharedSlot().reset();
}
