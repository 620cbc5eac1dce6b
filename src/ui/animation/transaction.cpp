/*
 * Scopes form a stack linked through the objects themselves: each constructor pushes its scope and
 * each destructor restores the one before, so scopes must end in reverse order.
 */
#include "ui/animation/transaction.h"

#include "foundation/async/executors/main_thread.h"

namespace zelmar::ui {
namespace {

thread_local TransactionScope* innermost = nullptr;

} // namespace

const Transaction& Transaction::current() {
    static const Transaction none;
    return innermost != nullptr ? innermost->transaction_ : none;
}

TransactionScope::TransactionScope(Transaction transaction) : transaction_(std::move(transaction)), outer_(innermost) {
    ZELMAR_ASSERT_MAIN();
    innermost = this;
}

TransactionScope::~TransactionScope() {
    innermost = outer_;
}

} // namespace zelmar::ui
