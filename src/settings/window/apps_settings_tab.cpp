#include "settings/window/apps_settings_tab.h"

#include "settings/window/settings_rows.h"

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

void AppsSettingsTab::update(const GlobalSettings&, bool isActive) {
    excluded_->refresh();
    excluded_->setActive(isActive);
}

} // namespace zelmar::settings
