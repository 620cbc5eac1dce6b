#pragma once

// ColorSwatchButton: a plain round colour button, an 18 pt disc in its colour with a white 6 pt dot
// in the middle while selected. Its title is its accessible name and, without a help text of its
// own, its help. Pressing it runs `clicked`. Main thread only.

#include <QAbstractButton>
#include <QColor>

namespace zelmar::editor {

class ColorSwatchButton final : public QAbstractButton {
public:
    ColorSwatchButton(QColor color, const QString& title, QWidget* parent = nullptr);

    void setSelected(bool selected);
    bool isSelected() const { return isSelected_; }
    QColor color() const { return color_; }
    void setHelpText(const QString& help);
    QSize sizeHint() const override { return {18, 18}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override;

private:
    QColor color_;
    bool isSelected_ = false;
};

} // namespace zelmar::editor
