/*
 * Implements how application identities are built, ordered, hashed, stored and reconciled. Records
 * read from storage pass through decode, which rejects empty payloads and normalizes bundle
 * identifiers before a factory builds the value; the factories themselves check nothing. The
 * numeric order of the kinds, strongest first, drives both the canonical order and the choice
 * between an old identifier and fresh evidence. A palette item enters through makeFromItem, which
 * captures its current identity together with the secondary identities that can be derived from
 * it.
 */
#include "model/items/application_customization_identity.h"

#include <fmt/format.h>

#include <algorithm>

#include "foundation/text/text.h"
#include "model/items/palette_item.h"

namespace zelmar {

namespace {

// Mixes one more field's hash into a running seed. The shifted copies of the seed make the result
// depend on the order of the fields, so a team and a signing identifier that trade places normally
// hash differently. Unsigned arithmetic wraps, so overflow is harmless here.
std::size_t combinedHash(std::size_t seed, std::size_t value) {
    return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

// Plain string order: composed forms compared by Unicode scalar, which UTF-8 byte order gives.
bool plainTextLess(std::string_view a, std::string_view b) {
    // Both sides are composed first, so an accented letter stored as one scalar and the same
    // letter stored as base plus accent sort as equal.
    return precomposed(a) < precomposed(b);
}

// Reports a bad value under the decoder's current path extended by the key. Because it never
// returns, callers can go on to use the checked value without a branch of their own.
[[noreturn]] void throwCorrupted(const KeyedDecoder& decoder, std::string_view key, std::string detail) {
    throw DecodingError::dataCorrupted(CodingLocation(decoder.codingPath(), key).path(), std::move(detail));
}

} // namespace

ApplicationCustomizationIdentifier::ApplicationCustomizationIdentifier(Kind kind, std::string value,
                                                                       std::string teamIdentifier,
                                                                       std::int64_t documentIdentifier)
    : kind_(kind), value_(std::move(value)), teamIdentifier_(std::move(teamIdentifier)),
      documentIdentifier_(documentIdentifier) {}

ApplicationCustomizationIdentifier ApplicationCustomizationIdentifier::bundleIdentifier(std::string identifier) {
    return {Kind::bundleIdentifier, std::move(identifier), {}, 0};
}

ApplicationCustomizationIdentifier ApplicationCustomizationIdentifier::signedCode(std::string teamIdentifier,
                                                                                  std::string signingIdentifier) {
    return {Kind::signedCode, std::move(signingIdentifier), std::move(teamIdentifier), 0};
}

ApplicationCustomizationIdentifier ApplicationCustomizationIdentifier::document(std::string volumeUUID,
                                                                                std::int64_t documentIdentifier) {
    return {Kind::document, std::move(volumeUUID), {}, documentIdentifier};
}

ApplicationCustomizationIdentifier ApplicationCustomizationIdentifier::filePath(std::string path) {
    return {Kind::filePath, std::move(path), {}, 0};
}

// The emptiness test has to follow the trimming: " Com.Example.App " becomes "com.example.app",
// while a text of blanks alone is not empty until it is trimmed and then gives nothing.
std::optional<ApplicationCustomizationIdentifier>
ApplicationCustomizationIdentifier::normalizedBundleIdentifier(std::optional<std::string_view> text) {
    if (!text) {
        return std::nullopt;
    }
    std::string normalized = lowercased(trimmingWhitespaceAndNewlines(*text));
    if (normalized.empty()) {
        return std::nullopt;
    }
    return bundleIdentifier(std::move(normalized));
}

std::string ApplicationCustomizationIdentifier::description() const {
    switch (kind_) {
    case Kind::bundleIdentifier:
        return "bundle:" + value_;
    case Kind::signedCode:
        return fmt::format("signed:{}:{}", teamIdentifier_, value_);
    case Kind::document:
        return fmt::format("document:{}:{}", value_, documentIdentifier_);
    case Kind::filePath:
        return "path:" + value_;
    }
    // Reached only if the kind holds a value outside the enumeration, since each named case
    // returns above.
    return {};
}

bool ApplicationCustomizationIdentifier::precedes(const ApplicationCustomizationIdentifier& other) const {
    if (kind_ != other.kind_) {
        // Compares the enumerators by declaration order, so reordering them would change the
        // canonical order and also the outcome of reconciledIdentifier. A signed-code identity,
        // for example, precedes a file path whatever their texts are.
        return kind_ < other.kind_;
    }
    switch (kind_) {
    case Kind::bundleIdentifier:
    case Kind::filePath:
        return plainTextLess(value_, other.value_);
    case Kind::signedCode:
        // The signing identifier decides only within one team: team "A" with "z" comes before team
        // "B" with "a".
        if (teamIdentifier_ != other.teamIdentifier_) {
            return plainTextLess(teamIdentifier_, other.teamIdentifier_);
        }
        return plainTextLess(value_, other.value_);
    case Kind::document:
        if (value_ != other.value_) {
            return plainTextLess(value_, other.value_);
        }
        // Numbers are compared as integers, so document 9 precedes document 10 on the same volume,
        // which a text comparison would reverse.
        return documentIdentifier_ < other.documentIdentifier_;
    }
    return false;
}

std::vector<ApplicationCustomizationIdentifier>
canonicallyOrdered(std::vector<ApplicationCustomizationIdentifier> identifiers) {
    std::stable_sort(identifiers.begin(), identifiers.end(),
                     [](const auto& a, const auto& b) { return a.precedes(b); });
    // std::unique drops only equal neighbours, so the sort has to come first to bring repeats
    // together. For a path, a bundle identifier and the same path again, sorting gives bundle,
    // path, path, and this step leaves bundle, path.
    identifiers.erase(std::unique(identifiers.begin(), identifiers.end()), identifiers.end());
    return identifiers;
}

ApplicationCustomizationIdentifier ApplicationCustomizationIdentifier::decode(KeyedDecoder& decoder) {
    const Kind kind = decoder.decode<Kind>("kind");
    std::string value = decoder.decode<std::string>("value");
    // Applies to every kind, before the kind decides which further keys are read.
    if (value.empty()) {
        throwCorrupted(decoder, "value", "An application customization identity cannot contain an empty value.");
    }
    switch (kind) {
    case Kind::bundleIdentifier: {
        // Normalizing again on reading means a record stored with capitals or stray blanks still
        // equals a freshly probed identifier. Text of blanks alone passes the check above and is
        // caught here.
        auto normalized = normalizedBundleIdentifier(value);
        if (!normalized) {
            throwCorrupted(decoder, "value", "The bundle identifier is empty after normalization.");
        }
        return *std::move(normalized);
    }
    case Kind::signedCode: {
        // The team is stored under the generic key "secondaryValue", matching encode. It is
        // required and must not be empty, but it is otherwise kept as written, without trimming or
        // case changes.
        std::string team = decoder.decode<std::string>("secondaryValue");
        if (team.empty()) {
            throwCorrupted(decoder, "secondaryValue", "A signed-code identity requires a developer-team identifier.");
        }
        return signedCode(std::move(team), std::move(value));
    }
    case Kind::document:
        // The number is required, but its value is not checked.
        return document(std::move(value), decoder.decode<std::int64_t>("documentIdentifier"));
    case Kind::filePath:
        break;
    }
    return filePath(std::move(value));
}

void ApplicationCustomizationIdentifier::encode(KeyedEncoder& encoder) const {
    encoder.encode("kind", kind_);
    encoder.encode("value", value_);
    // Writes the extra key only for the kind whose decode branch requires it; bundle and path
    // records carry just the kind and the value.
    if (kind_ == Kind::signedCode) {
        encoder.encode("secondaryValue", teamIdentifier_);
    } else if (kind_ == Kind::document) {
        encoder.encode("documentIdentifier", documentIdentifier_);
    }
}

ApplicationCustomizationSigningIdentity ApplicationCustomizationSigningIdentity::decode(KeyedDecoder& decoder) {
    // Fills the fields by position, and both are strings, so swapping the members in the struct
    // would exchange them without a compile error. A braced list is evaluated from left to right,
    // so the team key is read first.
    return {decoder.decode<std::string>("teamIdentifier"), decoder.decode<std::string>("signingIdentifier")};
}

void ApplicationCustomizationSigningIdentity::encode(KeyedEncoder& encoder) const {
    encoder.encode("teamIdentifier", teamIdentifier);
    encoder.encode("signingIdentifier", signingIdentifier);
}

ApplicationCustomizationFileIdentity ApplicationCustomizationFileIdentity::decode(KeyedDecoder& decoder) {
    return {decoder.decode<std::string>("volumeUUID"), decoder.decode<std::int64_t>("documentIdentifier")};
}

void ApplicationCustomizationFileIdentity::encode(KeyedEncoder& encoder) const {
    encoder.encode("volumeUUID", volumeUUID);
    encoder.encode("documentIdentifier", documentIdentifier);
}

ApplicationCustomizationMigrationSource ApplicationCustomizationMigrationSource::decode(KeyedDecoder& decoder) {
    // The order here must follow the member order of the struct. The identifier is decoded by its
    // own decode, so its checks apply to the nested record as well, and a failure there fails the
    // whole source.
    return {decoder.decode<ApplicationCustomizationIdentifier>("identifier"), decoder.decode<std::string>("path"),
            decoder.decodeIfPresent<std::string>("bookmarkResolvedDestinationPath"),
            decoder.decodeIfPresent<ApplicationCustomizationFileIdentity>("fileIdentity"),
            decoder.decodeIfPresent<ApplicationCustomizationSigningIdentity>("signingIdentity")};
}

void ApplicationCustomizationMigrationSource::encode(KeyedEncoder& encoder) const {
    encoder.encode("identifier", identifier);
    encoder.encode("path", path);
    encoder.encodeIfPresent("bookmarkResolvedDestinationPath", bookmarkResolvedDestinationPath);
    encoder.encodeIfPresent("fileIdentity", fileIdentity);
    encoder.encodeIfPresent("signingIdentity", signingIdentity);
}

// Takes the item's resolved identifier and stops if there is none. Secondary identities remembered
// on the item win; one that is missing is rebuilt from the identifier when the kind carries the
// same data. A document identifier thus supplies the file identity and a signed-code identifier
// the signing identity, while a bundle or path identifier supplies neither.
std::optional<ApplicationCustomizationMigrationSource>
ApplicationCustomizationMigrationSource::makeFromItem(const PaletteItem& item,
                                                      std::optional<std::string> bookmarkResolvedDestinationPath,
                                                      const SymbolicLinkReads& reads) {
    std::optional<ApplicationCustomizationIdentifier> identifier =
        item.resolvedApplicationCustomizationIdentifier(reads);
    if (!identifier) {
        return std::nullopt;
    }
    std::optional<ApplicationCustomizationFileIdentity> fileIdentity = item.applicationCustomizationFileIdentity;
    if (!fileIdentity && identifier->kind() == ApplicationCustomizationIdentifier::Kind::document) {
        fileIdentity = ApplicationCustomizationFileIdentity{identifier->value(), identifier->documentIdentifier()};
    }
    std::optional<ApplicationCustomizationSigningIdentity> signingIdentity =
        item.applicationCustomizationSigningIdentity;
    if (!signingIdentity && identifier->kind() == ApplicationCustomizationIdentifier::Kind::signedCode) {
        signingIdentity = ApplicationCustomizationSigningIdentity{identifier->teamIdentifier(), identifier->value()};
    }
    // The identifier is moved from only here, after both fallbacks above have read its kind and
    // payload.
    return ApplicationCustomizationMigrationSource{*std::move(identifier), item.path,
                                                   std::move(bookmarkResolvedDestinationPath), std::move(fileIdentity),
                                                   std::move(signingIdentity)};
}

// Each weaker kind needs one more stronger inspection to have proven absence; an indeterminate
// result is not enough. A file path counts as conclusive only when bundle, signing and file
// identities are all absent, so a single failed read among them makes it inconclusive.
bool ApplicationCustomizationIdentityEvidence::isConclusive() const {
    if (!identifier) {
        return false;
    }
    switch (identifier->kind()) {
    case ApplicationCustomizationIdentifier::Kind::bundleIdentifier:
        return bundleIdentifierInspection.isIdentified();
    case ApplicationCustomizationIdentifier::Kind::signedCode:
        return bundleIdentifierInspection.isAbsent();
    case ApplicationCustomizationIdentifier::Kind::document:
        return bundleIdentifierInspection.isAbsent() && signingIdentityInspection.isAbsent();
    case ApplicationCustomizationIdentifier::Kind::filePath:
        return bundleIdentifierInspection.isAbsent() && signingIdentityInspection.isAbsent() &&
               fileIdentityInspection.isAbsent();
    }
    return false;
}

std::optional<ApplicationCustomizationIdentifier> ApplicationCustomizationIdentityEvidence::reconciledIdentifier(
    const std::optional<ApplicationCustomizationIdentifier>& previous) const {
    if (!identifier) {
        return previous;
    }
    // Conclusive evidence replaces the previous identifier even when it is weaker: a signed-code
    // result with the bundle identifier proven absent displaces an older bundle identifier.
    if (isConclusive() || !previous) {
        return identifier;
    }
    // Kinds run from strongest to weakest, so a smaller kind is a stronger identity.
    return previous->kind() < identifier->kind() ? previous : identifier;
}

} // namespace zelmar

// Covers the same four fields that equality compares, so equal identifiers hash alike. Starting
// from the kind helps separate a bundle identifier from a path with the same text. A field added
// to the class should be mixed in here too.
std::size_t std::hash<zelmar::ApplicationCustomizationIdentifier>::operator()(
    const zelmar::ApplicationCustomizationIdentifier& identifier) const noexcept {
    std::size_t seed = static_cast<std::size_t>(identifier.kind());
    seed = zelmar::combinedHash(seed, std::hash<std::string>{}(identifier.value()));
    seed = zelmar::combinedHash(seed, std::hash<std::string>{}(identifier.teamIdentifier()));
    return zelmar::combinedHash(seed, std::hash<std::int64_t>{}(identifier.documentIdentifier()));
}

std::size_t std::hash<zelmar::ApplicationCustomizationSigningIdentity>::operator()(
    const zelmar::ApplicationCustomizationSigningIdentity& identity) const noexcept {
    return zelmar::combinedHash(std::hash<std::string>{}(identity.teamIdentifier),
                                std::hash<std::string>{}(identity.signingIdentifier));
}

// Both parts count, because document numbers are paired with a volume and the same number may
// occur on two volumes.
std::size_t std::hash<zelmar::ApplicationCustomizationFileIdentity>::operator()(
    const zelmar::ApplicationCustomizationFileIdentity& identity) const noexcept {
    return zelmar::combinedHash(std::hash<std::string>{}(identity.volumeUUID),
                                std::hash<std::int64_t>{}(identity.documentIdentifier));
}
