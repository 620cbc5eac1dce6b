#pragma once

// MinimizedWindowsEnableRequest: a palette's pending wish to show minimized windows, kept until the
// permissions it needs arrive (then carried out when consented) or the user cancels it.
//
// - Coded with the keys "id", "paletteID" (UUID texts), "hasConsent" and "isImported" (booleans),
//   all four required; other keys are ignored on reading and not written.
// - The pending requests live in the application's defaults under
//   "ZelmarVekMinimizedWindowsPendingEnableRequests" as one JSON array (stored as data).
//   `readPendingMinimizedWindowsEnableRequests` reads them element by element: a bad element is
//   logged and skipped, so it never costs the others; the result keeps only consented or imported
//   requests, one per palette (a later one replaces an earlier one in its place). A stored value
//   that is no JSON array reads as no requests, logged.
// - `writePendingMinimizedWindowsEnableRequests` stores the list as that JSON array (an empty list
//   as an empty array: the entry is never removed), written out with the domain's next write; false,
//   logged, when the list cannot be encoded. Both run on the main thread, like every defaults access.

#include "foundation/coding/keyed_decoder.h"
#include "foundation/coding/keyed_encoder.h"
#include "foundation/uuid.h"
#include "store/defaults/defaults_backend.h"

#include <string_view>
#include <vector>

namespace zelmar {

inline constexpr std::string_view kMinimizedWindowsPendingEnableRequestsKey =
    "ZelmarVekMinimizedWindowsPendingEnableRequests";

struct MinimizedWindowsEnableRequest {
    Uuid id;
    Uuid paletteID;
    bool hasConsent = false;
    bool isImported = false;

    static MinimizedWindowsEnableRequest decode(KeyedDecoder& decoder);
    void encode(KeyedEncoder& encoder) const;
    bool operator==(const MinimizedWindowsEnableRequest&) const = default;
};

std::vector<MinimizedWindowsEnableRequest> readPendingMinimizedWindowsEnableRequests(const DefaultsBackend& defaults);
bool writePendingMinimizedWindowsEnableRequests(DefaultsBackend& defaults,
                                                const std::vector<MinimizedWindowsEnableRequest>& requests);

} // namespace zelmar
