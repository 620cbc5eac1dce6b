#pragma once

// Application identity continuity: whether the identity evidence just read for an application
// item still supports the identity the item cached, and the step of a completing resolution that
// records what the evidence supports. Items of other kinds lose every application identity they
// carry. Pure apart from its log lines ("items", default level).

#include "items/resolution/location_facts.h"

#include <optional>

namespace zelmar {

// The identifier the evidence supports for the item: the cached one while continuity is not
// disproven, else the evidence's (which may be none).
std::optional<ApplicationCustomizationIdentifier>
supportedApplicationIdentity(const PaletteItem& item, const ApplicationCustomizationIdentityEvidence& evidence);

// Brings `item`'s identity fields up to date from the inspection; true when it changed them.
// `handed` is the item as the completion received it; `url` names the item in log lines.
bool applyApplicationIdentityStep(PaletteItem& item, const PaletteItem& handed, const URLInspection& inspection,
                                  const Url& url);

} // namespace zelmar
