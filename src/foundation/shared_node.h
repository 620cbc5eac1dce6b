#pragma once

// SharedNode<T>: the pointer behind SharedValue and SharedOptional. One allocation holds the value
// and the count of its holders, and a holder is one pointer: these fields sit in every record,
// cell and resolution, so each byte they take is taken tens of thousands of times.
//
// - Copies count a holder; the last holder to let go deletes the value. Holders may be on different
//   threads; one holder is used by one thread at a time.
// - `isAlone()` answers whether no other holder shares the value; when it does, what the others
//   did with it happens before what this one does next, so the value may then be changed in place.

#include <atomic>
#include <cstdint>
#include <utility>

namespace zelmar {

template <typename T> class SharedNode {
public:
    SharedNode() noexcept = default;
    template <typename... Args> static SharedNode make(Args&&... args) {
        SharedNode made;
        made.node_ = new Node(std::forward<Args>(args)...);
        return made;
    }
    SharedNode(const SharedNode& other) noexcept : node_(other.node_) {
        if (node_ != nullptr) {
            node_->holders.fetch_add(1, std::memory_order_relaxed);
        }
    }
    SharedNode(SharedNode&& other) noexcept : node_(std::exchange(other.node_, nullptr)) {}
    SharedNode& operator=(SharedNode other) noexcept {
        std::swap(node_, other.node_);
        return *this;
    }
    ~SharedNode() { release(); }

    T* get() const noexcept { return node_ != nullptr ? &node_->value : nullptr; }
    explicit operator bool() const noexcept { return node_ != nullptr; }
    bool isAlone() const noexcept { return node_->holders.load(std::memory_order_acquire) == 1; }
    void reset() noexcept {
        release();
        node_ = nullptr;
    }

    friend bool operator==(const SharedNode& a, const SharedNode& b) noexcept { return a.node_ == b.node_; }

private:
    struct Node {
        template <typename... Args> explicit Node(Args&&... args) : value(std::forward<Args>(args)...) {}
        std::atomic<std::uint32_t> holders{1};
        T value;
    };

    void release() noexcept {
        if (node_ != nullptr && node_->holders.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            destroy(node_);
        }
    }
    // Out of line: inlined, the deletion makes GCC take later uses of other holders' pointers for
    // uses after free.
    [[gnu::noinline]] static void destroy(Node* node) noexcept { delete node; }

    Node* node_ = nullptr;
};

} // namespace zelmar
