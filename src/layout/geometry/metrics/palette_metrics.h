#pragma once

// PaletteMetrics: every input of one palette's geometry, and the lengths that derive from it. It is
// the one source of a palette's lengths: its body length along the edge (`contentLength`), its
// thickness across it, the length of each cell and where cells start. The window frames, the edge
// solver, the views and drag and drop all read their lengths from here.
//
// - Plain value: copy it, compare it, hash it. All operations are pure arithmetic on the fields,
//   except that name line counts are measured with the record's NameLineBreaker (absent: every
//   name fits on one line). The breaker is shared, not compared and not hashed.
// - The derived name fields (`nameLineCount`, `itemNameLineCounts`) always match the other fields:
//   the constructor computes them, and `setRuntimeScale` recomputes them whenever the scale changes.
//   Callers that change names, name visibility, line limit, text size or weight in place call
//   `updateNameLineCounts` themselves. The counts come from the thread's NameLineCountCache and are
//   shared by every copy of the record.
// - The constructor and `setRuntimeScale` repair their inputs (see GeometryInputRepair): non-finite
//   lengths become 0, a non-finite runtime scale 1, and the icon size is clamped into its stored
//   range. Fields assigned in place are repaired by the operations that take the metrics in
//   (`usableMetrics`).
// - Lengths are in points; the main axis runs along the palette's edge, the cross axis across it.
//   Cell frames are in the palette body's coordinates with the main axis starting at the body's
//   start.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "foundation/geometry.h"
#include "layout/geometry/metrics/name_line_breaker.h"
#include "layout/geometry/metrics/name_line_count_cache.h"
#include "layout/geometry/metrics/palette_edit_move_tab_metrics.h"
#include "layout/geometry/metrics/palette_item_names.h"
#include "layout/geometry/metrics/palette_layout_item_kind.h"
#include "model/placement/palette_enumerations.h"

namespace zelmar {

class GeometryInputRepair;

// The fields a caller chooses; the derived name fields and the runtime scale live in PaletteMetrics.
struct PaletteMetricsInputs {
    // The number of cells when `layoutItemKinds` is absent.
    std::int64_t itemCount = 0;
    // Every cell's kind in display order; absent: derived from `itemCount` and `itemNames`.
    std::optional<std::vector<PaletteLayoutItemKind>> layoutItemKinds;
    double iconSize = 64;
    double iconPadding = 8;
    // May be negative: a negative spacing is taken out of the padding.
    double iconSpacing = 0;
    // Kept between the palette and the screen edge, corner claims and obstacles.
    double margin = 8;
    // Extra padding at both ends, in percent of the icon padding.
    double endPaddingPercent = 20;
    bool isHorizontal = true;
    bool showNames = false;
    bool allowNamesToOverlap = false;
    // Never scaled by the runtime scale.
    double nameTextSize = 12;
    std::int64_t nameLineLimit = 1;
    NameTextWeight nameTextWeight = NameTextWeight::bold;
    PaletteItemNames itemNames;
    // Extra length (at scale 1) of each flexible spacer, set by the edge layout.
    double flexibleSpacerExtraLength = 0;
    // Carried for the item views; no length depends on it.
    std::optional<PaletteEdge> runningApplicationIndicatorEdge;

    bool operator==(const PaletteMetricsInputs&) const = default;
};

class PaletteMetrics : public PaletteMetricsInputs {
public:
    PaletteMetrics() : PaletteMetrics(PaletteMetricsInputs{}) {}
    explicit PaletteMetrics(PaletteMetricsInputs inputs, double runtimeScale = 1,
                            std::shared_ptr<const NameLineBreaker> nameLineBreaker = nullptr);

    // The scale applied to icon size, padding, spacing and the small fixed gaps.
    double runtimeScale() const { return runtimeScale_; }
    // Recomputes the name line counts when `scale` differs from the current scale; a non-finite scale
    // counts as 1.
    void setRuntimeScale(double scale);
    // The largest line count among the names (1 when names are not measured).
    int nameLineCount() const { return nameLineCount_; }
    const std::map<std::string, int>& itemNameLineCounts() const;
    const std::shared_ptr<const NameLineBreaker>& nameLineBreaker() const { return nameLineBreaker_; }
    void updateNameLineCounts();

    // The largest number of lines any of `names` needs at `width` (1 ... the limit clamped to 5).
    static int measureNameLineCount(const NameLineBreaker* breaker, std::span<const std::string> names,
                                    NameTextWeight weight, std::int64_t lineLimit, double width, double fontSize);
    int lineCountForName(const std::string& name) const;
    double nameHeight(const std::string& name) const;

    std::vector<PaletteLayoutItemKind> effectiveLayoutItemKinds() const;
    std::int64_t flexibleSpacerCount() const;
    // The padding left after a negative spacing is taken out of it (at scale 1).
    double effectivePadding() const;
    // The spacing between cells at the runtime scale (never negative).
    double scaledSpacing() const;
    // Icons are never shrunk below 16 points, and a scale never exceeds 1.
    double minimumRuntimeScale() const;

    double endPadding() const;
    double cellLength(const PaletteLayoutItemKind& kind) const;
    double itemCellLength() const;
    double itemPitch() const;
    // The body's length along the edge: a whole number of points.
    double contentLength() const;
    // The body's length across the edge: a whole number of points.
    double thickness() const;
    // Where cell `count` begins along the main axis (`count` is clamped to the kinds).
    double leadingLength(std::int64_t count, std::span<const PaletteLayoutItemKind> kinds) const;
    // A cell index outside `kinds` counts as an `item`.
    Rect cellFrame(std::int64_t index, std::span<const PaletteLayoutItemKind> kinds) const;
    std::vector<Rect> cellFrames(std::span<const PaletteLayoutItemKind> kinds) const;
    double nameLabelWidth() const;
    // The edit-mode move tab of this palette's thickness.
    PaletteEditMoveTabMetrics editMoveTabMetrics() const;

    // Whether every field is one the geometry can compute with: lengths finite, a finite runtime
    // scale and an icon size in its stored range.
    bool hasUsableInputs() const;
    // A copy for measuring lengths along the edge at other scales: the names of a horizontal
    // palette, which never lengthen its cells, are not measured again when its scale changes. Its
    // thickness is not the palette's.
    PaletteMetrics lengthProbe() const;
    // A copy whose fields are repaired as the constructor repairs them.
    PaletteMetrics repaired(GeometryInputRepair& repair) const;

    bool operator==(const PaletteMetrics& other) const;

private:
    // Calls `visit(length)` with the length of every effective cell, without building the kinds.
    template <typename Visit> void forEachCellLength(Visit&& visit) const;
    double iconCellLength(const std::string& name) const;
    double regularSpacerLength() const;
    void repairInputs(GeometryInputRepair& repair);

    double runtimeScale_ = 1;
    int nameLineCount_ = 1;
    // Absent when names are not measured.
    std::shared_ptr<const NameLineCounts> nameLineCounts_;
    std::shared_ptr<const NameLineBreaker> nameLineBreaker_;
};

// `metrics` when its inputs are usable, else a repaired copy kept in `storage`.
const PaletteMetrics& usableMetrics(const PaletteMetrics& metrics, std::optional<PaletteMetrics>& storage,
                                    GeometryInputRepair& repair);

// The spacing of doubles at `value`: the smallest positive subnormal at zero and for subnormals,
// NaN when `value` is not finite.
double unitInLastPlace(double value);

} // namespace zelmar

template <> struct std::hash<zelmar::PaletteMetrics> {
    std::size_t operator()(const zelmar::PaletteMetrics& metrics) const noexcept;
};
