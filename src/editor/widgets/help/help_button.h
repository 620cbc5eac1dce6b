#pragma once

// Help in the editor's and the settings' rows: the round help button, and the "Help" item of a
// control's context menu. Both only run the action they are given; what opens (the help page for
// an anchor, through `openExternalURL`) is the caller's. Main thread only.

#include <QToolButton>

#include <functional>
#include <string_view>

namespace zelmar::editor {

class HelpButton final : public QToolButton {
public:
    explicit HelpButton(std::function<void()> action, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Gives `widget` a context menu with exactly one item, "Help", which runs `openHelp`. The item is
// an action of the widget, so it goes with it.
void installHelpContextMenu(QWidget& widget, std::function<void()> openHelp);

// The action that opens the help page at `anchor` (a literal) through `openHelp`, when there is one.
std::function<void()> helpAction(std::function<void(std::string_view anchor)> openHelp, std::string_view anchor);

} // namespace zelmar::editor
