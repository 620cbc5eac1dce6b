#include "foundation/plist/plist_string.h"

#include <array>
#include <functional>
#include <ostream>

namespace zelmar {

namespace plist_detail {
// What every empty text reads as, so it must exist before any other static object that may read
// one. The library's std::string is a constant with GCC; clang cannot evaluate its constructor
// there, so with clang it is made ahead of every static object of default priority instead.
#if defined(__clang__)
__attribute__((init_priority(101))) const std::string kEmptyText{};
#else
constinit const std::string kEmptyText{};
#endif
} // namespace plist_detail

namespace {

using plist_detail::StringNode;

void releaseText(const StringNode* node) {
    if (node != nullptr && node->holders.fetch_sub(1, std::memory_order_release) == 1) {
        std::atomic_thread_fence(std::memory_order_acquire);
        delete node;
    }
}

// Records are built and read with a few dozen keys and names over and over. Each thread keeps the
// last short text made in each of a few hundred slots and hands it out again for an equal text,
// rather than making one more of it.
class RecentTexts {
public:
    RecentTexts() = default;
    RecentTexts(const RecentTexts&) = delete;
    RecentTexts& operator=(const RecentTexts&) = delete;
    ~RecentTexts() {
        for (const StringNode* node : slots_) {
            releaseText(node);
        }
    }

    static constexpr std::size_t kLongest = 48;

    // A held text equal to `text` (of at most kLongest bytes), made from `make` when none is kept.
    template <typename Make> const StringNode* text(std::string_view text, Make&& make) {
        const StringNode*& slot = slots_[std::hash<std::string_view>{}(text) % kSlots];
        if (slot == nullptr || std::string_view(slot->text) != text) {
            releaseText(slot);
            slot = new StringNode(make());
        }
        slot->holders.fetch_add(1, std::memory_order_relaxed);
        return slot;
    }

private:
    static constexpr std::size_t kSlots = 256;
    std::array<const StringNode*, kSlots> slots_{};
};

thread_local RecentTexts recentTexts;

} // namespace

PlistString::PlistString(std::string text) {
    if (text.empty()) {
        return;
    }
    const std::string_view view(text);
    node_ = view.size() <= RecentTexts::kLongest ? recentTexts.text(view, [&] { return std::move(text); })
                                                 : new StringNode(std::move(text));
}

PlistString::PlistString(std::string_view text) {
    if (text.empty()) {
        return;
    }
    node_ = text.size() <= RecentTexts::kLongest ? recentTexts.text(text, [&] { return std::string(text); })
                                                 : new StringNode(std::string(text));
}

PlistString::PlistString(const char* text) : PlistString(std::string_view(text)) {}

PlistString::PlistString(const PlistString& other) noexcept : node_(other.node_) {
    if (node_ != nullptr) {
        node_->holders.fetch_add(1, std::memory_order_relaxed);
    }
}

PlistString& PlistString::operator=(const PlistString& other) noexcept {
    PlistString copy(other);
    std::swap(node_, copy.node_);
    return *this;
}

PlistString& PlistString::operator=(PlistString&& other) noexcept {
    PlistString taken(std::move(other));
    std::swap(node_, taken.node_);
    return *this;
}

PlistString::~PlistString() {
    releaseText(node_);
}

std::ostream& operator<<(std::ostream& out, const PlistString& text) {
    return out << text.str();
}
} // namespace zelmar
