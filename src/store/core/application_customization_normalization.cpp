// The load-time repair of application customization records: duplicates folded into the record
// with the smallest id, aliases reduced to unambiguous signed-code and document identities no
// stronger than the record's own, and provenances kept only where they name the record's path.

#include "store/core/application_customization_normalization.h"

#include "foundation/logging/loggers.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace zelmar {

namespace {

using Identifier = ApplicationCustomizationIdentifier;

// A higher strength is a more trustworthy identity: a bundle identifier outranks signed code,
// which outranks a document identity, which outranks a path.
int identityStrength(Identifier::Kind kind) {
    switch (kind) {
    case Identifier::Kind::bundleIdentifier:
        return 3;
    case Identifier::Kind::signedCode:
        return 2;
    case Identifier::Kind::document:
        return 1;
    case Identifier::Kind::filePath:
        return 0;
    }
    return 0;
}

void sortByID(std::vector<ItemCustomization>& customizations) {
    std::stable_sort(customizations.begin(), customizations.end(),
                     [](const ItemCustomization& a, const ItemCustomization& b) { return a.id < b.id; });
}

const Identifier& applicationIdentifier(const ItemCustomization& customization) {
    return *customization.target.applicationIdentifier();
}

bool provenanceNamesOwnPath(const ItemCustomization& customization,
                            const std::optional<RunningApplicationCustomizationProvenance>& provenance) {
    const Identifier& identifier = applicationIdentifier(customization);
    return provenance && identifier.kind() == Identifier::Kind::filePath &&
           provenance->sourcePath == identifier.value();
}

// Rekeys the record under its own identifier with only the aliases no stronger than it; a bundle
// identifier never stays an alias, since it would claim to be the stronger identity.
void reduceToOwnIdentity(ItemCustomization& customization) {
    const Identifier identifier = applicationIdentifier(customization);
    const auto strength = identityStrength(identifier.kind());
    std::vector<Identifier> retained;
    for (const auto& alias : customization.applicationIdentityAliases) {
        if (alias.kind() != Identifier::Kind::bundleIdentifier && identityStrength(alias.kind()) <= strength) {
            retained.push_back(alias);
        }
    }
    auto provenance = customization.runningApplicationProvenance;
    customization.retargetToApplication(identifier, canonicallyOrdered(std::move(retained)));
    if (provenanceNamesOwnPath(customization, provenance)) {
        customization.runningApplicationProvenance = std::move(provenance);
    }
}

// Folds a later record for the same identifier into the kept one: the kept values win.
void foldDuplicate(ItemCustomization& kept, const ItemCustomization& duplicate) {
    kept.mergeMissingFields(duplicate);
    kept.addApplicationIdentityAliases(duplicate.applicationIdentityAliases);
    if (!kept.runningApplicationProvenance && provenanceNamesOwnPath(kept, duplicate.runningApplicationProvenance)) {
        kept.runningApplicationProvenance = duplicate.runningApplicationProvenance;
    }
}

// Identifiers that two or more records claim, as their own identifier or as an alias.
std::unordered_set<Identifier> ambiguousIdentifiers(const std::vector<ItemCustomization>& records) {
    std::unordered_map<Identifier, int> claims;
    for (const auto& record : records) {
        ++claims[applicationIdentifier(record)];
        for (const auto& alias : record.applicationIdentityAliases) {
            ++claims[alias];
        }
    }
    std::unordered_set<Identifier> ambiguous;
    for (const auto& [identifier, count] : claims) {
        if (count > 1) {
            ambiguous.insert(identifier);
        }
    }
    return ambiguous;
}

void dropAmbiguousAliases(ItemCustomization& record, const std::unordered_set<Identifier>& ambiguous) {
    std::vector<Identifier> aliases;
    std::copy_if(record.applicationIdentityAliases.begin(), record.applicationIdentityAliases.end(),
                 std::back_inserter(aliases), [&](const Identifier& alias) { return !ambiguous.contains(alias); });
    record.applicationIdentityAliases.clear();
    record.addApplicationIdentityAliases(canonicallyOrdered(std::move(aliases)));
    if (!provenanceNamesOwnPath(record, record.runningApplicationProvenance)) {
        record.runningApplicationProvenance.reset();
    }
}

} // namespace

NormalizedApplicationCustomizations normalizeApplicationCustomizations(std::vector<ItemCustomization> customizations) {
    sortByID(customizations);

    std::vector<ItemCustomization> records;
    std::unordered_map<Identifier, std::size_t> recordByIdentifier;
    for (ItemCustomization customization : customizations) {
        reduceToOwnIdentity(customization);
        const auto [found, inserted] =
            recordByIdentifier.try_emplace(applicationIdentifier(customization), records.size());
        if (inserted) {
            records.push_back(std::move(customization));
        } else {
            foldDuplicate(records[found->second], customization);
        }
    }

    const auto ambiguous = ambiguousIdentifiers(records);
    std::vector<ItemCustomization> normalized;
    for (auto& record : records) {
        dropAmbiguousAliases(record, ambiguous);
        if (!record.isEmpty()) {
            normalized.push_back(std::move(record));
        }
    }
    sortByID(normalized);

    const bool changed = normalized != customizations;
    if (changed) {
        Loggers::storage.error(
            "Normalized duplicate or ambiguous application customization records while preserving canonical values");
    }
    return {std::move(normalized), changed};
}

} // namespace zelmar
