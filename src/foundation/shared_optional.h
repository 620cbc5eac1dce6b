#pragma once

// SharedOptional<T>: an optional value held by copy-on-write, for large fields that records copy
// often and rarely change: an empty one is one null pointer, and copies share one value.
//
// - Reads as std::optional does (`has_value`, `*`, `->`, `value`, `value_or`), takes what a
//   std::optional takes (a T, std::nullopt, a std::optional<T>) and converts to std::optional<T>.
// - The value is read only; `edit()` makes it this holder's own before it is changed.
// - Equal when both are empty or hold equal values; compares with a std::optional<T>, a T and
//   std::nullopt as a std::optional would.
// - Copies may go to other threads; one holder is used by one thread at a time.

#include <atomic>
#include <concepts>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace zelmar {

template <typename T> class SharedOptional {
public:
    using value_type = T;

    SharedOptional() = default;
    SharedOptional(std::nullopt_t) {}
    SharedOptional(const T& value) : value_(std::make_shared<T>(value)) {}
    SharedOptional(T&& value) : value_(std::make_shared<T>(std::move(value))) {}
    SharedOptional(const std::optional<T>& value) : value_(value ? std::make_shared<T>(*value) : nullptr) {}
    SharedOptional(std::optional<T>&& value) : value_(value ? std::make_shared<T>(std::move(*value)) : nullptr) {}
    // What a T is made from, as std::optional takes it: `text = "name"`.
    template <typename U>
    requires(!std::same_as<std::remove_cvref_t<U>, SharedOptional> && !std::same_as<std::remove_cvref_t<U>, T> &&
             !std::same_as<std::remove_cvref_t<U>, std::optional<T>> &&
             !std::same_as<std::remove_cvref_t<U>, std::nullopt_t> && std::constructible_from<T, U&&>)
        SharedOptional(U&& value)
        : value_(std::make_shared<T>(std::forward<U>(value))) {}
    // Holds a value another owner made and shares; it must not be const itself, as `edit()` may
    // take it over when nobody else holds it.
    static SharedOptional sharing(std::shared_ptr<const T> value) {
        SharedOptional holder;
        holder.value_ = std::move(value);
        return holder;
    }

    SharedOptional& operator=(std::nullopt_t) {
        value_.reset();
        return *this;
    }

    bool has_value() const { return value_ != nullptr; }
    explicit operator bool() const { return has_value(); }
    const T& operator*() const { return *value_; }
    const T* operator->() const { return value_.get(); }
    const T& value() const {
        if (!value_) {
            throw std::bad_optional_access();
        }
        return *value_;
    }
    template <typename U> T value_or(U&& fallback) const {
        return value_ ? *value_ : static_cast<T>(std::forward<U>(fallback));
    }
    std::optional<T> optional() const { return value_ ? std::optional<T>(*value_) : std::nullopt; }
    operator std::optional<T>() const { return optional(); }
    // The shared value, null when empty.
    const std::shared_ptr<const T>& shared() const { return value_; }

    void reset() { value_.reset(); }
    template <typename... Args> const T& emplace(Args&&... args) {
        value_ = std::make_shared<T>(std::forward<Args>(args)...);
        return *value_;
    }
    // The value to change (which must be there), copied first when another holder shares it.
    T& edit() {
        if (value_.use_count() > 1) {
            value_ = std::make_shared<T>(*value_);
        } else {
            // The last other owner may have just let go on another thread: what it read happens
            // before what this one writes.
            std::atomic_thread_fence(std::memory_order_acquire);
        }
        return const_cast<T&>(*value_);
    }

    friend bool operator==(const SharedOptional& a, const SharedOptional& b) {
        return a.value_ == b.value_ || (a.value_ && b.value_ && *a.value_ == *b.value_);
    }
    friend bool operator==(const SharedOptional& a, std::nullopt_t) { return !a.value_; }
    friend bool operator==(const SharedOptional& a, const std::optional<T>& b) {
        return a.value_ ? b && *a.value_ == *b : !b;
    }
    template <typename U>
    requires(!std::same_as<U, SharedOptional> && !std::same_as<U, std::nullopt_t> &&
             !std::same_as<U, std::optional<T>> && std::equality_comparable_with<T, U>) friend bool
    operator==(const SharedOptional& a, const U& b) {
        return a.value_ && *a.value_ == b;
    }

private:
    std::shared_ptr<const T> value_;
};

} // namespace zelmar
