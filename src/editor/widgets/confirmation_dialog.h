#pragma once

// confirmationDialog: the editor's question before a destructive action, window-modal over
// `parent`: the title, the message below it, the destructive action and "Cancel", which is the
// default, so Return or Escape changes nothing. `confirm` runs when the action is chosen. The
// dialog is made, not shown; the caller presents it. Main thread only.

#include <QString>

#include <functional>

class QMessageBox;
class QWidget;

namespace zelmar::editor {

QMessageBox* confirmationDialog(QWidget* parent, const QString& title, const QString& message, const QString& action,
                                std::function<void()> confirm);

} // namespace zelmar::editor
