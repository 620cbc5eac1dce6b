#pragma once

// Observed<T>: one observable property of a model object. Main thread only (asserted in debug).
//
// - `get()` registers the read with the innermost tracking scope (see withObservationTracking) and
//   returns the stored value.
// - `set(v)` compares with the type's own `operator==`. An equal value is stored silently; a
//   different one first calls the change handler of every tracking registered on this property,
//   then is stored, so a handler still reads the old value (will-set order). Floating-point values
//   follow IEEE rules: a NaN on either side is unequal, so it always notifies, also inside types
//   whose equality is defaulted (members compared with ==) and inside optionals and containers.
//   A type with its own `operator==` decides for itself.
// - `setAlwaysNotify(v)` notifies even for an equal value (counters, revisions).
// - `setSilently(v)` stores without notifying.
// - `modify(fn)` edits a copy and assigns it with `set`, so it notifies only when the result differs.
// - `editInPlace(fn)` notifies as `setAlwaysNotify` does, then edits the stored value itself: for a
//   large value (a list of thousands) of which the caller changes a part it knows differs, without
//   copying the rest. A handler still reads the old value; when a handler stores a value meanwhile,
//   the edit applies to that one.
// - `revision()` changes with every value stored.
//
// A change handler may set other properties, re-arm tracking, destroy handles, or destroy the object
// that owns this property. In the last case the interrupted assignment ends without storing.
// Trackings armed by a handler see only later assignments. When a handler assigns this same
// property again, that inner assignment notifies the trackings not yet fired and the outer one
// stores last.

#include "foundation/async/executors/main_thread.h"
#include "foundation/observation/observation_registrar.h"

#include <concepts>
#include <cstdint>
#include <functional>
#include <utility>

namespace zelmar {

template <class T> class Observed : private detail::ObservedCore {
public:
    Observed() requires std::default_initializable<T>
    = default;
    explicit Observed(T initial) : value_(std::move(initial)) {}

    const T& get() const {
        ZELMAR_ASSERT_MAIN();
        noteRead();
        return value_;
    }

    // Counts the values stored, equal ones included, so that what is derived from the value can
    // tell when to derive it again. Not an observed read.
    std::uint64_t revision() const { return revision_; }

    void set(T value) requires std::equality_comparable<T> {
        ZELMAR_ASSERT_MAIN();
        if (value_ == value) {
            store(std::move(value));
            return;
        }
        if (notifyWillSet())
            store(std::move(value));
    }

    void setAlwaysNotify(T value) {
        ZELMAR_ASSERT_MAIN();
        if (notifyWillSet())
            store(std::move(value));
    }

    void setSilently(T value) {
        ZELMAR_ASSERT_MAIN();
        store(std::move(value));
    }

    template <class Edit>
    requires std::invocable<Edit&, T&> && std::copy_constructible<T> && std::equality_comparable<T>
    void modify(Edit&& edit) {
        T copy = value_;
        std::invoke(edit, copy);
        set(std::move(copy));
    }

    template <class Edit>
    requires std::invocable<Edit&, T&>
    void editInPlace(Edit&& edit) {
        ZELMAR_ASSERT_MAIN();
        if (!notifyWillSet())
            return;
        std::invoke(edit, value_);
        ++revision_;
    }

private:
    void store(T value) {
        value_ = std::move(value);
        ++revision_;
    }

    T value_{};
    std::uint64_t revision_ = 0;
};

} // namespace zelmar
