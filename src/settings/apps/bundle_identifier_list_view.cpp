/*
 * Shows a list of identifiers and lets the user change it, keeping the rows of the list widget in
 * step with the stored vector. An edit builds a whole changed copy, which `report` normalises,
 * shows and passes to the callback; a list set from outside goes through the showing step alone.
 * Row n stands for entry n of the vector, and removal depends on that.
 */
#include "settings/apps/bundle_identifier_list_view.h"

#include "settings/apps/bundle_identifier_list.h"

#include "foundation/text/localized_strings.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <set>

namespace zelmar::settings {

BundleIdentifierListEditor::BundleIdentifierListEditor(const QString& title, QWidget* parent)
    : QWidget(parent), list_(new QListWidget(this)), field_(new QLineEdit(this)),
      add_(new QPushButton(QStringLiteral("+"), this)), remove_(new QPushButton(QStringLiteral("−"), this)) {
    setAccessibleName(title);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    field_->setPlaceholderText(QString::fromStdString(localizedString("Bundle identifier")));
    add_->setAccessibleName(QString::fromStdString(localizedString("Add")));
    remove_->setAccessibleName(QString::fromStdString(localizedString("Remove")));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(list_, 1);
    auto* bar = new QHBoxLayout;
    bar->addWidget(remove_);
    bar->addWidget(field_, 1);
    bar->addWidget(add_);
    layout->addLayout(bar);
    QObject::connect(add_, &QPushButton::clicked, this, [this] {
        // The field is cleared whether or not the entry was accepted, so a duplicate or blank text
        // simply vanishes.
        add(field_->text().toStdString());
        field_->clear();
    });
    // Return goes through the button's click, which does nothing while the button is disabled, so
    // both ways of adding obey the same state.
    QObject::connect(field_, &QLineEdit::returnPressed, add_, &QPushButton::click);
    QObject::connect(remove_, &QPushButton::clicked, this, [this] { removeSelected(); });
}

void BundleIdentifierListEditor::setIdentifiers(const std::vector<std::string>& identifiers) {
    // Refilling the widget would lose the user's selection, so a list already shown is left alone.
    if (identifiers == identifiers_ && list_->count() == static_cast<int>(identifiers.size())) {
        return;
    }
    identifiers_ = identifiers;
    list_->clear();
    for (const std::string& identifier : identifiers_) {
        list_->addItem(QString::fromStdString(identifier));
    }
}

void BundleIdentifierListEditor::setActive(bool active) {
    active_ = active;
    add_->setEnabled(active);
    remove_->setEnabled(active);
    field_->setEnabled(active);
}

// Callable without the buttons, hence its own test of the active state. The entry goes to the end,
// so when it repeats an earlier one in other letter case, the earlier spelling stays and nothing
// is reported.
void BundleIdentifierListEditor::add(const std::string& identifier) {
    if (!active_) {
        return;
    }
    std::vector<std::string> changed = identifiers_;
    changed.push_back(identifier);
    report(std::move(changed));
}

void BundleIdentifierListEditor::removeSelected() {
    if (!active_) {
        return;
    }
    // Rows are collected first and the survivors copied afterwards, so no index shifts during
    // removal: rows 1 and 3 of A, B, C, D leave A and C.
    std::set<int> selected;
    for (const QListWidgetItem* item : list_->selectedItems()) {
        selected.insert(list_->row(item));
    }
    std::vector<std::string> changed;
    for (std::size_t index = 0; index < identifiers_.size(); ++index) {
        if (!selected.contains(static_cast<int>(index))) {
            changed.push_back(identifiers_[index]);
        }
    }
    report(std::move(changed));
}

void BundleIdentifierListEditor::report(std::vector<std::string> identifiers) {
    std::vector<std::string> normalized = normalizedBundleIdentifiers(identifiers);
    // The whole list is normalised, not just the edit. A list that was set with duplicates is
    // therefore cleaned and reported at the next edit, even a removal with nothing selected.
    if (normalized == identifiers_) {
        return;
    }
    // Stored and shown before the callback runs, so a callback that reads `identifiers()` sees the
    // new list, and one that sets the same list again returns early.
    setIdentifiers(normalized);
    if (onChange) {
        onChange(std::move(normalized));
    }
}

} // namespace zelmar::settings
