/*
 * Turns the status label of the Dock's Handoff item into a kind of device and a model name. The
 * two entry points work independently: the kind comes from a loose substring search, so it can be
 * known where the strict parse behind the model name gives nothing. That parse drops the prefix,
 * splits the rest at dashes, requires a final number, and builds the name from a table entry and
 * the words in between.
 */
#include "dock/mirror/dock_device_labels.h"

#include "foundation/text/text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>
#include <vector>

namespace zelmar {
namespace {

// The emptiness test is needed because all_of is true for an empty range: "ipad-" ends in an empty
// piece, which must not pass as a number.
bool isAsciiDigits(std::string_view piece) {
    return !piece.empty() && std::ranges::all_of(piece, [](char c) { return c >= '0' && c <= '9'; });
}

bool isAsciiAlphanumeric(std::string_view piece) {
    return !piece.empty() &&
           std::ranges::all_of(piece, [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'); });
}

// Adjacent, leading and trailing dashes give empty pieces, and a text without dashes gives one
// piece, so the result is never empty. The pieces are views into the text and must not outlive it.
std::vector<std::string_view> splitAtDashes(std::string_view text) {
    std::vector<std::string_view> pieces;
    for (std::size_t start = 0;;) {
        const std::size_t dash = text.find('-', start);
        pieces.push_back(text.substr(start, dash == std::string_view::npos ? std::string_view::npos : dash - start));
        if (dash == std::string_view::npos) {
            return pieces;
        }
        start = dash + 1;
    }
}

std::optional<std::string_view> baseName(std::string_view piece) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 12> kNames = {{
        {"iphone", "iPhone"},
        {"ipad", "iPad"},
        {"watch", "Apple Watch"},
        {"applewatch", "Apple Watch"},
        {"macbookpro", "MacBook Pro"},
        {"macbookair", "MacBook Air"},
        {"macbook", "MacBook"},
        {"imac", "iMac"},
        {"macmini", "Mac mini"},
        {"macstudio", "Mac Studio"},
        {"macpro", "Mac Pro"},
        {"mac", "Mac"},
    }};
    for (const auto& [key, name] : kNames) {
        if (piece == key) {
            return name;
        }
    }
    return std::nullopt;
}

} // namespace

HandoffSourceDevice handoffSourceDevice(std::optional<std::string_view> label) {
    static constexpr std::array<std::pair<std::string_view, HandoffSourceDevice>, 4> kWords = {{
        {"iphone", HandoffSourceDevice::iPhone},
        {"ipad", HandoffSourceDevice::iPad},
        {"watch", HandoffSourceDevice::appleWatch},
        {"mac", HandoffSourceDevice::mac},
    }};
    // An absent label becomes an empty string, which contains none of the words and so ends as
    // unknown.
    const std::string lower = lowercased(label.value_or(""));
    for (const auto& [word, device] : kWords) {
        if (lower.find(word) != std::string::npos) {
            return device;
        }
    }
    return HandoffSourceDevice::unknown;
}

std::optional<std::string> handoffDeviceModelName(std::optional<std::string_view> label) {
    constexpr std::string_view kPrefix = "com.apple.";
    const std::string lower = lowercased(trimmingWhitespaceAndNewlines(label.value_or("")));
    if (!std::string_view(lower).starts_with(kPrefix)) {
        return std::nullopt;
    }
    std::vector<std::string_view> pieces = splitAtDashes(std::string_view(lower).substr(kPrefix.size()));
    if (pieces.size() < 2 || !isAsciiDigits(pieces.back())) {
        return std::nullopt;
    }
    // The final number is required but not shown: "com.apple.ipad-air-11" leaves "ipad" and "air",
    // which become "iPad Air".
    pieces.pop_back();
    const std::optional<std::string_view> base = baseName(pieces.front());
    if (!base) {
        return std::nullopt;
    }
    std::string name(*base);
    for (std::size_t index = 1; index < pieces.size(); ++index) {
        const std::string_view piece = pieces[index];
        if (!isAsciiAlphanumeric(piece)) {
            return std::nullopt;
        }
        name += ' ';
        if (piece == "se") {
            name += "SE";
        } else {
            // The alphanumeric check above guarantees a first character. The cast keeps the
            // argument in the range toupper accepts; a digit comes back unchanged.
            name += static_cast<char>(std::toupper(static_cast<unsigned char>(piece.front())));
            name += piece.substr(1);
        }
    }
    return name;
}

} // namespace zelmar
