#pragma once

// Rendering Icon Composer documents through the exporter (`ictool`), one run after another.
//
// - `renderIconComposerDocument` exports the 18 coloured variants of a ".icon" package into a
//   hidden ".render-<UUID>" sibling of the destination, checks and post-processes each PNG, makes
//   the two graphite variants from the blue ones, writes "manifest.txt", and only then puts the
//   new set in place of the old one. The old set is moved aside first and put back when the new
//   one cannot be moved in, so a failure never leaves the destination without a set it had.
// - `runIconComposerCompatibilityExport` exports a small built-in document once per appearance
//   in a "Zelmar-IconComposer-Compatibility-<UUID>" folder of the temporary directory, to prove
//   that an installed exporter still does what rendering needs; the folder is always removed.
// Both check for cancellation between steps (a cancelled call throws CancellationError after its
// clean-up), log every failure once on the storage logger, remove their work folder on failure,
// and give the error that ended them. The run operation is the process runner (30-second time-out).

#include "items/customization/icons/composer/icon_composer_process_runner.h"
#include "items/customization/icons/composer/icon_composer_rendering_images.h"
#include "model/customization/icon_composer_variant.h"

#include "foundation/async/task.h"
#include "foundation/error.h"
#include "foundation/expected.h"
#include "foundation/url.h"

#include <functional>
#include <string>
#include <vector>

namespace zelmar {

using IconComposerRun =
    std::function<Task<Expected<IconComposerProcessResult, Error>>(Url executable, std::vector<std::string> arguments)>;

// The variants the exporter renders: all but the two graphite ones, in their fixed order.
const std::vector<IconComposerVariant>& iconComposerRenderedVariants();

// The exporter's command line for one variant: the document, the export options for a 1024-pixel
// macOS image at `outputFile`, and the variant's rendition arguments.
std::vector<std::string> iconComposerExportArguments(const std::string& document, const std::string& outputFile,
                                                     const IconComposerVariant& variant);

inline constexpr std::string_view kIconComposerCompatibilityDocument =
    R"({"fill":{"solid":"srgb:0.5,0.5,0.5,1"},"groups":[],"supported-platforms":{"squares":"shared"}})";

Task<Expected<void, Error>> renderIconComposerDocument(IconComposerImageFiles files, Url document, Url destination,
                                                       Url executable, IconComposerRun run);

Task<Expected<void, Error>> runIconComposerCompatibilityExport(IconComposerImageFiles files, Url temporaryDirectory,
                                                               Url executable, IconComposerRun run);

} // namespace zelmar
