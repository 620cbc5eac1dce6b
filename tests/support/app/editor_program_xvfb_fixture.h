#pragma once

// The program on a real X server (see palette_program_xvfb_fixture.h) for a user who finished the
// first launch before, so no editor opens by itself: the editor window of the seeded palette's
// display, the widgets in it, and clicks of the X pointer at a point or on a widget.

#include "support/app/palette_program_xvfb_fixture.h"
#include "support/qt/find_widget.h"

#include "editor/windows/qt_editor_window.h"

#include <QAction>
#include <QScrollArea>
#include <QToolBar>

namespace zelmar::app {

class EditorProgramXvfbTest : public PaletteProgramXvfbTest {
protected:
    void SetUp() override {
        seededFirstLaunch = false;
        PaletteProgramXvfbTest::SetUp();
    }

    // The Qt window of the seeded display's editor; none while it has none.
    QWidget* editorWidget() {
        auto* window = dynamic_cast<editor::QtEditorWindow*>(components().editorWindows->window(seededRecord.id));
        return window ? &window->widget() : nullptr;
    }

    template <typename Widget> Widget* inEditor() { return test_support::findWidget<Widget>(editorWidget()); }

    // Moves the X pointer to `at` (X's screen coordinates), lets the move arrive, and clicks there.
    void clickAt(const QPoint& at) {
        pointer->moveTo(at.x(), at.y());
        settle();
        pointer->press();
        pointer->release();
    }

    // Scrolls `widget` into view first, as a user would, when a tab is taller than the window.
    void clickWidget(QWidget& widget) {
        for (QWidget* parent = widget.parentWidget(); parent; parent = parent->parentWidget()) {
            if (auto* area = qobject_cast<QScrollArea*>(parent)) {
                const QPoint centre = widget.mapTo(area->viewport(), widget.rect().center());
                if (!area->viewport()->rect().contains(centre)) {
                    area->ensureWidgetVisible(&widget);
                    settle();
                }
                break;
            }
        }
        clickAt(widget.mapToGlobal(widget.rect().center()));
    }

    // Chooses a tab of the editor's toolbar with the pointer.
    void chooseTab(const char* identifier) {
        auto* toolbar = inEditor<QToolBar>();
        ASSERT_NE(toolbar, nullptr);
        QAction* action = toolbar->findChild<QAction*>(identifier);
        ASSERT_NE(action, nullptr) << identifier;
        QWidget* button = toolbar->widgetForAction(action);
        ASSERT_NE(button, nullptr);
        clickWidget(*button);
        ASSERT_TRUE(runUntil([&] { return action->isChecked(); })) << "the toolbar does not select " << identifier;
    }
};

} // namespace zelmar::app
