#include "platform/sim/input/world_keyboard.h"

#include "platform/input/keyboard_layouts.h"
#include "platform/sim/world.h"

#include <array>

namespace zelmar::platform::sim {

namespace {

// Key codes of the typing keys, by their place on the keyboard (the platform's virtual key codes).
struct KeyPlace {
    std::uint16_t code;
    char16_t plain;
    char16_t shifted;
};

using Table = std::vector<KeyPlace>;

Table usTable() {
    return {
        {0, u'a', u'A'},  {1, u's', u'S'},   {2, u'd', u'D'},  {3, u'f', u'F'},  {4, u'h', u'H'},   {5, u'g', u'G'},
        {6, u'z', u'Z'},  {7, u'x', u'X'},   {8, u'c', u'C'},  {9, u'v', u'V'},  {11, u'b', u'B'},  {12, u'q', u'Q'},
        {13, u'w', u'W'}, {14, u'e', u'E'},  {15, u'r', u'R'}, {16, u'y', u'Y'}, {17, u't', u'T'},  {18, u'1', u'!'},
        {19, u'2', u'@'}, {20, u'3', u'#'},  {21, u'4', u'$'}, {22, u'6', u'^'}, {23, u'5', u'%'},  {24, u'=', u'+'},
        {25, u'9', u'('}, {26, u'7', u'&'},  {27, u'-', u'_'}, {28, u'8', u'*'}, {29, u'0', u')'},  {30, u']', u'}'},
        {31, u'o', u'O'}, {32, u'u', u'U'},  {33, u'[', u'{'}, {34, u'i', u'I'}, {35, u'p', u'P'},  {37, u'l', u'L'},
        {38, u'j', u'J'}, {39, u'\'', u'"'}, {40, u'k', u'K'}, {41, u';', u':'}, {42, u'\\', u'|'}, {43, u',', u'<'},
        {44, u'/', u'?'}, {45, u'n', u'N'},  {46, u'm', u'M'}, {47, u'.', u'>'}, {49, u' ', u' '},  {50, u'`', u'~'}};
}

Table azertyTable() {
    return {
        {0, u'q', u'Q'},       {1, u's', u'S'},       {2, u'd', u'D'},  {3, u'f', u'F'},       {4, u'h', u'H'},
        {5, u'g', u'G'},       {6, u'w', u'W'},       {7, u'x', u'X'},  {8, u'c', u'C'},       {9, u'v', u'V'},
        {11, u'b', u'B'},      {12, u'a', u'A'},      {13, u'z', u'Z'}, {14, u'e', u'E'},      {15, u'r', u'R'},
        {16, u'y', u'Y'},      {17, u't', u'T'},      {18, u'&', u'1'}, {19, u'\u00E9', u'2'}, {20, u'"', u'3'},
        {21, u'\'', u'4'},     {22, u'\u00A7', u'6'}, {23, u'(', u'5'}, {24, u'-', u'_'},      {25, u'\u00E7', u'9'},
        {26, u'\u00E8', u'7'}, {27, u')', u'\u00B0'}, {28, u'!', u'8'}, {29, u'\u00E0', u'0'}, {30, u'$', u'*'},
        {31, u'o', u'O'},      {32, u'u', u'U'},      {34, u'i', u'I'}, {35, u'p', u'P'},      {37, u'l', u'L'},
        {38, u'j', u'J'},      {39, u'\u00F9', u'%'}, {40, u'k', u'K'}, {41, u'm', u'M'},      {42, u'`', u'\u00A3'},
        {43, u';', u'.'},      {44, u'=', u'+'},      {45, u'n', u'N'}, {46, u',', u'?'},      {47, u':', u'/'},
        {49, u' ', u' '},      {50, u'<', u'>'}};
}

Table dvorakTable() {
    return {
        {0, u'a', u'A'},  {1, u'o', u'O'},  {2, u'e', u'E'},  {3, u'u', u'U'},  {4, u'd', u'D'},   {5, u'i', u'I'},
        {6, u';', u':'},  {7, u'q', u'Q'},  {8, u'j', u'J'},  {9, u'k', u'K'},  {11, u'x', u'X'},  {12, u'\'', u'"'},
        {13, u',', u'<'}, {14, u'.', u'>'}, {15, u'p', u'P'}, {16, u'f', u'F'}, {17, u'y', u'Y'},  {18, u'1', u'!'},
        {19, u'2', u'@'}, {20, u'3', u'#'}, {21, u'4', u'$'}, {22, u'6', u'^'}, {23, u'5', u'%'},  {24, u']', u'}'},
        {25, u'9', u'('}, {26, u'7', u'&'}, {27, u'[', u'{'}, {28, u'8', u'*'}, {29, u'0', u')'},  {30, u'=', u'+'},
        {31, u'r', u'R'}, {32, u'g', u'G'}, {33, u'/', u'?'}, {34, u'c', u'C'}, {35, u'l', u'L'},  {37, u'n', u'N'},
        {38, u'h', u'H'}, {39, u'-', u'_'}, {40, u't', u'T'}, {41, u's', u'S'}, {42, u'\\', u'|'}, {43, u'w', u'W'},
        {44, u'z', u'Z'}, {45, u'b', u'B'}, {46, u'm', u'M'}, {47, u'v', u'V'}, {49, u' ', u' '},  {50, u'`', u'~'}};
}

struct Layout {
    std::string name;
    Table table;
};

const std::vector<Layout>& layouts() {
    static const std::vector<Layout> all{{"US", usTable()}, {"AZERTY", azertyTable()}, {"Dvorak", dvorakTable()}};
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
constexpr std::size_t kBlobSize = kHeader + kKeys * 2 * 2;

Bytes encode(const Table& table) {
    Bytes blob(kBlobSize, 0);
    std::copy(kMagic.begin(), kMagic.end(), blob.begin());
    blob[4] = 1;
    for (const KeyPlace& place : table) {
        for (const auto& [offset, unit] : {std::pair{0UL, place.plain}, std::pair{kKeys, place.shifted}}) {
            const std::size_t at = kHeader + (offset + place.code) * 2;
            blob[at] = static_cast<std::uint8_t>(unit & 0xFF);
            blob[at + 1] = static_cast<std::uint8_t>(unit >> 8);
        }
    }
    return blob;
}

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
    Bytes blob = encode(layouts()[current_.load()].table);
    if (fault_ == LayoutDataFault::tooShort) {
        blob.resize(kMinimumLayoutDataSize - 1);
    }
    return blob;
}

void WorldKeyboard::failTranslate(int times, std::int32_t status) {
    translateStatus_ = status;
    translateFailures_ += times;
}

std::int32_t WorldKeyboard::takeTranslateFailure() {
    int left = translateFailures_.load();
    while (left > 0) {
        if (translateFailures_.compare_exchange_weak(left, left - 1)) {
            return translateStatus_.load();
        }
    }
    return 0;
}

std::u16string WorldKeyboard::characters(std::uint16_t keyCode, bool shift) const {
    const Bytes blob = encode(layouts()[current_.load()].table);
    return translate(blob, keyCode, shift ? kCarbonShiftKey : 0).value_or(std::u16string());
}

std::optional<std::uint16_t> WorldKeyboard::keyCodeFor(char16_t character) const {
    for (const KeyPlace& place : layouts()[current_.load()].table) {
        if (place.plain == character || place.shifted == character) {
            return place.code;
        }
    }
    return std::nullopt;
}

std::optional<std::u16string> WorldKeyboard::translate(std::span<const std::uint8_t> layout, std::uint16_t keyCode,
                                                       std::uint32_t modifierState) {
    if (layout.size() < kBlobSize || !std::equal(kMagic.begin(), kMagic.end(), layout.begin()) || keyCode >= kKeys) {
        return std::nullopt;
    }
    const bool shift = (modifierState & kCarbonShiftKey) != 0;
    char16_t unit = unitAt(layout, (shift ? kKeys : 0) + keyCode);
    if (unit == 0) {
        return std::u16string();
    }
    const bool control = (modifierState & kCarbonControlKey) != 0 && (modifierState & kCarbonCommandKey) == 0;
    const char16_t lower = unitAt(layout, keyCode);
    if (control && lower >= u'a' && lower <= u'z') {
        unit = static_cast<char16_t>(lower - u'a' + 1);
    }
    return std::u16string(1, unit);
}

} // namespace zelmar::platform::sim
