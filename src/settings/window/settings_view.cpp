/*
 * Builds the tab bar and all pages once, in the constructor, and from then on only redraws them. A
 * tab click goes out through `selectTab`, and `refresh` reads the choice back through
 * `selectedTab` to decide which page is visible, so the click handler switches no page itself. The
 * stored settings follow a similar loop: `refreshLoginItem` writes them and `refresh` hands them
 * to the pages.
 */
#include "settings/window/settings_view.h"

#include "settings/permissions/permissions_view.h"
#include "settings/window/advanced_settings_tab.h"
#include "settings/window/apps_settings_tab.h"
#include "settings/window/general_settings_tab.h"

#include "editor/widgets/help/help_button.h"

#include "foundation/text/localized_strings.h"

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QTabBar>
#include <QVBoxLayout>

namespace zelmar::settings {

// `services_` is declared before `loginItem_`, so the controller is built from the member that the
// parameter was moved into. Swapping the two declarations would read `services_` before it exists.
SettingsView::SettingsView(SettingsServices services, QWidget* parent)
    : ui::ObservedWidget(parent), services_(std::move(services)),
      loginItem_(std::make_unique<LoginItemController>(*services_.loginItems)) {
    setFixedWidth(kSettingsWindowWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 7, 0, 0);
    layout->setSpacing(0);
    // The window follows the selected page's height; the hidden pages take none.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 8, 0);
    tabBar_ = new QTabBar(this);
    for (const SettingsTabInfo& info : kSettingsTabs) {
        tabBar_->addTab(QString::fromStdString(localizedString(info.title)));
    }
    top->addStretch(1);
    top->addWidget(tabBar_);
    top->addStretch(1);
    // The tab is looked up at the moment of the click, so the button needs no update when the
    // selection changes.
    auto* help = new editor::HelpButton([this] {
        const SettingsTab selected = services_.selectedTab ? services_.selectedTab() : SettingsTab::general;
        for (const SettingsTabInfo& info : kSettingsTabs) {
            if (info.tab == selected && services_.openHelp) {
                services_.openHelp(info.helpAnchor);
            }
        }
    });
    help->setParent(this);
    top->addWidget(help, 0, Qt::AlignTop);
    layout->addLayout(top);

    general_ = new GeneralSettingsTab(services_, *loginItem_, this);
    apps_ = new AppsSettingsTab(services_, this);
    advanced_ = new AdvancedSettingsTab(services_, this);
    for (QWidget* page :
         {static_cast<QWidget*>(general_), static_cast<QWidget*>(apps_), static_cast<QWidget*>(advanced_)}) {
        page->setFixedWidth(kSettingsWindowWidth);
        layout->addWidget(page);
    }
    // Connected after the tabs are added, because the bar selects its first tab by itself and that
    // must not reach `selectTab` as a user's choice. Qt reports -1 when no tab is current, so the
    // sign is tested before the cast to an unsigned index.
    QObject::connect(tabBar_, &QTabBar::currentChanged, this, [this](int index) {
        if (index >= 0 && static_cast<std::size_t>(index) < kSettingsTabs.size() && services_.selectTab) {
            services_.selectTab(kSettingsTabs[static_cast<std::size_t>(index)].tab);
        }
    });
    if (services_.dockSettingsChanged) {
        dockSettingsChanged_ = services_.dockSettingsChanged->connect([this] { invalidate(); });
    }
}

SettingsView::~SettingsView() = default;

// Null only for a value outside the enumeration. `refresh` uses the result unchecked, so each tab
// listed in `kSettingsTabs` needs a case here.
QWidget* SettingsView::page(SettingsTab tab) const {
    switch (tab) {
    case SettingsTab::general:
        return general_;
    case SettingsTab::apps:
        return apps_;
    case SettingsTab::advanced:
        return advanced_;
    }
    return nullptr;
}

void SettingsView::refresh(const ui::Transaction&) {
    const GlobalSettings& global = services_.global();
    const SettingsTab selected = services_.selectedTab ? services_.selectedTab() : SettingsTab::general;
    for (std::size_t index = 0; index < kSettingsTabs.size(); ++index) {
        const SettingsTab tab = kSettingsTabs[index].tab;
        if (tab == selected) {
            // Without the blocker, moving the bar to the selected tab would emit `currentChanged`
            // and call `selectTab` in the middle of a refresh.
            const QSignalBlocker blocker(tabBar_);
            tabBar_->setCurrentIndex(static_cast<int>(index));
        }
        page(tab)->setVisible(tab == selected);
    }
    const bool reserving = services_.reservationRequiresConcealment && services_.reservationRequiresConcealment();
    general_->update(global, reserving, services_.dockSettingsError ? services_.dockSettingsError() : std::nullopt,
                     services_.updater ? services_.updater() : nullptr);
    apps_->update(global, selected == SettingsTab::apps);
    advanced_->update(global);
}

void SettingsView::showEvent(QShowEvent* event) {
    ui::ObservedWidget::showEvent(event);
    refreshLoginItem();
}

void SettingsView::applicationDidBecomeActive() {
    refreshLoginItem();
    if (PermissionsRowView* permissions = general_->permissionsRow()) {
        permissions->applicationDidBecomeActive();
    }
}

// The system's state wins over the stored one: with `openAtLogin` stored as true and the login
// item off, false is stored. The controller has to be refreshed before the comparison, and nothing
// is written when both agree, so repeated activations cause no needless store.
void SettingsView::refreshLoginItem() {
    loginItem_->refresh();
    GlobalSettings global = services_.global();
    if (global.openAtLogin != loginItem_->isEnabled()) {
        global.openAtLogin = loginItem_->isEnabled();
        services_.setGlobal(std::move(global));
    }
}

} // namespace zelmar::settings
