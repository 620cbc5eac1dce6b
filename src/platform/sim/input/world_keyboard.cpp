/*
 * Keeps the selected keyboard layout and turns key codes into text by way of a binary blob. A
 * layout is two strings in the order of kTypingKeys; encode spreads them into tables indexed by
 * key code, and translate reads such tables back. characters takes the same path as callers that
 * hold the blob, while keyCodeFor searches the strings directly. The selected layout and the
 * pending failures are read and changed with atomic operations.
 */
#include "platform/sim/input/world_keyboard.h"

#include "platform/input/keyboard_layouts.h"
#include "platform/sim/world.h"

#include <array>
#include <string_view>

namespace zelmar::platform::sim {

namespace {

// The typing keys, by their place on the keyboard (the platform's virtual key codes), in the order
// in which each layout lists what they type.
constexpr std::array<std::uint16_t, 48> kTypingKeys{0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  11, 12, 13, 14, 15, 16,
                                                    17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32,
                                                    33, 34, 35, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 49, 50};

// What each typing key types, plain and with Shift; 0 where the key types nothing.
struct Layout {
    std::string name;
    // Both views hold one unit for each entry of kTypingKeys, in the same order.
    std::u16string_view plain;
    std::u16string_view shifted;
};

using namespace std::string_view_literals;

constexpr std::u16string_view kUSPlain = u"asdfhgzxcvbqweryt123465=97-80]ou[iplj'k;\\,/nm. `"sv;
constexpr std::u16string_view kUSShifted = u"ASDFHGZXCVBQWERYT!@#$^%+(&_*)}OU{IPLJ\"K:|<?NM> ~"sv;
// The sv suffix takes the length from the literal, so the \0 of a key that types nothing does not
// end the string.
constexpr std::u16string_view kAZERTYPlain =
    u"qsdfhgwxcvbazeryt&\u00E9\"'\u00A7(-\u00E7\u00E8)!\u00E0$ou\0iplj\u00F9km`;=n,: <"sv;
constexpr std::u16string_view kAZERTYShifted = u"QSDFHGWXCVBAZERYT123465_97\u00B080*OU\0IPLJ%KM\u00A3.+N?/ >"sv;
constexpr std::u16string_view kDvorakPlain = u"aoeudi;qjkx',.pfy123465]97[80=rg/clnh-ts\\wzbmv `"sv;
constexpr std::u16string_view kDvorakShifted = u"AOEUDI:QJKX\"<>PFY!@#$^%}(&{*)+RG?CLNH_TS|WZBMV ~"sv;
// encode uses one index for the keys and both strings, so a missing or extra character would shift
// the keys after it; these checks stop the build instead.
static_assert(kUSPlain.size() == kTypingKeys.size() && kUSShifted.size() == kTypingKeys.size());
static_assert(kAZERTYPlain.size() == kTypingKeys.size() && kAZERTYShifted.size() == kTypingKeys.size());
static_assert(kDvorakPlain.size() == kTypingKeys.size() && kDvorakShifted.size() == kTypingKeys.size());

const std::vector<Layout>& layouts() {
    // Built once and never changed, so references into it, such as the name that current answers,
    // stay valid.
    static const std::vector<Layout> all{{"US", kUSPlain, kUSShifted},
                                         {"AZERTY", kAZERTYPlain, kAZERTYShifted},
                                         {"Dvorak", kDvorakPlain, kDvorakShifted}};
    return all;
}

std::optional<std::size_t> layoutIndex(std::string_view name) {
    const std::vector<Layout>& all = layouts();
    for (std::size_t index = 0; index < all.size(); ++index) {
        if (all[index].name == name) {
            return index;
        }
    }
    return std::nullopt;
}

// The blob: "ZKLY", a version, 128 plain and 128 shifted UTF-16 units (0: the key types nothing).
constexpr std::array<std::uint8_t, 4> kMagic{'Z', 'K', 'L', 'Y'};
constexpr std::size_t kKeys = 128;
constexpr std::size_t kHeader = 6;
// 6 + 128 * 2 * 2 = 518 bytes.
constexpr std::size_t kBlobSize = kHeader + kKeys * 2 * 2;

Bytes encode(const Layout& layout) {
    // Filled with zeros so that key codes outside kTypingKeys read back as typing nothing.
    Bytes blob(kBlobSize, 0);
    std::copy(kMagic.begin(), kMagic.end(), blob.begin());
    blob[4] = 1;
    for (std::size_t key = 0; key < kTypingKeys.size(); ++key) {
        for (const auto& [offset, unit] : {std::pair{0UL, layout.plain[key]}, std::pair{kKeys, layout.shifted[key]}}) {
            // Shifted units lie 128 units after the plain ones, low byte first: key code 1 has its
            // plain unit at bytes 8 and 9 and its shifted one at 264 and 265.
            const std::size_t at = kHeader + (offset + kTypingKeys[key]) * 2;
            blob[at] = static_cast<std::uint8_t>(unit & 0xFF);
            blob[at + 1] = static_cast<std::uint8_t>(unit >> 8);
        }
    }
    return blob;
}

// Checks no bounds: the blob must have at least kBlobSize bytes and the index must be below 256.
char16_t unitAt(std::span<const std::uint8_t> blob, std::size_t index) {
    const std::size_t at = kHeader + index * 2;
    return static_cast<char16_t>(blob[at] | (blob[at + 1] << 8));
}

} // namespace

std::vector<std::string> WorldKeyboard::layoutNames() {
    std::vector<std::string> names;
    for (const Layout& layout : layouts()) {
        names.push_back(layout.name);
    }
    return names;
}

bool WorldKeyboard::select(std::string_view layout) {
    const std::optional<std::size_t> index = layoutIndex(layout);
    if (!index) {
        return false;
    }
    // The exchange stores the new index and answers the old one in a single step, so choosing the
    // current layout again posts nothing.
    if (current_.exchange(*index) != *index && world_.isAnnouncing()) {
        world_.post(layoutChanged_);
    }
    return true;
}

const std::string& WorldKeyboard::current() const {
    return layouts()[current_.load()].name;
}

std::optional<Bytes> WorldKeyboard::layoutData() const {
    if (fault_ == LayoutDataFault::missing) {
        return std::nullopt;
    }
    Bytes blob = encode(layouts()[current_.load()]);
    if (fault_ == LayoutDataFault::tooShort) {
        // One byte under the minimum, the longest data that is still too short.
        blob.resize(kMinimumLayoutDataSize - 1);
    }
    return blob;
}

void WorldKeyboard::failTranslate(int times, std::int32_t status) {
    // Set before the count grows, so a translation that takes a new failure finds its status.
    // There is one status for all pending failures, while the counts add up.
    translateStatus_ = status;
    translateFailures_ += times;
}

std::int32_t WorldKeyboard::takeTranslateFailure() {
    int left = translateFailures_.load();
    while (left > 0) {
        // When another thread changes the count first, the exchange fails and reloads left, so the
        // loop tries again with the new count and no failure is taken twice.
        if (translateFailures_.compare_exchange_weak(left, left - 1)) {
            return translateStatus_.load();
        }
    }
    return 0;
}

std::u16string WorldKeyboard::characters(std::uint16_t keyCode, bool shift) const {
    const Bytes blob = encode(layouts()[current_.load()]);
    // A key code of 128 or more has no translation and gives an empty string here.
    return translate(blob, keyCode, shift ? kCarbonShiftKey : 0).value_or(std::u16string());
}

std::optional<std::uint16_t> WorldKeyboard::keyCodeFor(char16_t character) const {
    const Layout& layout = layouts()[current_.load()];
    // 0 marks a key that types nothing, so it is refused as a character to search for. The first
    // match in the order of kTypingKeys wins.
    for (std::size_t key = 0; character != 0 && key < kTypingKeys.size(); ++key) {
        if (layout.plain[key] == character || layout.shifted[key] == character) {
            return kTypingKeys[key];
        }
    }
    return std::nullopt;
}

std::optional<std::u16string> WorldKeyboard::translate(std::span<const std::uint8_t> layout, std::uint16_t keyCode,
                                                       std::uint32_t modifierState) {
    // The size is tested first, since the comparison reads four bytes and unitAt relies on the
    // full length. Longer data is accepted.
    if (layout.size() < kBlobSize || !std::equal(kMagic.begin(), kMagic.end(), layout.begin()) || keyCode >= kKeys) {
        return std::nullopt;
    }
    const bool shift = (modifierState & kCarbonShiftKey) != 0;
    char16_t unit = unitAt(layout, (shift ? kKeys : 0) + keyCode);
    // An empty string means that the key types nothing, unlike nullopt, which means that the
    // layout or key code is unusable.
    if (unit == 0) {
        return std::u16string();
    }
    const bool control = (modifierState & kCarbonControlKey) != 0 && (modifierState & kCarbonCommandKey) == 0;
    const char16_t lower = unitAt(layout, keyCode);
    // Control turns a letter into its control character, taken from the plain unit so that Shift
    // makes no difference: c gives 99 - 97 + 1 = 3. With Command also held the letter stays as it
    // is.
    if (control && lower >= u'a' && lower <= u'z') {
        unit = static_cast<char16_t>(lower - u'a' + 1);
    }
    return std::u16string(1, unit);
}

} // namespace zelmar::platform::sim
