/*
 * Simulates a store's payment queue in one process-wide StoreState, which reset clears by
 * assigning a default value. Product requests are answered at once through the observer, with null
 * for empty or unknown ids. addPayment queues a purchasing transaction with a numeric id counting
 * up from 1000 and reports it. In settling mode the transaction is completed at once; otherwise
 * completePurchase or failPurchase moves it on. Each change goes to the observer as a one-element
 * list, and transactions stay queued until finishTransaction removes them.
 */
#include "proj.linux/LocalStore.h"

#include <set>

#include "engine/platform/CCCommon.h"

namespace {

struct StoreState {
    StoreObserver* observer = nullptr;
    bool canPay = true;
    bool settles = false;
    std::set<std::string> unknown;
    std::vector<StoreTransaction> queue;
    unsigned int nextId = 1000;
};
StoreState& store()
{
    static StoreState state;
    return state;
}

// Returns a pointer into the queue, which is valid only until the queue next changes size.
StoreTransaction* find(const std::string& id)
{
    for (StoreTransaction& t : store().queue)
        if (t.transactionId == id)
            return &t;
    return nullptr;
}

void report(const StoreTransaction& t)
{
    if (store().observer)
        store().observer->transactionsUpdated(std::vector<StoreTransaction>{t});
}

} // namespace

void LocalStore::setObserver(StoreObserver* observer)
{
    store().observer = observer;
}

bool LocalStore::canMakePayments()
{
    return store().canPay;
}

void LocalStore::setCanMakePayments(bool can)
{
    store().canPay = can;
}

void LocalStore::setSettlesPayments(bool settles)
{
    store().settles = settles;
}

void LocalStore::setUnknownProduct(const std::string& productId)
{
    store().unknown.insert(productId);
}

void LocalStore::reset()
{
    store() = StoreState();
}

void LocalStore::requestProduct(const std::string& productId)
{
    StoreObserver* observer = store().observer;
    if (!observer)
        return;
    // Empty ids and ids marked unknown get a null answer; any other id is offered as it is.
    if (productId.empty() || store().unknown.count(productId))
        observer->productsResponse(nullptr);
    else
        observer->productsResponse(&productId);
}

void LocalStore::addPayment(const std::string& productId)
{
    StoreTransaction t;
    // Ids count up and are never reused, finished transactions included; only reset starts again
    // at 1000.
    t.transactionId = std::to_string(store().nextId++);
    t.productId = productId;
    store().queue.push_back(t);
    report(t);
    if (store().settles)
        completePurchase(t.transactionId);
}

void LocalStore::finishTransaction(const std::string& transactionId)
{
    auto& queue = store().queue;
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        if (it->transactionId == transactionId) {
            queue.erase(it);
            return;
        }
    }
}

bool LocalStore::completePurchase(const std::string& transactionId)
{
    StoreTransaction* t = find(transactionId);
    if (!t || t->state != StoreTransaction::kPurchasing) {
        engine::CCLog("LocalStore: no purchase %s in progress to complete", transactionId.c_str());
        return false;
    }
    t->state = StoreTransaction::kPurchased;
    // The receipt is "receipt" plus a NUL byte (eight bytes), then id:product; e.g. transaction
    // 1000 for gems gives that prefix followed by 1000:gems.
    t->receipt = std::string("receipt\0", 8) + t->transactionId + ":" + t->productId;
    // The observer is given a copy, so its list does not depend on the queue element, which
    // finishing the transaction erases.
    StoreTransaction copy = *t;
    report(copy);
    return true;
}

bool LocalStore::failPurchase(const std::string& transactionId, int errorCode)
{
    StoreTransaction* t = find(transactionId);
    if (!t || t->state != StoreTransaction::kPurchasing) {
        engine::CCLog("LocalStore: no purchase %s in progress to fail", transactionId.c_str());
        return false;
    }
    t->state = StoreTransaction::kFailed;
    t->errorCode = errorCode;
    // Only code 2 is described as a cancellation; every other code gets the general failure text.
    t->errorText = errorCode == 2 ? "the payment was cancelled" : "the payment failed";
    StoreTransaction copy = *t;
    report(copy);
    return true;
}

std::vector<StoreTransaction> LocalStore::openTransactions()
{
    return store().queue;
}
