#include "app/core/windows/scene_windows.h"

#include "app/core/identity/application_description.h"

#include "foundation/text/localized_strings.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

#include <array>

namespace zelmar::app {

namespace {

struct SettingRow {
    SettingsTab tab;
    const char* title;
    bool GlobalSettings::*field;
};

// The global settings the window offers, by tab.
constexpr std::array kSettingRows{
    SettingRow{SettingsTab::general, "Show Dock icon", &GlobalSettings::showDockIcon},
    SettingRow{SettingsTab::general, "Open at login", &GlobalSettings::openAtLogin},
    SettingRow{SettingsTab::general, "Hide the macOS Dock", &GlobalSettings::hideMacOSDock},
    SettingRow{SettingsTab::apps, "Hide all file name extensions", &GlobalSettings::hideAllFileNameExtensions},
    SettingRow{SettingsTab::apps, "Use the largest application icon image", &GlobalSettings::chooseLargestAppIconImage},
    SettingRow{SettingsTab::apps, "Never show a full folder icon", &GlobalSettings::neverShowFullFolder},
    SettingRow{SettingsTab::apps, "Never show a full Trash icon", &GlobalSettings::neverShowFullTrash},
    SettingRow{SettingsTab::advanced, "Use private application monitoring",
               &GlobalSettings::usePrivateLaunchServicesApplicationMonitoring},
    SettingRow{SettingsTab::advanced, "Icon sizing diagnostics", &GlobalSettings::iconSizingDiagnostics},
};

constexpr std::array kTabs{std::pair{SettingsTab::general, "General"}, std::pair{SettingsTab::apps, "Apps"},
                           std::pair{SettingsTab::advanced, "Advanced"}};

QWidget* findTopLevel(const WindowActivation::Window& window) {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        const bool sameIdentifier =
            !window.identifier.empty() && widget->objectName().toStdString() == window.identifier;
        if (sameIdentifier || (window.identifier.empty() && widget->windowTitle().toStdString() == window.title)) {
            return widget;
        }
    }
    return nullptr;
}

} // namespace

SceneWindows::SceneWindows(ProductIdentity product, platform::BundleInfo bundle)
    : product_(std::move(product)), bundle_(std::move(bundle)) {}

SceneWindows::~SceneWindows() = default;

AppDelegate::Scenes SceneWindows::scenes() {
    AppDelegate::Scenes scenes;
    scenes.openAbout = [this] { openAbout(); };
    scenes.openSettings = [this](AppDelegate& delegate) { openSettings(delegate); };
    scenes.adjustWindowActivation = [](WindowActivation::Environment& environment) {
        environment.windows = [] {
            std::vector<WindowActivation::Window> windows;
            for (const QWidget* widget : QApplication::topLevelWidgets()) {
                windows.push_back({0, widget->objectName().toStdString(), widget->windowTitle().toStdString(),
                                   widget->isVisible(), widget->isMinimized(), widget->isActiveWindow()});
            }
            return windows;
        };
        environment.makeKeyAndOrderFront = [](const WindowActivation::Window& window) {
            if (QWidget* widget = findTopLevel(window)) {
                widget->show();
                widget->raise();
                widget->activateWindow();
            }
        };
        environment.orderFrontRegardless = [](const WindowActivation::Window& window) {
            if (QWidget* widget = findTopLevel(window)) {
                widget->raise();
            }
        };
    };
    return scenes;
}

void SceneWindows::openAbout() {
    if (!about_) {
        about_ = std::make_unique<QWidget>();
        about_->setObjectName(kAboutIdentifier);
        about_->setWindowTitle(QString::fromStdString(aboutTitle(product_)));
        auto* layout = new QVBoxLayout(about_.get());
        auto* name = new QLabel(QString::fromStdString(product_.displayName));
        QFont font = name->font();
        font.setBold(true);
        font.setPointSizeF(font.pointSizeF() * 1.5);
        name->setFont(font);
        name->setAlignment(Qt::AlignCenter);
        layout->addWidget(name);
        auto* version = new QLabel(
            QString::fromStdString(localizedString("Version %@ (%@)", {bundle_.shortVersion, bundle_.build})));
        version->setAlignment(Qt::AlignCenter);
        layout->addWidget(version);
        auto* summary = new QLabel("Palettes of applications, folders and files along the edges of your displays.");
        summary->setWordWrap(true);
        summary->setAlignment(Qt::AlignCenter);
        layout->addWidget(summary);
        layout->setSizeConstraint(QLayout::SetFixedSize);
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
    if (!settings_ || delegate_ != &delegate) {
        makeSettingsWindow(delegate);
    }
    refreshSettings(delegate);
    settings_->show();
}

void SceneWindows::makeSettingsWindow(AppDelegate& delegate) {
    delegate_ = &delegate;
    settingBoxes_.clear();
    settings_ = std::make_unique<QWidget>();
    settings_->setObjectName(kSettingsIdentifier);
    settings_->setWindowTitle(QString::fromStdString(localizedString("%@ Settings", {product_.displayName})));
    auto* layout = new QVBoxLayout(settings_.get());
    tabs_ = new QTabWidget;
    layout->addWidget(tabs_);
    for (const auto& [tab, title] : kTabs) {
        auto* page = new QWidget;
        auto* rows = new QVBoxLayout(page);
        for (const SettingRow& row : kSettingRows) {
            if (row.tab != tab) {
                continue;
            }
            auto* box = new QCheckBox(QString::fromStdString(localizedString(row.title)));
            rows->addWidget(box);
            settingBoxes_.push_back({box, row.field});
            QObject::connect(box, &QCheckBox::toggled, settings_.get(), [&delegate, field = row.field](bool on) {
                const std::shared_ptr<AppController>& controller = delegate.controller();
                if (!controller || controller->store().global().*field == on) {
                    return;
                }
                if (field == &GlobalSettings::showDockIcon) {
                    controller->setShowDockIcon(on);
                    return;
                }
                GlobalSettings global = controller->store().global();
                global.*field = on;
                controller->store().setGlobal(std::move(global));
            });
        }
        rows->addStretch();
        tabs_->addTab(page, QString::fromStdString(localizedString(title)));
    }
    QObject::connect(tabs_, &QTabWidget::currentChanged, settings_.get(), [&delegate](int index) {
        if (index >= 0 && static_cast<std::size_t>(index) < kTabs.size()) {
            delegate.setSelectedSettingsTab(kTabs[static_cast<std::size_t>(index)].first);
        }
    });
}

void SceneWindows::refreshSettings(AppDelegate& delegate) {
    const std::shared_ptr<AppController>& controller = delegate.controller();
    if (controller) {
        const GlobalSettings& global = controller->store().global();
        for (const SettingBox& setting : settingBoxes_) {
            const QSignalBlocker blocker(setting.box);
            setting.box->setChecked(global.*setting.field);
        }
    }
    for (std::size_t index = 0; index < kTabs.size(); ++index) {
        if (kTabs[index].first == delegate.selectedSettingsTab()) {
            tabs_->setCurrentIndex(static_cast<int>(index));
        }
    }
}

} // namespace zelmar::app
