#pragma once

// The corner exclusions of one edge of a display: what the solved top and bottom palettes claim of
// the ends of the side edges. A top or bottom palette claims the corner it is anchored at, with
// flexible spacers every end it reaches, and every end where it comes within reach of the side
// palettes (`SideEdgeReach`, from their full metrics); the left edge takes the claims at the
// minimum corner, the right edge those at the maximum corner, bottom palettes at the edge's start
// and top palettes at its end. Below a menu bar the top end of a side edge is claimed as well, so
// that the windows of its palettes keep below the menu bar. The top and bottom edges themselves are
// never excluded. Pure values.

#include "palette/coordination/layout/edge_layout_solve.h"

#include <map>
#include <span>

namespace zelmar {

EdgeCornerExclusions cornerExclusions(PaletteEdge edge, std::span<const EdgeLayoutMember> members,
                                      const std::map<Uuid, PaletteMetrics>& layoutMetricsByID,
                                      const std::map<Uuid, ResolvedPalette>& resolvedByID,
                                      const DisplaySnapshot& screen, const SideEdgeReach& sides = {});
// How far the sharing side palettes among `members` reach, from their entries of `metricsByID`.
SideEdgeReach sideEdgeReach(std::span<const EdgeLayoutMember> members,
                            const std::map<Uuid, PaletteMetrics>& metricsByID);

// The metrics as they were shown: at the resolved scale, with the resolved spacer stretch.
PaletteMetrics adjustedMetrics(PaletteMetrics metrics, const ResolvedPalette& resolved);

} // namespace zelmar
