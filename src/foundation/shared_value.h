#pragma once

// SharedValue<T>: a value held by copy-on-write. Copies share one immutable T, so copying a large
// value costs one reference count; `edit()` makes the value this holder's own before it is
// changed. Equal when both hold the same T or equal ones. Not for concurrent `edit()` of one holder.

#include <concepts>
#include <memory>
#include <type_traits>
#include <utility>

namespace zelmar {

template <typename T> class SharedValue {
public:
    SharedValue() requires std::default_initializable<T> : value_(std::make_shared<T>()) {}
    // A move shares too, so that a moved-from holder still holds its value.
    SharedValue(const SharedValue&) = default;
    SharedValue& operator=(const SharedValue&) = default;
    // Implicit, so that a holder stands where its value was written: `Holder{Alternative{...}}`.
    template <typename U>
    requires(!std::same_as<std::remove_cvref_t<U>, SharedValue> && std::constructible_from<T, U&&>)
        SharedValue(U&& value)
        : value_(std::make_shared<T>(std::forward<U>(value))) {}

    const T& value() const { return *value_; }
    const T& operator*() const { return value(); }
    const T* operator->() const { return &value(); }

    // The value to change, copied first when another holder shares it.
    T& edit() {
        if (value_.use_count() > 1) {
            value_ = std::make_shared<T>(*value_);
        }
        return *value_;
    }

    bool operator==(const SharedValue& other) const { return value_ == other.value_ || *value_ == *other.value_; }

private:
    std::shared_ptr<T> value_;
};

} // namespace zelmar
