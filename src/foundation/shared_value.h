#pragma once

// SharedValue<T>: a value held by copy-on-write. Copies share one immutable T, so copying a large
// value costs one reference count; `edit()` makes the value this holder's own before it is
// changed. Equal when both hold the same T or equal ones. Not for concurrent `edit()` of one holder.

#include "foundation/shared_node.h"

#include <concepts>
#include <type_traits>
#include <utility>

namespace zelmar {

template <typename T> class SharedValue {
public:
    SharedValue() requires std::default_initializable<T> : value_(SharedNode<T>::make()) {}
    // A move shares too, so that a moved-from holder still holds its value.
    SharedValue(const SharedValue&) = default;
    SharedValue& operator=(const SharedValue&) = default;
    // Implicit, so that a holder stands where its value was written: `Holder{Alternative{...}}`.
    template <typename U>
    requires(!std::same_as<std::remove_cvref_t<U>, SharedValue> && std::constructible_from<T, U&&>)
        SharedValue(U&& value)
        : value_(SharedNode<T>::make(std::forward<U>(value))) {}

    const T& value() const { return *value_.get(); }
    const T& operator*() const { return value(); }
    const T* operator->() const { return &value(); }

    // The value to change, copied first when another holder shares it.
    T& edit() {
        if (!value_.isAlone()) {
            value_ = SharedNode<T>::make(value());
        }
        return *value_.get();
    }

    bool operator==(const SharedValue& other) const { return value_ == other.value_ || value() == other.value(); }

private:
    SharedNode<T> value_;
};

} // namespace zelmar
