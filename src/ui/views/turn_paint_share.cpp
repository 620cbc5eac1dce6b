#include "ui/views/turn_paint_share.h"

#include <QCoreApplication>
#include <QEvent>

namespace zelmar::ui {
namespace {

QEvent::Type turnEventType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

class TurnMarker final : public QObject {
public:
    TurnMarker(QObject* parent, bool& isOpen) : QObject(parent), isOpen_(isOpen) {}

    bool event(QEvent* event) override {
        if (event->type() != turnEventType()) {
            return QObject::event(event);
        }
        isOpen_ = false;
        return true;
    }

private:
    bool& isOpen_;
};

} // namespace

TurnPaintShare& TurnPaintShare::shared() {
    static TurnPaintShare share;
    return share;
}

bool TurnPaintShare::isSpent() {
    if (isOpen_) {
        return began_.elapsed() >= kShare.count();
    }
    if (!marker_) {
        // The application owns it, so it goes with the application.
        marker_ = new TurnMarker(QCoreApplication::instance(), isOpen_);
    }
    isOpen_ = true;
    began_.start();
    // Events posted while the loop delivers posted events wait for its next turn.
    QCoreApplication::postEvent(marker_, new QEvent(turnEventType()));
    return false;
}

} // namespace zelmar::ui
