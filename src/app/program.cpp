#include "app/program.h"

#include "app/core/composition/palette_template_import_composition.h"
#include "app/core/identity/application_description.h"
#include "app/core/palette_views.h"
#include "app/core/shell/crash_report_setup.h"

#include "central/zelmar_model.h"
#include "editor/widgets/symbol_icon.h"
#include "model/palettes/cells/palette_presentation_item.h"
#include "palette/root_view/palette_root_view.h"
#include "palette/window/views/palette_hosting_widget.h"
#include "platform/linux/linux_file_system.h"
#include "platform/linux/linux_system_info.h"
#include "platform/linux/processes/local_crash_reporter.h"
#include "platform/linux/processes/process_memory.h"
#include "platform/qt/input/key_commands.h"
#include "platform/qt/qt_screens.h"
#include "platform/qt/windows/close_command.h"
#include "platform/qt/windows/panel.h"
#include "ui/views/disabled_reasons.h"

#include "foundation/atomic_file.h"
#include "foundation/logging/loggers.h"
#include "foundation/observation/observation_tracking.h"
#include "foundation/text/localized_strings.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QPixmapCache>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <limits>
#include <string_view>
#include <utility>
#include <variant>

namespace zelmar::app {

namespace {

// Calls back on each event of one type that reaches a window (QWindow) of the program, until it
// is destroyed.
class WindowEventWatcher final : public QObject {
public:
    WindowEventWatcher(QEvent::Type type, std::function<void()> seen) : type_(type), seen_(std::move(seen)) {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == type_ && object->isWindowType()) {
            seen_();
        }
        return false;
    }

private:
    QEvent::Type type_;
    std::function<void()> seen_;
};

// Command-Q as the platform reports the key press.
platform::InputEvent commandQ() {
    platform::InputEvent event;
    event.type = platform::EventType::keyDown;
    event.modifierFlags = platform::ModifierFlags{platform::ModifierFlags::command};
    event.characters = "q";
    event.charactersIgnoringModifiers = "q";
    return event;
}

std::optional<std::string> environmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

} // namespace

Program::Program(MainExecutor& mainExecutor, Clock& clock, std::optional<std::filesystem::path> resourcesFolder,
                 QuitWatchdog* quitWatchdog, std::shared_ptr<DescriptorPoller> descriptorPoller,
                 FontDatabasePreload::Work fontPreload, FontDatabasePreload::Work fontChoice, ComponentComposer compose,
                 std::optional<std::chrono::system_clock::time_point> wallClockStart)
    : mainExecutor_(mainExecutor), clock_(clock), resourcesFolder_(std::move(resourcesFolder)),
      quitWatchdog_(quitWatchdog), descriptorPoller_(std::move(descriptorPoller)),
      fontPreloadWork_(std::move(fontPreload)), fontChoiceWork_(std::move(fontChoice)), compose_(std::move(compose)),
      wallClockStart_(wallClockStart), quitAction_(QString::fromStdString(localizedString("Quit Zelmar Vek"))) {
    quitAction_.setShortcuts(platform::qt::commandKeys(Qt::Key_Q));
    QObject::connect(&quitAction_, &QAction::triggered, [this] { quitCommand(); });
    // The palettes take no focus, and without a window manager a key goes to the window under the
    // pointer: the key commands hear their keys in whichever window of ours they reach.
    keyCommands_ = std::make_unique<platform::qt::KeyCommands>();
    keyCommands_->add({quitAction_.shortcuts(), false, [this](QWindow&) {
                           if (!quitAction_.isEnabled()) {
                               return false;
                           }
                           quitByKey_ = true;
                           quitAction_.trigger();
                           return true;
                       }});
    keyCommands_->add({platform::qt::commandKeys(Qt::Key_W), true,
                       [](QWindow& window) { return platform::qt::closeKeyWindow(window); }});
    keyboardHandOff_ = std::make_unique<platform::qt::KeyboardHandOff>();
    controlTooltips_ = std::make_unique<ui::ControlTooltips>();
    QCoreApplication::instance()->installEventFilter(controlTooltips_.get());
    quitSignals_ = std::make_unique<ProgramSignals>([this](const char* signalName) { quit(signalName); },
                                                    [this] { reportFramesPainted(); },
                                                    quitWatchdog_ ? quitWatchdog_->alarmDescriptor() : -1);
}

Program::~Program() {
    noteQuitStage("closing the program's windows and controllers");
    // The windows close now because the program goes, not because a user closed them.
    keyboardHandOff_.reset();
    // Its calls reach the delegate.
    reopenChannel_.reset();
    deferredCodePageRelease_.cancel();
    desktopCodePageRelease_.cancel();
    terminatingTracking_ = {};
    minimizedWindowsTracking_ = {};
    paletteWatcher_.reset();
    desktopConnection_.disconnect();
    desktop_.reset();
    if (appHost_) {
        appHost_->host().application->setDelegate(nullptr);
    }
    // Jobs already posted may hold our windows (a finished file-move window, say); they run while
    // the window stack and the components they reach still exist, not after.
    QCoreApplication::sendPostedEvents();
    delegate_.reset();
    sceneWindows_.reset();
    // The work queues' jobs use the simulated Mac: item work still queued is dropped and what runs
    // is waited for before the host goes; the results they posted run while it is still there.
    noteQuitStage("stopping the work queues");
    if (queues_) {
        queues_->stop();
    }
    QCoreApplication::sendPostedEvents();
    noteQuitStage("closing the platform");
    appHost_.reset();
    queues_.reset();
}

void Program::noteQuitStage(const char* stage) {
    if (quitWatchdog_) {
        quitWatchdog_->setStage(stage);
    }
}

Expected<Program::Startup, Error> Program::start(std::vector<Url> documents) {
    if (!claimSettingsFolder()) {
        return Startup::alreadyRunning;
    }
    // Beside the platform, the settings load and the event loop's first turns, until the program
    // is at rest: the first text laid out meanwhile waits for the database instead of filling it.
    fontPreload_ = std::make_unique<FontDatabasePreload>(fontChoiceWork_, fontPreloadWork_);
    const bool showsDesktop = environmentValue("ZELMAR_SIM_DESKTOP") == "1";
    Expected<std::unique_ptr<AppHost>, Error> host = AppHost::create(
        mainExecutor_, clock_, resourcesFolder_, showsDesktop ? AppHost::Desktop::simulated : AppHost::Desktop::real,
        descriptorPoller_, wallClockStart_);
    if (!host) {
        Loggers::app.fault("Could not build the platform: %{public}@", host.error());
        return unexpected(std::move(host).error());
    }
    appHost_ = std::move(*host);
    // The windows composed from here on set text; the first would fill the database from every
    // installed font. The choice takes about as long as the platform's making.
    fontPreload_->waitUntilChosen();
    // Before the first controller, so that a crash while composing is reported too.
    startCrashReporting();
    queues_ = std::make_shared<AppQueues>();
    const platform::BundleInfo bundle = appHost_->host().systemInfo->mainBundle();
    sceneWindows_ = std::make_unique<SceneWindows>(ProductIdentity::from(bundle), bundle);
    delegate_ = std::make_unique<AppDelegate>(
        appHost_->host(), mainExecutor_, clock_, queues_,
        paletteTemplateImportWindowOpener(appHost_->host(), mainExecutor_, queues_, &appHost_->windowStack()),
        &appHost_->windowStack(), sceneWindows_->scenes(), compose_);
    addApplicationKeyCommands(ProductIdentity::from(bundle));
    if (quitWatchdog_) {
        // Whatever asked for the quit (a signal, the Quit command, the system), it is bounded from
        // the moment the delegate takes it up.
        terminatingTracking_ = withObservationTracking([this] { (void)delegate_->isTerminating(); },
                                                       [this] { quitWatchdog_->arm(kGivingTheDockBack); });
    }
    platform::Application& application = *appHost_->host().application;
    application.setDelegate(delegate_.get());
    delegate_->willFinishLaunching();
    if (!documents.empty()) {
        delegate_->openURLs(documents);
    }
    delegate_->didFinishLaunching();
    if (instanceLock_) {
        reopenChannel_ = ReopenChannel::listen(settingsFolder_, [this] { reopen(); });
        if (!reopenChannel_) {
            Loggers::app.error("Could not listen for later starts on the settings in %{public}s",
                               settingsFolder_.string());
        }
    }

    if (showsDesktop) {
        desktop_ = std::make_unique<platform::qt::SimDesktop>(appHost_->world());
        desktop_->show();
    }
    releaseStartupPagesOnceSettled();
    reportStartProgress();
    return Startup::started;
}

void Program::addApplicationKeyCommands(const ProductIdentity& product) {
    // Quit keeps its own action, which tells the quit question that a key chose it.
    for (const ApplicationMenuCommand& command : applicationMenuCommands(product, PalettePresentationMode::normal)) {
        if (command.keyEquivalent.empty() || command.command == ApplicationCommand::quit) {
            continue;
        }
        const auto key =
            static_cast<Qt::Key>(QString::fromStdString(command.keyEquivalent).front().toUpper().unicode());
        keyCommands_->add({platform::qt::commandKeys(key, command.shift ? Qt::ShiftModifier : Qt::NoModifier), false,
                           [this, chosen = command.command](QWindow&) {
                               if (!delegate_) {
                                   return false;
                               }
                               if (const std::function<void()> action =
                                       delegate_->mainMenu().applicationMenu().action(chosen)) {
                                   action();
                               }
                               return true;
                           }});
    }
}

void Program::startCrashReporting() {
    const platform::Host& host = appHost_->host();
    const platform::SystemInfo& system = *host.systemInfo;
    const ProductIdentity product = ProductIdentity::from(system.mainBundle());
    // Reports stay on this machine: the local reporter writes them beside the product's other data.
    auto reporter = std::make_shared<platform::linux_host::LocalCrashReporter>(
        system.applicationSupport() / product.bundleIdentifier / "Crash Reports");
    const auto home = system.homeDirectory();
    const auto user = system.userName();
    app::startCrashReporting(
        {system.isTestHost(), product, user ? *user : std::string(), home ? home->string() : std::string()},
        *host.preferences->domain(product.bundleIdentifier), reporter);
}

bool Program::claimSettingsFolder() {
    // Before anything is touched: a second program on the same settings would fight the first
    // over every key and clear its simulated Mac.
    const std::filesystem::path settings = platform::linux_host::LinuxSystemInfo().preferencesFolder();
    platform::linux_host::LinuxFileSystem files;
    Expected<std::optional<InstanceLock>, Error> lock = InstanceLock::acquire(files, settings / kInstanceLockName);
    if (!lock) {
        // Without a lock file the settings cannot be written either; the run goes on as before.
        Loggers::app.error("Could not claim the settings folder: %{public}@", lock.error());
        return true;
    }
    if (!*lock) {
        Loggers::app.notice("ZelmarVek is already running with the settings in %{public}s; this start ends",
                            settings.string());
        if (ReopenChannel::send(settings)) {
            Loggers::app.notice("Asked the running ZelmarVek to reopen");
        } else {
            Loggers::app.error("Could not ask the running ZelmarVek to reopen: it does not listen");
        }
        return false;
    }
    instanceLock_.emplace(std::move(**lock));
    settingsFolder_ = settings;
    return true;
}

void Program::reopen() {
    // With the menu-bar item in place a reopen changes nothing, as for a menu-bar application on
    // the Mac. Without one (no tray) its menu is the only way to "Palettes…", "Settings…" and
    // "Quit": it opens where the user is, at the pointer.
    if (delegate_->menuBarController().isInstalled() || showsReopenMenu_ || !appHost_->host().menus) {
        return;
    }
    Loggers::app.notice("Reopened without a menu bar item: the application menu opens at the pointer");
    const std::shared_ptr<platform::Menu> menu = delegate_->statusMenu().menu();
    showsReopenMenu_ = true;
    appHost_->host().menus->popUp(*menu, platform::qt::appKitPointFromQt(QCursor::pos()));
    showsReopenMenu_ = false;
}

void Program::quit(const char* reason) {
    Loggers::app.notice("Quitting on %{public}s", std::string_view(reason));
    if (appHost_) {
        appHost_->host().application->terminate();
    } else {
        QCoreApplication::quit();
    }
}

void Program::quitCommand() {
    const bool byKey = std::exchange(quitByKey_, false);
    if (!delegate_) {
        quit("the Quit command");
        return;
    }
    Loggers::app.notice("Quitting on %{public}s", std::string_view("the Quit command"));
    delegate_->handleQuitCommand(byKey ? std::optional(commandQ()) : std::nullopt);
}

void Program::releaseStartupPagesOnceSettled() {
    startupConnection_ = delegate_->shellSources().displaysSettled().connect([this] {
        if (delegate_->controller()->firstLaunchIsPending()) {
            return;
        }
        startupConnection_.disconnect();
        // By then the palettes' icons are in and their first animations have ended: what start-up
        // needed only for a while (its code, the heap it freed) is given back, before the program
        // goes idle, so that it wakes nothing later.
        startupPagesRelease_ = clock_.schedule(clock_.now() + kStartupPagesKeptFor, mainExecutor_, [this] {
            // Long done by now; its heap goes back with the rest.
            fontPreload_.reset();
            // What the start drew its icons at before they settled (placeholders, smaller sizes the
            // palettes asked for first) goes with the heap it holds.
            if (!animatorIsTicking() && !isAPaletteMagnified()) {
                releaseImagesNotShown();
            }
            platform::linux_host::returnStartupPagesToSystem();
            releasePaletteFrameBuffers();
            atRest_ = true;
            // Only now is the program at rest: what it holds from here on is what it keeps.
            if (!readyFile_.empty()) {
                reportReached("rest");
            }
        });
    });
    releaseCodePagesAfterActivity();
}

void Program::releaseCodePagesAfterActivity() {
    // The poll is the one job an idle program runs, once a minute: when the palettes painted since
    // the last one, the code that painted them (and whatever else ran) is given back, without
    // waking the program for it. Giving back costs a walk of the loaded objects; what runs next is
    // mapped again from the file cache.
    const ShellSources& sources = delegate_->shellSources();
    pollConnection_ = sources.wallpaperPolled().connect([this] { releaseCodePagesAfterWork(); });
    // Sooner, when the palettes' animations end (the pointer left, magnification settled), so the
    // idle minute after a burst has nothing to give back; at most every few seconds, should
    // animations stop and start again within a burst.
    // A burst that ends within that while of the last give-back is given back once the while is
    // over, unless animations run again then (their end gives it back).
    sources.paletteViews().animator().setOnStill([this] { releaseCodePagesOnceStill(); });
    // Likewise when a window closes (the palettes editor, a menu): its own code ran and what it
    // used is freed, whether or not the palettes painted for it.
    windowCloseWatcher_ = std::make_unique<WindowEventWatcher>(QEvent::Hide, [this] {
        if (atRest_) {
            windowClosedSinceGiveBack_ = true;
            releaseCodePagesOnceStill();
        }
    });
    // The simulated desktop stands in for the system's own windows, which draw in other processes:
    // what it ran to draw a change (its clock turns every minute) is given back once it has drawn,
    // a while after its last change.
    if (desktop_) {
        desktopConnection_ = desktop_->changeShown().connect([this] {
            desktopCodePageRelease_ = clock_.schedule(clock_.now() + kWorkAfterStill, mainExecutor_, [this] {
                const std::uint64_t shown = desktop_->changesShown();
                if (shown != desktopChangesGivenBack_ && returnCodePagesAtRest()) {
                    desktopChangesGivenBack_ = shown;
                    ++desktopCodePageReleases_;
                }
            });
        });
    }
    // The Dock mirror's periodic read of the Dock gives nothing back: it would wake the pages of
    // every loaded object each time. What it ran goes with the next give-back after a paint.
}

void Program::releaseCodePagesOnceStill() {
    // The last frame's paints are still queued when the frames stop, and Qt's tooltip wake-up
    // is still to come: given back before them, the code they run would be mapped again at
    // once and stay until the next poll.
    Instant due = clock_.now() + kWorkAfterStill;
    if (lastCodePageRelease_) {
        due = std::max(due, *lastCodePageRelease_ + kCodePagesKeptWhileActive);
    }
    deferredCodePageRelease_ = clock_.schedule(due, mainExecutor_, [this] {
        // Magnification stands still between the pointer's moves too: while it lasts, the next
        // move would run the code again and make a frame buffer anew. Its end animates, and
        // gives all back when it is still.
        if (!animatorIsTicking() && !isAPaletteMagnified()) {
            releaseCodePagesAfterWork();
        }
    });
}

bool Program::returnCodePagesAtRest() {
    if (!atRest_ || animatorIsTicking()) {
        // Start-up's give-back, or the palettes' own after their animations, takes it along.
        return false;
    }
    returnCodePages();
    return true;
}

bool Program::animatorIsTicking() const {
    return delegate_->shellSources().paletteViews().animator().isTicking();
}

void Program::releaseCodePagesAfterWork() {
    const std::uint64_t painted = palettesPaintCount();
    if (painted == paintCountGivenBack_ && !windowClosedSinceGiveBack_) {
        return;
    }
    paintCountGivenBack_ = painted;
    if (windowClosedSinceGiveBack_) {
        // The style keeps its drawings of a closed window's controls (the editor's fields, boxes
        // and buttons) in Qt's pixmap cache until that passes its limit; what stays open draws its
        // own again when it next paints. The palettes keep no drawings there.
        QPixmapCache::clear();
        // Likewise the symbols drawn for the editor's buttons and segments, which keep their own.
        editor::forgetSymbolIconDrawings();
    }
    windowClosedSinceGiveBack_ = false;
    ++codePageReleases_;
    // The poll comes whatever the palettes do: a palette magnified under a still pointer draws its
    // next frame from what it made for magnification.
    if (!animatorIsTicking() && !isAPaletteMagnified()) {
        // Only after something was magnified since the last such give-back: a magnified frame
        // painted (its renderings and buffers, and the heap and code it ran, go then), or a rendering
        // kept that no cell shows. Paints that magnified nothing leave it unset, and no wake-up for it.
        const bool keptForMagnification = releaseImagesNotShown();
        if (keptForMagnification || palettesMagnifiedPaintCount() != magnifiedPaintsReleased_) {
            const ContinuousInstant due = delegate_->shellSources().periodicTicks().lastDeadlineWithin(
                clock_.continuousNow(), kMagnifiedRenderingsKeptFor);
            magnifiedRenderingsRelease_ = clock_.schedule(due, mainExecutor_, [this] {
                // A palette magnified or moving again gives back once it is still, and starts the
                // while anew.
                if (!animatorIsTicking() && !isAPaletteMagnified()) {
                    magnifiedPaintsReleased_ = palettesMagnifiedPaintCount();
                    releaseImagesNotShown(false);
                    platform::linux_host::returnFreedHeapToSystem();
                    // And what ran since the give-back before (the Dock mirror's reads, the
                    // desktop's), which would otherwise stay until the next paint's.
                    returnCodePages();
                }
            });
        }
    }
    // What the burst allocated and freed goes back with its code: the allocator keeps freed heap
    // pages resident until asked.
    platform::linux_host::returnFreedHeapToSystem();
    returnCodePages();
    // The windows show what they painted and the server keeps it: their frame buffers, sized for a
    // magnified palette, are made again for the next frame.
    releasePaletteFrameBuffers();
}

bool Program::releaseImagesNotShown(bool keepingMagnified) {
    std::vector<double> magnifiedIconSizes;
    bool keptForMagnification = false;
    forEachPaletteWindowWidget([&](QWidget& widget) {
        if (auto* root = widget.findChild<PaletteRootView*>()) {
            keptForMagnification = root->releaseImagesNotShown(keepingMagnified) || keptForMagnification;
            if (keepingMagnified) {
                magnifiedIconSizes.push_back(root->magnifiedIconRenderingSize());
            }
        }
    });
    return delegate_->shellSources().paletteViews().releaseImagesNotShown(magnifiedIconSizes) || keptForMagnification;
}

void Program::returnCodePages() {
    lastCodePageRelease_ = clock_.now();
    ++codePageGiveBacks_;
    // Fonts first: reading the mappings runs code that would be mapped again after the code's give-back.
    platform::linux_host::returnFontFilePagesToSystem();
    platform::linux_host::returnCodePagesToSystem();
}

void Program::reportStartProgress() {
    readyFile_ = environmentValue("ZELMAR_READY_FILE").value_or("");
    if (readyFile_.empty()) {
        return;
    }
    // Benchmarks that look for stalls ask for the longest turn of the event loop with each frame
    // count; watching the loop's waits costs a clock read per wait, so only then.
    if (environmentValue("ZELMAR_TURN_MONITOR") == "1") {
        turnMonitor_ = TurnMonitor::create(clock_);
        if (!turnMonitor_) {
            Loggers::app.error("The event loop's turns cannot be watched: its dispatcher does not run on GLib");
        }
    }
    // The timers belong to the Quit action, so none fires after the program is gone.
    QTimer::singleShot(0, &quitAction_, [this] { reportReached("ready"); });
    settledConnection_ = delegate_->shellSources().displaysSettled().connect([this] {
        // A first launch makes its palette once a display record is stored; until then the screen
        // is not what the user will see.
        if (delegate_->controller()->firstLaunchIsPending()) {
            return;
        }
        settledConnection_.disconnect();
        // After the events the settled displays queued, their paints among them.
        QTimer::singleShot(0, &quitAction_, [this] { reportReached("settled"); });
    });
    reportMinimizedWindows();
    paletteWatcher_ = std::make_unique<WindowEventWatcher>(QEvent::Expose, [this] {
        if (paletteOnScreen_ || !isAPaletteWindowOnScreen()) {
            return;
        }
        paletteOnScreen_ = true;
        // After the window has handled the event, its paint among it; the watcher goes outside
        // its own event filter.
        QTimer::singleShot(0, &quitAction_, [this] {
            paletteWatcher_.reset();
            reportReached("palette");
        });
    });
}

void Program::reportFramesPainted() {
    if (readyFile_.empty()) {
        return;
    }
    // All in one write: a reader that sees the frame count sees the pixels and the turn it follows.
    std::vector<std::string> lines;
    lines.push_back("pixels " + std::to_string(palettesPaintedPixels()));
    lines.push_back("shown " + std::to_string(palettesOnScreen(std::numeric_limits<std::size_t>::max())));
    if (turnMonitor_) {
        lines.push_back(
            "turn " +
            std::to_string(
                std::chrono::duration_cast<std::chrono::microseconds>(turnMonitor_->takeLongestTurn()).count()));
    }
    lines.push_back("frames " + std::to_string(palettesPaintCount()));
    reportReached(std::move(lines));
}

void Program::reportMinimizedWindows() {
    std::size_t count = 0;
    minimizedWindowsTracking_ =
        withObservationTracking([&] { count = minimizedWindowCellCount(); },
                                [this] {
                                    // Once the change is done: several cells change in one turn.
                                    QTimer::singleShot(0, &quitAction_, [this] { reportMinimizedWindows(); });
                                });
    if (count != reportedMinimizedWindows_) {
        reportedMinimizedWindows_ = count;
        reportReached("minimized " + std::to_string(count));
    }
}

std::size_t Program::minimizedWindowCellCount() const {
    const ZelmarModel* central = delegate_ ? delegate_->shellSources().centralModel() : nullptr;
    if (!central) {
        return 0;
    }
    std::size_t count = 0;
    for (const auto& model : central->paletteModels()) {
        // Only a palette that shows minimized windows has cells for them; asking the others for
        // their cells would lay them all out ahead of their first paint.
        if (!model->configuration().showsMinimizedWindows) {
            continue;
        }
        for (const PalettePresentationItem& cell : model->displayedPresentationItems()) {
            const auto* window = std::get_if<PalettePresentationItem::MinimizedWindow>(&cell.content.value());
            count += window != nullptr && window->descriptor.isMinimized;
        }
    }
    return count;
}

template <typename Visit> void Program::forEachPaletteWindowWidget(Visit visit) const {
    if (const PaletteWindowCoordinator* coordinator =
            delegate_ ? delegate_->shellSources().paletteWindowCoordinator() : nullptr) {
        for (const auto& [instance, window] : coordinator->controllers()) {
            if (const auto* panel = dynamic_cast<const platform::qt::Panel*>(&window->panel().window())) {
                visit(panel->widget());
            }
        }
    }
}

std::uint64_t Program::sumOverPaletteRootViews(std::uint64_t (PaletteRootView::*counter)() const) const {
    std::uint64_t sum = 0;
    forEachPaletteWindowWidget([&](const QWidget& widget) {
        if (const auto* root = widget.findChild<const PaletteRootView*>()) {
            sum += (root->*counter)();
        }
    });
    return sum;
}

std::uint64_t Program::palettesPaintCount() const {
    return sumOverPaletteRootViews(&ui::ObservedWidget::paintCount);
}

std::uint64_t Program::palettesMagnifiedPaintCount() const {
    return sumOverPaletteRootViews(&PaletteRootView::magnifiedPaintCount);
}

std::uint64_t Program::palettesPaintedPixels() const {
    return sumOverPaletteRootViews(&ui::ObservedWidget::paintedPixelCount);
}

bool Program::isAPaletteMagnified() const {
    bool magnified = false;
    forEachPaletteWindowWidget([&](const QWidget& widget) {
        if (const auto* root = widget.findChild<const PaletteRootView*>()) {
            magnified = magnified || root->magnificationProgress() > 0;
        }
    });
    return magnified;
}

void Program::releasePaletteFrameBuffers() {
    forEachPaletteWindowWidget([](QWidget& widget) {
        if (auto* hosting = dynamic_cast<views::PaletteHostingWidget*>(&widget)) {
            hosting->releaseFrameBuffer();
        }
    });
}

bool Program::isAPaletteWindowOnScreen() const {
    return palettesOnScreen(1) > 0;
}

std::size_t Program::palettesOnScreen(std::size_t enough) const {
    const PaletteWindowCoordinator* coordinator =
        delegate_ ? delegate_->shellSources().paletteWindowCoordinator() : nullptr;
    if (!coordinator) {
        return 0;
    }
    std::size_t count = 0;
    for (const auto& [instance, window] : coordinator->controllers()) {
        const auto* panel = dynamic_cast<const platform::qt::Panel*>(&window->panel().window());
        const QWindow* shown = panel ? panel->widget().windowHandle() : nullptr;
        count += shown && shown->isExposed();
        if (count == enough) {
            break;
        }
    }
    return count;
}

void Program::reportReached(std::string line) {
    reportReached(std::vector<std::string>{std::move(line)});
}

void Program::reportReached(std::vector<std::string> lines) {
    std::move(lines.begin(), lines.end(), std::back_inserter(reached_));
    std::string text;
    for (const std::string& reached : reached_) {
        text += reached + "\n";
    }
    // Read by whoever waits on it while the program runs, so not worth a wait for the disk.
    AtomicWriteOptions report;
    report.flush = AtomicWriteOptions::Flush::none;
    if (Expected<void, Error> written = writeFileAtomically(readyFile_, bytesFromString(text), report); !written) {
        Loggers::app.error("Could not write the ready file %{public}s: %{public}@", readyFile_, written.error());
    }
}

} // namespace zelmar::app
