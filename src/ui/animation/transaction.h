#pragma once

// Transaction: the context of a state change, as the declarative framework has it: the animation
// that views should use to show the change, whether animations are disabled, and the completion
// that waits for those animations. Main thread only.
//
// - `withAnimation(animation, body)` runs `body` with the animation current. Views that observe a
//   value changed by `body` take the transaction in force at the moment of the change (their
//   observation fires synchronously, inside the assignment) and animate their presented values
//   with it. `withAnimation(std::nullopt, body)` makes the changes without animation.
// - `withAnimation(animation, body, executor, completion)` also posts `completion` to `executor`
//   once every animation started for those changes has finished or been removed (interrupted by a
//   later change, or dropped with its view); see AnimationCompletion.
// - `withTransaction(transaction, body)` runs `body` with a whole transaction current, for
//   instance one with `disablesAnimations` set: no animation is started under it, even by a nested
//   withAnimation.
// - Scopes nest. An inner withAnimation replaces the animation and, when it has one, the
//   completion; `disablesAnimations` of an outer transaction stays in force.
// - The current transaction outside every scope has no animation. Scopes end also when `body`
//   throws.
//
// Models may run their transitions in transactions: this header and the animation core need no Qt.

#include "ui/animation/animation.h"
#include "ui/animation/animation_completion.h"

#include <optional>
#include <utility>

namespace zelmar::ui {

struct Transaction {
    std::optional<Animation> animation;
    bool disablesAnimations = false;
    CompletionShare completion;

    // The animation changes under this transaction are shown with; none when disabled.
    std::optional<Animation> effectiveAnimation() const { return disablesAnimations ? std::nullopt : animation; }

    // The innermost transaction in force on this thread.
    static const Transaction& current();

    static Transaction animated(std::optional<Animation> animation) {
        Transaction transaction;
        transaction.animation = std::move(animation);
        return transaction;
    }
    // A transaction under which nothing animates.
    static Transaction disablingAnimations() {
        Transaction transaction;
        transaction.disablesAnimations = true;
        return transaction;
    }
};

// Makes a transaction current for its lifetime; see withTransaction.
class TransactionScope {
public:
    explicit TransactionScope(Transaction transaction);
    ~TransactionScope();
    TransactionScope(const TransactionScope&) = delete;
    TransactionScope& operator=(const TransactionScope&) = delete;

private:
    friend struct Transaction;
    Transaction transaction_;
    TransactionScope* outer_;
};

template <class Body> void withTransaction(Transaction transaction, Body&& body) {
    if (Transaction::current().disablesAnimations) {
        transaction.disablesAnimations = true;
    }
    const TransactionScope scope(std::move(transaction));
    std::forward<Body>(body)();
}

template <class Body> void withAnimation(std::optional<Animation> animation, Body&& body) {
    Transaction transaction = Transaction::current();
    transaction.animation = std::move(animation);
    withTransaction(std::move(transaction), std::forward<Body>(body));
}

template <class Body>
void withAnimation(std::optional<Animation> animation, Body&& body, Executor& executor,
                   std::function<void()> completion) {
    Transaction transaction = Transaction::current();
    transaction.animation = std::move(animation);
    transaction.completion = std::make_shared<AnimationCompletion>(executor, std::move(completion));
    withTransaction(std::move(transaction), std::forward<Body>(body));
}

} // namespace zelmar::ui
