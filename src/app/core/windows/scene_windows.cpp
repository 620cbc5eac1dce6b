/*
 * Builds the About and Settings windows on first use and hands the delegate the callbacks that
 * open them. Opening Settings makes the window if needed, shows it, and places it one event-loop
 * turn later, moving it up or down its column when a palette is in the way. The settings view
 * reaches the application through a bundle of callbacks, most of which ask the delegate for its
 * controller at each call. The window is tied to one delegate and is made again for another.
 */
#include "app/core/windows/scene_windows.h"

#include "app/core/app_controller.h"
#include "app/core/application_lists/application_lists.h"
#include "app/core/identity/application_description.h"
#include "app/core/shell/qt_termination_windows.h"

#include "dock/policy/space_reservation_policy.h"
#include "editor/windows/editor_window_geometry.h"

#include "foundation/logging/loggers.h"
#include "foundation/text/localized_strings.h"

#include "platform/qt/qt_screens.h"

#include "settings/about/about_view.h"

#include <QApplication>
#include <QDesktopServices>
#include <QIcon>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

namespace zelmar::app {

SceneWindows::SceneWindows(ProductIdentity product, platform::BundleInfo bundle)
    : product_(std::move(product)), bundle_(std::move(bundle)) {}

SceneWindows::~SceneWindows() = default;

AppDelegate::Scenes SceneWindows::scenes() {
    AppDelegate::Scenes scenes;
    // The callbacks hold a bare `this`, so this object must outlive the scenes it returns.
    scenes.openAbout = [this] { openAbout(); };
    scenes.openSettings = [this](AppDelegate& delegate) { openSettings(delegate); };
    scenes.adjustWindowActivation = [](WindowActivation::Environment& environment) {
        // Windows are known by their number alone, as the blocking-sheet search numbers them: many
        // of ours have neither a name nor a title.
        environment.windows = [] {
            std::vector<WindowActivation::Window> windows;
            const QWidgetList widgets = QApplication::topLevelWidgets();
            for (qsizetype index = 0; index < widgets.size(); ++index) {
                const QWidget& widget = *widgets[index];
                // The number is the widget's place in the list plus one, so the first is 1. It may
                // name another window once a top-level widget is created or destroyed, so take a
                // fresh list rather than keep numbers.
                windows.push_back({static_cast<platform::WindowNumber>(index + 1), widget.objectName().toStdString(),
                                   widget.windowTitle().toStdString(), widget.isVisible(), widget.isMinimized(),
                                   widget.isActiveWindow()});
            }
            return windows;
        };
        environment.makeKeyAndOrderFront = [](const WindowActivation::Window& window) {
            // The window may have gone since the list was taken; a number without a widget does
            // nothing.
            if (QWidget* widget = qtTopLevelWindow(window.number)) {
                widget->show();
                widget->raise();
                widget->activateWindow();
            }
        };
        environment.orderFrontRegardless = [](const WindowActivation::Window& window) {
            if (QWidget* widget = qtTopLevelWindow(window.number)) {
                // Changes the stacking order only: a hidden window stays hidden and the focus
                // stays where it is.
                widget->raise();
            }
        };
    };
    return scenes;
}

void SceneWindows::openAbout() {
    // The icon, version and year are read on this first call and kept with the window, as is any
    // position the user later gives it.
    if (!about_) {
        about_ = std::make_unique<QWidget>();
        about_->setObjectName(kAboutIdentifier);
        about_->setWindowTitle(QString::fromStdString(aboutTitle(product_)));
        auto* layout = new QVBoxLayout(about_.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSizeConstraint(QLayout::SetFixedSize);
        QImage icon = QApplication::windowIcon().pixmap(512).toImage();
        // Without an application icon the pixmap is null, and so is the image made from it; the
        // icon file in the resources is used then.
        if (icon.isNull()) {
            icon = QImage(QString::fromStdString((bundle_.resourcePath / "icons" / "application.png").string()));
        }
        layout->addWidget(new settings::AboutView(
            {icon, bundle_.shortVersion, bundle_.build, settings::currentYear(),
             [](const std::string& url) { QDesktopServices::openUrl(QUrl(QString::fromStdString(url))); }}));
        // Sized before it is centred: the position is worked out from the frame, which must
        // already have the size of the content.
        about_->adjustSize();
        if (const QScreen* screen = QApplication::primaryScreen()) {
            QRect frame = about_->frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            about_->move(frame.topLeft());
        }
    }
    about_->show();
}

void SceneWindows::openSettings(AppDelegate& delegate) {
    // A different delegate needs a new window, because the services inside the old one refer to
    // the delegate they were made for.
    const bool made = !settings_ || delegate_ != &delegate;
    if (made) {
        makeSettingsWindow(delegate);
    }
    // Read before the show, after which the window would count as visible in any case. A window
    // already on screen is not moved.
    const bool opening = made || !settings_->isVisible();
    settings_->show();
    if (!opening) {
        return;
    }
    // Placed once its layout has run after the show: only then has it the size of the tab it
    // shows (before, it measures as tall as its tallest tab).
    QTimer::singleShot(0, settings_.get(), [this, made, shown = &delegate] {
        if (made) {
            placeSettingsWindow(*shown);
        } else {
            // Where the user left it, unless a palette has come there since.
            settings_->move(clearOfPalettes(*shown, settings_->frameGeometry()));
        }
    });
}

QPoint SceneWindows::clearOfPalettes(AppDelegate& delegate, const QRect& frame) {
    // Palettes float above the windows of ours that take input: such a window opens in the span of
    // its column that they leave free, as the editor does, when a span holds it.
    const std::shared_ptr<AppController>& controller = delegate.controller();
    const std::shared_ptr<platform::Screens>& screens = delegate.host().screens;
    const std::optional<platform::ScreenInfo> main = screens ? screens->primary() : std::nullopt;
    PaletteWindowCoordinator* coordinator = controller ? delegate.shellSources().paletteWindowCoordinator() : nullptr;
    // A coordinator is fetched only when there is a controller, so passing this check also means
    // that `controller` can be dereferenced below.
    if (!coordinator || !main) {
        return frame.topLeft();
    }
    std::vector<Rect> palettes;
    for (const DisplayDirectory::AttachedDisplay& display : controller->displayDirectory()->attachedDisplays()) {
        const std::vector<Rect> shown = coordinator->paletteExclusionFrames(display.id());
        palettes.insert(palettes.end(), shown.begin(), shown.end());
    }
    const double gap =
        GlobalSettings::normalizedPalettesEditorPaletteGap(controller->store().global().palettesEditorPaletteGap);
    // Qt measures y downwards and AppKit upwards. The palettes and the visible frame are in
    // AppKit's space, so the window is converted here and the result is converted back at the end.
    const Rect window = platform::qt::appKitRectFromQt(frame);
    // Each palette is grown by the gap on every side first, so a window that merely comes too near
    // counts as covered. With a gap of 10, a window 5 points from a palette is moved and one 15
    // points away is not.
    if (std::none_of(palettes.begin(), palettes.end(),
                     [&](const Rect& palette) { return window.intersects(palette.insetBy(-gap, -gap)); })) {
        return frame.topLeft();
    }
    const Rect& visible = main->visibleFrame;
    // The column is as wide as the window and as high as the usable area, so the search changes
    // the vertical position and never the horizontal one.
    const Rect column(window.minX(), visible.minY(), window.width(), visible.height());
    const Rect span = editor::availableEditorFrame(palettes, visible, column, gap);
    // A window 600 high stays put when the free span is only 560. It also stays when the span is
    // the whole column, as there is then nothing to move clear of.
    if (span.height() < window.height() || span == column) {
        return frame.topLeft();
    }
    return platform::qt::qtRectFromAppKit(editor::fittedFrame(window, window.height(), span, window.height()))
        .topLeft();
}

void SceneWindows::placeSettingsWindow(AppDelegate& delegate) {
    // Centred across the main screen's usable area and a little above its middle, as the
    // platform centres a window: never over the menu bar, whose menus the user opens it from.
    const std::shared_ptr<platform::Screens>& screens = delegate.host().screens;
    const std::optional<platform::ScreenInfo> main = screens ? screens->primary() : std::nullopt;
    if (!main) {
        return;
    }
    // Brings the size up to date with the tab now shown, since the centring below depends on it.
    settings_->adjustSize();
    const QRect usable = platform::qt::qtRectFromAppKit(main->visibleFrame);
    const QSize size = settings_->size();
    // A third of the spare height goes above the window. In a usable area of 1440 by 900 starting
    // at (0, 25), a window of 600 by 450 goes to x = 840 / 2 = 420 and y = 25 + 450 / 3 = 175,
    // where the exact middle would be 250. A window larger than the area starts at its top left
    // corner, because the spare room is never taken below 0.
    const QPoint placed =
        clearOfPalettes(delegate, QRect(QPoint(usable.left() + std::max(0, (usable.width() - size.width()) / 2),
                                               usable.top() + std::max(0, (usable.height() - size.height()) / 3)),
                                        size));
    // Qt places a window's frame there, but learns of a window manager's title bar only once the
    // manager frames the shown window: the frame is placed again then.
    settings_->move(placed);
    settingsDecoration_ = std::make_unique<platform::qt::WindowDecoration>(*settings_, [this, placed] {
        // A top of 0 means no title bar is known yet, so the watcher stays and waits for a later
        // call.
        if (settingsDecoration_->top() > 0) {
            settings_->move(placed);
            // Not from inside its own call.
            QTimer::singleShot(0, settings_.get(), [this] { settingsDecoration_.reset(); });
        }
    });
}

// The delegate must already have a controller, which is dereferenced while the bundle is built.
// The callbacks keep a reference to the delegate, so it must outlive the settings view.
settings::SettingsServices SceneWindows::settingsServices(AppDelegate& delegate) {
    const platform::Host& host = delegate.host();
    settings::SettingsServices services;
    services.global = [&delegate]() -> const GlobalSettings& { return delegate.controller()->store().global(); };
    services.setGlobal = [&delegate](GlobalSettings global) {
        delegate.controller()->store().setGlobal(std::move(global));
    };
    services.setShowDockIcon = [&delegate](bool shown) { delegate.controller()->setShowDockIcon(shown); };
    services.loginItems = host.loginItems.get();
    services.isDevelopmentBuild =
        host.systemInfo->mainBundle().identifierOrDevelopment() != platform::kReleaseBundleIdentifier;
    services.dockSettingsError = [&delegate]() -> std::optional<std::string> {
        return delegate.controller()->dockSettings().lastErrorDescription();
    };
    services.retryDockSettings = [&delegate] {
        // The result is dropped here; an error reaches the settings through `dockSettingsError`.
        const std::shared_ptr<AppController>& controller = delegate.controller();
        (void)controller->dockSettings().retryDockSettingsChanges(controller->store().global());
    };
    services.reservationRequiresConcealment = [&delegate] {
        std::set<Uuid> attached;
        // Only displays attached now are passed to the policy. Without a directory the set is
        // empty.
        if (const DisplayDirectory* directory = delegate.controller()->displayDirectory()) {
            for (const auto& display : directory->attachedDisplays()) {
                attached.insert(display.record.id);
            }
        }
        return !ZelmarVekSpaceReservationPolicy::rankedReservingConfigurations(
                    delegate.controller()->store().palettes(), attached)
                    .empty();
    };
    services.updater = [&delegate] { return delegate.controller()->updater(); };
    services.openHelp = [workspace = host.workspace](std::string_view anchor) {
        const Expected<Url, UrlParseError> url = Url::parse(helpPageURL(anchor));
        // The three failures (a URL that does not parse, no workspace, a refused open) end in the
        // same log entry. The order matters, as `*url` may be read only after the first test.
        if (!url || !workspace || !workspace->open(*url)) {
            Loggers::app.error("Could not open help URL %{public}s", helpPageURL(anchor));
        }
    };
    services.applications = applicationListServices(delegate.controller()->applicationListSources());
    services.minimizedWindows = [&delegate] { return delegate.shellSources().minimizedWindowsEnableCoordinator(); };
    // The executor and the clock are taken once, as bare pointers, from the controller present
    // now, unlike the callbacks that look it up at each call. Both must outlive their use by the
    // view.
    services.mainExecutor = &delegate.controller()->mainExecutor();
    services.clock = &delegate.controller()->clock();
    services.system = host.systemInfo->osVersion();
    services.selectedTab = [&delegate] { return delegate.selectedSettingsTab(); };
    services.selectTab = [&delegate](SettingsTab tab) { delegate.setSelectedSettingsTab(tab); };
    return services;
}

void SceneWindows::makeSettingsWindow(AppDelegate& delegate) {
    delegate_ = &delegate;
    // The watcher refers to the old window, so it goes before that window is destroyed by the next
    // assignment.
    settingsDecoration_.reset();
    settings_ = std::make_unique<QWidget>();
    settings_->setObjectName(kSettingsIdentifier);
    settings_->setWindowTitle(QString::fromStdString(localizedString("%@ Settings", {product_.displayName})));
    auto* layout = new QVBoxLayout(settings_.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // The window owns the view as its child; `settingsView_` only points to it. Replace the two
    // together, or the pointer is left to a destroyed view.
    settingsView_ = new settings::SettingsView(settingsServices(delegate), settings_.get());
    layout->addWidget(settingsView_);
    // Dropped first, so that no earlier connection remains when the new delegate's host has no
    // application object.
    didBecomeActive_ = Connection();
    if (const std::shared_ptr<platform::Application>& application = delegate.host().application) {
        didBecomeActive_ = application->didBecomeActive().connect([this] {
            if (settingsView_ && settings_->isVisible()) {
                settingsView_->applicationDidBecomeActive();
            }
        });
    }
}

} // namespace zelmar::app
