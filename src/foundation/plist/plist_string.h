#pragma once

// PlistString: the immutable shared text of property-list strings and dictionary keys, and the
// counted node that every shared part of a property-list value builds on.
//
// - A copy costs a counter update; the text never changes once made.
// - A short text made again on the thread that made it lately is mostly that one, shared: records
//   repeat a few dozen keys, and a tree of many of them then holds each key once.
// - One string (object) is used by one thread at a time; copies may go to other threads freely.

#include <atomic>
#include <compare>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace zelmar {

class PlistValue;

namespace plist_detail {
// A node that the values holding it count; it is changed only while one value alone holds it.
struct SharedNode {
    SharedNode() = default;
    // A copy is a new node, held once.
    SharedNode(const SharedNode&) noexcept {}
    SharedNode& operator=(const SharedNode&) = delete;
    mutable std::atomic<std::uint32_t> holders{1};
};
struct StringNode : SharedNode {
    explicit StringNode(std::string value) : text(std::move(value)) {}
    const std::string text;
};
// The text of a null string node.
extern const std::string kEmptyText;
} // namespace plist_detail

// An immutable text, shared by the keys and string values that hold it: a copy costs a counter
// update. It reads as the text (std::string, std::string_view) and compares as the text does.
// A short text made again on the thread that made it lately is mostly that one, shared.
class PlistString {
public:
    PlistString() noexcept = default;
    PlistString(std::string text);
    PlistString(std::string_view text);
    PlistString(const char* text);
    PlistString(const PlistString& other) noexcept;
    PlistString(PlistString&& other) noexcept : node_(std::exchange(other.node_, nullptr)) {}
    PlistString& operator=(const PlistString& other) noexcept;
    PlistString& operator=(PlistString&& other) noexcept;
    ~PlistString();

    const std::string& str() const noexcept { return node_ ? node_->text : plist_detail::kEmptyText; }
    operator const std::string&() const noexcept { return str(); }
    operator std::string_view() const noexcept { return str(); }
    const char* c_str() const noexcept { return str().c_str(); }
    const char* data() const noexcept { return str().data(); }
    std::size_t size() const noexcept { return str().size(); }
    std::size_t length() const noexcept { return str().size(); }
    bool empty() const noexcept { return str().empty(); }
    bool starts_with(std::string_view prefix) const noexcept { return str().starts_with(prefix); }
    bool ends_with(std::string_view suffix) const noexcept { return str().ends_with(suffix); }
    std::string::const_iterator begin() const noexcept { return str().begin(); }
    std::string::const_iterator end() const noexcept { return str().end(); }

    // Whether both hold the very same text node (then they are equal without looking inside).
    bool sharesTextWith(const PlistString& other) const noexcept { return node_ == other.node_; }

    friend bool operator==(const PlistString& a, std::string_view b) noexcept { return std::string_view(a.str()) == b; }
    friend std::strong_ordering operator<=>(const PlistString& a, std::string_view b) noexcept {
        return std::string_view(a.str()) <=> b;
    }
    // Two of these compare without converting either side: converted, the comparison with a text
    // and its reversed form would be equally good. A template, so that it takes no conversions.
    template <std::same_as<PlistString> Other> friend bool operator==(const PlistString& a, const Other& b) noexcept {
        return a.sharesTextWith(b) || a.str() == b.str();
    }
    template <std::same_as<PlistString> Other>
    friend std::strong_ordering operator<=>(const PlistString& a, const Other& b) noexcept {
        return std::string_view(a.str()) <=> std::string_view(b.str());
    }
    template <typename Text>
    requires std::is_convertible_v<const Text&, std::string_view>
    friend std::string operator+(const PlistString& a, const Text& b) {
        return std::string(a.str()).append(std::string_view(b));
    }
    template <typename Text>
    requires(std::is_convertible_v<const Text&, std::string_view> &&
             !std::is_same_v<Text, PlistString>) friend std::string
    operator+(const Text& a, const PlistString& b) {
        return std::string(std::string_view(a)).append(b.str());
    }

private:
    friend class PlistValue;
    // Takes over a holder's count of `node`.
    explicit PlistString(const plist_detail::StringNode* node) noexcept : node_(node) {}

    const plist_detail::StringNode* node_ = nullptr;
};

std::ostream& operator<<(std::ostream& out, const PlistString& text);

} // namespace zelmar
