#pragma once

// Claim metadata of custom-application positions: pruning what no position needs any more, and
// reporting positions whose saved application is missing or unusable.
//
// - `pruneClaimData` keeps claim metadata and deferred claim exclusions only for keys that still
//   have a position.
// - `ClaimMetadataReports` logs each issue of a palette once per run: `report` logs the issues
//   that are new or changed since the palette's last report ("awaiting native bundle metadata" at
//   default level, an empty native bundle identifier at error level). Not persisted. Main thread
//   only.

#include "foundation/uuid.h"
#include "model/palettes/palette_configuration.h"

#include <map>
#include <string>

namespace zelmar {

void pruneClaimData(PaletteConfiguration& palette);

class ClaimMetadataReports {
public:
    void report(const PaletteConfiguration& palette);
    // Forgets what was reported for a palette that is gone.
    void forget(const Uuid& paletteID) { issuesByPalette_.erase(paletteID); }

private:
    enum class Issue { unresolved, invalid };
    using Issues = std::map<std::string, Issue>;

    // Records the palette's current issues and returns those that are new or changed.
    Issues changes(const PaletteConfiguration& palette);

    std::map<Uuid, Issues> issuesByPalette_;
};

} // namespace zelmar
