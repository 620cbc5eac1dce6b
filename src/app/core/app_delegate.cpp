#include "app/core/app_delegate.h"

#include "store/defaults/user_defaults_backend.h"

#include "foundation/async/cancellation.h"
#include "foundation/async/clocks/sleep.h"
#include "foundation/logging/loggers.h"

#include <algorithm>
#include <cctype>

namespace zelmar::app {

namespace {

constexpr std::string_view kTemplateExtension = "zelmarvekpalettes";
constexpr Duration kShowEditorsDelay = std::chrono::seconds(1);

std::string lowercased(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char character) { return static_cast<char>(std::tolower(character)); });
    return text;
}

} // namespace

AppDelegate::AppDelegate(const platform::Host& host, MainExecutor& mainExecutor, Clock& clock,
                         std::shared_ptr<AppQueues> queues, ImportWindowOpener openImportWindow,
                         platform::qt::QtWindowStack* windows)
    : host_(host), mainExecutor_(mainExecutor), clock_(clock), queues_(std::move(queues)),
      openImportWindow_(std::move(openImportWindow)), windows_(windows) {
    userDefaults_ = std::make_shared<UserDefaultsBackend>(
        host_.preferences->domain(host_.systemInfo->mainBundle().identifierOrDevelopment()));
    AppController::Inputs inputs;
    inputs.host = &host_;
    inputs.mainExecutor = &mainExecutor_;
    inputs.clock = &clock_;
    inputs.queues = queues_;
    inputs.windows = windows_;
    inputs.backend = std::make_shared<TransientDefaultsBackend>();
    inputs.dockSettingsBackend = userDefaults_;
    controller_.set(AppController::create(std::move(inputs)));
}

AppDelegate::~AppDelegate() {
    if (showEditorsTask_) {
        showEditorsTask_->cancel();
    }
}

void AppDelegate::didFinishLaunching() {
    if (host_.systemInfo->isTestHost()) {
        return;
    }
    controller()->dockSettings().recoverLeftovers();
    const platform::BundleInfo bundle = host_.systemInfo->mainBundle();
    Loggers::app.notice("Starting %{public}s %{public}s (%{public}s)", bundle.displayName, bundle.shortVersion,
                        bundle.build);
    controller()->components().updater->start();
    buildController();
}

void AppDelegate::buildController() {
    if (isTerminating_.get()) {
        return;
    }
    AppController::Inputs inputs;
    inputs.host = &host_;
    inputs.mainExecutor = &mainExecutor_;
    inputs.clock = &clock_;
    inputs.queues = queues_;
    inputs.windows = windows_;
    inputs.backend = userDefaults_;
    inputs.dockSettingsBackend = userDefaults_;
    inputs.previousController = controller();
    controller_.set(AppController::create(std::move(inputs)));
    installed_ = true;
    startController();
}

void AppDelegate::startController() {
    if (isTerminating_.get() || started_) {
        return;
    }
    started_ = true;
    controller()->start();
    openPendingPaletteTemplateImports();
    if (host_.systemInfo->environment("ZELMAR_SHOW_EDITORS") == "1") {
        showEditorsTask_ = spawn(mainExecutor_, showEditorsLater(controller(), &clock_));
    }
}

Task<void> AppDelegate::showEditorsLater(std::weak_ptr<AppController> weak, Clock* clock) {
    try {
        co_await sleepFor(*clock, kShowEditorsDelay);
    } catch (const CancellationError&) {
        // The editors are shown all the same.
    }
    if (const std::shared_ptr<AppController> controller = weak.lock()) {
        controller->components().editorWindows->showEditors(stand_in::EditorPresentation::allDisplays, true);
    }
}

void AppDelegate::openURLs(const std::vector<Url>& urls) {
    for (const Url& url : urls) {
        if (url.isFileURL() && lowercased(url.pathExtension()) == kTemplateExtension) {
            pendingPaletteTemplateURLs_.push_back(url);
        } else {
            Loggers::app.error("%{public}s received an unsupported URL with scheme %{public}s",
                               std::string_view("Zelmar Vek"), url.scheme());
        }
    }
    openPendingPaletteTemplateImports();
}

void AppDelegate::openPendingPaletteTemplateImports() {
    if (pendingPaletteTemplateURLs_.empty() || !installed_) {
        return;
    }
    const std::vector<Url> queue = std::exchange(pendingPaletteTemplateURLs_, {});
    for (const Url& url : queue) {
        const Uuid key = Uuid::random();
        paletteTemplateImportWindows_.emplace(key, url);
        if (openImportWindow_) {
            openImportWindow_(url, *controller()->components().itemCustomizationController,
                              [weak = std::weak_ptr<bool>(alive_), this, key] {
                                  if (!weak.expired()) {
                                      paletteTemplateImportWindows_.erase(key);
                                  }
                              });
        }
        if (host_.application) {
            host_.application->activate(true);
        }
    }
}

void AppDelegate::didBecomeActive() {
    if (installed_) {
        controller()->handleOwnActivation();
    }
}

platform::TerminateReply AppDelegate::shouldTerminate() {
    if (host_.systemInfo->isTestHost()) {
        return platform::TerminateReply::now;
    }
    isTerminating_.set(true);
    const bool now = controller()->prepareForTermination(
        [weak = std::weak_ptr<bool>(alive_), application = std::weak_ptr<platform::Application>(host_.application)] {
            if (const std::shared_ptr<platform::Application> alive = application.lock(); alive && !weak.expired()) {
                alive->replyToShouldTerminate(true);
            }
        });
    return now ? platform::TerminateReply::now : platform::TerminateReply::later;
}

void AppDelegate::willTerminate() {
    isTerminating_.set(true);
    if (!host_.systemInfo->isTestHost()) {
        controller()->finishTermination();
    }
}

void AppDelegate::presentPermissionSettings() {
    selectedSettingsTab_.set(SettingsTab::general);
    settingsPresentationRequest_.setAlwaysNotify(settingsPresentationRequest_.get() + 1);
}

} // namespace zelmar::app
