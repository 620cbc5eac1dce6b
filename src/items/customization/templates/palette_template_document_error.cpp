/*
 * Turns each failure kind into the sentence a user reads and carries it through generic code as an
 * Error and back. toError and fromError are a pair: the domain, the numeric code and the version
 * text that one writes are what the other checks, so they have to change together.
 */
#include "items/customization/templates/palette_template_document_error.h"

#include <charconv>
#include <fmt/format.h>

namespace zelmar {

namespace {

constexpr std::string_view kVersionKey = "version";

} // namespace

// version_ is 0 for the other kinds, so the kind is tested first to keep that filler from passing
// as a version.
std::optional<std::int64_t> PaletteTemplateDocumentError::version() const {
    if (kind_ != Kind::unsupportedVersion) {
        return std::nullopt;
    }
    return version_;
}

std::string PaletteTemplateDocumentError::description() const {
    switch (kind_) {
    case Kind::unsupportedVersion:
        return fmt::format("Palette file version {} is not supported by this version of Zelmar Vek.", version_);
    case Kind::emptyTemplates:
        return "This file does not contain any palette templates.";
    case Kind::emptyName:
        return "A palette template in this file has an empty name.";
    case Kind::invalidFileType:
        return "Choose a .zelmarvekpalettes file.";
    case Kind::invalidCustomizations:
        return "This palette file contains incomplete or invalid item customizations or icons.";
    case Kind::invalidArchive:
        return "This palette file contains an invalid ZIP archive, manifest, or icon reference.";
    case Kind::archiveTooLarge:
        return "This palette file exceeds the supported archive size or file count.";
    case Kind::invalidRenderings:
        return "An Icon Composer icon does not have a complete set of rendered images. Render the icon with Icon "
               "Composer installed before exporting it.";
    }
    return {};
}

// The code is the enumerator's position, for instance 5 for invalidArchive, so reordering Kind
// changes the codes.
Error PaletteTemplateDocumentError::toError() const {
    Error error{std::string(kDomain), static_cast<std::int64_t>(kind_), description(), {}, {}, {}, {}};
    if (kind_ == Kind::unsupportedVersion) {
        error.userInfo.emplace(kVersionKey, std::to_string(version_));
    }
    return error;
}

std::optional<PaletteTemplateDocumentError> PaletteTemplateDocumentError::fromError(const Error& error) {
    // invalidRenderings serves as the upper bound because it is the last enumerator; a kind added
    // after it is not recognised until this bound moves.
    if (error.domain != kDomain || error.code < 0 || error.code > static_cast<std::int64_t>(Kind::invalidRenderings)) {
        return std::nullopt;
    }
    const auto kind = static_cast<Kind>(error.code);
    if (kind != Kind::unsupportedVersion) {
        return PaletteTemplateDocumentError(kind);
    }
    const auto found = error.userInfo.find(std::string(kVersionKey));
    if (found == error.userInfo.end()) {
        return std::nullopt;
    }
    std::int64_t version = 0;
    const auto& text = found->second;
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), version);
    // from_chars stops quietly at the first character that is no digit: "2x" yields 2 without a
    // failure, and only the end check refuses it.
    if (failure != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return unsupportedVersion(version);
}

} // namespace zelmar
