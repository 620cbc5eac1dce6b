#include "dock/mirror/dock_badge_text.h"

#include "foundation/text/lossy_utf8.h"
#include "foundation/text/text.h"

#include <array>
#include <cstdint>
#include <span>

namespace zelmar {
namespace {

// The explicit direction marks, embeddings, overrides and isolates, as UTF-8.
constexpr std::array<std::string_view, 12> kDirectionControls = {
    "\u061C", "\u200E", "\u200F", "\u202A", "\u202B", "\u202C",
    "\u202D", "\u202E", "\u2066", "\u2067", "\u2068", "\u2069",
};

std::string withoutDirectionControls(std::string text) {
    for (const std::string_view control : kDirectionControls) {
        for (std::size_t found = text.find(control); found != std::string::npos; found = text.find(control, found)) {
            text.erase(found, control.size());
        }
    }
    return text;
}

} // namespace

std::optional<std::string> dockBadgeText(std::string_view label) {
    // Far longer labels are cut before the byte-wise work; the grapheme cut below decides.
    constexpr std::size_t kBytesExamined = 1024;
    const std::string_view examined = label.substr(0, kBytesExamined);
    const std::string repaired =
        decodingUtf8Lossily(std::span(reinterpret_cast<const std::uint8_t*>(examined.data()), examined.size()));
    std::string text = trimmingWhitespaceAndNewlines(withoutDirectionControls(repaired));
    if (text.empty()) {
        return std::nullopt;
    }
    return graphemeCount(text) > kDockBadgeTextLimit ? graphemePrefix(text, kDockBadgeTextLimit) : text;
}

} // namespace zelmar
