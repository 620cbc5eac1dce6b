#pragma once

// PaletteTemplateDocumentError: every failure of writing, reading and checking a palette template
// file and the Icon Composer renderings it carries, each with the sentence alerts show. Values are
// compared by case and payload (only `unsupportedVersion` carries one, the version).
//
// Through generic code it travels as a zelmar::Error of its own domain: the case's position as the
// code, the sentence as the description and, for `unsupportedVersion`, the version in the user
// info. `fromError` recognises it again; any other error answers nothing.

#include "foundation/error.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zelmar {

class PaletteTemplateDocumentError {
public:
    enum class Kind {
        unsupportedVersion,
        emptyTemplates,
        emptyName,
        invalidFileType,
        invalidCustomizations,
        invalidArchive,
        archiveTooLarge,
        invalidRenderings
    };

    static constexpr std::string_view kDomain = "ZelmarVek.PaletteTemplateDocumentError";

    static PaletteTemplateDocumentError unsupportedVersion(std::int64_t version) {
        return PaletteTemplateDocumentError(Kind::unsupportedVersion, version);
    }
    static PaletteTemplateDocumentError emptyTemplates() { return PaletteTemplateDocumentError(Kind::emptyTemplates); }
    static PaletteTemplateDocumentError emptyName() { return PaletteTemplateDocumentError(Kind::emptyName); }
    static PaletteTemplateDocumentError invalidFileType() {
        return PaletteTemplateDocumentError(Kind::invalidFileType);
    }
    static PaletteTemplateDocumentError invalidCustomizations() {
        return PaletteTemplateDocumentError(Kind::invalidCustomizations);
    }
    static PaletteTemplateDocumentError invalidArchive() { return PaletteTemplateDocumentError(Kind::invalidArchive); }
    static PaletteTemplateDocumentError archiveTooLarge() {
        return PaletteTemplateDocumentError(Kind::archiveTooLarge);
    }
    static PaletteTemplateDocumentError invalidRenderings() {
        return PaletteTemplateDocumentError(Kind::invalidRenderings);
    }

    Kind kind() const { return kind_; }
    // The version of `unsupportedVersion`; nothing for the other cases.
    std::optional<std::int64_t> version() const;

    // The sentence the user sees.
    std::string description() const;

    Error toError() const;
    static std::optional<PaletteTemplateDocumentError> fromError(const Error& error);

    bool operator==(const PaletteTemplateDocumentError&) const = default;

private:
    explicit PaletteTemplateDocumentError(Kind kind, std::int64_t version = 0) : kind_(kind), version_(version) {}

    Kind kind_;
    std::int64_t version_;
};

} // namespace zelmar
