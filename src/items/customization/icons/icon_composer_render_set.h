#pragma once

// IconComposerRenderSet: the complete set of the 20 rendered 1024 by 1024 PNG images of an Icon
// Composer icon with its metadata, held in memory and stored as a folder of files.
//
// A set is only ever accepted whole: `validate` checks the metadata, then that the file names are
// exactly the 20 rendering file names of IconComposerVariant::allVariants(), then each image, and
// fails with PaletteTemplateDocumentError::invalidRenderings (as a zelmar::Error) at the first rule
// broken. `read` validates what it read; `write` validates before it creates anything.
//
// Folder forms:
// - metadata form (written here): the 20 PNG files and "metadata.json", written last, so a folder
//   whose writing was interrupted fails to read;
// - manifest form (the Icon Composer renderer's output): the 20 PNG files and "manifest.txt"
//   holding exactly `manifestMarker()`; it implies rendering version 3 and 1024 pixels a side, and
//   the reader's caller supplies the operating-system major version.
// File-system and JSON decoding failures are passed on as they come; nothing is logged here.

#include "foundation/bytes.h"
#include "foundation/coding/keyed_decoder.h"
#include "foundation/coding/keyed_encoder.h"
#include "foundation/error.h"
#include "foundation/expected.h"
#include "platform/files/file_system.h"
#include "platform/system/image_codec.h"

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>

namespace zelmar {

struct IconComposerRenderSet {
    static constexpr std::int64_t kCurrentRenderingVersion = 3;
    static constexpr std::int64_t kPixelSize = 1024;
    static constexpr std::string_view kMetadataFileName = "metadata.json";
    static constexpr std::string_view kManifestFileName = "manifest.txt";

    struct Metadata {
        std::int64_t macOSMajorVersion = 0;
        std::int64_t renderingVersion = kCurrentRenderingVersion;
        std::int64_t pixelWidth = kPixelSize;
        std::int64_t pixelHeight = kPixelSize;

        bool operator==(const Metadata&) const = default;

        // "renderingVersion" is optional and reads as the current version when absent.
        static Metadata decode(KeyedDecoder& decoder);
        void encode(KeyedEncoder& encoder) const;
    };

    Metadata metadata;
    // Rendering file name → PNG bytes.
    std::map<std::string, Bytes> files;

    bool operator==(const IconComposerRenderSet&) const = default;

    // "Zelmar Icon Composer PNG set 3" and a line feed; built once, on first use.
    static const Bytes& manifestMarker();

    // Reads the metadata form, or the manifest form with `macOSMajorVersion` when one is given.
    static Expected<IconComposerRenderSet, Error> read(const std::string& folder,
                                                       std::optional<std::int64_t> macOSMajorVersion,
                                                       const platform::FileSystem& fileSystem,
                                                       const platform::ImageCodec& codec);

    // Stores a valid set in a new folder (parents made as needed) in the metadata form, never
    // overwriting a file there. The first failure stops the writing; files written before it stay.
    Expected<void, Error> write(const std::string& folder, platform::FileSystem& fileSystem,
                                const platform::ImageCodec& codec) const;

    Expected<void, Error> validate(const platform::ImageCodec& codec) const;

    // Whether the bytes are a PNG of 1024 by 1024 pixels that decodes. Never fails.
    static bool isValidRendering(std::span<const std::uint8_t> bytes, const platform::ImageCodec& codec);
};

} // namespace zelmar
