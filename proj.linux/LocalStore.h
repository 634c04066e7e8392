#pragma once

// The store on this desktop, in place of the platform's: it offers whatever
// product the game asks for (the server names the products), keeps a payment
// queue whose transactions it completes itself when set to settle payments
// (the running client) or that a test completes or fails, and
// reports every change to the queue's observer. A completed transaction
// carries a receipt and stays open until it is finished. Main thread only.

#include <string>
#include <vector>

struct StoreTransaction {
    enum State { kPurchasing = 0, kPurchased = 1, kFailed = 2, kRestored = 3 };
    std::string transactionId;
    std::string productId;
    State state = kPurchasing;
    std::string receipt;   // set when purchased
    int errorCode = 0;     // when failed: 2 means the user cancelled
    std::string errorText;
};

class StoreObserver {
public:
    virtual ~StoreObserver() {}
    // The product request's answer: the product, or none.
    virtual void productsResponse(const std::string* productId) = 0;
    virtual void requestFailed(const std::string& error) = 0;
    virtual void transactionsUpdated(const std::vector<StoreTransaction>& transactions) = 0;
};

class LocalStore {
public:
    static void setObserver(StoreObserver* observer);
    static bool canMakePayments();
    static void setCanMakePayments(bool can);
    // Whether the store settles each payment itself as soon as it is added
    // (the client's own setting: there is no one to pay on a desktop), or
    // leaves it purchasing until completePurchase or failPurchase (tests).
    static void setSettlesPayments(bool settles);
    // Products the store does not know (the rest it offers).
    static void setUnknownProduct(const std::string& productId);
    static void reset();

    // Asks for one product; the observer hears the answer at once.
    static void requestProduct(const std::string& productId);
    // Adds a payment: a new transaction in the purchasing state.
    static void addPayment(const std::string& productId);
    // Finishes a transaction: it leaves the queue.
    static void finishTransaction(const std::string& transactionId);

    // Driving the queue: the payment of the open transaction succeeds (with a
    // receipt) or fails (errorCode 2: cancelled).
    static bool completePurchase(const std::string& transactionId);
    static bool failPurchase(const std::string& transactionId, int errorCode);
    // Transactions in the queue (not finished), oldest first.
    static std::vector<StoreTransaction> openTransactions();
};
