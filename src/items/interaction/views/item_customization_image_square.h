#pragma once

// ItemCustomizationImageSquare: the icon square of the customization popover, 384 points on a
// side. It shows the selected slot's custom image, its rendering failure, a rendering note or,
// with no image, a drop prompt with a "Choose Icon…" button; a dimming layer with a spinner lies
// over it while an operation runs or the icon renders.
//
// The square is a drop target for URLs: a drop goes to the session, which decides whether to take
// it, and the answer is the session's. A hovering drag draws the accent border unless the session
// defers dismissal (a chooser, an operation or a failure is up). The hover is the only state the
// square keeps. Main thread only.

#include "items/interaction/item_customization_popover_session.h"

#include <QWidget>

#include <memory>

class QLabel;
class QPushButton;

namespace zelmar::views {

class ItemCustomizationImageSquare final : public QWidget {
public:
    static constexpr int kSide = 384;

    explicit ItemCustomizationImageSquare(std::shared_ptr<ItemCustomizationPopoverSession> session,
                                          QWidget* parent = nullptr);

    // Reads the session; the popover calls it on every change the square shows.
    void sync();
    bool isImageDropTargeted() const { return isImageDropTargeted_; }
    QPushButton& chooseButton() const { return *choose_; }
    // The spinner; shown while busy, labelled for what it waits on.
    QWidget& busyIndicator() const { return *busy_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void setDropTargeted(bool targeted);

    std::shared_ptr<ItemCustomizationPopoverSession> session_;
    QWidget* prompt_ = nullptr;
    QLabel* promptText_ = nullptr;
    QPushButton* choose_ = nullptr;
    QWidget* busy_ = nullptr;
    bool isImageDropTargeted_ = false;
};

} // namespace zelmar::views
