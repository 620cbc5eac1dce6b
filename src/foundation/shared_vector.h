#pragma once

// SharedVector<T>: a list held by copy-on-write, for large lists that records copy often and
// change rarely (a palette's items). Copies share one immutable buffer, so copying the list costs
// one reference count; an empty list is one null pointer.
//
// - Reads as a const std::vector<T> does, and converts to one (`vector()`).
// - Changes only through its own calls, which first make the buffer this holder's own when another
//   holder shares it. `edit()` gives the whole vector to change; the reference is good until this
//   holder is next copied, assigned or changed through another call.
// - `shareElement` lends one element out with the buffer that holds it (as a list of cells that
//   shows the items does), so that each needs no copy of its own.
// - Equal when both share one buffer or hold equal elements; compares with a std::vector<T>.
// - Copies may go to other threads; one holder is used by one thread at a time.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace zelmar {

template <typename T> class SharedVector {
public:
    using value_type = T;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = const T&;
    using const_reference = const T&;
    using const_iterator = typename std::vector<T>::const_iterator;
    using iterator = const_iterator;
    using const_reverse_iterator = typename std::vector<T>::const_reverse_iterator;
    using reverse_iterator = const_reverse_iterator;

    SharedVector() = default;
    SharedVector(const std::vector<T>& items) : items_(shareIfAny(std::vector<T>(items))) {}
    SharedVector(std::vector<T>&& items) : items_(shareIfAny(std::move(items))) {}
    SharedVector(std::initializer_list<T> items) : items_(shareIfAny(std::vector<T>(items))) {}
    template <std::input_iterator I, std::sentinel_for<I> S>
    SharedVector(I first, S last) : items_(shareIfAny(std::vector<T>(first, last))) {}

    const std::vector<T>& vector() const { return items_ ? *items_ : noItems(); }
    operator const std::vector<T>&() const { return vector(); }

    size_type size() const { return items_ ? items_->size() : 0; }
    bool empty() const { return size() == 0; }
    const_iterator begin() const { return vector().begin(); }
    const_iterator end() const { return vector().end(); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    const_reverse_iterator rbegin() const { return vector().rbegin(); }
    const_reverse_iterator rend() const { return vector().rend(); }
    const T& operator[](size_type index) const { return (*items_)[index]; }
    const T& at(size_type index) const { return vector().at(index); }
    const T& front() const { return items_->front(); }
    const T& back() const { return items_->back(); }
    const T* data() const { return vector().data(); }

    // The element at `index`, held together with this holder's buffer: it stays valid and
    // unchanged whatever this holder does later, since a change then copies the buffer first.
    std::shared_ptr<const T> shareElement(size_type index) const {
        return std::shared_ptr<const T>(items_, &(*items_)[index]);
    }

    // Whether this and `other` hold the very same buffer.
    bool sharesBufferWith(const SharedVector& other) const { return items_ == other.items_; }
    // A handle on the buffer read now, which holds no element: `readsBuffer` tells whether a holder
    // reads that very buffer. A buffer made later never matches it, even where memory is reused.
    std::weak_ptr<const void> bufferHandle() const { return items_; }
    bool readsBuffer(const std::weak_ptr<const void>& handle) const {
        return !handle.owner_before(items_) && !items_.owner_before(handle);
    }

    // The vector to change, copied first when another holder shares it.
    std::vector<T>& edit() {
        if (!items_ || items_.use_count() > 1) {
            items_ = std::make_shared<std::vector<T>>(vector());
        } else {
            // The last other owner may have just let go on another thread: what it read happens
            // before what this one writes.
            std::atomic_thread_fence(std::memory_order_acquire);
        }
        // The buffer was made as a non-const vector; it is const only to the other holders.
        return const_cast<std::vector<T>&>(*items_);
    }

    // The element at `position` (an iterator of this holder) to change, in this holder's own buffer.
    T& edit(const_iterator position) {
        const auto index = static_cast<size_type>(position - begin());
        return edit()[index];
    }

    void clear() { items_.reset(); }
    void push_back(const T& item) { edit().push_back(item); }
    void push_back(T&& item) { edit().push_back(std::move(item)); }
    template <typename... Args> const T& emplace_back(Args&&... args) {
        return edit().emplace_back(std::forward<Args>(args)...);
    }
    void pop_back() { edit().pop_back(); }
    template <typename... Args> void assign(Args&&... args) { edit().assign(std::forward<Args>(args)...); }

    // Positions are iterators of this holder; the returned one points into its own buffer, which
    // may be new.
    const_iterator insert(const_iterator position, const T& item) {
        const auto index = position - begin();
        std::vector<T>& items = edit();
        return items.insert(items.begin() + index, item);
    }
    const_iterator insert(const_iterator position, T&& item) {
        const auto index = position - begin();
        std::vector<T>& items = edit();
        return items.insert(items.begin() + index, std::move(item));
    }
    template <std::input_iterator I> const_iterator insert(const_iterator position, I first, I last) {
        const auto index = position - begin();
        std::vector<T>& items = edit();
        return items.insert(items.begin() + index, first, last);
    }
    const_iterator erase(const_iterator position) { return erase(position, std::next(position)); }
    const_iterator erase(const_iterator first, const_iterator last) {
        const auto from = first - begin();
        const auto to = last - begin();
        if (from == to) {
            return begin() + from;
        }
        std::vector<T>& items = edit();
        return items.erase(items.begin() + from, items.begin() + to);
    }
    // Removes the elements `predicate` holds for, copying the buffer only when one goes.
    template <typename Predicate> size_type eraseIf(Predicate predicate) {
        if (std::none_of(begin(), end(), predicate)) {
            return 0;
        }
        return std::erase_if(edit(), predicate);
    }

    friend bool operator==(const SharedVector& a, const SharedVector& b) {
        return a.items_ == b.items_ || a.vector() == b.vector();
    }
    friend bool operator==(const SharedVector& a, const std::vector<T>& b) { return a.vector() == b; }

private:
    static std::shared_ptr<const std::vector<T>> shareIfAny(std::vector<T>&& items) {
        if (items.empty()) {
            return nullptr;
        }
        return std::make_shared<std::vector<T>>(std::move(items));
    }
    static const std::vector<T>& noItems() {
        static const std::vector<T> none;
        return none;
    }
    std::shared_ptr<const std::vector<T>> items_;
};

} // namespace zelmar
