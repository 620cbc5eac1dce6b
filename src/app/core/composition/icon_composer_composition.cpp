/*
 * Connects custom icons to the Icon Composer command-line tool and to the system appearance. The
 * support object finds candidate executables and checks them with a trial export, and the render
 * function runs the executable it is given on a document; both go through one run function with
 * the default timeout. The appearance is wrapped separately as a source that others can observe,
 * and template export reaches the icons through a weak pointer. Process, file system and image
 * services are partly held as plain pointers, so the host's services must outlive what is built
 * here.
 */
#include "app/core/composition/icon_composer_composition.h"

#include "items/customization/icons/composer/icon_composer_document_rendering.h"

#include "foundation/observation/observation_handle.h"

#include <unistd.h>

namespace zelmar::app {

namespace {

constexpr std::string_view kIconComposerIdentifier = "com.apple.IconComposer";
constexpr std::string_view kTrustedFolderKey = "IconComposerTrustedFolder";

// Makes a new object on each call, so the custom icons and the appearance source do not share one
// and stopping one's observation leaves the other's alone.
std::shared_ptr<IconComposerSystemAppearance> makeAppearance(const platform::Host& host, MainExecutor& main) {
    return IconComposerSystemAppearance::create(host.systemAppearance,
                                                host.preferences->domain(platform::PreferenceDomains::global), main);
}

std::string trustedFolder(const platform::Host& host) {
    const std::shared_ptr<platform::PreferenceDomain> defaults =
        host.preferences->domain(host.systemInfo->mainBundle().identifierOrDevelopment());
    // Only a string that starts with a slash is taken: "/Tools" is used, while "Tools", a number
    // or no value falls through to the mapped /Applications.
    if (const std::optional<PlistValue> value = defaults->copyValue(kTrustedFolderKey)) {
        if (const std::string* text = value->asString(); text != nullptr && text->starts_with('/')) {
            return *text;
        }
    }
    return host.systemInfo->systemPath("/Applications").string();
}

std::vector<Url> fixedCandidates(const platform::SystemInfo& system) {
    std::vector<Url> candidates;
    for (const std::string_view path :
         {"/Applications/Icon Composer.app/Contents/Executables/ictool",
          "/Applications/Xcode.app/Contents/Applications/Icon Composer.app/Contents/Executables/ictool",
          "/Applications/Xcode-beta.app/Contents/Applications/Icon Composer.app/Contents/Executables/ictool"}) {
        // An empty mapping means that the path has no counterpart on this system and is left out.
        // Whether a file exists there is not checked here.
        if (const std::filesystem::path mapped = system.systemPath(path); !mapped.empty()) {
            candidates.push_back(Url::fileURL(mapped.string()));
        }
    }
    return candidates;
}

// Watches the appearance while the handle lives.
class AppearanceObservation final : public detail::Observation {
public:
    explicit AppearanceObservation(std::shared_ptr<IconComposerSystemAppearance> appearance)
        : appearance_(std::move(appearance)) {}
    // Dropping the handle is what ends the watching. The shared pointer keeps the appearance alive
    // until then, even if the source that made the handle is gone.
    ~AppearanceObservation() override { appearance_->stopObserving(); }
    bool isActive() const override { return true; }

private:
    std::shared_ptr<IconComposerSystemAppearance> appearance_;
};

} // namespace

std::shared_ptr<IconComposerCustomIcons> composeIconComposerCustomIcons(const platform::Host& host, MainExecutor& main,
                                                                        Clock& clock, Executor& background,
                                                                        CustomIconAssetStore& store) {
    const IconComposerProcessEnvironment processes{host.childProcesses.get(), &main, &clock};
    // Copied into the support, its check and the renderer, so a launch from any of them has the
    // same time limit.
    const IconComposerRun run = [processes](Url executable, std::vector<std::string> arguments) {
        return runWithDefaultTimeout(processes, std::move(executable), std::move(arguments));
    };
    const IconComposerImageFiles files{host.fileSystem.get(), host.imageCodec.get()};
    const Url temporary =
        Url::fileURL(host.systemInfo->systemPath("/private/tmp").string(), DirectoryHint::isDirectory);

    IconComposerSupport::Environment support;
    support.main = &main;
    support.background = &background;
    support.fileSystem = host.fileSystem;
    support.fileEvents = host.fileEvents;
    // Looked up at each call and not stored, so an application registered after composition can be
    // found by a later search. With none registered, the fixed paths are still offered.
    support.findCandidates = [workspace = host.workspace, system = host.systemInfo] {
        std::vector<Url> applications;
        if (const std::optional<Url> application = workspace->urlForApplication(kIconComposerIdentifier)) {
            applications.push_back(*application);
        }
        return IconComposerSupport::candidateExecutables(applications, fixedCandidates(*system));
    };
    support.run = run;
    support.verify = [files, temporary, run](Url executable) {
        return runIconComposerCompatibilityExport(files, temporary, std::move(executable), run);
    };
    // Read once here; a later change of the preference is not seen by this support object.
    support.trustedFolder = trustedFolder(host);
    support.userID = ::getuid();

    IconComposerCustomIcons::Environment environment;
    environment.main = &main;
    environment.store = &store;
    environment.support = IconComposerSupport::create(std::move(support));
    environment.appearance = makeAppearance(host, main);
    environment.majorVersion = host.systemInfo->osVersion().major;
    // Holds its own copies of files and run, so it does not depend on the support record moved
    // away above.
    environment.render = [files, run](Url document, Url destination, Url executable) {
        return renderIconComposerDocument(files, std::move(document), std::move(destination), std::move(executable),
                                          run);
    };
    environment.fileSystem = host.fileSystem;
    return IconComposerCustomIcons::create(std::move(environment));
}

IconAppearanceSource iconComposerAppearanceSource(const platform::Host& host, MainExecutor& main) {
    std::shared_ptr<IconComposerSystemAppearance> appearance = makeAppearance(host, main);
    IconAppearanceSource source;
    source.currentVariant = [appearance] { return appearance->currentVariant(); };
    source.observe = [appearance](std::function<void()> onChange) {
        appearance->startObserving(std::move(onChange));
        // Made after watching has begun, so the handle's end has something to stop. The caller
        // must keep it, since dropping it at once would end the watching at once.
        return ObservationHandle(std::make_unique<AppearanceObservation>(appearance));
    };
    return source;
}

namespace {

// A coroutine, so that it has the same task type as the real preparation and both can stand in one
// conditional expression. It ends with the cancelled error, not with success, so an export cannot
// take absent icons for prepared ones.
Task<Expected<void, Error>> noRenderingsForExport(std::set<CustomIconAssetReference>) {
    co_return unexpected(Error::cancelled());
}

} // namespace

PaletteTemplateTransferServices paletteTemplateTransferServices(const platform::Host& host,
                                                                std::weak_ptr<IconComposerCustomIcons> icons) {
    PaletteTemplateTransferServices services;
    services.prepareForTemplateExport = [icons = std::move(icons)](std::set<CustomIconAssetReference> references) {
        // Locked at the time of the export: the services do not keep the icons alive and may
        // outlast them.
        const std::shared_ptr<IconComposerCustomIcons> custom = icons.lock();
        return custom ? custom->prepareForTemplateExport(std::move(references))
                      : noRenderingsForExport(std::move(references));
    };
    // Holds the system information by shared pointer and asks for the version when called.
    services.operatingSystemMajorVersion = [info = host.systemInfo] { return info->osVersion().major; };
    return services;
}

} // namespace zelmar::app
