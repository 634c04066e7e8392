#pragma once

// In-app purchase through the store (LocalStore on this desktop): asks the
// store for one product, buys it, watches the payment queue, sends the
// receipt of a completed purchase to the game server for verification, and
// finishes the transaction once the server has answered (endTransaction).
// Failed and restored transactions are finished at once. Main thread only.

#include <map>
#include <set>
#include <string>

#include "proj.linux/LocalStore.h"

class IAPHelper : public StoreObserver {
public:
    explicit IAPHelper(const std::set<std::string>& productIdentifiers);
    ~IAPHelper() override;

    void buy(const std::string& productIdentifier);
    void endTransaction(const std::string& transactionIdentifier);
    void alert(const char* message, const char* title);

    // StoreObserver
    void productsResponse(const std::string* productId) override;
    void requestFailed(const std::string& error) override;
    void transactionsUpdated(const std::vector<StoreTransaction>& transactions) override;

    // Completed transactions waiting for the server's answer, by identifier.
    const std::map<std::string, StoreTransaction>& purchasedTransactions() const { return m_purchased; }

private:
    void buyProduct(const std::string& productId);
    void completeTransaction(const StoreTransaction& t);
    void restoreTransaction(const StoreTransaction& t);
    void failedTransaction(const StoreTransaction& t);
    void provideContentForProductIdentifier(const std::string& productId);
    void onBuySucceeded(const StoreTransaction& t);

    std::set<std::string> m_productIdentifiers;
    std::map<std::string, StoreTransaction> m_purchased;
    bool m_requestInFlight = false;
};

// The shared purchase object, made on first use with the game's six products.
class ZededuRUDOzedar : public IAPHelper {
public:
    static ZededuRUDOzedar* sharedInstance();
    // Drops the shared object (tests).
    static void purgeForTesting();

private:
    ZededuRUDOzedar();
};
