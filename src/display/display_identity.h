#pragma once

// DisplayIdentity: who a screen is. DisplaySnapshot: one attached screen at one moment.
//
// - An identity's `id` is "uuid:" plus the display's UUID, "sid:" plus vendor, model and serial
//   numbers, or the decimal display number. The first two kinds are strong; anything else (a
//   display number, empty text) is weak. Prefix tests are case-sensitive.
// - `isReadyForMatching`: a strong id or a usable name. Records are only created, and run-time
//   associations only remembered, for ready identities.
// - A snapshot is keyed by `snapshotID()`: the identity's id, ":", the display number. Equality
//   compares every field exactly, both frames included.

#include "platform/identifiers.h"

#include "foundation/geometry.h"

#include <optional>
#include <string>
#include <string_view>

namespace zelmar {

enum class DisplayIdentifierKind { uuid, serial, weak };

DisplayIdentifierKind displayIdentifierKind(std::string_view identifier);
// UUID- or serial-based.
bool isStrongDisplayIdentifier(std::string_view identifier);

struct DisplayIdentity {
    std::string id;
    std::string name;
    std::optional<std::string> vendorID;
    std::optional<std::string> productID;
    std::optional<std::string> serialNumber;
    bool isBuiltIn = false;

    // The name, trimmed of whitespace and newlines, is neither empty nor "Unknown Display".
    bool hasUsableName() const;
    bool isReadyForMatching() const;
    // The textual form used in log lines.
    std::string description() const;

    bool operator==(const DisplayIdentity&) const = default;
};

struct DisplaySnapshot {
    DisplayIdentity identity;
    platform::DisplayID directDisplayID = 0;
    Rect frame;
    Rect visibleFrame;
    double scale = 1;
    double pointsPerCentimeter = 0;

    std::string snapshotID() const;

    bool operator==(const DisplaySnapshot&) const = default;
};

// Log-line forms: a rectangle as "(x, y, width, height)", an optional text quoted or "nil".
std::string describe(const Rect& rect);
std::string describeOptionalText(const std::optional<std::string>& value);

} // namespace zelmar
