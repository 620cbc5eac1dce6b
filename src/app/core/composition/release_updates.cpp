/*
 * Turns a bundle's Info.plist into a factory for the file-feed updater, or into an empty factory
 * when the feed or the key is unusable. The plist is read once, when the factory is made; a later
 * call of the factory builds an updater from the captured values. Two adapters serve that updater:
 * one keeps the automatic-check setting in the defaults backend, the other reads archives through
 * the template ZIP reader under its own archive limit. The closures passed along turn offers and
 * notices into alerts and reports into log lines.
 */
#include "app/core/composition/release_updates.h"

#include "platform/linux/system/file_feed_updater.h"
#include "platform/system/system_info.h"

#include "items/customization/templates/palette_template_document_error.h"
#include "items/customization/templates/palette_template_zip.h"

#include "model/placement/normalized_name.h"

#include "foundation/base64.h"
#include "foundation/logging/loggers.h"
#include "foundation/plist/property_list.h"
#include "foundation/text/localized_strings.h"
#include "foundation/text/name_characters.h"

#include <fmt/format.h>

namespace zelmar::app {

namespace {

// Gives nullopt alike for a plist that is no dictionary, a missing key, a value that is not a
// string and an empty string, so callers need only one test for "not configured".
std::optional<std::string> infoText(const PlistValue& info, std::string_view key) {
    const PlistDictionary* dictionary = info.asDictionary();
    const PlistValue* value = dictionary ? dictionary->find(key) : nullptr;
    const std::string* text = value ? value->asString() : nullptr;
    return text && !text->empty() ? std::optional(*text) : std::nullopt;
}

// The framework's automatic-check setting in the program's user defaults.
class DefaultsUpdaterSettings final : public platform::linux_host::FileFeedUpdater::SettingStore {
public:
    explicit DefaultsUpdaterSettings(std::shared_ptr<DefaultsBackend> defaults) : defaults_(std::move(defaults)) {}

    // Nullopt means that no usable choice is stored: either the key is absent or its value is not
    // a boolean. That differs from a stored false, which is an explicit "off".
    std::optional<bool> automaticChecks() const override {
        const std::optional<PlistValue> stored = defaults_->object(kAutomaticUpdateChecksKey);
        return stored ? stored->asBool() : std::nullopt;
    }
    void setAutomaticChecks(bool on) override { defaults_->set(kAutomaticUpdateChecksKey, PlistValue(on)); }

private:
    std::shared_ptr<DefaultsBackend> defaults_;
};

// The update feed's archives read with the bounded ZIP reading of template files, held to the
// largest archive an update may be. Its refusals are put in words of an update archive: the
// reading's own name template files.
class TemplateZipArchiveEntries final : public platform::linux_host::ArchiveEntryReader {
public:
    // Lists the archive's names first and extracts only those that `wanted` accepts. The first
    // entry that fails to extract ends the whole call with its error, so a caller never gets a
    // partial map. An archive without a wanted entry gives an empty map, not an error.
    Expected<std::map<std::string, Bytes>, Error> entries(std::span<const std::uint8_t> archive,
                                                          const Wanted& wanted) const override {
        // Only the wanted entries are inflated: an update archive is a whole bundle.
        Expected<std::unique_ptr<PaletteTemplateZIP::EntryReader>, Error> reader =
            PaletteTemplateZIP::EntryReader::open(archive, limits());
        if (!reader) {
            return unexpected(inUpdateWords(reader.error()));
        }
        std::map<std::string, Bytes> found;
        for (const std::string& name : (*reader)->fileNames()) {
            if (!wanted(name)) {
                continue;
            }
            Expected<Bytes, Error> bytes = (*reader)->extract(name);
            if (!bytes) {
                return unexpected(inUpdateWords(bytes.error()));
            }
            found.emplace(name, std::move(*bytes));
        }
        return found;
    }

private:
    // Replaces only the archive size; the entry count, entry size and total size keep the ZIP
    // reader's defaults.
    static PaletteTemplateZIP::Limits limits() {
        PaletteTemplateZIP::Limits limits;
        limits.archiveBytes = platform::linux_host::kMaximumArchiveBytes;
        return limits;
    }

    // Rewrites the description alone, so the error keeps its domain and other fields for callers
    // that test them. Errors that are neither a size refusal, an invalid archive nor from the ZIP
    // domain pass through unchanged.
    static Error inUpdateWords(Error error) {
        const std::optional<PaletteTemplateDocumentError> refusal = PaletteTemplateDocumentError::fromError(error);
        const PaletteTemplateZIP::Limits bounds = limits();
        if (refusal && refusal->kind() == PaletteTemplateDocumentError::Kind::archiveTooLarge) {
            // The figures come from the same limits() that the reader was opened with, so the text
            // follows the enforced bounds. Shifting right by 20 divides by 1,048,576: 67,108,864
            // bytes are shown as 64 MiB.
            error.description = fmt::format("it holds more files, or larger ones, than an update may (at most {} "
                                            "files of at most {} MiB each, {} MiB in all)",
                                            bounds.entryCount, bounds.entryBytes >> 20, bounds.totalBytes >> 20);
        } else if ((refusal && refusal->kind() == PaletteTemplateDocumentError::Kind::invalidArchive) ||
                   error.domain == PaletteTemplateZIP::kZipErrorDomain) {
            error.description = "it is not a sound ZIP archive";
        }
        return error;
    }
};

// What the alert names of an update: the feed's texts, shown in one line of a bounded length and in
// the order their characters are in.
std::string shownVersion(const platform::AppcastItem& item) {
    // Emptiness is tested after normalizing, so a display version that normalizes to nothing also
    // falls back to the plain version string.
    const std::string shown = normalizedName(item.displayVersionString, kShownUpdateVersionLimit);
    return shown.empty() ? normalizedName(item.versionString, kShownUpdateVersionLimit) : shown;
}

} // namespace

platform::UpdaterControllerFactory releaseUpdaterFactory(const platform::BundleInfo& bundle,
                                                         std::shared_ptr<platform::Alerts> alerts, Clock& clock,
                                                         Executor& executor, Executor& work,
                                                         std::shared_ptr<DefaultsBackend> defaults) {
    // A plist that cannot be read leaves both values empty and ends in the empty factory below;
    // the read error itself is not reported.
    const Expected<PlistValue, Error> info = readPlistFile(bundle.bundlePath / "Contents" / "Info.plist");
    const std::optional<std::string> feed = info ? infoText(*info, kUpdateFeedURLKey) : std::nullopt;
    const std::optional<std::string> key = info ? infoText(*info, kUpdatePublicKeyKey) : std::nullopt;
    // A missing key is turned into a decoding error, so that the check below handles it together
    // with malformed Base64.
    const Expected<Bytes, Base64Error> publicKey =
        key ? base64Decode(*key) : Expected<Bytes, Base64Error>(unexpected(Base64Error{}));
    // A raw Ed25519 public key is exactly 32 bytes, which padded Base64 writes as 44 characters. A
    // key that decodes to another length is refused here, before an updater exists.
    if (!feed || !publicKey || publicKey->size() != 32) {
        // A build without its feed or key offers nothing rather than anything unsigned.
        return {};
    }
    using Notice = platform::linux_host::FileFeedUpdater::Notice;
    const platform::linux_host::UpdateFeedSource source{.feedURL = *feed,
                                                        .publicKey = *publicKey,
                                                        .archives = std::make_shared<TemplateZipArchiveEntries>(),
                                                        .bundleIdentifier = bundle.identifierOrDevelopment()};
    // The factory owns copies of the source, build and version strings and shares the alerts and
    // defaults, but holds the clock and both executors by reference. Those three must therefore
    // outlive the factory as well as the updaters it makes.
    return [source, alerts, build = bundle.build, shortVersion = bundle.shortVersion, &clock, &executor, &work,
            defaults](platform::UpdaterDelegate& delegate) {
        return std::make_unique<platform::linux_host::FileFeedUpdater>(
            delegate, source, work, build,
            platform::linux_host::FileFeedUpdater::CheckCycle{clock, executor, kScheduledUpdateCheckInterval},
            [alerts](const platform::linux_host::FileFeedUpdater::Presentation& shown, std::function<void()> decided) {
                // Alerts are optional: without them the offer is shown nowhere, yet `decided` is
                // still called below, so the updater gets its answer on both paths.
                if (alerts) {
                    platform::Alert alert;
                    alert.style = platform::AlertStyle::informational;
                    alert.messageText = localizedString("Zelmar Vek %@ is available", {shownVersion(shown.item)});
                    // The path is the feed's to choose in part, so it is stripped of control
                    // characters before it goes into the alert's text.
                    alert.informativeText = localizedString(
                        "Its signed archive is at %@. Quit Zelmar Vek and replace the application with it.",
                        {nameWithoutControlCharacters(shown.archive.string())});
                    (void)alerts->runModal(alert);
                }
                decided();
            },
            [alerts, shortVersion](const Notice& notice) {
                if (!alerts) {
                    return;
                }
                platform::Alert alert;
                // Every kind other than upToDate takes the warning branch, so a kind added to
                // Notice would be shown as an update error until it gets a case here.
                if (notice.kind == Notice::Kind::upToDate) {
                    alert.style = platform::AlertStyle::informational;
                    alert.messageText = localizedString("You\u2019re up to date!");
                    alert.informativeText =
                        localizedString("Zelmar Vek %@ is currently the newest version available.", {shortVersion});
                } else {
                    alert.style = platform::AlertStyle::warning;
                    alert.messageText = localizedString("Update Error!");
                    alert.informativeText =
                        localizedString("The update information could not be used. %@", {notice.reason});
                }
                (void)alerts->runModal(alert);
            },
            [](const std::string& report) { Loggers::app.error("%{public}s", report); },
            defaults ? std::make_shared<DefaultsUpdaterSettings>(defaults) : nullptr);
    };
}

} // namespace zelmar::app
