#pragma once

// The program on a real X server (see palette_program_xvfb_fixture.h) for a user who finished the
// first launch before, so no editor opens by itself: the editor window of the seeded palette's
// display, the widgets in it, clicks of the X pointer at a point or on a widget, and a choice
// from a picker's menu by the keyboard.

#include "support/app/palette_program_xvfb_fixture.h"
#include "support/qt/find_widget.h"

#include "editor/widgets/menu_picker.h"
#include "editor/windows/qt_editor_window.h"

#include <QAbstractItemView>
#include <QAction>
#include <QPointer>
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
        auto* window =
            dynamic_cast<editor::QtEditorWindow*>(components().editor.editorWindows->window(seededRecord.id));
        return window ? &window->widget() : nullptr;
    }

    template <typename Widget> Widget* inEditor() { return test_support::findWidget<Widget>(editorWidget()); }

    // Scrolls `widget` into view first, as a user would, when a tab is taller than the window, and
    // clicks its middle once a press there reaches it.
    void clickWidget(QWidget& widget) {
        for (QWidget* parent = widget.parentWidget(); parent; parent = parent->parentWidget()) {
            if (auto* area = qobject_cast<QScrollArea*>(parent)) {
                const auto inView = [&] {
                    return area->viewport()->rect().contains(widget.mapTo(area->viewport(), widget.rect().center()));
                };
                if (!inView()) {
                    area->ensureWidgetVisible(&widget);
                    if (!runUntil(inView)) {
                        ADD_FAILURE() << "the form does not scroll to " << widget.objectName().toStdString();
                        return;
                    }
                }
                break;
            }
        }
        clickWhenItHoldsStill(widget);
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

    // Opens `picker`'s menu with the pointer, walks to `title` with the arrow keys and takes it with
    // Return, as the keyboard does in an open menu.
    void chooseFromPicker(editor::MenuPicker& picker, const QString& title) {
        const int target = picker.findText(title);
        ASSERT_GE(target, 0) << title.toStdString() << " is not among "
                             << picker.listedTitles().join(", ").toStdString();
        const QPointer<editor::MenuPicker> alive(&picker);
        clickWidget(picker);
        ASSERT_TRUE(runUntil([&] { return !alive || picker.view()->isVisible(); }))
            << "the picker's menu does not open";
        ASSERT_TRUE(alive) << "the picker went away when its menu opened";
        const QPointer<QAbstractItemView> menu(picker.view());
        for (int step = 0; step < 40 && menu && menu->currentIndex().row() != target; ++step) {
            const int before = menu->currentIndex().row();
            pointer->pressChord({before < target ? "Down" : "Up"});
            ASSERT_TRUE(runUntil([&] { return !menu || menu->currentIndex().row() != before; }))
                << "the menu does not follow the arrow keys";
        }
        ASSERT_TRUE(menu && alive) << "the picker's menu went away";
        ASSERT_EQ(menu->currentIndex().row(), target) << "the menu never reaches " << title.toStdString();
        pointer->pressChord({"Return"});
        ASSERT_TRUE(runUntil([&] { return !menu || !menu->isVisible(); })) << "the menu stays open";
        // The menu's Return picks and goes no further: the window behind the menu stays.
        ASSERT_TRUE(menu && alive) << "the Return that picked in the menu also closed its window";
    }
};

} // namespace zelmar::app
