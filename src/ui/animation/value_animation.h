#pragma once

// ValueAnimation<V>: the declarative framework's `animation(_:value:)`. A view evaluates it with
// the transaction of its update and the current value of what it watches; when that value differs
// from the one seen at the previous evaluation, the answer is the transaction with this animation
// (none: without animation), otherwise the transaction unchanged. The first evaluation only
// records the value. A transaction that disables animations stays disabled.
//
//     const Transaction stepped = itemTransitionAnimation_.apply(transaction, model.itemTransitionStep(),
//                                                                Animation::easeInOut(0.35));

#include "ui/animation/transaction.h"

#include <optional>

namespace zelmar::ui {

template <std::equality_comparable V> class ValueAnimation {
public:
    Transaction apply(Transaction transaction, const V& value, std::optional<Animation> animation) {
        const bool changed = seen_.has_value() && !(*seen_ == value);
        seen_ = value;
        if (changed) {
            transaction.animation = std::move(animation);
        }
        return transaction;
    }

private:
    std::optional<V> seen_;
};

} // namespace zelmar::ui
