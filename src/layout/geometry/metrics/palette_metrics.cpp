/*
 * Works out how long each cell of a palette is, how long and thick the whole body is, and where
 * each cell lies. The constructor repairs the inputs and then counts the lines each name needs;
 * thickness and the cell lengths read those stored counts. The inputs can also be changed in
 * place, but the counts are renewed only by construction, setRuntimeScale, repaired and, when it
 * hides names, lengthProbe. Icon lengths are multiplied by the runtime scale, text heights are
 * not, so a new scale changes how names wrap.
 */
#include "layout/geometry/metrics/palette_metrics.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <limits>
#include <set>

#include "foundation/text/utf.h"
#include "layout/geometry/geometry_input_repair.h"

namespace zelmar {
namespace {

// Line height of name text as a multiple of its point size.
constexpr double kNameLineHeightFactor = 1.3;
// Icons never shrink below this side.
constexpr double kSmallestIconSize = 16;

// The name as UTF-16 in `result`, each ill-formed UTF-8 sequence read as U+FFFD (names come from
// file names, which need not be valid text). The caller's buffer is reused across names: a refresh
// measures every name of every palette.
void utf16Name(std::string_view text, std::u16string& result) {
    // Most names are ASCII: one unit per byte.
    if (std::all_of(text.begin(), text.end(), [](char byte) { return static_cast<unsigned char>(byte) < 0x80; })) {
        // Resizing also cuts off what a longer previous name left in the shared buffer.
        result.resize(text.size());
        std::copy(text.begin(), text.end(), result.begin());
        return;
    }
    result.clear();
    result.reserve(text.size());
    std::size_t index = 0;
    while (index < text.size()) {
        const auto byte = static_cast<unsigned char>(text[index]);
        int length = 0;
        char32_t scalar = 0;
        // The smallest scalar that needs this many bytes. It rejects overlong forms: C0 AF decodes
        // to 0x2F, which is below 0x80 and so ill-formed.
        char32_t minimum = 0;
        if (byte < 0x80) {
            length = 1;
            scalar = byte;
        } else if ((byte & 0xE0) == 0xC0) {
            length = 2;
            scalar = byte & 0x1F;
            minimum = 0x80;
        } else if ((byte & 0xF0) == 0xE0) {
            length = 3;
            scalar = byte & 0x0F;
            minimum = 0x800;
        } else if ((byte & 0xF8) == 0xF0) {
            length = 4;
            scalar = byte & 0x07;
            minimum = 0x10000;
        }
        // A stray continuation byte or a lead byte from 0xF8 up leaves the length at 0 and fails
        // here. The second test keeps the loop below from reading past the end when the name stops
        // inside a sequence.
        bool valid = length > 0 && index + length <= text.size();
        for (int offset = 1; valid && offset < length; ++offset) {
            const auto next = static_cast<unsigned char>(text[index + offset]);
            valid = (next & 0xC0) == 0x80;
            scalar = (scalar << 6) | (next & 0x3F);
        }
        valid = valid && scalar >= minimum && scalar <= 0x10FFFF && (scalar < 0xD800 || scalar > 0xDFFF);
        if (!valid) {
            result.push_back(u'\uFFFD');
            // Only one byte is skipped, so a good character right after a broken sequence
            // survives: E2 82 41 becomes two U+FFFD and then A.
            ++index;
            continue;
        }
        // Scalars above the 16-bit range take a surrogate pair: for 0x1F600 the remainder 0xF600
        // splits into 0x3D and 0x200, giving D83D DE00.
        if (scalar >= 0x10000) {
            result.push_back(static_cast<char16_t>(0xD800 + ((scalar - 0x10000) >> 10)));
            result.push_back(static_cast<char16_t>(0xDC00 + ((scalar - 0x10000) & 0x3FF)));
        } else {
            result.push_back(static_cast<char16_t>(scalar));
        }
        index += static_cast<std::size_t>(length);
    }
}

// Walks the text one line at a time and stops at `limit`, so the breaker is not asked about lines
// that would not count. Empty text gives 0, and -1 reports a breaker that returned a zero-length
// line; linesOfNonEmptyName turns both into a count within 1 ... `limit`.
int linesOfName(const NameLineBreaker* breaker, std::u16string_view text, int limit, double width,
                const NameFont& font) {
    int lines = 0;
    std::size_t start = 0;
    while (start < text.size() && lines < limit) {
        // Without a breaker every name fits on one line.
        const std::size_t count =
            breaker != nullptr ? breaker->suggestLineBreak(text, start, width, font) : text.size() - start;
        if (count == 0) {
            return -1;
        }
        start += count;
        ++lines;
    }
    // A line break as the last character occupies one more line.
    if (!text.empty() && isLineBreakUnit(text.back())) {
        // A name that fills one line and ends in a break counts as 2 with a limit of 3, but stays
        // at 1 with a limit of 1.
        lines = std::min(lines + 1, limit);
    }
    return lines;
}

// The lines one non-empty name needs (1 ... `limit`), with `width` positive; `buffer` holds its UTF-16.
int linesOfNonEmptyName(const NameLineBreaker* breaker, std::string_view name, int limit, double width,
                        const NameFont& font, std::u16string& buffer) {
    utf16Name(name, buffer);
    const int lines = linesOfName(breaker, buffer, limit, width, font);
    // A breaker that makes no progress counts as a name that needs every line.
    return lines < 0 ? limit : std::max(lines, 1);
}

// The cells whose lengths depend only on their kind: icons (without names), dividers and the three
// spacers, each in a slot of its own.
constexpr std::size_t kIconSlot = 0;
// Also the size of the `lengths` array in forEachCellLength, whose entries must stand in slot
// order.
constexpr std::size_t kCellLengthSlots = 5;

// The spacer kind matters only for the spacer case; icons and dividers get their slot whatever it
// holds. A new kind needs a slot here, a larger slot count and an entry in forEachCellLength.
constexpr std::size_t cellLengthSlotOf(PaletteLayoutItemKind::Case kind, PaletteSpacerKind spacer) {
    switch (kind) {
    case PaletteLayoutItemKind::Case::item:
    case PaletteLayoutItemKind::Case::namedItem:
        return kIconSlot;
    case PaletteLayoutItemKind::Case::divider:
        return 1;
    case PaletteLayoutItemKind::Case::spacer:
        break;
    }
    switch (spacer) {
    case PaletteSpacerKind::regular:
        return 2;
    case PaletteSpacerKind::small:
        return 3;
    case PaletteSpacerKind::flexible:
        break;
    }
    return 4;
}

constexpr std::size_t kCases = 4;
constexpr std::size_t kSpacerKinds = 3;
// These tie the table's dimensions to the last enumerator of each enum, so inserting one before it
// stops the build. One appended after it needs the count and the assertion changed by hand.
static_assert(static_cast<std::size_t>(PaletteLayoutItemKind::Case::spacer) == kCases - 1);
static_assert(static_cast<std::size_t>(PaletteSpacerKind::flexible) == kSpacerKinds - 1);

// Every (case, spacer kind) pair's slot, made at compile time from the rule above.
constexpr std::array<std::uint8_t, kCases* kSpacerKinds> kCellLengthSlotTable = [] {
    std::array<std::uint8_t, kCases * kSpacerKinds> table{};
    for (std::size_t kind = 0; kind < kCases; ++kind) {
        for (std::size_t spacer = 0; spacer < kSpacerKinds; ++spacer) {
            // One row per case, one column per spacer kind: a flexible spacer is at 3 * 3 + 2 = 11
            // and holds slot 4. cellLengthSlot must index in the same way.
            table[kind * kSpacerKinds + spacer] = static_cast<std::uint8_t>(cellLengthSlotOf(
                static_cast<PaletteLayoutItemKind::Case>(kind), static_cast<PaletteSpacerKind>(spacer)));
        }
    }
    return table;
}();

std::size_t cellLengthSlot(const PaletteLayoutItemKind& kind) {
    return kCellLengthSlotTable[static_cast<std::size_t>(kind.kind()) * kSpacerKinds +
                                static_cast<std::size_t>(kind.spacerKind())];
}

// Clamps in 64 bits before narrowing, so a limit of 4294967296 becomes 5 and does not wrap to 0.
int clampedLineLimit(std::int64_t lineLimit) {
    return static_cast<int>(std::clamp<std::int64_t>(lineLimit, 1, 5));
}

// The shifted copies of the old seed make the result depend on order, so the same names in another
// order normally hash differently.
void mix(std::size_t& seed, std::size_t value) {
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

// 0 and -0 are equal and hash alike.
std::size_t hashReal(double value) {
    return std::hash<double>()(value == 0 ? 0.0 : value);
}

} // namespace

PaletteMetrics::PaletteMetrics(PaletteMetricsInputs inputs, double runtimeScale,
                               std::shared_ptr<const NameLineBreaker> nameLineBreaker)
    : PaletteMetricsInputs(std::move(inputs)), runtimeScale_(runtimeScale),
      nameLineBreaker_(std::move(nameLineBreaker)) {
    // Repair has to come first: the name lines are counted against a width computed from the
    // repaired lengths and scale.
    GeometryInputRepair repair("PaletteMetrics");
    repairInputs(repair);
    updateNameLineCounts();
}

// Leaves the name line counts as they were, so each caller has to run updateNameLineCounts
// afterwards.
void PaletteMetrics::repairInputs(GeometryInputRepair& repair) {
    iconSize = repair.iconSize(iconSize, "iconSize");
    iconPadding = repair.length(iconPadding, "iconPadding");
    iconSpacing = repair.length(iconSpacing, "iconSpacing");
    margin = repair.length(margin, "margin");
    endPaddingPercent = repair.length(endPaddingPercent, "endPaddingPercent");
    nameTextSize = repair.length(nameTextSize, "nameTextSize");
    flexibleSpacerExtraLength = repair.length(flexibleSpacerExtraLength, "flexibleSpacerExtraLength");
    runtimeScale_ = repair.scale(runtimeScale_, "runtimeScale");
}

// Tells whether repair can be skipped, which matters after an input was changed in place. The icon
// size needs no separate finiteness test, because NaN and the infinities fail the range
// comparisons.
bool PaletteMetrics::hasUsableInputs() const {
    const double lengths[] = {
        iconPadding, iconSpacing, margin, endPaddingPercent, nameTextSize, flexibleSpacerExtraLength, runtimeScale_};
    return std::all_of(std::begin(lengths), std::end(lengths), [](double value) { return std::isfinite(value); }) &&
           iconSize >= PaletteAppearance::iconSizeRange.lower && iconSize <= PaletteAppearance::iconSizeRange.upper;
}

PaletteMetrics PaletteMetrics::repaired(GeometryInputRepair& repair) const {
    PaletteMetrics copy = *this;
    copy.repairInputs(repair);
    copy.updateNameLineCounts();
    return copy;
}

// A copy for asking about lengths along the palette. Names in a horizontal palette add only to its
// thickness, so hiding them keeps every cell length and spares the line counting, also when the
// copy is rescaled. Its thickness lacks the name band and must not stand in for the original's.
PaletteMetrics PaletteMetrics::lengthProbe() const {
    PaletteMetrics copy = *this;
    if (copy.isHorizontal && copy.showNames) {
        copy.showNames = false;
        copy.updateNameLineCounts();
    }
    return copy;
}

// Avoids a copy when the metrics are already usable, in which case `storage` is left untouched.
// The result refers either to `metrics` or into `storage`, so both must outlive its use.
const PaletteMetrics& usableMetrics(const PaletteMetrics& metrics, std::optional<PaletteMetrics>& storage,
                                    GeometryInputRepair& repair) {
    if (metrics.hasUsableInputs()) {
        return metrics;
    }
    storage = metrics.repaired(repair);
    return *storage;
}

void PaletteMetrics::setRuntimeScale(double scale) {
    GeometryInputRepair repair("PaletteMetrics.setRuntimeScale");
    scale = repair.scale(scale, "runtimeScale");
    // Comparing after the repair means that a bad scale repaired to the current one costs no
    // recount. A changed scale does need one, since the label width follows the scale while the
    // font size does not.
    if (scale == runtimeScale_) {
        return;
    }
    runtimeScale_ = scale;
    updateNameLineCounts();
}

// Resets first, so that the early return leaves a consistent state: no table and a common count of
// 1. That covers hidden names and limits below 2, where no name can take a second line.
void PaletteMetrics::updateNameLineCounts() {
    nameLineCounts_.reset();
    nameLineCount_ = 1;
    if (!showNames || nameLineLimit < 2) {
        return;
    }
    const double width = nameLabelWidth();
    const int limit = clampedLineLimit(nameLineLimit);
    const NameFont font{nameTextSize, nameTextWeight};
    std::u16string buffer;
    // The arguments are everything a line count depends on, so a new influence on wrapping has to
    // be passed here too. The callback measures one name, reusing `buffer` between calls; a label
    // without width takes the full limit.
    nameLineCounts_ = NameLineCountCache::forThisThread().counts(
        nameLineBreaker_, itemNames, width, font, limit, [&](const std::string& name) {
            return width > 0 ? linesOfNonEmptyName(nameLineBreaker_.get(), name, limit, width, font, buffer) : limit;
        });
    // The largest count of all names, because a horizontal palette reserves the same name band for
    // every cell.
    nameLineCount_ = nameLineCounts_->largest;
}

// Returns a shared empty map when nothing was counted, so the reference is valid in either case.
// Do not hold it across a recount.
const std::map<std::string, int>& PaletteMetrics::itemNameLineCounts() const {
    static const std::map<std::string, int> none;
    return nameLineCounts_ ? nameLineCounts_->byName : none;
}

int PaletteMetrics::measureNameLineCount(const NameLineBreaker* breaker, std::span<const std::string> names,
                                         NameTextWeight weight, std::int64_t lineLimit, double width, double fontSize) {
    // A width that is not positive, NaN included, takes every line; only the font size needs repair.
    GeometryInputRepair repair("PaletteMetrics.measureNameLineCount");
    fontSize = repair.length(fontSize, "fontSize");
    const int limit = clampedLineLimit(lineLimit);
    const bool anyName = std::any_of(names.begin(), names.end(), [](const std::string& name) { return !name.empty(); });
    // Tested before the width, so a list without any real name needs 1 line even when the width is
    // 0.
    if (lineLimit < 2 || !anyName) {
        return 1;
    }
    if (!(width > 0)) {
        return limit;
    }
    const NameFont font{fontSize, weight};
    std::u16string buffer;
    int result = 1;
    for (const std::string& name : names) {
        if (name.empty()) {
            continue;
        }
        result = std::max(result, linesOfNonEmptyName(breaker, name, limit, width, font, buffer));
        // No name can need more than the limit, so the remaining ones need no measuring.
        if (result == limit) {
            return limit;
        }
    }
    return result;
}

// With one name of 1 line and another of 3, a horizontal palette answers 3 for both, while a
// vertical one answers 1 and 3, because there each cell grows only by its own name.
int PaletteMetrics::lineCountForName(const std::string& name) const {
    if (isHorizontal) {
        return nameLineCount_;
    }
    if (!showNames || nameLineLimit < 2) {
        return 1;
    }
    const std::map<std::string, int>& counts = itemNameLineCounts();
    if (const auto found = counts.find(name); found != counts.end()) {
        return found->second;
    }
    // Reached for a name that is not in the counted table; it is measured alone under the same
    // width, font and limit. An empty name gives 1.
    return measureNameLineCount(nameLineBreaker_.get(), std::span(&name, 1), nameTextWeight, nameLineLimit,
                                nameLabelWidth(), nameTextSize);
}

double PaletteMetrics::nameHeight(const std::string& name) const {
    return lineCountForName(name) * (nameTextSize * kNameLineHeightFactor);
}

// An explicit list wins, even an empty one. Otherwise the names go to the first cells and the rest
// are plain: 3 items with 2 names give two named cells and one plain. Names beyond the item count
// are dropped, and a negative count gives no cells.
std::vector<PaletteLayoutItemKind> PaletteMetrics::effectiveLayoutItemKinds() const {
    if (layoutItemKinds) {
        return *layoutItemKinds;
    }
    std::vector<PaletteLayoutItemKind> kinds;
    for (std::int64_t index = 0; index < itemCount; ++index) {
        const auto position = static_cast<std::size_t>(index);
        kinds.push_back(position < itemNames.size() ? PaletteLayoutItemKind::namedItem(itemNames[position])
                                                    : PaletteLayoutItemKind::item());
    }
    return kinds;
}

std::int64_t PaletteMetrics::flexibleSpacerCount() const {
    // Without an explicit list the cells are all icons, as effectiveLayoutItemKinds builds them.
    if (!layoutItemKinds) {
        return 0;
    }
    return std::count_if(layoutItemKinds->begin(), layoutItemKinds->end(),
                         [](const PaletteLayoutItemKind& kind) { return kind.isFlexibleSpacer(); });
}

// Negative spacing eats into the padding instead of making cells overlap: padding 4 with spacing
// -3 leaves 1, with -6 it leaves 0. Positive spacing is handled by scaledSpacing alone. This value
// is unscaled, that one is already scaled.
double PaletteMetrics::effectivePadding() const {
    return std::max(0.0, iconPadding + std::min(iconSpacing, 0.0));
}

double PaletteMetrics::scaledSpacing() const {
    return std::max(iconSpacing, 0.0) * runtimeScale_;
}

// The scale at which the icon reaches its smallest side, 0.5 for an icon of 32. Icons already that
// small get 1, so the result never asks for enlargement.
double PaletteMetrics::minimumRuntimeScale() const {
    // The clamp keeps a size mutated in place after construction from giving -inf or a negative scale.
    return std::min(kSmallestIconSize / PaletteAppearance::iconSizeRange(iconSize), 1.0);
}

// The gap before the first cell and after the last. Half the effective padding is taken off
// because the end cell already holds it beside its icon. Padding 4, spacing 2, 50 percent and
// scale 1 give 2 * 4 - 2 = 6. The subtraction follows the clamp, so the result can be slightly
// negative.
double PaletteMetrics::endPadding() const {
    const double s = runtimeScale_;
    return std::max(0.0, std::min(0.0, iconSpacing) * s + (endPaddingPercent / 100 + 1.5) * (iconPadding * s)) -
           0.5 * (s * effectivePadding());
}

// The name adds length only in a vertical palette, where it lies along the axis. Icon 48, padding
// 4, scale 1 and one line of size 10 give 52 + 2 + 13 = 67, against 52 in a horizontal one. The
// result is at least one scaled point.
double PaletteMetrics::iconCellLength(const std::string& name) const {
    const double s = runtimeScale_;
    const double namesExtra = !isHorizontal && showNames ? 2 * s + nameHeight(name) : 0;
    return std::max(s, iconSize * s + effectivePadding() * s + namesExtra);
}

// The room of an icon cell without a name, even where a vertical palette shows names.
double PaletteMetrics::regularSpacerLength() const {
    const double s = runtimeScale_;
    return std::max(s, iconSize * s + effectivePadding() * s);
}

// For icon 48, padding 4 and scale 1 a divider is 22.8 long, a regular spacer 52 and a small one
// 26. A flexible spacer with extra length 10 takes 36; a negative extra counts as 0.
double PaletteMetrics::cellLength(const PaletteLayoutItemKind& kind) const {
    const double s = runtimeScale_;
    switch (kind.kind()) {
    case PaletteLayoutItemKind::Case::item:
    case PaletteLayoutItemKind::Case::namedItem:
        return iconCellLength(kind.name());
    case PaletteLayoutItemKind::Case::divider:
        return std::max(s, 0.475 * iconSize * s);
    case PaletteLayoutItemKind::Case::spacer:
        break;
    }
    const double regular = regularSpacerLength();
    switch (kind.spacerKind()) {
    case PaletteSpacerKind::regular:
        return regular;
    case PaletteSpacerKind::small:
        return regular / 2;
    case PaletteSpacerKind::flexible:
        break;
    }
    return regular / 2 + s * std::max(0.0, flexibleSpacerExtraLength);
}

// The empty name still takes a line's height when a vertical palette shows names.
double PaletteMetrics::itemCellLength() const {
    return iconCellLength("");
}

double PaletteMetrics::itemPitch() const {
    return scaledSpacing() + itemCellLength();
}

// Calls `visit` once per cell in display order, without building the list that
// effectiveLayoutItemKinds returns. The lengths must stay equal to those cellLength gives for that
// list, or the body's length and the cell frames drift apart.
template <typename Visit> void PaletteMetrics::forEachCellLength(Visit&& visit) const {
    if (layoutItemKinds) {
        // Only the names of a vertical palette that shows them make one icon cell differ from
        // another; every other length is the same for all cells of its kind, so it is computed once
        // and looked up by slot, without a branch per cell.
        const double lengths[kCellLengthSlots] = {
            itemCellLength(), cellLength(PaletteLayoutItemKind::divider()),
            cellLength(PaletteLayoutItemKind::spacer(PaletteSpacerKind::regular)),
            cellLength(PaletteLayoutItemKind::spacer(PaletteSpacerKind::small)),
            cellLength(PaletteLayoutItemKind::spacer(PaletteSpacerKind::flexible))};
        if (!isHorizontal && showNames) {
            for (const PaletteLayoutItemKind& kind : *layoutItemKinds) {
                const std::size_t slot = cellLengthSlot(kind);
                visit(slot == kIconSlot ? iconCellLength(kind.name()) : lengths[slot]);
            }
        } else {
            for (const PaletteLayoutItemKind& kind : *layoutItemKinds) {
                visit(lengths[cellLengthSlot(kind)]);
            }
        }
        return;
    }
    // A negative count becomes 0 before the cast, which would otherwise turn it into a huge one.
    const auto count = static_cast<std::size_t>(std::max<std::int64_t>(itemCount, 0));
    const std::size_t named = std::min(itemNames.size(), count);
    for (std::size_t index = 0; index < named; ++index) {
        visit(iconCellLength(itemNames[index]));
    }
    if (count > named) {
        const double plain = itemCellLength();
        for (std::size_t index = named; index < count; ++index) {
            visit(plain);
        }
    }
}

double PaletteMetrics::contentLength() const {
    double sum = 0;
    std::size_t count = 0;
    forEachCellLength([&](double length) {
        sum += length;
        ++count;
    });
    const double s = runtimeScale_;
    if (count > 0) {
        const double n = static_cast<double>(count);
        // There is one gap fewer than there are cells: three cells of 52 with spacing 2 and end
        // padding 6 give 156 + 4 + 12 = 172.
        const double total = sum + scaledSpacing() * (n - 1) + 2 * endPadding();
        // One ulp per summed term: a whole number plus rounding noise stays that whole number.
        return std::ceil(total - (n + 2) * unitInLastPlace(total));
    }
    // An empty palette leaves room for the placeholder the strip draws: three times as long as it
    // is thick, inset by an eighth of the icon. The terms are evaluated in exactly this order.
    const double a = std::ceil(2 * endPadding() + itemCellLength());
    const double icon = iconSize * s;
    const double inset = 2 * (0.125 * icon);
    // With icon 48, padding 4, end padding 6 and scale 1 the inset is 12, so b is 3 * (56 - 12) +
    // 12 = 144. That exceeds the 64 needed for one cell, and the result is 144.
    const double b = 3 * std::max(0.0, (icon + 2 * (iconPadding * s)) - inset) + inset;
    return std::ceil(std::max(a, b));
}

// Uses the full icon padding on both sides, so negative spacing shortens the cells without
// thinning the palette. The name band follows the common line count: icon 48, padding 4 and two
// lines of size 10 give 56 + 26 + 2 = 84.
double PaletteMetrics::thickness() const {
    const double s = runtimeScale_;
    const double nameBand =
        isHorizontal && showNames ? nameLineCount_ * (nameTextSize * kNameLineHeightFactor) + 2 * s : 0;
    return std::ceil(iconSize * s + 2 * iconPadding * s + nameBand);
}

// The position where cell `count` starts, including the gap before it: end padding 6, cells of 52
// and spacing 2 put cell 2 at 114. The count is clamped to the list, so a negative one gives the
// first cell's start.
double PaletteMetrics::leadingLength(std::int64_t count, std::span<const PaletteLayoutItemKind> kinds) const {
    const auto n =
        static_cast<std::size_t>(std::clamp<std::int64_t>(count, 0, static_cast<std::int64_t>(kinds.size())));
    double sum = 0;
    for (std::size_t index = 0; index < n; ++index) {
        sum += cellLength(kinds[index]);
    }
    return endPadding() + sum + scaledSpacing() * static_cast<double>(n);
}

// An index outside the list gets a plain item's length. At an index equal to the list's size this
// is the place an appended item would take. Each call sums all earlier cells, so use cellFrames
// for a whole list.
Rect PaletteMetrics::cellFrame(std::int64_t index, std::span<const PaletteLayoutItemKind> kinds) const {
    const bool inside = index >= 0 && static_cast<std::size_t>(index) < kinds.size();
    const double length = cellLength(inside ? kinds[static_cast<std::size_t>(index)] : PaletteLayoutItemKind::item());
    const double start = leadingLength(index, kinds);
    if (isHorizontal) {
        return {start, 0, length, thickness()};
    }
    const double s = runtimeScale_;
    // Equals thickness() here, since a vertical palette has no name band across it.
    return {0, start, std::ceil(iconSize * s + 2 * iconPadding * s), length};
}

// Carries a running start through the list in one pass. It adds the terms in another order than
// leadingLength, so the last bits of a start may differ from cellFrame's.
std::vector<Rect> PaletteMetrics::cellFrames(std::span<const PaletteLayoutItemKind> kinds) const {
    std::vector<Rect> frames;
    frames.reserve(kinds.size());
    const double s = runtimeScale_;
    const double cross = isHorizontal ? thickness() : std::ceil(iconSize * s + 2 * iconPadding * s);
    const double spacing = scaledSpacing();
    double start = endPadding();
    for (const PaletteLayoutItemKind& kind : kinds) {
        const double length = cellLength(kind);
        frames.push_back(isHorizontal ? Rect(start, 0, length, cross) : Rect(0, start, cross, length));
        start += length + spacing;
    }
    return frames;
}

// Without overlap the label takes one icon pitch; with it, the padding and spacing count twice,
// reaching towards both neighbours. Icon 48, padding 4, spacing 2 and scale 1 give 54 or 60.
double PaletteMetrics::nameLabelWidth() const {
    const double s = runtimeScale_;
    const double overlap = allowNamesToOverlap ? 2 : 1;
    return std::max(0.0, iconSize * s + overlap * (effectivePadding() * s + scaledSpacing()));
}

PaletteEditMoveTabMetrics PaletteMetrics::editMoveTabMetrics() const {
    return PaletteEditMoveTabMetrics::forThickness(thickness());
}

// The line breaker itself is not compared, only the counts it led to. Sharing one table settles
// the counts without walking the maps.
bool PaletteMetrics::operator==(const PaletteMetrics& other) const {
    return static_cast<const PaletteMetricsInputs&>(*this) == static_cast<const PaletteMetricsInputs&>(other) &&
           runtimeScale_ == other.runtimeScale_ && nameLineCount_ == other.nameLineCount_ &&
           (nameLineCounts_ == other.nameLineCounts_ || itemNameLineCounts() == other.itemNameLineCounts());
}

double unitInLastPlace(double value) {
    if (!std::isfinite(value)) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    const double magnitude = std::fabs(value);
    // Zero and subnormal values are handled apart because their spacing is constant and the
    // exponent of 0 is not usable. Otherwise 172 has exponent 7, giving 2 to the power 7 - 52 =
    // -45.
    if (magnitude < DBL_MIN) {
        return std::numeric_limits<double>::denorm_min();
    }
    return std::ldexp(1.0, std::ilogb(magnitude) - (DBL_MANT_DIG - 1));
}

} // namespace zelmar

// Equal metrics must hash alike, so only values that equality also covers may be mixed in; the
// line breaker therefore stays out. Leaving a compared value out, as with the counts per name,
// merely allows more collisions.
std::size_t std::hash<zelmar::PaletteMetrics>::operator()(const zelmar::PaletteMetrics& metrics) const noexcept {
    using zelmar::hashReal;
    using zelmar::mix;
    std::size_t seed = static_cast<std::size_t>(metrics.itemCount);
    if (metrics.layoutItemKinds) {
        for (const zelmar::PaletteLayoutItemKind& kind : *metrics.layoutItemKinds) {
            mix(seed, std::hash<zelmar::PaletteLayoutItemKind>()(kind));
        }
    }
    for (const double value :
         {metrics.iconSize, metrics.iconPadding, metrics.iconSpacing, metrics.margin, metrics.endPaddingPercent,
          metrics.nameTextSize, metrics.flexibleSpacerExtraLength, metrics.runtimeScale()}) {
        mix(seed, hashReal(value));
    }
    // The three flags fill bits 0 to 2 and the weight starts at bit 3, so they do not overlap.
    mix(seed, (metrics.isHorizontal ? 1U : 0U) | (metrics.showNames ? 2U : 0U) |
                  (metrics.allowNamesToOverlap ? 4U : 0U) | (static_cast<std::size_t>(metrics.nameTextWeight) << 3));
    mix(seed, static_cast<std::size_t>(metrics.nameLineLimit));
    for (const std::string& name : metrics.itemNames) {
        mix(seed, std::hash<std::string>()(name));
    }
    mix(seed, static_cast<std::size_t>(metrics.nameLineCount()));
    // The added 1 keeps the edge with value 0 apart from no edge.
    mix(seed, metrics.runningApplicationIndicatorEdge
                  ? static_cast<std::size_t>(*metrics.runningApplicationIndicatorEdge) + 1
                  : 0);
    return seed;
}
