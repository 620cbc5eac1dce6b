/*
 * Registers callbacks for the end of a turn and delivers Qt's posted events by hand, one pass per
 * turn. The callbacks append to a shared list, so its order shows how they interleave with
 * ordinary queued calls. A callback registered during a pass waits for the following one.
 */
#include "platform/qt/qt_turn_end_source.h"

#include "support/qt/qt_application.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zelmar::platform::qt {
namespace {

class QtTurnEndSourceTest : public ::testing::Test {
protected:
    void SetUp() override { test_support::qtApplication(); }

    // Delivers every event posted so far, as one turn of the event loop would.
    static void deliverPosted() { QCoreApplication::sendPostedEvents(); }
};

TEST_F(QtTurnEndSourceTest, TellsEachWaitOnceInTheNextTurnAfterWhatWasPostedBeforeIt) {
    QtTurnEndSource turnEnds;
    QObject context;
    std::vector<std::string> told;
    turnEnds.whenTurnEnds([&] {
        told.push_back("first");
        turnEnds.whenTurnEnds([&] { told.push_back("asked while told"); });
    });
    // Queued between the two waits, this call must also run between them, so the waits cannot all
    // be told together at the first one's place.
    QMetaObject::invokeMethod(
        &context, [&] { told.push_back("posted between"); }, Qt::QueuedConnection);
    turnEnds.whenTurnEnds([&] { told.push_back("second"); });
    EXPECT_TRUE(told.empty()) << "never told inline";

    deliverPosted();
    EXPECT_EQ(told, (std::vector<std::string>{"first", "posted between", "second"}));
    deliverPosted();
    EXPECT_EQ(told, (std::vector<std::string>{"first", "posted between", "second", "asked while told"}));
    deliverPosted();
    EXPECT_EQ(told.size(), 4u) << "each wait is told once";
}

TEST_F(QtTurnEndSourceTest, DestroyingItDropsTheWaitsNotYetTold) {
    auto state = std::make_shared<int>(0);
    std::weak_ptr<int> watch = state;
    {
        QtTurnEndSource turnEnds;
        // The waiting callback holds the last reference, so expiry below proves it was destroyed
        // with the source, before another pass could run it.
        turnEnds.whenTurnEnds([state = std::move(state)] { ADD_FAILURE() << "told after the source went away"; });
    }
    EXPECT_TRUE(watch.expired());
    deliverPosted();
}

} // namespace
} // namespace zelmar::platform::qt
