#include "app/core/composition/release_updates.h"

#include "platform/linux/system/file_feed_updater.h"
#include "platform/system/system_info.h"

#include "foundation/base64.h"
#include "foundation/logging/loggers.h"
#include "foundation/plist/property_list.h"
#include "foundation/text/localized_strings.h"

namespace zelmar::app {

namespace {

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

    std::optional<bool> automaticChecks() const override {
        const std::optional<PlistValue> stored = defaults_->object(kAutomaticUpdateChecksKey);
        return stored ? stored->asBool() : std::nullopt;
    }
    void setAutomaticChecks(bool on) override { defaults_->set(kAutomaticUpdateChecksKey, PlistValue(on)); }

private:
    std::shared_ptr<DefaultsBackend> defaults_;
};

} // namespace

platform::UpdaterControllerFactory releaseUpdaterFactory(const platform::BundleInfo& bundle,
                                                         std::shared_ptr<platform::Alerts> alerts, Clock& clock,
                                                         Executor& executor,
                                                         std::shared_ptr<DefaultsBackend> defaults) {
    const Expected<PlistValue, Error> info = readPlistFile(bundle.bundlePath / "Contents" / "Info.plist");
    const std::optional<std::string> feed = info ? infoText(*info, kUpdateFeedURLKey) : std::nullopt;
    const std::optional<std::string> key = info ? infoText(*info, kUpdatePublicKeyKey) : std::nullopt;
    const Expected<Bytes, Base64Error> publicKey =
        key ? base64Decode(*key) : Expected<Bytes, Base64Error>(unexpected(Base64Error{}));
    if (!feed || !publicKey || publicKey->size() != 32) {
        // A build without its feed or key offers nothing rather than anything unsigned.
        return {};
    }
    using Notice = platform::linux_host::FileFeedUpdater::Notice;
    return [url = *feed, publicKey = *publicKey, alerts, build = bundle.build, shortVersion = bundle.shortVersion,
            &clock, &executor, defaults](platform::UpdaterDelegate& delegate) {
        return std::make_unique<platform::linux_host::FileFeedUpdater>(
            delegate, url, publicKey, build,
            platform::linux_host::FileFeedUpdater::CheckCycle{clock, executor, kScheduledUpdateCheckInterval},
            [alerts](const platform::linux_host::FileFeedUpdater::Presentation& shown, std::function<void()> decided) {
                if (alerts) {
                    platform::Alert alert;
                    alert.style = platform::AlertStyle::informational;
                    alert.messageText =
                        localizedString("Zelmar Vek %@ is available", {shown.item.displayVersionString});
                    alert.informativeText = localizedString(
                        "Its signed archive is at %@. Quit Zelmar Vek and replace the application with it.",
                        {shown.archive.string()});
                    (void)alerts->runModal(alert);
                }
                decided();
            },
            [alerts, shortVersion](const Notice& notice) {
                if (!alerts) {
                    return;
                }
                platform::Alert alert;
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
