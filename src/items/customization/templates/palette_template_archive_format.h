#pragma once

// The palette template file format: a ZIP archive (palette_template_zip.h) holding
// "manifest.json" and the icon files under "icons/<lower-case id>/".
//
// - Custom icon assets are stored as "icon.png", "icon.icns" or, for Icon Composer packages, the
//   package files below "icon.icon/" with the 20 renderings below "rendered/"; the manifest's
//   "iconAssets" records name them. The writer always writes "iconAssets", even when empty.
// - Cached artwork of Shortcut and volume items leaves the manifest for a file of its own; the
//   item keeps an "iconAssetID". Identical artwork is stored once; artwork that is no readable
//   image is logged and left out, and never fails the write.
// - The reader accepts version 1 only, refuses every asset nothing uses or that is used both as
//   a custom icon and as cached artwork, every record that does not name its files exactly, and
//   ends with PaletteTemplateArchive::validate, so what it returns is always valid.
//
// Failures are PaletteTemplateDocumentError values (as zelmar::Error), or the container's, the
// JSON and coding layers' and the cancellation, passed on. Synchronous; everything happens in
// memory.

#include "foundation/bytes.h"
#include "foundation/error.h"
#include "foundation/expected.h"
#include "items/customization/templates/palette_template_archive.h"
#include "platform/system/image_codec.h"

#include <cstddef>
#include <memory>
#include <span>
#include <string>

namespace zelmar::PaletteTemplateZIP {

Expected<Bytes, Error> encode(const PaletteTemplateArchive& archive, const platform::ImageCodec& codec);
// Reads through ArchiveDecoding, ending with the cancellation when the calling task is cancelled
// between two steps.
Expected<PaletteTemplateArchive, Error> decode(std::span<const std::uint8_t> data, const platform::ImageCodec& codec);

// Reading a template file in bounded steps: the container, the manifest's header and asset
// records, the templates kTemplatesPerStep at a time, then the icon assets with the validation.
// A document of thousands of templates can so be read a step per turn of a queue, and a reader
// that is stopped between two steps (its window closed, the program quitting) does nothing more.
// One thread at a time.
class ArchiveDecoding {
public:
    static constexpr std::size_t kTemplatesPerStep = 100;

    // `data` and `codec` outlive the decoding.
    ArchiveDecoding(std::span<const std::uint8_t> data, const platform::ImageCodec& codec);
    ~ArchiveDecoding();
    ArchiveDecoding(const ArchiveDecoding&) = delete;
    ArchiveDecoding& operator=(const ArchiveDecoding&) = delete;

    // Runs the next step; false once the outcome is known.
    bool step();
    // The outcome, once `step` has returned false; the cancellation before that.
    Expected<PaletteTemplateArchive, Error> takeResult();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// "icns", "tiff" or "png" for bytes whose first image decodes; invalidArchive for anything else.
Expected<std::string, Error> imageFormat(std::span<const std::uint8_t> bytes, const platform::ImageCodec& codec);

} // namespace zelmar::PaletteTemplateZIP
