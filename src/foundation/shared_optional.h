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

#include "foundation/shared_node.h"

#include <atomic>
#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace zelmar {

namespace shared_optional_detail {

// Bytes are shared with the property-list values they are read from and written to, which hold
// them through a std::shared_ptr; every other value is held in a SharedNode, half the size.
template <typename T> class SharedPointer {
public:
    SharedPointer() noexcept = default;
    explicit SharedPointer(std::shared_ptr<const T> value) noexcept : value_(std::move(value)) {}
    template <typename... Args> static SharedPointer make(Args&&... args) {
        return SharedPointer(std::make_shared<T>(std::forward<Args>(args)...));
    }
    T* get() const noexcept { return const_cast<T*>(value_.get()); }
    explicit operator bool() const noexcept { return value_ != nullptr; }
    bool isAlone() const noexcept {
        if (value_.use_count() > 1) {
            return false;
        }
        // The last other owner may have just let go on another thread: what it read happens
        // before what this one writes.
        std::atomic_thread_fence(std::memory_order_acquire);
        return true;
    }
    void reset() noexcept { value_.reset(); }
    const std::shared_ptr<const T>& shared() const noexcept { return value_; }
    friend bool operator==(const SharedPointer& a, const SharedPointer& b) noexcept { return a.value_ == b.value_; }

private:
    std::shared_ptr<const T> value_;
};

template <typename T>
using Holder = std::conditional_t<std::is_same_v<T, std::vector<std::uint8_t>>, SharedPointer<T>, SharedNode<T>>;

} // namespace shared_optional_detail

template <typename T> class SharedOptional {
    using Holder = shared_optional_detail::Holder<T>;

public:
    using value_type = T;

    SharedOptional() = default;
    SharedOptional(std::nullopt_t) {}
    SharedOptional(const T& value) : value_(Holder::make(value)) {}
    SharedOptional(T&& value) : value_(Holder::make(std::move(value))) {}
    SharedOptional(const std::optional<T>& value) : value_(value ? Holder::make(*value) : Holder()) {}
    SharedOptional(std::optional<T>&& value) : value_(value ? Holder::make(std::move(*value)) : Holder()) {}
    // What a T is made from, as std::optional takes it: `text = "name"`.
    template <typename U>
    requires(!std::same_as<std::remove_cvref_t<U>, SharedOptional> && !std::same_as<std::remove_cvref_t<U>, T> &&
             !std::same_as<std::remove_cvref_t<U>, std::optional<T>> &&
             !std::same_as<std::remove_cvref_t<U>, std::nullopt_t> && std::constructible_from<T, U&&>)
        SharedOptional(U&& value)
        : value_(Holder::make(std::forward<U>(value))) {}
    // Holds bytes another owner made and shares; they must not be const themselves, as `edit()`
    // may take them over when nobody else holds them.
    static SharedOptional
    sharing(std::shared_ptr<const T> value) requires std::same_as<Holder, shared_optional_detail::SharedPointer<T>> {
        SharedOptional holder;
        holder.value_ = Holder(std::move(value));
        return holder;
    }

    SharedOptional& operator=(std::nullopt_t) {
        value_.reset();
        return *this;
    }

    bool has_value() const { return static_cast<bool>(value_); }
    explicit operator bool() const { return has_value(); }
    const T& operator*() const { return *value_.get(); }
    const T* operator->() const { return value_.get(); }
    const T& value() const {
        if (!value_) {
            throw std::bad_optional_access();
        }
        return **this;
    }
    template <typename U> T value_or(U&& fallback) const {
        return value_ ? **this : static_cast<T>(std::forward<U>(fallback));
    }
    std::optional<T> optional() const { return value_ ? std::optional<T>(**this) : std::nullopt; }
    operator std::optional<T>() const { return optional(); }
    // The shared bytes, null when empty.
    const std::shared_ptr<const T>&
    shared() const requires std::same_as<Holder, shared_optional_detail::SharedPointer<T>> {
        return value_.shared();
    }

    void reset() { value_.reset(); }
    template <typename... Args> const T& emplace(Args&&... args) {
        value_ = Holder::make(std::forward<Args>(args)...);
        return **this;
    }
    // The value to change (which must be there), copied first when another holder shares it.
    T& edit() {
        if (!value_.isAlone()) {
            value_ = Holder::make(**this);
        }
        return *value_.get();
    }

    friend bool operator==(const SharedOptional& a, const SharedOptional& b) {
        return a.value_ == b.value_ || (a.value_ && b.value_ && *a == *b);
    }
    friend bool operator==(const SharedOptional& a, std::nullopt_t) { return !a.value_; }
    friend bool operator==(const SharedOptional& a, const std::optional<T>& b) { return a.value_ ? b && *a == *b : !b; }
    template <typename U>
    requires(!std::same_as<U, SharedOptional> && !std::same_as<U, std::nullopt_t> &&
             !std::same_as<U, std::optional<T>> && std::equality_comparable_with<T, U>) friend bool
    operator==(const SharedOptional& a, const U& b) {
        return a.value_ && *a == b;
    }

private:
    Holder value_;
};

} // namespace zelmar
