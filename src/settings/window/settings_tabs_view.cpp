/*
 * Builds the three settings pages and carries values both ways between their controls and the
 * stored settings. Constructors make the widgets and connect them; a user's change copies the
 * current GlobalSettings, alters the copy and hands it to setGlobal, or goes to the service that
 * owns the value. The update methods bring stored values back into the controls without setting
 * off those handlers, which would otherwise write what was just read. Pages and their callbacks
 * hold the services by reference, so the services must outlive them. Rows that depend on a service
 * are decided at construction, and their pointers stay null when they are not built.
 */
#include "settings/window/settings_tabs_view.h"

#include "settings/permissions/permissions_view.h"
#include "settings/updates/update_channel_picker_view.h"

#include "editor/widgets/grouped_form.h"
#include "editor/widgets/help/help_button.h"
#include "editor/widgets/initial_focus_catcher.h"
#include "editor/widgets/switch_toggle.h"

#include "ui/views/disabled_reasons.h"

#include "foundation/text/localized_strings.h"

#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace zelmar::settings {

namespace {

constexpr int kPollingFieldWidth = 40;

QString text(std::string_view key) {
    return QString::fromStdString(localizedString(key));
}

// The key carries the placeholder %@, which the product name fills after the lookup, so
// translations can put the name where their grammar needs it.
QString productText(std::string_view key) {
    return QString::fromStdString(localizedString(key, {"Zelmar Vek"}));
}

QLabel* secondaryLabel(const QString& content, QWidget* parent) {
    auto* label = new QLabel(content, parent);
    label->setWordWrap(true);
    // QLabel::font() returns a copy, so the changed font has to be set again. The factor applies
    // to the inherited size: 13 points become 11.7.
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 0.9);
    label->setFont(font);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

// A row: the title over its description on the leading side, the control on the trailing side.
QWidget* titledRow(const QString& title, const QString& description, QWidget* control,
                   QLabel** descriptionOut = nullptr) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(10, 6, 10, 6);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(8);
    titles->addWidget(new QLabel(title, row));
    // Passing descriptionOut forces a label even for an empty description. The row for hiding the
    // macOS Dock relies on this: its text depends on the settings and is set on each update.
    if (!description.isEmpty() || descriptionOut) {
        QLabel* label = secondaryLabel(description, row);
        titles->addWidget(label);
        if (descriptionOut) {
            *descriptionOut = label;
        }
    }
    // The stretch of 1 gives spare width to the texts, so the control keeps its own width at the
    // trailing edge.
    layout->addLayout(titles, 1);
    if (control) {
        // From here the row owns the control and deletes it with itself. A control made with
        // another parent, as the polling fields are, moves over to the row.
        control->setParent(row);
        layout->addWidget(control, 0, Qt::AlignVCenter);
    }
    return row;
}

void offerHelp(QWidget& widget, const SettingsServices& services, std::string_view anchor) {
    editor::installHelpContextMenu(widget, editor::helpAction(services.openHelp, anchor));
}

// An absent reason is passed on as std::nullopt rather than as an empty string, so a caller can
// hand over a binding's answer on each update, whether there is a reason or not.
void setReason(QWidget& widget, const std::optional<std::string>& reason) {
    ui::setDisabledReason(widget, reason ? std::optional(QString::fromStdString(*reason)) : std::nullopt);
}

// The room below the parent's content top down to the screen's visible bottom, never above the
// screen's visible top; none when the parent is on no screen.
std::optional<double> sheetRoomBelow(QWidget& parent) {
    const QScreen* screen = parent.screen();
    if (!screen) {
        return std::nullopt;
    }
    // The available geometry leaves out the menu bar and the Dock where they take up space.
    // QRect::bottom() is the last pixel row inside, so 1 is added below to get the edge: top 25
    // and height 875 give 899, then 900.
    const QRect visible = screen->availableGeometry();
    // A content top at 300 is used as it is; one at 10, above a visible top of 25, counts as 25,
    // so the hidden part adds no room.
    const int top = std::max(parent.mapToGlobal(QPoint(0, 0)).y(), visible.top());
    // Qt's screen space runs downwards: the room is the visible bottom less the top.
    return availableSheetHeight(visible.bottom() + 1, top);
}

// The parent must not have a layout yet: constructing the QVBoxLayout on it installs it as the
// parent's layout, and Qt refuses a second one. The zero margins let the form reach the page's
// edges.
editor::GroupedForm* makeForm(QWidget* parent) {
    auto* layout = new QVBoxLayout(parent);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* form = new editor::GroupedForm(parent, kSettingsWindowWidth);
    layout->addWidget(form);
    return form;
}

} // namespace

// Builds the rows once, leaving most values to update, which has to run before the page shows the
// stored state. The services and the login item controller are kept as references and must outlive
// the page. The updater and the enable coordinator are fetched here a single time and captured as
// raw pointers by the handlers, so they too must live as long as the page, and one that appears
// later gets no row.
GeneralSettingsTab::GeneralSettingsTab(const SettingsServices& services, LoginItemController& loginItem,
                                       QWidget* parent)
    : QWidget(parent), services_(services), loginItem_(loginItem) {
    editor::GroupedForm* form = makeForm(this);
    editor::FormSection* section = form->addSection();

    loginSwitch_ = new editor::SwitchToggle(productText("Open %@ at login"));
    section->addRow(titledRow(productText("Open %@ at login"),
                              productText("Automatically open %@ when you log in to your Mac."), loginSwitch_));
    // isDevelopmentBuild is true by default, so services that leave it unset end up here. The
    // reason is set once, as update does not touch it.
    if (services_.isDevelopmentBuild) {
        ui::setDisabledReason(*loginSwitch_, text("Development builds cannot open at login"));
    }
    offerHelp(*loginSwitch_, services_, "open-at-login");
    // The controller is asked first and its answer is what gets stored, not the switch's position:
    // if the user turns the switch on and isEnabled() still says false, openAtLogin is stored as
    // false.
    QObject::connect(loginSwitch_, &QAbstractButton::toggled, this, [this](bool on) {
        loginItem_.setEnabled(on);
        GlobalSettings global = services_.global();
        global.openAtLogin = loginItem_.isEnabled();
        services_.setGlobal(std::move(global));
    });
    // Starts without text; update fills it and hides it while there is no error.
    loginError_ = new QLabel;
    loginError_->setWordWrap(true);
    loginError_->setStyleSheet(QStringLiteral("color: red"));
    loginError_->setContentsMargins(10, 0, 10, 6);
    section->addRow(loginError_);

    dockIconSwitch_ = new editor::SwitchToggle(text("Show Dock icon"));
    section->addRow(titledRow(text("Show Dock icon"),
                              QString::fromStdString(localizedString(
                                  "Show an icon for %@ in the macOS Dock and in palettes that include running apps. "
                                  "%@ always has a menu bar icon.",
                                  {"Zelmar Vek", "Zelmar Vek"})),
                              dockIconSwitch_));
    offerHelp(*dockIconSwitch_, services_, "show-dock-icon");
    // This goes through its own callback instead of setGlobal, while update reads the result from
    // global.showDockIcon. The check is needed because calling an empty std::function throws.
    QObject::connect(dockIconSwitch_, &QAbstractButton::toggled, this, [this](bool on) {
        if (services_.setShowDockIcon) {
            services_.setShowDockIcon(on);
        }
    });

    hideDockSwitch_ = new editor::SwitchToggle(text("Hide the macOS Dock"));
    // The description is left empty and its label is requested, because update writes a text that
    // depends on the Dock state.
    section->addRow(titledRow(text("Hide the macOS Dock"), {}, hideDockSwitch_, &hideDockDescription_));
    offerHelp(*hideDockSwitch_, services_, "hide-macos-dock");
    // The new settings are worked out from the stored ones at the time of the click, together with
    // reserving_ as the last update left it. Before the first update reserving_ is false.
    QObject::connect(hideDockSwitch_, &QAbstractButton::toggled, this, [this](bool on) {
        services_.setGlobal(DockSettingsState{services_.global(), reserving_}.writingHideSwitch(on));
    });

    // The field has a container of its own so that it can be disabled with a reason while the
    // switch beside it stays usable.
    delayControls_ = new QWidget;
    auto* controls = new QHBoxLayout(delayControls_);
    controls->setContentsMargins(0, 0, 0, 0);
    controls->setSpacing(8);
    delayField_ = new QDoubleSpinBox(delayControls_);
    delayField_->setAccessibleName(text("Delay before unhiding the macOS Dock in seconds"));
    // Qt holds the value within this range, for typed and stepped input as well as for setValue.
    // With two decimals and a step of 1, stepping up from 0.25 gives 1.25.
    delayField_->setRange(0, kMaximumDockUnhideDelay);
    delayField_->setDecimals(2);
    delayField_->setSingleStep(1);
    delayField_->setGroupSeparatorShown(false);
    delayField_->setAlignment(Qt::AlignRight);
    delayField_->setFixedWidth(90);
    controls->addWidget(delayField_);
    offerHelp(*delayField_, services_, "dock-unhide-delay");
    // Qt sends valueChanged for setValue too, which is why update blocks the field's signals. With
    // Qt's default keyboard tracking it also comes while the user types, so values on the way to
    // the final one are stored as well.
    QObject::connect(delayField_, &QDoubleSpinBox::valueChanged, this, [this](double seconds) {
        services_.setGlobal(DockSettingsState{services_.global(), reserving_}.writingDelay(seconds));
    });
    delaySwitch_ = new editor::SwitchToggle(text("Delay before unhiding the macOS Dock"));
    // Puts the field and the switch together, in this order, because a titled row takes a single
    // control.
    auto* delayContent = new QWidget;
    auto* delayLayout = new QHBoxLayout(delayContent);
    delayLayout->setContentsMargins(0, 0, 0, 0);
    delayLayout->setSpacing(8);
    delayLayout->addWidget(delayControls_);
    delayLayout->addWidget(delaySwitch_);
    offerHelp(*delaySwitch_, services_, "dock-unhide-delay");
    QObject::connect(delaySwitch_, &QAbstractButton::toggled, this, [this](bool on) {
        services_.setGlobal(DockSettingsState{services_.global(), reserving_}.writingDelaySwitch(on));
    });
    delayRow_ = titledRow(text("Delay before unhiding the macOS Dock"),
                          text("Override the delay in seconds before the macOS Dock unhides itself."), delayContent);
    new editor::InitialFocusCatcher(delayRow_);
    section->addRow(delayRow_);

    // The message and the button form one row so that update can show or hide both at once.
    dockErrorRow_ = new QWidget;
    auto* errorLayout = new QHBoxLayout(dockErrorRow_);
    errorLayout->setContentsMargins(10, 6, 10, 6);
    errorLayout->setSpacing(6);
    dockError_ = new QLabel(dockErrorRow_);
    dockError_->setWordWrap(true);
    dockError_->setStyleSheet(QStringLiteral("color: red"));
    // The message takes the spare width and both items align to the top, so the button stays level
    // with the first line when a long message wraps.
    errorLayout->addWidget(dockError_, 1, Qt::AlignTop);
    retry_ = new QPushButton(text("Retry"), dockErrorRow_);
    retry_->setAccessibleName(text("Retry macOS Dock settings changes"));
    ui::setControlHelp(*retry_, text("Retry applying or restoring the macOS Dock settings"));
    errorLayout->addWidget(retry_, 0, Qt::AlignTop);
    // The retry callback may be left empty; a click then does nothing.
    QObject::connect(retry_, &QPushButton::clicked, this, [this] {
        if (services_.retryDockSettings) {
            services_.retryDockSettings();
        }
    });
    section->addRow(dockErrorRow_);

    // Needs both a coordinator and the main executor, since the row runs its tasks there.
    // Otherwise permissionsRow_ stays null and no second section is added.
    if (ZelmarVekMinimizedWindowsEnableCoordinator* coordinator =
            services_.minimizedWindows ? services_.minimizedWindows() : nullptr;
        coordinator && services_.mainExecutor) {
        // sheetRoomBelow is handed over as a function, not as a number, because the room depends
        // on where the window stands when it is asked for.
        PermissionsViewServices permissions{coordinator->sharedPermissionsModel(),
                                            services_.mainExecutor,
                                            services_.clock,
                                            services_.system,
                                            services_.openHelp,
                                            sheetRoomBelow};
        // Whether the details are shown is kept by the coordinator, not by this page: the row
        // reads and writes it through the first pair of callbacks, and the last one lets the
        // coordinator resume.
        permissionsRow_ =
            new PermissionsRowView(std::move(permissions),
                                   {[coordinator] { return coordinator->showsPermissionDetails(); },
                                    [coordinator](bool shown) { coordinator->setShowsPermissionDetails(shown); }},
                                   [coordinator] { coordinator->resumeAfterPermissionDetails(); });
        form->addSection()->addRow(permissionsRow_);
    }

    // A missing callback, a null updater and a disabled updater lead to the same result, the text
    // in place of the update rows. So updatesText_ is set exactly when automaticUpdatesSwitch_ and
    // channelPicker_ are null.
    ZelmarVekUpdater* updater = services_.updater ? services_.updater() : nullptr;
    if (updater && updater->isEnabled()) {
        automaticUpdatesSwitch_ = new editor::SwitchToggle(text("Check for updates automatically"));
        // The update rows go into the first section, although the permissions row may already have
        // opened a second one.
        section->addRow(titledRow(text("Check for updates automatically"), {}, automaticUpdatesSwitch_));
        offerHelp(*automaticUpdatesSwitch_, services_, "check-for-updates");
        QObject::connect(automaticUpdatesSwitch_, &QAbstractButton::toggled, this,
                         [updater](bool on) { updater->setAutomaticallyChecksForUpdates(on); });
        channelPicker_ = new UpdateChannelPicker(*updater);
        section->addRow(titledRow(text("Update channel"), {}, channelPicker_));
        offerHelp(*channelPicker_, services_, "update-channel");
    } else {
        updatesText_ = secondaryLabel(text("Updates are disabled in development builds."), this);
        updatesText_->setContentsMargins(10, 6, 10, 6);
        section->addRow(updatesText_);
    }
}

// Brings the page in line with the values passed in, and may run as often as they change. The Dock
// values, reasons and description come from one DockSettingsState, so they agree with each other.
// The login switch is the exception to reading from global: it shows what the controller reports,
// which can differ from the stored openAtLogin.
void GeneralSettingsTab::update(const GlobalSettings& global, bool reserving,
                                const std::optional<std::string>& dockError, const ZelmarVekUpdater* updater) {
    // Kept for the Dock handlers, which need the same flag when the user changes a control between
    // two updates.
    reserving_ = reserving;
    loginSwitch_->setCheckedQuietly(loginItem_.isEnabled());
    const std::optional<std::string>& loginError = loginItem_.lastErrorDescription();
    loginError_->setText(QString::fromStdString(loginError.value_or("")));
    // An absent error hides the label as well as emptying it, so it takes no space in the layout.
    loginError_->setVisible(loginError.has_value());
    dockIconSwitch_->setCheckedQuietly(global.showDockIcon);

    const DockSettingsState dock{global, reserving};
    hideDockSwitch_->setCheckedQuietly(dock.hideSwitchValue());
    setReason(*hideDockSwitch_, dock.hideSwitchDisabledReason());
    hideDockDescription_->setText(QString::fromStdString(dock.hideSwitchDescription()));
    delaySwitch_->setCheckedQuietly(dock.delaySwitchValue());
    {
        // Without the blocker setValue would run the handler and write the settings back during an
        // update. The value could even change on the way: a stored 0.126 is rounded to 0.13 by the
        // two decimals. The block ends with this scope, so the user's next edit is announced
        // again.
        const QSignalBlocker blocker(delayField_);
        delayField_->setValue(global.macOSDockAutoHideDelay);
    }
    // The two reasons are separate: this one covers the field alone, the next one the whole row
    // including the switch.
    setReason(*delayControls_, dock.delayControlsDisabledReason());
    setReason(*delayRow_, dock.delayRowDisabledReason());

    dockError_->setText(QString::fromStdString(dockError.value_or("")));
    dockErrorRow_->setVisible(dockError.has_value());
    // Reading the updater's values here redraws the rows when the updater changes them.
    if (updater && automaticUpdatesSwitch_) {
        // Runs when the rows were built and an updater was passed in; in a build without update
        // rows both blocks are skipped.
        automaticUpdatesSwitch_->setCheckedQuietly(updater->automaticallyChecksForUpdates());
    }
    if (updater && channelPicker_) {
        (void)updater->updateChannel();
        // The picker got its own reference to the updater when it was built, so no value is passed
        // here.
        channelPicker_->refresh();
    }
}

// Builds the boxed list of excluded applications. The page keeps no copy of the list and no
// services member: the two binding callbacks capture the referenced services object itself, which
// stays valid after the constructor returns for as long as that object lives.
AppsSettingsTab::AppsSettingsTab(const SettingsServices& services, QWidget* parent) : QWidget(parent) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(20, 20, 20, 20);
    auto* box = new QFrame(this);
    box->setFrameShape(QFrame::StyledPanel);
    outer->addWidget(box);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(10);
    auto* title = new QLabel(text("Exclude apps"), box);
    offerHelp(*title, services, "exclude-apps");
    layout->addWidget(title);
    auto* divider = new QFrame(box);
    divider->setFrameShape(QFrame::HLine);
    layout->addWidget(divider);
    QLabel* caption = secondaryLabel(text("Running apps in this list are hidden in every palette."), box);
    offerHelp(*caption, services, "exclude-apps");
    layout->addWidget(caption);
    // The reading callback returns a copy of the stored list, as a lambda's deduced return type
    // drops the reference. The writing callback replaces the whole list in a fresh copy of the
    // settings, so other settings keep their current values.
    editor::BundleIdentifierListBinding binding{
        [&services] { return services.global().excludedRunningApplicationBundleIdentifiers; },
        [&services](std::vector<std::string> identifiers) {
            GlobalSettings global = services.global();
            global.excludedRunningApplicationBundleIdentifiers = std::move(identifiers);
            services.setGlobal(std::move(global));
        }};
    excluded_ = new editor::ApplicationBundleIdentifierListEditor(std::move(binding), {}, services.applications, box);
    excluded_->setAccessibleName(text("Exclude apps"));
    excluded_->setFixedHeight(210);
    offerHelp(*excluded_, services, "exclude-apps");
    layout->addWidget(excluded_);
}

// The settings argument is unused because refresh is where the editor picks up the list through
// its binding. The active flag is passed on each time, so the list follows a change of tab.
void AppsSettingsTab::update(const GlobalSettings&, bool isActive) {
    excluded_->refresh();
    excluded_->setActive(isActive);
}

// Works on its own copy and returns it; nothing is stored until the caller passes the result to
// setGlobal. 0 becomes 1, 15 stays 15 and 75 becomes 60.
GlobalSettings writingDockPollingInterval(GlobalSettings global, std::int64_t seconds) {
    global.dockPollingIntervalSeconds = std::clamp<std::int64_t>(seconds, 1, 60);
    return global;
}

// Leaves the limits to GlobalSettings instead of repeating them here. Unlike the Dock interval, 0
// is within the range.
GlobalSettings writingMinimizedWindowPollingInterval(GlobalSettings global, std::int64_t seconds) {
    global.minimizedWindowPollingIntervalSeconds = GlobalSettings::normalizedMinimizedWindowPollingInterval(seconds);
    return global;
}

// Builds the rows and connects each control to the stored settings. The handlers capture the
// services by reference, so they read the settings current at the time of a change rather than
// those at construction. The passthrough sheet is not built here but when its button is clicked.
AdvancedSettingsTab::AdvancedSettingsTab(const SettingsServices& services, QWidget* parent)
    : QWidget(parent), services_(services) {
    editor::GroupedForm* form = makeForm(this);
    editor::FormSection* section = form->addSection();
    // Reads the settings, lets the caller change the copy and stores it. The switch handlers
    // capture store by value because this local ends with the constructor; the copy still refers
    // to the same services object.
    const auto store = [&services](auto change) {
        GlobalSettings global = services.global();
        change(global);
        services.setGlobal(std::move(global));
    };

    publicAPIs_ = new editor::SwitchToggle(text("Use only public APIs to monitor running applications"));
    section->addRow(
        titledRow(text("Use only public APIs to monitor running applications"),
                  text("Public APIs are less capable and may not be able to correctly track all running applications."),
                  publicAPIs_));
    offerHelp(*publicAPIs_, services, "public-apis-for-app-monitoring");
    // The switch and the stored flag are opposites: turning on public APIs stores false for the
    // private monitoring. update inverts it again.
    QObject::connect(publicAPIs_, &QAbstractButton::toggled, this, [store](bool on) {
        store([on](GlobalSettings& global) { global.usePrivateLaunchServicesApplicationMonitoring = !on; });
    });

    // The field takes any whole number, so that the setting's binding clamps it (and says so); only
    // the stepper stops at the ends of the range.
    const auto intervalField = [this](const QString& name, const QString& stepperName, double minimum) {
        // Typing 500 is accepted by the field and becomes 60 in the binding, while stepping stops
        // at 60. The limit also keeps the later conversion to std::int64_t well within that type's
        // range.
        constexpr double kTypedLimit = 1e9;
        auto* field = new editor::AppearanceValueField(name, {-kTypedLimit, kTypedLimit}, {}, this);
        field->stepper()->setAccessibleName(stepperName);
        // The lower end differs by setting: 1 for the Dock interval, 0 for the minimized windows.
        field->setStepping(1, {minimum, 60});
        field->field()->setFixedWidth(kPollingFieldWidth);
        field->unitLabel()->hide();
        return field;
    };
    dockPolling_ = intervalField(text("Dock polling interval"), text("Dock polling interval in seconds"), 1);
    QWidget* dockRow = titledRow(text("Dock polling interval") + text(" (in seconds)"),
                                 text("Dock polling is active only if notification badges or Handoff support is "
                                      "enabled."),
                                 dockPolling_);
    new editor::InitialFocusCatcher(dockRow);
    offerHelp(*dockRow, services, "dock-polling-interval");
    section->addRow(dockRow);
    // The conversion drops a fraction before the clamp: 2.9 is stored as 2, and 0.5 turns into 0
    // and then into 1.
    dockPolling_->onValueChanged = [&services](double seconds) {
        services.setGlobal(writingDockPollingInterval(services.global(), static_cast<std::int64_t>(seconds)));
    };
    offerHelp(*dockPolling_->stepper(), services, "dock-polling-interval");

    minimizedPolling_ = intervalField(text("Minimized window polling interval"),
                                      text("Minimized window polling interval in seconds"), 0);
    QWidget* minimizedRow = titledRow(text("Minimized window polling interval") + text(" (in seconds)"),
                                      text("The time between minimized window thumbnail refreshes, active only while "
                                           "palettes contain minimized windows."),
                                      minimizedPolling_);
    offerHelp(*minimizedRow, services, "minimized-window-polling-interval");
    section->addRow(minimizedRow);
    // Takes the same path as the Dock interval with the other binding, so 0 is stored as 0 here
    // and not raised to 1.
    minimizedPolling_->onValueChanged = [&services](double seconds) {
        services.setGlobal(
            writingMinimizedWindowPollingInterval(services.global(), static_cast<std::int64_t>(seconds)));
    };
    offerHelp(*minimizedPolling_->stepper(), services, "minimized-window-polling-interval");

    passthroughEdit_ = new QPushButton(text("Edit…"));
    passthroughEdit_->setAccessibleName(text("Edit Command-M passthrough applications"));
    QWidget* passthroughRow = titledRow(text("Command-M passthrough"),
                                        text("Allow Command-M (and Command-Option-M) to pass through to these apps "
                                             "instead of minimizing windows."),
                                        passthroughEdit_);
    offerHelp(*passthroughRow, services, "command-m-passthrough");
    section->addRow(passthroughRow);
    QObject::connect(passthroughEdit_, &QPushButton::clicked, this, [this] { openPassthroughSheet(); });

    fullFolder_ = new editor::SwitchToggle(text("Never show a full folder icon"));
    section->addRow(titledRow(text("Never show a full folder icon"),
                              productText("The Finder shows a slightly different icon for empty and non-empty "
                                          "folders. Enable this setting to always show the empty folder icon variant "
                                          "in %@."),
                              fullFolder_));
    offerHelp(*fullFolder_, services, "never-show-full-folder");
    // Stored as the switch shows it, without the inversion the public APIs switch needs.
    QObject::connect(fullFolder_, &QAbstractButton::toggled, this,
                     [store](bool on) { store([on](GlobalSettings& global) { global.neverShowFullFolder = on; }); });

    fullTrash_ = new editor::SwitchToggle(text("Never show a full Trash icon"));
    section->addRow(titledRow(text("Never show a full Trash icon"), {}, fullTrash_));
    offerHelp(*fullTrash_, services, "never-show-full-trash");
    QObject::connect(fullTrash_, &QAbstractButton::toggled, this,
                     [store](bool on) { store([on](GlobalSettings& global) { global.neverShowFullTrash = on; }); });
}

// passthroughSheet_ is a QPointer, so it is null if the window has already deleted the sheet, and
// deleting null does nothing.
AdvancedSettingsTab::~AdvancedSettingsTab() {
    // The sheet stands on the window, which may outlive this tab; its list reaches the settings
    // through this tab's services.
    delete passthroughSheet_;
}

// Shows the stored values in the controls and refreshes the passthrough list if its sheet is open.
void AdvancedSettingsTab::update(const GlobalSettings& global) {
    publicAPIs_->setCheckedQuietly(!global.usePrivateLaunchServicesApplicationMonitoring);
    // Both intervals are stored as whole seconds and converted to double for the field, which is
    // exact for values this small.
    for (const auto& [field, value] : {std::pair{dockPolling_, global.dockPollingIntervalSeconds},
                                       std::pair{minimizedPolling_, global.minimizedWindowPollingIntervalSeconds}}) {
        field->setShownValue(static_cast<double>(value));
    }
    // The open sheet shows the same stored list, so a change made outside it has to be picked up
    // here.
    if (passthroughSheet_) {
        passthroughSheet_->listEditor()->refresh();
    }
    fullFolder_->setCheckedQuietly(global.neverShowFullFolder);
    fullTrash_->setCheckedQuietly(global.neverShowFullTrash);
}

// Opens the sheet for the passthrough applications and returns at once. The sheet belongs to the
// window, while passthroughSheet_ tracks it for as long as it is open; the finished handler ends
// that and makes room for the next one.
void AdvancedSettingsTab::openPassthroughSheet() {
    // One sheet at a time: a second request while it is open changes nothing.
    if (passthroughSheet_) {
        return;
    }
    // The sheet edits the stored list itself, so a change elsewhere shows in it and nothing is held
    // back when it closes.
    editor::BundleIdentifierListBinding binding{
        [&services = services_] { return services.global().commandMPassthroughApps; },
        [&services = services_](std::vector<std::string> identifiers) {
            // The settings are read again for each edit, so a value changed elsewhere while the
            // sheet is open is not overwritten with an older one.
            GlobalSettings global = services.global();
            global.commandMPassthroughApps = std::move(identifiers);
            services.setGlobal(std::move(global));
        }};
    passthroughSheet_ = new editor::ApplicationListSheet(
        editor::commandMPassthroughTexts(), std::move(binding), GlobalSettings::builtInCommandMPassthroughApps(),
        services_.applications, editor::helpAction(services_.openHelp, "command-m-passthrough"), window());
    // Connected before open, so that closing the sheet in whatever way ends it, accepted or
    // rejected, is noticed.
    QObject::connect(passthroughSheet_, &QDialog::finished, this, [this] {
        if (passthroughSheet_) {
            // The sheet is still sending its signal here, so it must not be deleted directly;
            // deleteLater waits for the event loop.
            passthroughSheet_->deleteLater();
            // A QPointer clears itself only once the object is destroyed. Clearing it now lets a
            // click on the button that comes before then open a new sheet.
            passthroughSheet_ = nullptr;
        }
    });
    // QDialog::open makes the sheet modal to its window and does not wait for the result, which is
    // why the cleanup sits in the handler above and not after this call.
    passthroughSheet_->open();
}

} // namespace zelmar::settings
