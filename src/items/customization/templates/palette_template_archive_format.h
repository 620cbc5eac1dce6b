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
// JSON and coding layers' and the cancellation, passed on. Stateless and synchronous; everything
// happens in memory.

#include "foundation/bytes.h"
#include "foundation/error.h"
#include "foundation/expected.h"
#include "items/customization/templates/palette_template_archive.h"
#include "platform/system/image_codec.h"

#include <span>
#include <string>

namespace zelmar::PaletteTemplateZIP {

Expected<Bytes, Error> encode(const PaletteTemplateArchive& archive, const platform::ImageCodec& codec);
Expected<PaletteTemplateArchive, Error> decode(std::span<const std::uint8_t> data, const platform::ImageCodec& codec);

// "icns", "tiff" or "png" for bytes whose first image decodes; invalidArchive for anything else.
Expected<std::string, Error> imageFormat(std::span<const std::uint8_t> bytes, const platform::ImageCodec& codec);

} // namespace zelmar::PaletteTemplateZIP
