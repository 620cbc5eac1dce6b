#pragma once

// WindowHelpButton: puts the help button at the right end of its window's title-bar accessories
// (the widget named `kTitleBarAccessoriesName` in the window; an X11 title bar takes no widgets, so
// our windows keep that row at the top right of their content). Placed anywhere in a view, it
// takes no room and no clicks itself; the button sits `topPadding` below the row's top and
// `rightPadding` left of its right end, always enabled, and runs `action`.
//
// - One button per WindowHelpButton: moving within a window changes nothing; moving to another
//   window moves the button there; leaving every window or being destroyed removes it, and a window
//   already gone is nothing to remove from.
// Main thread only.

#include <QPointer>
#include <QWidget>

#include <functional>

namespace zelmar::editor {

class HelpButton;

inline constexpr const char* kTitleBarAccessoriesName = "titleBarAccessories";

class WindowHelpButton final : public QWidget {
public:
    WindowHelpButton(double topPadding, double rightPadding, std::function<void()> action, QWidget* parent = nullptr);
    ~WindowHelpButton() override;

    void update(double topPadding, double rightPadding, std::function<void()> action);
    QSize sizeHint() const override { return {0, 0}; }
    // The button in its window's accessories; none while detached.
    HelpButton* button() const { return button_; }
    QWidget* accessory() const { return accessory_; }

protected:
    bool event(QEvent* event) override;

private:
    void moveToWindow();
    void detach();
    void applyPaddings();

    double topPadding_;
    double rightPadding_;
    std::function<void()> action_;
    QPointer<QWidget> attachedWindow_;
    QPointer<QWidget> accessory_;
    QPointer<HelpButton> button_;
};

} // namespace zelmar::editor
