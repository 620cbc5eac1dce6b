#pragma once

// The application identities a palette item keeps so that an application's customizations follow
// it through updates, moves and copies:
//
// - ApplicationCustomizationIdentifier: the identity under which customizations are stored, one
//   of four kinds from strongest to weakest (bundle identifier, signed code, document, file path).
//   Every identifier read from storage holds its invariants: no empty payload text, a bundle
//   identifier trimmed and lower case, signed code with both a team and a signing identifier.
// - ApplicationCustomizationSigningIdentity and ApplicationCustomizationFileIdentity: secondary
//   identities remembered beside an identifier.
// - ApplicationCustomizationMigrationSource: one earlier identity of a pinned application item.
// - ApplicationCustomizationIdentityEvidence: what one inspection of a bundle found, never stored;
//   `reconciledIdentifier` keeps a known identifier when fresh evidence is weaker and could not
//   rule out the stronger identity (an unreadable Info.plist does not demote a bundle identifier).
//
// All are immutable values. Stored forms are keyed records keyed by field name (the identifier:
// "kind", "value", "secondaryValue" for signed code, "documentIdentifier" for documents); absent
// optional fields are left out. The secondary identities and the migration source add no checks
// beyond presence and kind of their keys, and a present but unreadable optional key fails them.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/coding/keyed_decoder.h"
#include "foundation/coding/keyed_encoder.h"
#include "foundation/coding/raw_value.h"

namespace zelmar {

struct PaletteItem;
class SymbolicLinkReads;

class ApplicationCustomizationIdentifier {
public:
    enum class Kind { bundleIdentifier, signedCode, document, filePath };

    // The caller keeps the invariants above; `normalizedBundleIdentifier` makes a valid bundle case.
    static ApplicationCustomizationIdentifier bundleIdentifier(std::string identifier);
    static ApplicationCustomizationIdentifier signedCode(std::string teamIdentifier, std::string signingIdentifier);
    static ApplicationCustomizationIdentifier document(std::string volumeUUID, std::int64_t documentIdentifier);
    static ApplicationCustomizationIdentifier filePath(std::string path);

    // Trimmed of white space and newlines and lower-cased; nothing for no text or nothing left.
    static std::optional<ApplicationCustomizationIdentifier>
    normalizedBundleIdentifier(std::optional<std::string_view> text);

    Kind kind() const { return kind_; }
    // The stored "value": the bundle identifier, the signing identifier, the volume UUID or the path.
    const std::string& value() const { return value_; }
    // Signed code only; empty otherwise.
    const std::string& teamIdentifier() const { return teamIdentifier_; }
    // Document only; 0 otherwise.
    std::int64_t documentIdentifier() const { return documentIdentifier_; }

    // "bundle:…", "signed:<team>:<signing>", "document:<uuid>:<number>", "path:…".
    std::string description() const;

    // The canonical order: by kind from strongest to weakest, then by the payload (texts in plain
    // string order, a team before its signing identifier, a volume before its document number).
    // Equal identifiers do not precede each other.
    bool precedes(const ApplicationCustomizationIdentifier& other) const;

    static ApplicationCustomizationIdentifier decode(KeyedDecoder& decoder);
    void encode(KeyedEncoder& encoder) const;
    bool operator==(const ApplicationCustomizationIdentifier&) const = default;

private:
    ApplicationCustomizationIdentifier(Kind kind, std::string value, std::string teamIdentifier,
                                       std::int64_t documentIdentifier);

    Kind kind_;
    std::string value_;
    std::string teamIdentifier_;
    std::int64_t documentIdentifier_ = 0;
};

// The identifiers without repeats, in the canonical order; the first one is the set's canonical
// identifier, under which merged customizations are kept.
std::vector<ApplicationCustomizationIdentifier>
canonicallyOrdered(std::vector<ApplicationCustomizationIdentifier> identifiers);

inline constexpr RawValueCase<ApplicationCustomizationIdentifier::Kind>
    kApplicationCustomizationIdentifierKindRawValues[] = {
        {ApplicationCustomizationIdentifier::Kind::bundleIdentifier, "bundleIdentifier"},
        {ApplicationCustomizationIdentifier::Kind::signedCode, "signedCode"},
        {ApplicationCustomizationIdentifier::Kind::document, "document"},
        {ApplicationCustomizationIdentifier::Kind::filePath, "filePath"}};
constexpr std::span<const RawValueCase<ApplicationCustomizationIdentifier::Kind>>
rawValueTable(ApplicationCustomizationIdentifier::Kind) {
    return kApplicationCustomizationIdentifierKindRawValues;
}

struct ApplicationCustomizationSigningIdentity {
    std::string teamIdentifier;
    std::string signingIdentifier;

    static ApplicationCustomizationSigningIdentity decode(KeyedDecoder& decoder);
    void encode(KeyedEncoder& encoder) const;
    bool operator==(const ApplicationCustomizationSigningIdentity&) const = default;
};

struct ApplicationCustomizationFileIdentity {
    // As the file system reports it, unchanged.
    std::string volumeUUID;
    // The file system's persistent document identifier of the application bundle.
    std::int64_t documentIdentifier = 0;

    static ApplicationCustomizationFileIdentity decode(KeyedDecoder& decoder);
    void encode(KeyedEncoder& encoder) const;
    bool operator==(const ApplicationCustomizationFileIdentity&) const = default;
};

struct ApplicationCustomizationMigrationSource {
    ApplicationCustomizationIdentifier identifier;
    // The item's stored path at that time.
    std::string path;
    std::optional<std::string> bookmarkResolvedDestinationPath = std::nullopt;
    std::optional<ApplicationCustomizationFileIdentity> fileIdentity = std::nullopt;
    std::optional<ApplicationCustomizationSigningIdentity> signingIdentity = std::nullopt;

    // The item's identity as it stands (its stored identifier, else its path), with its secondary
    // identities, or those the identifier itself names; nothing for items that are not
    // applications.
    static std::optional<ApplicationCustomizationMigrationSource>
    makeFromItem(const PaletteItem& item, std::optional<std::string> bookmarkResolvedDestinationPath,
                 const SymbolicLinkReads& reads);

    static ApplicationCustomizationMigrationSource decode(KeyedDecoder& decoder);
    void encode(KeyedEncoder& encoder) const;
    bool operator==(const ApplicationCustomizationMigrationSource&) const = default;
};

// One aspect of a bundle as an inspection saw it: found (with what was found), proven missing, or
// not established (a failed read, or an inspection that was not run).
template <typename Value> class ApplicationCustomizationIdentityInspection {
public:
    enum class Outcome { identified, absent, indeterminate };

    ApplicationCustomizationIdentityInspection() = default;
    static ApplicationCustomizationIdentityInspection identified(Value found) {
        return ApplicationCustomizationIdentityInspection(Outcome::identified, std::move(found));
    }
    static ApplicationCustomizationIdentityInspection absent() {
        return ApplicationCustomizationIdentityInspection(Outcome::absent, std::nullopt);
    }
    static ApplicationCustomizationIdentityInspection indeterminate() { return {}; }

    Outcome outcome() const { return outcome_; }
    // Present exactly when identified.
    const std::optional<Value>& value() const { return value_; }
    bool isIdentified() const { return outcome_ == Outcome::identified; }
    bool isAbsent() const { return outcome_ == Outcome::absent; }
    bool isIndeterminate() const { return outcome_ == Outcome::indeterminate; }
    bool operator==(const ApplicationCustomizationIdentityInspection&) const = default;

private:
    ApplicationCustomizationIdentityInspection(Outcome outcome, std::optional<Value> value)
        : outcome_(outcome), value_(std::move(value)) {}

    Outcome outcome_ = Outcome::indeterminate;
    std::optional<Value> value_;
};

struct ApplicationCustomizationIdentityEvidence {
    // Identified values are always of the bundle identifier kind.
    using BundleIdentifierInspection = ApplicationCustomizationIdentityInspection<ApplicationCustomizationIdentifier>;
    using FileIdentityInspection = ApplicationCustomizationIdentityInspection<ApplicationCustomizationFileIdentity>;
    using SigningIdentityInspection =
        ApplicationCustomizationIdentityInspection<ApplicationCustomizationSigningIdentity>;

    // The best identity found.
    std::optional<ApplicationCustomizationIdentifier> identifier = std::nullopt;
    BundleIdentifierInspection bundleIdentifierInspection = {};
    FileIdentityInspection fileIdentityInspection = {};
    SigningIdentityInspection signingIdentityInspection = {};

    // Whether every identity stronger than the identifier's kind was proven missing (for a bundle
    // identifier: that it was read). False without an identifier.
    bool isConclusive() const;
    // The identifier to keep, given the one known before: the evidence's when conclusive, when
    // nothing was known or when it is at least as strong; else the previous one.
    std::optional<ApplicationCustomizationIdentifier>
    reconciledIdentifier(const std::optional<ApplicationCustomizationIdentifier>& previous) const;

    bool operator==(const ApplicationCustomizationIdentityEvidence&) const = default;
};

} // namespace zelmar

template <> struct std::hash<zelmar::ApplicationCustomizationIdentifier> {
    std::size_t operator()(const zelmar::ApplicationCustomizationIdentifier& identifier) const noexcept;
};
template <> struct std::hash<zelmar::ApplicationCustomizationSigningIdentity> {
    std::size_t operator()(const zelmar::ApplicationCustomizationSigningIdentity& identity) const noexcept;
};
template <> struct std::hash<zelmar::ApplicationCustomizationFileIdentity> {
    std::size_t operator()(const zelmar::ApplicationCustomizationFileIdentity& identity) const noexcept;
};
