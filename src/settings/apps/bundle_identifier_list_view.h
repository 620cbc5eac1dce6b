#pragma once

// BundleIdentifierListEditor: a list of application bundle identifiers with a field to add one and
// a button to remove the selected ones. Every change is reported whole through `onChange`, already
// normalised (trimmed, no control characters, no duplicates); `setIdentifiers` shows a stored list
// without reporting it. While inactive it takes no input. Main thread only.

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace zelmar::settings {

class BundleIdentifierListEditor final : public QWidget {
public:
    explicit BundleIdentifierListEditor(const QString& title, QWidget* parent = nullptr);

    std::function<void(std::vector<std::string>)> onChange;

    void setIdentifiers(const std::vector<std::string>& identifiers);
    const std::vector<std::string>& identifiers() const { return identifiers_; }
    void setActive(bool active);
    bool isActive() const { return active_; }

    // What the user does, as the buttons do it.
    void add(const std::string& identifier);
    void removeSelected();
    QListWidget* list() const { return list_; }
    QLineEdit* field() const { return field_; }

private:
    void report(std::vector<std::string> identifiers);

    std::vector<std::string> identifiers_;
    QListWidget* list_;
    QLineEdit* field_;
    QPushButton* add_;
    QPushButton* remove_;
    bool active_ = true;
};

} // namespace zelmar::settings
