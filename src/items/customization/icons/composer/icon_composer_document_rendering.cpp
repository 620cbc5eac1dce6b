/*
 * Turns one document into a full folder of pictures and moves that folder into place by renaming.
 * `renderIconComposerDocument` works in a hidden folder beside the destination, where `renderInto`
 * exports each rendered variant, derives the graphite files, writes the manifest last and then
 * swaps the folders. `runIconComposerCompatibilityExport` sends a small built-in document through
 * the same `exportVariant` and keeps only the outcome. Both catch a cancellation, clean up, and
 * then throw it again.
 */
#include "items/customization/icons/composer/icon_composer_document_rendering.h"

#include "items/customization/icons/icon_composer_render_set.h"

#include "foundation/async/cancellation.h"
#include "foundation/logging/loggers.h"
#include "foundation/uuid.h"

#include <exception>

namespace zelmar {

namespace {

// Bounds how much exporter output is read into memory: 67,108,864 bytes. An uncompressed picture
// of 1024 by 1024 pixels at four bytes each takes 4,194,304.
constexpr std::size_t kRenderingReadLimit = 64 * 1024 * 1024;

// Links are not followed, so a link whose target is gone still counts as existing. Any `stat`
// error counts as absent.
bool exists(const platform::FileSystem& fileSystem, const std::string& path) {
    return fileSystem.stat(path, platform::StatLinks::noFollow).has_value();
}

// Runs one export of `variant` into `output` and checks what it wrote.
Task<Expected<void, Error>> exportVariant(IconComposerImageFiles files, std::string document, std::string output,
                                          IconComposerVariant variant, Url executable, IconComposerRun run) {
    checkCancellation();
    Expected<IconComposerProcessResult, Error> result =
        co_await run(executable, iconComposerExportArguments(document, output, variant));
    if (!result) {
        co_return unexpected(result.error());
    }
    // Comes before the exit status, so that an exporter which ended badly during a cancellation is
    // reported as cancelled and not as a failed export.
    checkCancellation();
    if (result->exitStatus != 0) {
        co_return unexpected(
            IconComposerRenderingError::exportFailedError(variant.renderingFileName() + " exited with status " +
                                                          std::to_string(result->exitStatus) + ". " + result->output));
    }
    // Exit status 0 is not taken as proof: the file is read back and validated, and an unreadable
    // file is reported like an invalid one.
    Expected<Bytes, Error> bytes = files.fileSystem->readFile(output, kRenderingReadLimit);
    if (!bytes || !IconComposerRenderSet::isValidRendering(*bytes, *files.codec)) {
        co_return unexpected(IconComposerRenderingError::invalidOutputError(output));
    }
    // Applied only after the exporter's own output has passed the check. The graphite files are
    // copied from the result later, so they need no shadow step of their own.
    co_return applyRenderingShadow(files, output);
}

// The graphite variants are the blue ones without colour: the exporter is never asked for them.
Expected<void, Error> makeGraphiteVariants(IconComposerImageFiles files, const Url& work) {
    // The blue files must already exist, so this runs after all exports. Colour is taken out of
    // the copy, which leaves the blue file as it was.
    for (const IconComposerAppearance appearance :
         {IconComposerAppearance::tintedLight, IconComposerAppearance::tintedDark}) {
        checkCancellation();
        const std::string blue =
            work.appendingPathComponent(IconComposerVariant{appearance, IconComposerTint::blue}.renderingFileName())
                .path();
        const std::string graphite =
            work.appendingPathComponent(IconComposerVariant{appearance, IconComposerTint::graphite}.renderingFileName())
                .path();
        if (Expected<void, Error> copied = files.fileSystem->copyItem(blue, graphite); !copied) {
            return copied;
        }
        if (Expected<void, Error> grey = desaturateRendering(files, graphite); !grey) {
            return grey;
        }
    }
    return {};
}

// Puts `work` in the place of `destination`. An old set there is renamed aside first and renamed
// back when the new one cannot be moved in; it is removed only once the new set is in place.
Expected<void, Error> replaceRenderings(platform::FileSystem& fileSystem, const Url& work, const Url& destination) {
    std::optional<std::string> aside;
    if (exists(fileSystem, destination.path())) {
        // A sibling name keeps the rename inside one parent folder, and the random part avoids a
        // clash with a folder left from an earlier run.
        aside = destination.deletingLastPathComponent()
                    .appendingPathComponent(".replaced-" + Uuid::random().uuidString())
                    .path();
        if (Expected<void, Error> moved = fileSystem.renameExclusive(destination.path(), *aside); !moved) {
            return moved;
        }
    }
    if (Expected<void, Error> moved = fileSystem.renameExclusive(work.path(), destination.path()); !moved) {
        if (aside) {
            // If this fails too, the old set stays under its aside name, and the log gives both
            // paths. The caller still gets the error of the first failed move.
            if (Expected<void, Error> restored = fileSystem.renameExclusive(*aside, destination.path()); !restored) {
                Loggers::storage.error(
                    "Could not restore Icon Composer renderings %{public}s from %{public}s: %{public}@",
                    destination.path(), *aside, restored.error());
            }
        }
        return moved;
    }
    if (aside) {
        // The new set is already in place, so a leftover old folder is logged and the result
        // remains a success.
        if (Expected<void, Error> removed = fileSystem.removeItem(*aside); !removed) {
            Loggers::storage.error("Could not remove replaced Icon Composer renderings %{public}s: %{public}@", *aside,
                                   removed.error());
        }
    }
    return {};
}

Task<Expected<void, Error>> renderInto(IconComposerImageFiles files, Url document, Url work, Url destination,
                                       Url executable, IconComposerRun run) {
    // No early return in this function removes `work`; that is left to
    // `renderIconComposerDocument`.
    if (Expected<void, Error> made = files.fileSystem->makeDirectories(work.path()); !made) {
        co_return made;
    }
    // The exports run one after another, and the first failure ends the whole set, so a partial
    // set never reaches the destination.
    for (const IconComposerVariant& variant : iconComposerRenderedVariants()) {
        const std::string output = work.appendingPathComponent(variant.renderingFileName()).path();
        if (Expected<void, Error> exported =
                co_await exportVariant(files, document.path(), output, variant, executable, run);
            !exported) {
            co_return exported;
        }
    }
    if (Expected<void, Error> graphite = makeGraphiteVariants(files, work); !graphite) {
        co_return graphite;
    }
    // The last point at which a cancellation takes effect. Nothing after it suspends or checks
    // again, so the swap of folders is not broken off halfway.
    checkCancellation();
    const std::string manifest =
        work.appendingPathComponent(std::string(IconComposerRenderSet::kManifestFileName)).path();
    // Written after all pictures, so a folder that has the manifest has been through every export
    // and both graphite copies.
    if (Expected<void, Error> written =
            files.fileSystem->writeAtomically(manifest, IconComposerRenderSet::manifestMarker());
        !written) {
        co_return written;
    }
    co_return replaceRenderings(*files.fileSystem, work, destination);
}

Task<Expected<void, Error>> checkExports(IconComposerImageFiles files, Url work, Url executable, IconComposerRun run) {
    checkCancellation();
    // The document is itself a folder with `icon.json` inside. It lies in `work`, so removing that
    // one folder clears the input and the output together.
    const Url document = work.appendingPathComponent("Compatibility.icon", DirectoryHint::isDirectory);
    if (Expected<void, Error> made = files.fileSystem->makeDirectories(document.path()); !made) {
        co_return made;
    }
    const std::string_view json = kIconComposerCompatibilityDocument;
    if (Expected<void, Error> written = files.fileSystem->writeAtomically(
            document.appendingPathComponent("icon.json").path(), Bytes(json.begin(), json.end()));
        !written) {
        co_return written;
    }
    // One export per appearance is enough for the check. A tinted appearance such as `tintedLight`
    // is tried with blue only, and an untinted one carries no tint.
    for (const auto& appearance : rawValueCases<IconComposerAppearance>()) {
        const IconComposerVariant variant{appearance.value, IconComposerVariant::isTinted(appearance.value)
                                                                ? std::optional(IconComposerTint::blue)
                                                                : std::nullopt};
        const std::string output = work.appendingPathComponent(variant.renderingFileName()).path();
        if (Expected<void, Error> exported =
                co_await exportVariant(files, document.path(), output, variant, executable, run);
            !exported) {
            co_return exported;
        }
    }
    co_return Expected<void, Error>{};
}

void removeCompatibilityDirectory(platform::FileSystem& fileSystem, const Url& folder) {
    // The folder is missing when a cancellation arrived before it was made, which is no error.
    if (!exists(fileSystem, folder.path())) {
        return;
    }
    if (Expected<void, Error> removed = fileSystem.removeItem(folder.path()); !removed) {
        Loggers::storage.error("Could not remove Icon Composer compatibility directory %{public}s: %{public}@",
                               folder.path(), removed.error());
    }
}

} // namespace

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid.
const std::vector<IconComposerVariant>& iconComposerRenderedVariants() {
    static const std::vector<IconComposerVariant> variants = [] {
        std::vector<IconComposerVariant> rendered;
        for (const IconComposerVariant& variant : IconComposerVariant::allVariants()) {
            // An untinted variant has an empty optional here, which compares unequal to graphite
            // and is therefore kept.
            if (variant.tint != IconComposerTint::graphite) {
                rendered.push_back(variant);
            }
        }
        return rendered;
    }();
    return variants;
}

std::vector<std::string> iconComposerExportArguments(const std::string& document, const std::string& outputFile,
                                                     const IconComposerVariant& variant) {
    // Width and height of 1024 at scale 1 ask for a picture of 1024 by 1024 pixels. The document
    // comes first, and the arguments that depend on the variant go last.
    std::vector<std::string> arguments{document,  "--export-image", "--output-file", outputFile, "--platform", "macOS",
                                       "--width", "1024",           "--height",      "1024",     "--scale",    "1"};
    for (std::string& argument : variant.renditionArguments()) {
        arguments.push_back(std::move(argument));
    }
    return arguments;
}

Task<Expected<void, Error>> renderIconComposerDocument(IconComposerImageFiles files, Url document, Url destination,
                                                       Url executable, IconComposerRun run) {
    // Placed beside the destination so that the final step is a rename within one folder. The
    // random name keeps two runs for the same destination apart.
    const Url work = destination.deletingLastPathComponent().appendingPathComponent(
        ".render-" + Uuid::random().uuidString(), DirectoryHint::isDirectory);
    // Kept instead of being thrown on at once, so that cancellation and ordinary failure share the
    // log and clean-up below.
    std::exception_ptr cancelled;
    Expected<void, Error> outcome;
    try {
        outcome = co_await renderInto(files, document, work, destination, executable, run);
    } catch (const CancellationError& error) {
        cancelled = std::current_exception();
        outcome = unexpected(error.error());
    }
    // After a success `work` has been renamed to the destination, so there is nothing left to
    // remove.
    if (outcome) {
        co_return outcome;
    }
    Loggers::storage.error(
        "Could not render Icon Composer document %{public}s using %{public}s into %{public}s: %{public}@",
        document.path(), executable.path(), destination.path(), outcome.error());
    // The folder may be missing, for example when making it was what failed. A failed removal is
    // only logged and does not replace the original error.
    if (exists(*files.fileSystem, work.path())) {
        if (Expected<void, Error> removed = files.fileSystem->removeItem(work.path()); !removed) {
            Loggers::storage.error("Could not remove incomplete Icon Composer export %{public}s: %{public}@",
                                   work.path(), removed.error());
        }
    }
    // Thrown again rather than returned, so the caller can tell a cancellation from a failed
    // render.
    if (cancelled) {
        std::rethrow_exception(cancelled);
    }
    co_return outcome;
}

Task<Expected<void, Error>> runIconComposerCompatibilityExport(IconComposerImageFiles files, Url temporaryDirectory,
                                                               Url executable, IconComposerRun run) {
    const Url work = temporaryDirectory.appendingPathComponent(
        "Zelmar-IconComposer-Compatibility-" + Uuid::random().uuidString(), DirectoryHint::isDirectory);
    std::exception_ptr cancelled;
    Expected<void, Error> outcome;
    try {
        outcome = co_await checkExports(files, work, executable, run);
    } catch (const CancellationError& error) {
        cancelled = std::current_exception();
        outcome = unexpected(error.error());
    }
    if (!outcome) {
        Loggers::storage.error("Icon Composer compatibility export failed using %{public}s: %{public}@",
                               executable.path(), outcome.error());
    }
    // Runs after success as well as failure, because the exported pictures serve only the check.
    // It also has to come before the rethrow, or a cancelled check would leave its folder behind.
    removeCompatibilityDirectory(*files.fileSystem, work);
    if (cancelled) {
        std::rethrow_exception(cancelled);
    }
    co_return outcome;
}

} // namespace zelmar
