#pragma once

// InitialFocusCatcher: an invisible, zero-size widget that takes the keyboard focus when its window
// is first shown, so that the window opens with no text field or other control focused. Each time
// it is placed in a window it becomes that window's initial focus again: with two catchers, the one
// placed last wins. It never asks for the focus after the window's first showing.
// Main thread only.

#include <QPointer>
#include <QWidget>

namespace zelmar::editor {

class InitialFocusCatcher final : public QWidget {
public:
    explicit InitialFocusCatcher(QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void attachToWindow();

    QPointer<QWidget> window_;
};

} // namespace zelmar::editor
