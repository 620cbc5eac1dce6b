#pragma once

// Program: the ZelmarVek application shell. It makes the platform the system runs on (AppHost),
// hands the launch to the application delegate (AppDelegate, which builds and starts the application controller), shows
// the simulated desktop in visible runs without a real desktop, and quits through the application object on the Quit
// command (Command-Q), on SIGTERM and on SIGINT: the delegate stops the controller, writes pending settings and gives
// the Dock back first.
//
// - The key commands (KeyCommands) run in every window of the program: Quit (Command-Q), Close
//   (Command-W, which closes the key window as its close button would) and the application menu's
//   other key equivalents, which do what their menu items do: "Settings…" (Command-,) and
//   "Palettes…" (Command-Shift-,). When the window that had
//   the keyboard goes, the keyboard stays in the program (KeyboardHandOff), so the next key command
//   is heard.
// - The simulated desktop is shown when the environment variable ZELMAR_SIM_DESKTOP is "1";
//   scripts/run sets it when it starts a virtual screen (Xvfb), where no real desktop exists.
// - When ZELMAR_READY_FILE names a file, the program writes it with the line "ready" once its event
//   loop runs, and writes it again, one line more each time, with "settled" once the displays have
//   settled for the first time and what they show is painted, and with "palette" once the first
//   palette window is on screen and painted; so scripts, tests and benchmarks can wait for
//   start-up without guessing a delay. On SIGUSR1 it adds "shown N", the palette windows on screen,
//   and "frames N": the palette frames painted since the start, summed over the palette windows
//   that exist (after "pixels N", the device pixels those frames covered). When ZELMAR_TURN_MONITOR is "1"
//   as well, a line "turn N" comes just before it, in the same write: the longest turn of the
//   main thread's event loop since the last such line, in microseconds (see TurnMonitor).
// - One program runs per settings folder: `start` first locks "instance.lock" there for the
//   program's life. A start that finds it held logs so, asks the running program to reopen (see
//   ReopenChannel), as opening a running application does on the Mac, and answers
//   `alreadyRunning` without touching anything; the caller then ends with success. A running
//   program without a menu-bar item (no tray) answers a reopen with that item's menu, opened at the
//   pointer; with the item, a reopen changes nothing.
// - With a QuitWatchdog, every quit is bounded as a whole: a quit signal arms it from its handler,
//   any quit arms it once the delegate begins to terminate, and the teardown names its stages to
//   it. A quit has `kQuitBound` to end the process: the delegate's bound on giving the Dock back,
//   then `kTeardownBound` for the final pass and the teardown.
// - `start` starts filling Qt's font database on a thread of its own (FontDatabasePreload), beside
//   the settings load and the first turns of the event loop, with only the fonts the program draws
//   with (the choice is waited for before the first window is composed); the thread is joined once
//   the program is at rest, or when the program goes. `fontPreload` replaces the fill (tests);
//   `fontChoice` replaces the choice (the program's main waits there for a choice it began before
//   the application object).
// - `compose` composes each controller's components (tests keep them); none: `AppComponents::compose`.
// Construct it after the QApplication and the main executor; `start`, then run the event loop.

#include "app/app_host.h"
#include "app/core/app_delegate.h"
#include "app/core/windows/scene_windows.h"
#include "app/font_database_preload.h"
#include "app/instance_lock.h"
#include "app/program_signals.h"
#include "app/quit_watchdog.h"
#include "app/reopen_channel.h"
#include "app/turn_monitor.h"

#include "platform/qt/desktop/sim_desktop.h"
#include "platform/qt/input/key_commands.h"
#include "platform/qt/windows/keyboard_hand_off.h"

#include "foundation/async/clocks/clock.h"
#include "foundation/async/executors/descriptor_poller.h"
#include "foundation/observation/observation_handle.h"

#include <QAction>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zelmar {
class PaletteRootView;
}

namespace zelmar::app {

class Program {
public:
    // `resourcesFolder`: where the bundle's resources are; default: the main bundle's. The watchdog
    // outlives the program. `descriptorPoller`: the thread that waits on the kernel's event queues
    // (file events, the preferences folder, memory pressure), shared with the clock; default: the
    // host makes its own. `wallClockStart`: the time of day the simulated desktop's clock shows at
    // the start, on `clock`'s now; default: the real one.
    Program(MainExecutor& mainExecutor, Clock& clock, std::optional<std::filesystem::path> resourcesFolder = {},
            QuitWatchdog* quitWatchdog = nullptr, std::shared_ptr<DescriptorPoller> descriptorPoller = nullptr,
            FontDatabasePreload::Work fontPreload = FontDatabasePreload::fillFontDatabase,
            FontDatabasePreload::Work fontChoice = FontDatabasePreload::chooseDrawnFonts,
            ComponentComposer compose = {}, std::optional<std::chrono::system_clock::time_point> wallClockStart = {});
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    enum class Startup { started, alreadyRunning };
    static constexpr const char* kInstanceLockName = "instance.lock";
    static constexpr std::chrono::milliseconds kStartupPagesKeptFor{5000};
    static constexpr std::chrono::milliseconds kCodePagesKeptWhileActive{2000};
    // How long after the animations stop the code pages are given back: after the paints the last
    // frame asked for, and after Qt's tooltip wake-up, which the last pointer move over a widget
    // starts and whose timer runs widget code 700 ms later (the delay of the styles Qt ships),
    // whether or not a tooltip shows.
    static constexpr std::chrono::milliseconds kWorkAfterStill{900};
    // How long at most the icons rendered at the size the palettes magnify to stay once the
    // palettes are still: a pointer that comes back soon magnifies from them; one that stays away
    // leaves them unused for good. They go at the last tick of the periodic work within it, whose
    // wake they share.
    static constexpr std::chrono::seconds kMagnifiedRenderingsKeptFor{20};
    static constexpr Duration kTeardownBound = std::chrono::seconds(4);
    static constexpr Duration kQuitBound = AppDelegate::kQuitPreparationBound + kTeardownBound;
    static constexpr const char* kGivingTheDockBack = "giving the Dock back";

    // Builds the host and shows what the run shows; the error when the host cannot be built.
    // `documents` are the files the program was asked to open (its command-line arguments); they
    // reach the delegate before launching finishes, as documents opened with the application do.
    Expected<Startup, Error> start(std::vector<Url> documents = {});

    // The application's Quit command. Chosen with Command-Q it reaches the quit confirmation as a
    // key press; triggered otherwise, it quits at once.
    QAction& quitAction() { return quitAction_; }
    const SceneWindows* sceneWindows() const { return sceneWindows_.get(); }
    const AppHost* appHost() const { return appHost_.get(); }
    AppHost* appHost() { return appHost_.get(); }
    // The application delegate; none before `start` succeeded.
    AppDelegate* delegate() { return delegate_.get(); }
    const platform::qt::SimDesktop* desktop() const { return desktop_.get(); }
    // How often the code pages were given back after a burst of work.
    std::uint64_t codePageReleases() const { return codePageReleases_; }
    // How often the code pages were given back after the simulated desktop drew a change.
    std::uint64_t desktopCodePageReleases() const { return desktopCodePageReleases_; }
    // How often the code pages were given back, for whatever reason.
    std::uint64_t codePageGiveBacks() const { return codePageGiveBacks_; }
    // Whether the give-back of what magnification draws from is still to come.
    bool magnifiedRenderingsReleaseIsPending() const { return magnifiedRenderingsRelease_.isPending(); }

private:
    // False when another program holds the settings folder.
    bool claimSettingsFolder();
    // The application menu's key equivalents, once the delegate that runs them is there.
    void addApplicationKeyCommands(const ProductIdentity& product);
    // Release builds outside a test host report crashes; see crash_report_setup.h.
    void startCrashReporting();
    // A later start on the same settings asked this program to reopen.
    void reopen();
    void quit(const char* reason);
    void noteQuitStage(const char* stage);
    void quitCommand();
    // Gives start-up's memory back a while after the displays first settled, and the code a burst
    // of work ran at the wallpaper poll after it.
    void releaseStartupPagesOnceSettled();
    void releaseCodePagesAfterActivity();
    void releaseCodePagesAfterWork();
    // Gives the code pages back a while after the palettes' last paints, when they painted.
    void releaseCodePagesOnceStill();
    // Lets go of the icon images no palette shows now, but what their next magnification draws.
    // `keepingMagnified`: but the icons rendered at the size each palette magnifies to.
    // True when it kept an image for the next magnification that nothing shows now.
    bool releaseImagesNotShown(bool keepingMagnified = true);
    void returnCodePages();
    // Gives back what work that ran at rest, beside the palettes, ran; false, giving nothing back,
    // before start-up's pages went or while the palettes animate.
    bool returnCodePagesAtRest();
    bool animatorIsTicking() const;
    // The frames every palette window has painted.
    std::uint64_t palettesPaintCount() const;
    // The frames the palettes painted magnified.
    std::uint64_t palettesMagnifiedPaintCount() const;
    // The device pixels the palettes' paints covered.
    std::uint64_t palettesPaintedPixels() const;
    // A counter of every palette window's root view, summed.
    std::uint64_t sumOverPaletteRootViews(std::uint64_t (PaletteRootView::*counter)() const) const;
    template <typename Visit> void forEachPaletteWindowWidget(Visit visit) const;
    bool isAPaletteMagnified() const;
    // Gives back the buffers the palette windows present through, at rest.
    void releasePaletteFrameBuffers();
    void reportStartProgress();
    bool isAPaletteWindowOnScreen() const;
    // The palette windows on screen, counted up to `enough`.
    std::size_t palettesOnScreen(std::size_t enough) const;
    // Adds `line`, or `lines` at once, to the ready file.
    void reportReached(std::string line);
    void reportReached(std::vector<std::string> lines);
    void reportFramesPainted();
    // Adds "minimized N" whenever the number of windows minimized into palettes changes.
    void reportMinimizedWindows();
    std::size_t minimizedWindowCellCount() const;

    MainExecutor& mainExecutor_;
    Clock& clock_;
    std::optional<std::filesystem::path> resourcesFolder_;
    QuitWatchdog* quitWatchdog_;
    std::shared_ptr<DescriptorPoller> descriptorPoller_;
    FontDatabasePreload::Work fontPreloadWork_;
    FontDatabasePreload::Work fontChoiceWork_;
    ComponentComposer compose_;
    std::optional<std::chrono::system_clock::time_point> wallClockStart_;
    std::unique_ptr<FontDatabasePreload> fontPreload_;
    // Declared first among the owned parts: released only after they wrote what they had.
    std::optional<InstanceLock> instanceLock_;
    std::filesystem::path settingsFolder_;
    QAction quitAction_;
    // Set while the Quit action runs for its key equivalent.
    bool quitByKey_ = false;
    std::unique_ptr<platform::qt::KeyCommands> keyCommands_;
    std::unique_ptr<platform::qt::KeyboardHandOff> keyboardHandOff_;
    // Shows the reasons of disabled controls and the help of enabled ones when hovered.
    std::unique_ptr<QObject> controlTooltips_;
    std::unique_ptr<ProgramSignals> quitSignals_;
    std::unique_ptr<AppHost> appHost_;
    std::shared_ptr<AppQueues> queues_;
    std::unique_ptr<SceneWindows> sceneWindows_;
    std::unique_ptr<AppDelegate> delegate_;
    // Where later starts on the same settings ask this program to reopen.
    std::unique_ptr<ReopenChannel> reopenChannel_;
    // While the menu a reopen opened is tracked: a second reopen then opens none.
    bool showsReopenMenu_ = false;
    std::unique_ptr<platform::qt::SimDesktop> desktop_;
    std::string readyFile_;
    // The lines of the ready file, in the order they were reached.
    std::vector<std::string> reached_;
    // Watches the event loop's turns when a benchmark asks for them.
    std::unique_ptr<TurnMonitor> turnMonitor_;
    ObservationHandle terminatingTracking_;
    ObservationHandle minimizedWindowsTracking_;
    std::size_t reportedMinimizedWindows_ = 0;
    Connection settledConnection_;
    Connection startupConnection_;
    // Start-up's pages given back, kStartupPagesKeptFor after the displays settled.
    Timer startupPagesRelease_;
    // Once start-up's pages were given back: the desktop's changes before then are start-up's.
    bool atRest_ = false;
    Connection pollConnection_;
    Connection desktopConnection_;
    // What the palettes had painted when the code pages were last given back.
    std::uint64_t paintCountGivenBack_ = 0;
    std::uint64_t codePageReleases_ = 0;
    std::optional<Instant> lastCodePageRelease_;
    // The give-back after the animations stopped, put off past their last paints and to the end of
    // kCodePagesKeptWhileActive.
    Timer deferredCodePageRelease_;
    // After a give-back that kept what magnification draws from, kMagnifiedRenderingsKeptFor later.
    Timer magnifiedRenderingsRelease_;
    // The palettes' magnified frames when it last gave back.
    std::uint64_t magnifiedPaintsReleased_ = 0;
    // Puts that give-back off past a window's closing.
    std::unique_ptr<QObject> windowCloseWatcher_;
    // A window closed since the last give-back: what it ran and freed is given back even when the
    // palettes painted nothing for it.
    bool windowClosedSinceGiveBack_ = false;
    // The simulated desktop's changes when its code was last given back, and the give-back after
    // its last change.
    std::uint64_t desktopChangesGivenBack_ = 0;
    std::uint64_t desktopCodePageReleases_ = 0;
    Timer desktopCodePageRelease_;
    std::uint64_t codePageGiveBacks_ = 0;
    // Until the first palette window is on screen.
    std::unique_ptr<QObject> paletteWatcher_;
    bool paletteOnScreen_ = false;
};

} // namespace zelmar::app
