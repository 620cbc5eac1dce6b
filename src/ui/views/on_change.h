#pragma once

// OnChange<T>: the declarative framework's `onChange(of:initial:)`. A view calls `update(value)`
// on each refresh; the action runs with the old and the new value when the value differs from the
// one seen at the previous update, and never for the first value unless built with
// `Initial::yes` (then once, with the first value as both). The action runs inline, inside the
// update.

#include <concepts>
#include <functional>
#include <optional>
#include <utility>

namespace zelmar::ui {

template <std::equality_comparable T> class OnChange {
public:
    enum class Initial { no, yes };
    using Action = std::function<void(const T& old, const T& current)>;

    explicit OnChange(Action action, Initial initial = Initial::no) : action_(std::move(action)), initial_(initial) {}

    void update(const T& value) {
        if (!seen_) {
            seen_ = value;
            if (initial_ == Initial::yes) {
                action_(*seen_, *seen_);
            }
            return;
        }
        if (*seen_ == value) {
            return;
        }
        const T old = std::exchange(*seen_, value);
        action_(old, value);
    }

private:
    Action action_;
    Initial initial_;
    std::optional<T> seen_;
};

} // namespace zelmar::ui
