#pragma once

// ApplicationListSheet: a window-modal sheet around one application list editor: a headline,
// an explanation, the list (180 pt tall) and "Done", the default button, which only closes the
// sheet: every edit is already written through the list's binding, so nothing is held back or
// reverted. The sheet does not keep the application from quitting. 420 pt wide, as tall as its
// content. `NotificationBadgeExclusionsSheet` and `CommandMPassthroughSheet` are its two kinds.
// Main thread only.

#include "editor/lists/application_bundle_identifier_list_editor.h"

#include <QDialog>

#include <functional>

class QPushButton;

namespace zelmar::editor {

struct ApplicationListSheetTexts {
    QString title;
    QString explanation;
};

class ApplicationListSheet : public QDialog {
public:
    ApplicationListSheet(ApplicationListSheetTexts texts, BundleIdentifierListBinding binding,
                         BundleIdentifierSet builtIns, ApplicationListServices services, std::function<void()> openHelp,
                         QWidget* parent);

    ApplicationBundleIdentifierListEditor* listEditor() const { return list_; }
    QPushButton* doneButton() const { return done_; }

private:
    ApplicationBundleIdentifierListEditor* list_;
    QPushButton* done_;
};

} // namespace zelmar::editor
