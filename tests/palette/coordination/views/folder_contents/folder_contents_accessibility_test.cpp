// What assistive technologies find in the folder-contents popup's drawn pieces, through Qt's
// accessibility interfaces: the rows of a list and of a grid, the sort menu's entries, the
// footers' buttons and the status text, each with its name, hint, states and actions.

#include "palette/coordination/views/folder_contents/folder_contents_footer_views.h"
#include "palette/coordination/views/folder_contents/folder_contents_rows_view.h"
#include "palette/coordination/views/folder_contents/folder_contents_sort_view.h"

#include "support/palette/coordination/folder_contents_views_fixture.h"

#include <QAccessible>
#include <QCoreApplication>

#include <gtest/gtest.h>

#include <tuple>

namespace zelmar::test_support {
namespace {

using views::FolderContentsLevelWidget;
using FolderContentsAccessibilityTest = FolderContentsViewsFixture;

// What assistive technologies read of a drawn element: its name, hint, role, states and actions.
struct AccessibleRow {
    std::string name;
    std::string hint;
    QAccessible::Role role;
    bool selected;
    bool checked;
    bool hotTracked;
    QStringList actions;
};

// Reads the drawn children of a view into plain values, so the result can be compared after the
// interfaces behind it are gone. A view without an accessible interface gives an empty list, which
// the callers' size checks then catch.
std::vector<AccessibleRow> accessibleRows(QWidget* view) {
    QAccessibleInterface* container = QAccessible::queryAccessibleInterface(view);
    std::vector<AccessibleRow> rows;
    for (int index = 0; container && index < container->childCount(); ++index) {
        QAccessibleInterface* row = container->child(index);
        if (!row || row->object()) {
            continue; // a real child widget, which speaks for itself
        }
        // Parent and child have to agree in both directions. `index` counts real child widgets
        // too, so it is the container's own index and can run ahead of the position in `rows`.
        EXPECT_EQ(row->parent(), container);
        EXPECT_EQ(container->indexOfChild(row), index);
        // Qt keeps the states as one-bit fields, hence the comparisons with 0. Each drawn element
        // has to offer an action interface, the status text included, since its action names are
        // read without a check.
        rows.push_back({row->text(QAccessible::Name).toStdString(), row->text(QAccessible::Description).toStdString(),
                        row->role(), row->state().selected != 0, row->state().checked != 0,
                        row->state().hotTracked != 0, row->actionInterface()->actionNames()});
    }
    return rows;
}

// Finds a child by its exact name; with equal names the first in child order wins. The view must
// have an accessible interface. The pointer is Qt's, so callers look rows up again after showing
// another level.
QAccessibleInterface* accessibleRow(QWidget* view, const std::string& name) {
    QAccessibleInterface* container = QAccessible::queryAccessibleInterface(view);
    for (int index = 0; index < container->childCount(); ++index) {
        if (container->child(index)->text(QAccessible::Name).toStdString() == name) {
            return container->child(index);
        }
    }
    // Recorded as a plain failure because a fatal assertion cannot return a value; the caller gets
    // null.
    ADD_FAILURE() << "no accessible " << name;
    return nullptr;
}

TEST_F(FolderContentsAccessibilityTest, DrawnRowsAreButtonsWithTheirEntrysNameHintSelectionAndActions) {
    const QString press = QAccessibleActionInterface::pressAction();
    struct Case {
        FolderContentsStyle style;
        // Name, hint and action names of each row, in the order the rows are drawn; the press
        // action comes first.
        std::vector<std::tuple<std::string, std::string, QStringList>> rows;
    };
    // The styles differ in what a press on a folder does: in the list it opens Finder and "View
    // Contents" is an extra action, in the grid it shows the contents. The grid also has a fourth
    // cell for the folder itself, with no hint and just the press.
    const std::vector<Case> cases = {
        {FolderContentsStyle::list,
         {{"Apps", "Opens this folder in Finder.", {press, "View Contents"}},
          {"b.txt", "Opens this file.", {press}},
          {"notes.txt", "Opens this file.", {press}}}},
        {FolderContentsStyle::icons,
         {{"Apps", "Shows this folder's contents.", {press, "Open", "Reveal in Finder", "Copy Path"}},
          {"b.txt", "Opens this file.", {press, "Open", "Reveal in Finder", "Copy Path"}},
          {"notes.txt", "Opens this file.", {press, "Open", "Reveal in Finder", "Copy Path"}},
          {"Open in Finder", "", {press}}}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(static_cast<int>(each.style));
        show("/Work", each.style);
        widget->show();
        // Selecting one entry lets the loop check both sides: `selected` has to be true for b.txt
        // and false for the others.
        presentation->setSelectedURL(Url::fileURL("/Work/b.txt", DirectoryHint::notDirectory));
        settle();
        const std::vector<AccessibleRow> rows = accessibleRows(view().rowsView());
        ASSERT_EQ(rows.size(), each.rows.size());
        for (std::size_t index = 0; index < rows.size(); ++index) {
            const auto& [name, hint, actions] = each.rows[index];
            EXPECT_EQ(rows[index].name, name);
            EXPECT_EQ(rows[index].hint, hint) << name;
            EXPECT_EQ(rows[index].role, QAccessible::Button) << name;
            EXPECT_EQ(rows[index].selected, name == "b.txt") << name;
            EXPECT_EQ(rows[index].actions, actions) << name;
        }
        QAccessibleInterface* file = accessibleRow(view().rowsView(), "b.txt");
        ASSERT_NE(file, nullptr);
        // Row 1 is b.txt in both styles. Just the sizes are compared, because the accessible
        // rectangle is in screen coordinates and the row's frame is in the view's.
        EXPECT_EQ(file->rect().size(), view().rowsView()->visibleRows()[1].frame.size().toSize());
        // childAt() takes screen coordinates as well, so the centre of the row's rectangle goes in
        // unconverted and has to lead back to the same interface.
        EXPECT_EQ(QAccessible::queryAccessibleInterface(view().rowsView())
                      ->childAt(file->rect().center().x(), file->rect().center().y()),
                  file);
    }
}

TEST_F(FolderContentsAccessibilityTest, DrawnRowsActAsTheirClicksAndCommandsAndGoWhenFilteredAway) {
    show("/Work", FolderContentsStyle::list);
    widget->show();
    settle();
    // The action by name and the press must reach the same callbacks as clicks do: "View Contents"
    // is recorded as "disclose Apps", a press on the file as "b.txt".
    accessibleRow(view().rowsView(), "Apps")->actionInterface()->doAction("View Contents");
    accessibleRow(view().rowsView(), "b.txt")->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    show("/Work", FolderContentsStyle::icons);
    widget->show();
    settle();
    // Looked up afresh, since the rows of the list went when the grid was shown. `opened` keeps
    // its earlier records, so the check below sees all four actions in order.
    accessibleRow(view().rowsView(), "notes.txt")->actionInterface()->doAction("Copy Path");
    accessibleRow(view().rowsView(), "Open in Finder")
        ->actionInterface()
        ->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(opened, (std::vector<std::string>{"disclose Apps", "b.txt", "Copy Path notes.txt", "folder"}));

    // Kept across the filter change on purpose: an assistive technology holds on to an element in
    // the same way, and the old interface itself has to say that it is no longer valid.
    QAccessibleInterface* file = accessibleRow(view().rowsView(), "b.txt");
    ASSERT_NE(file, nullptr);
    session->setSearchQuery("notes");
    settle();
    EXPECT_FALSE(file->isValid()) << "a row the filter hides is gone for assistive technologies too";
    session->setSearchQuery("");
    settle();
    // Three entries and the grid's folder cell: clearing the filter brings back the full set.
    EXPECT_EQ(accessibleRows(view().rowsView()).size(), 4u);
}

// Assistive technologies keep elements by their identifiers: once the rows are gone with their
// view, an identifier leads nowhere.
TEST_F(FolderContentsAccessibilityTest, ARowsIdentifierLeadsNowhereOnceItsViewIsGone) {
    show("/Work", FolderContentsStyle::list);
    widget->show();
    settle();
    QAccessibleInterface* file = accessibleRow(view().rowsView(), "b.txt");
    ASSERT_NE(file, nullptr);
    // Asking for the identifier registers the interface with Qt. The check that it leads back to
    // the row comes before the teardown, so that the null at the end means something.
    const QAccessible::Id id = QAccessible::uniqueId(file);
    EXPECT_EQ(QAccessible::accessibleInterface(id), file);
    widget->clearContent();
    // Objects deleted through deleteLater() live until their DeferredDelete event is delivered. A
    // null receiver delivers it for all of them; without this the old view could still answer.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(QAccessible::accessibleInterface(id), nullptr);
}

TEST_F(FolderContentsAccessibilityTest, TheSortMenusEntriesAreCheckedWhileMarkedAndSayWhichIsHighlighted) {
    session = folders.session("/Work");
    presentation = std::make_shared<FolderContentsPresentation>(FolderContentsStyle::list);
    presentation->setArrowEdge(std::nullopt);
    widget = std::make_unique<FolderContentsLevelWidget>(executor, iconCache);
    widget->resize(208, 300);
    // The `true` makes this level the sort menu; the levels that show a folder's contents pass
    // false here.
    widget->setContent(session, presentation, true, actions());
    // The sort is by size, reversed, while the highlighted entry is Kind. Keeping the two apart
    // shows that the marks come from the session's settings and the highlight from the
    // presentation's selection.
    session->sortState().setSettings({FolderContentsSortField::size, true});
    presentation->setSelectedSortOption(FolderContentsSortOption{FolderContentsSortField::kind});
    settle();
    QWidget* menu = widget->sortView();
    EXPECT_EQ(QAccessible::queryAccessibleInterface(menu)->text(QAccessible::Name).toStdString(), "Sort By");
    std::vector<std::string> names;
    std::vector<std::string> checked;
    std::vector<std::string> highlighted;
    for (const AccessibleRow& row : accessibleRows(menu)) {
        names.push_back(row.name);
        // A marked entry has to be both checked and selected; one with a single state is left out
        // here and fails the comparison below.
        if (row.checked && row.selected) {
            checked.push_back(row.name);
        }
        if (row.hotTracked) {
            highlighted.push_back(row.name);
        }
        EXPECT_EQ(row.actions, QStringList{QAccessibleActionInterface::pressAction()});
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Name", "Size", "Date Added", "Date Modified", "Date Created", "Kind",
                                               "Reverse Sort"}));
    EXPECT_EQ(checked, (std::vector<std::string>{"Size", "Reverse Sort"}));
    EXPECT_EQ(highlighted, std::vector<std::string>{"Kind"});
    // A press hands the choice to the callback and leaves the settings alone: `chosen` holds Name
    // while the session still sorts by size, reversed.
    accessibleRow(menu, "Name")->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(chosen, std::vector<FolderContentsSortOption>{FolderContentsSortOption{FolderContentsSortField::name}});
    EXPECT_EQ(session->sortState().settings(), (FolderContentsSortSettings{FolderContentsSortField::size, true}));
}

TEST_F(FolderContentsAccessibilityTest, TheFootersDrawnButtonsAndTheStatusAreReadAndActAsClicked) {
    show("/Work", FolderContentsStyle::list);
    // An open sort menu is what makes the footer's "Sort By" button read as selected.
    presentation->setIsSortMenuSelected(true);
    settle();
    ASSERT_NE(view().listFooter(), nullptr);
    const std::vector<AccessibleRow> footer = accessibleRows(view().listFooter());
    ASSERT_EQ(footer.size(), 2u);
    EXPECT_EQ(footer[0].name, "Sort By");
    EXPECT_EQ(footer[0].hint, "Choose the order of items in this folder.");
    EXPECT_TRUE(footer[0].selected);
    EXPECT_EQ(footer[1].name, "Open in Finder");
    EXPECT_FALSE(footer[1].selected);
    accessibleRow(view().listFooter(), "Sort By")
        ->actionInterface()
        ->doAction(QAccessibleActionInterface::pressAction());

    show("/Empty", FolderContentsStyle::icons);
    // The folder's own URL as the selection stands for its "Open in Finder" button, which must
    // then read as selected.
    presentation->setSelectedURL(session->url());
    settle();
    ASSERT_NE(view().statusView(), nullptr);
    const std::vector<AccessibleRow> status = accessibleRows(view().statusView());
    ASSERT_EQ(status.size(), 1u);
    EXPECT_EQ(status[0].name, "This folder is empty");
    EXPECT_EQ(status[0].role, QAccessible::StaticText);
    // In an empty grid the footer belongs to the status view, so its button is found there and not
    // among the status view's own drawn children.
    QWidget* iconsFooter = view().statusView()->footer();
    const std::vector<AccessibleRow> button = accessibleRows(iconsFooter);
    ASSERT_EQ(button.size(), 1u);
    EXPECT_TRUE(button[0].selected);
    accessibleRow(iconsFooter, "Open in Finder")
        ->actionInterface()
        ->doAction(QAccessibleActionInterface::pressAction());
    // `opened` runs across both levels: the list footer's press first, then the grid footer's.
    EXPECT_EQ(opened, (std::vector<std::string>{"sort menu", "folder"}));
}

} // namespace
} // namespace zelmar::test_support
