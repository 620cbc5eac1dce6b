#pragma once

// ColorWell: the settings' colour well: a button showing a colour (opacity included) that opens the
// colour chooser with opacity editing; the chosen colour is reported through `onColorPicked`, and
// `setColor` shows a stored one without reporting it. Main thread only.

#include <QColor>
#include <QToolButton>

#include <functional>

namespace zelmar::editor {

class ColorWell final : public QToolButton {
public:
    explicit ColorWell(const QString& title, QWidget* parent = nullptr);

    std::function<void(const QColor& color)> onColorPicked;

    void setColor(const QColor& color);
    QColor color() const { return color_; }
    // Picks a colour as the chooser would.
    void pick(const QColor& color);
    QSize sizeHint() const override { return {38, 22}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void openChooser();

    QColor color_ = Qt::white;
};

} // namespace zelmar::editor
