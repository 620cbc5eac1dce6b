#pragma once

// ItemSizeOverrideNotice: the note under the icon size row while a palette draws its items smaller
// than configured because they do not fit: the information symbol and "Items are temporarily
// shown at <size> points instead of the configured value due to space constraints." Hidden while
// the items are drawn as set. It shows what `show` gives it; the sizing section feeds it the
// palette's layout metrics. Main thread only.

#include <QWidget>

class QLabel;

namespace zelmar {
class PaletteMetrics;
}

namespace zelmar::editor {

class ItemSizeOverrideNotice final : public QWidget {
public:
    explicit ItemSizeOverrideNotice(QWidget* parent = nullptr);

    void show(const PaletteMetrics& metrics);

    QLabel* icon() const { return icon_; }
    QLabel* text() const { return text_; }

private:
    QLabel* icon_;
    QLabel* text_;
};

} // namespace zelmar::editor
