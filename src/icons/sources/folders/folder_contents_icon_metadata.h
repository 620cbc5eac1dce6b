#pragma once

// What a folder-contents row knows of its entry's look, shared by the loaders of those rows and
// the native icon loaders they fall back to.
//
// - FolderContentsAppearanceHints: what the folder listing already knew of an entry's look (its
//   Finder label number, whether it may carry extended attributes) and when; equality ignores when.
// - FolderContentsFolderAppearance: a folder entry's look once read: label number (0 for none),
//   custom-icon flag, Finder symbol and emoji.
// - FolderContentsIconMetadata: a folder whose look is still to be read (with the hints), a folder
//   whose look is known, or an entry with nothing to decorate.

#include "foundation/async/clocks/clock.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace zelmar {

struct FolderContentsAppearanceHints {
    std::optional<std::int64_t> labelNumber;
    std::optional<bool> mayHaveExtendedAttributes;
    std::optional<Instant> capturedAt;

    bool operator==(const FolderContentsAppearanceHints& other) const {
        return labelNumber == other.labelNumber && mayHaveExtendedAttributes == other.mayHaveExtendedAttributes;
    }
};

struct FolderContentsFolderAppearance {
    std::int64_t labelNumber = 0;
    bool hasCustomIcon = false;
    std::optional<std::string> symbolName;
    std::optional<std::string> emoji;
    bool operator==(const FolderContentsFolderAppearance&) const = default;
};

struct FolderContentsIconMetadata {
    struct Folder {
        FolderContentsAppearanceHints hints;
        bool operator==(const Folder&) const = default;
    };
    struct Prepared {
        FolderContentsFolderAppearance appearance;
        bool operator==(const Prepared&) const = default;
    };
    struct Ordinary {
        bool operator==(const Ordinary&) const = default;
    };

    std::variant<Folder, Prepared, Ordinary> value;

    static FolderContentsIconMetadata folder(FolderContentsAppearanceHints hints) { return {Folder{hints}}; }
    static FolderContentsIconMetadata prepared(FolderContentsFolderAppearance appearance) {
        return {Prepared{std::move(appearance)}};
    }
    static FolderContentsIconMetadata ordinary() { return {Ordinary{}}; }

    bool isOrdinary() const { return std::holds_alternative<Ordinary>(value); }
    const FolderContentsAppearanceHints* hints() const {
        const Folder* folder = std::get_if<Folder>(&value);
        return folder ? &folder->hints : nullptr;
    }
    const FolderContentsFolderAppearance* appearance() const {
        const Prepared* prepared = std::get_if<Prepared>(&value);
        return prepared ? &prepared->appearance : nullptr;
    }
    bool operator==(const FolderContentsIconMetadata&) const = default;
};

} // namespace zelmar
