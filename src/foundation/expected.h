/*
 * Carries either a result or an error through return values without throwing. A failure is wrapped
 * in Unexpected, which tells it apart from a value even when T and E are the same type. The
 * general template keeps both in a variant, with index 0 for the value and index 1 for the error;
 * the void form keeps just an optional error. Callers test has_value() or the bool conversion
 * first, then read the value or the error.
 */
#pragma once

// Expected<T, E>: a value or the reason there is none. It follows the subset of std::expected that
// this code base uses, so it can be swapped for the standard type once the toolchain has it:
// has_value/operator bool, value() (throws BadExpectedAccess on an error), error(), value_or(),
// operator* and operator->, and construction from Unexpected<E> (see `unexpected()`).

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace zelmar {

template <typename E> class Unexpected {
public:
    // Explicit, so that an error value never turns into a failure without being wrapped on
    // purpose.
    explicit Unexpected(E error) : error_(std::move(error)) {}
    const E& error() const& { return error_; }
    E& error() & { return error_; }
    E&& error() && { return std::move(error_); }

private:
    E error_;
};

// Decay drops references and const and turns arrays into pointers: unexpected("x") gives
// Unexpected<const char*>, which can still initialise an Expected whose E is std::string.
template <typename E> Unexpected<std::decay_t<E>> unexpected(E&& error) {
    return Unexpected<std::decay_t<E>>(std::forward<E>(error));
}

class BadExpectedAccess : public std::exception {
public:
    const char* what() const noexcept override { return "Expected accessed without a value"; }
};

template <typename T, typename E> class [[nodiscard]] Expected {
public:
    using value_type = T;
    using error_type = E;

    // Default construction means success with a default T, not an error.
    Expected() requires std::is_default_constructible_v<T> : storage_(std::in_place_index<0>) {}
    // Implicit, so a function can simply return its T. The two exclusions keep this template from
    // capturing an Expected, which belongs to the copy and move constructors, or an Unexpected<E>,
    // which belongs to the error constructors below.
    template <typename U = T>
    requires(std::is_constructible_v<T, U&&> && !std::is_same_v<std::decay_t<U>, Expected> &&
             !std::is_same_v<std::decay_t<U>, Unexpected<E>>) Expected(U&& value)
        : storage_(std::in_place_index<0>, std::forward<U>(value)) {}
    template <typename G>
    requires std::is_constructible_v<E, const G&> Expected(const Unexpected<G>& error)
        : storage_(std::in_place_index<1>, error.error()) {}
    // Moves the error out of a temporary, the usual case in `return unexpected(...)`; the overload
    // above copies it from an lvalue.
    template <typename G>
    requires std::is_constructible_v<E, G&&> Expected(Unexpected<G>&& error)
        : storage_(std::in_place_index<1>, std::move(error).error()) {}

    bool has_value() const noexcept { return storage_.index() == 0; }
    // Reports success, not the content: an Expected<bool, E> that holds false still converts to
    // true.
    explicit operator bool() const noexcept { return has_value(); }

    // The comma runs checked() first, so a missing value throws BadExpectedAccess before std::get
    // is reached.
    T& value() & { return checked(), std::get<0>(storage_); }
    const T& value() const& { return checked(), std::get<0>(storage_); }
    T&& value() && { return checked(), std::get<0>(std::move(storage_)); }

    // Calling this on a success throws std::bad_variant_access, which comes from std::get. The
    // operators below do the same when there is no value.
    const E& error() const& { return std::get<1>(storage_); }
    E& error() & { return std::get<1>(storage_); }
    E&& error() && { return std::get<1>(std::move(storage_)); }

    T& operator*() & { return std::get<0>(storage_); }
    const T& operator*() const& { return std::get<0>(storage_); }
    T&& operator*() && { return std::get<0>(std::move(storage_)); }
    T* operator->() { return &std::get<0>(storage_); }
    const T* operator->() const { return &std::get<0>(storage_); }

    // The fallback argument is evaluated by the caller even when a value is present. The value
    // itself is copied, as the object is const here.
    template <typename U> T value_or(U&& fallback) const& {
        return has_value() ? std::get<0>(storage_) : static_cast<T>(std::forward<U>(fallback));
    }

    // Equal means the same side and equal content, so a value never equals an error, even if T and
    // E are the same type.
    bool operator==(const Expected&) const = default;

private:
    void checked() const {
        if (!has_value()) {
            throw BadExpectedAccess();
        }
    }

    std::variant<T, E> storage_;
};

// Expected<void, E>: success carries nothing.
template <typename E> class [[nodiscard]] Expected<void, E> {
public:
    using value_type = void;
    using error_type = E;

    // The empty optional is the success state, so `return {};` reports success.
    Expected() = default;
    template <typename G>
    requires std::is_constructible_v<E, const G&> Expected(const Unexpected<G>& error)
        : error_(std::in_place, error.error()) {}
    template <typename G>
    requires std::is_constructible_v<E, G&&> Expected(Unexpected<G>&& error)
        : error_(std::in_place, std::move(error).error()) {}

    bool has_value() const noexcept { return !error_.has_value(); }
    explicit operator bool() const noexcept { return has_value(); }
    void value() const {
        if (!has_value()) {
            throw BadExpectedAccess();
        }
    }
    // Requires a failure: dereferencing the empty optional of a success is undefined, unlike in
    // the general template, where std::get throws.
    const E& error() const& { return *error_; }
    E& error() & { return *error_; }
    E&& error() && { return std::move(*error_); }

    bool operator==(const Expected&) const = default;

private:
    std::optional<E> error_;
};

} // namespace zelmar
