#pragma once

// ApplicationIdentities: the identities under which application customizations are kept.
//
// - An application customization is re-keyed under the first identifier of its identities in
//   canonical order, the others becoming aliases.
// - Customizations naming two different bundle identifiers are never joined; such a refusal is
//   logged and first detaches the weaker identifiers involved.
// - Each operation answers whether a customization lives at the destination afterwards.
// - Main thread only; the core must outlive this object.

#include "model/customization/item_customization.h"
#include "store/core/store_core.h"

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <set>
#include <string>

namespace zelmar {

class ApplicationIdentities {
public:
    explicit ApplicationIdentities(StoreCore& core) : core_(core), customizations_(core.domains().itemCustomizations) {}

    // Moves a path-keyed customization to another path; with a customization at both, merges them
    // when the provenance proves the destination's belongs to the same process, else replaces it.
    bool relocateApplicationCustomization(const ItemCustomizationTarget& source,
                                          const ItemCustomizationTarget& destination,
                                          const std::optional<RunningApplicationCustomizationProvenance>& provenance);
    // Joins the customizations of two non-path identities of one application.
    bool linkApplicationCustomizations(const ItemCustomizationTarget& source,
                                       const ItemCustomizationTarget& destination);
    // Moves a customization from one palette item to another, or from an application's path to a
    // stronger identity, merging into the destination's customization (whose values win).
    bool retargetItemCustomization(const ItemCustomizationTarget& source, const ItemCustomizationTarget& destination);

private:
    std::optional<std::size_t> indexOf(const ItemCustomizationTarget& target) const;
    void removeAt(std::size_t index);
    void replaceAt(std::size_t index, ItemCustomization customization);
    // The distinct bundle identifiers among the identifiers and the customizations at the positions.
    std::set<std::string>
    involvedBundleIdentifiers(std::initializer_list<std::optional<std::size_t>> positions,
                              std::initializer_list<ApplicationCustomizationIdentifier> identifiers) const;
    // Takes the identifier away from the customization at the position (as an alias, or as its
    // non-bundle target when other identities remain to key it), removing it when left empty.
    bool detachApplicationIdentifier(const ApplicationCustomizationIdentifier& identifier, std::size_t position);
    // Detaches each of the two that is not a bundle identifier from the customization it keys.
    void detachWeakIdentifiers(const ApplicationCustomizationIdentifier& first,
                               const ApplicationCustomizationIdentifier& second);

    StoreCore& core_;
    Observed<std::vector<ItemCustomization>>& customizations_;
};

} // namespace zelmar
