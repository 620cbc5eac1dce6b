/*
 * Each wait becomes a posted event that carries its callback. The receiver recognises the event by
 * its registered type and runs the callback, and hands other events to QObject.
 */
#include "platform/qt/qt_turn_end_source.h"

#include "foundation/async/executors/main_thread.h"
#include "platform/qt/glib_loop_turns.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <utility>

namespace zelmar::platform::qt {
namespace {

QEvent::Type turnEndEventType() {
    // Each registration yields a new number, so it happens once and the sender and the receiver
    // share the result.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

class TurnEndEvent final : public QEvent {
public:
    explicit TurnEndEvent(std::function<void()> ended) : QEvent(turnEndEventType()), ended_(std::move(ended)) {}
    // The callback is moved out before it runs, so the event no longer holds it during the call.
    void tell() { std::exchange(ended_, nullptr)(); }

private:
    std::function<void()> ended_;
};

class TurnEndReceiver final : public QObject {
public:
    using QObject::QObject;

    bool event(QEvent* event) override {
        if (event->type() != turnEndEventType()) {
            return QObject::event(event);
        }
        static_cast<TurnEndEvent*>(event)->tell();
        return true;
    }
};

} // namespace

QtTurnEndSource::~QtTurnEndSource() {
    // Deleting the receiver discards its pending events, and with them the waits.
    delete receiver_;
}

void QtTurnEndSource::whenTurnEnds(std::function<void()> ended) {
    ZELMAR_ASSERT_MAIN();
    // The pointer turns null when the application deletes its child, and the next wait then makes
    // a new receiver.
    if (!receiver_) {
        receiver_ = new TurnEndReceiver(QCoreApplication::instance());
    }
    // Qt's queue owns the event from here and deletes it after delivery.
    QCoreApplication::postEvent(receiver_, new TurnEndEvent(std::move(ended)));
}

std::optional<TurnEndSource::Turn> QtTurnEndSource::currentTurn() const {
    const GlibLoopTurns* turns = GlibLoopTurns::find();
    return turns ? turns->currentTurn() : std::nullopt;
}

} // namespace zelmar::platform::qt
