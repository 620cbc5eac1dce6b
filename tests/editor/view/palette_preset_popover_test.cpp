/*
 * Drives the palette template popover through its picker, keys and buttons and checks what reaches
 * the host. Each test builds a Presented, which shows a real popover and records its add, help and
 * close callbacks, then compares those records with what the user's act should have caused.
 * Adding, cancelling and hiding all have to close the popover exactly once, while a choice that
 * resolves to nothing has to keep it open.
 */
#include "editor/view/palette_preset_popover.h"

#include "editor/widgets/menu_picker.h"

#include "ui/views/disabled_reasons.h"

#include "support/editor/palette_template_values.h"
#include "support/qt/qt_application.h"
#include "support/qt/qt_user.h"

#include <QAction>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace zelmar::editor {
namespace {

using test_support::namedTemplate;

const QStringList kPresetTitles{"Empty", "App Switcher", "Dock", "Dock (Copy macOS)", "Dock (Replace macOS)"};

// Gives a template a known id, so that an order decided by identifier can be predicted. The text
// must be a valid UUID, as the parsed result is dereferenced unchecked.
PaletteTemplate templateWithID(const char* uuid, std::string name) {
    PaletteTemplate made = namedTemplate(std::move(name));
    made.id = *Uuid::fromString(uuid);
    return made;
}

// One presentation as the host makes it, recording what reaches its callbacks.
struct Presented {
    std::vector<PalettePreset::ID> addedPresets;
    std::vector<Uuid> addedTemplates;
    int closings = 0;
    int helpOpenings = 0;
    // Declared last so that it is destroyed first, while the vectors and counters its callbacks
    // write to still exist.
    std::unique_ptr<PalettePresetPopover> popover;

    // The callbacks capture this, so a Presented has to stay where it was built; moving one would
    // leave them writing to the old object.
    Presented(std::vector<PalettePreset> presets, std::vector<PaletteTemplate> templates) {
        popover = std::make_unique<PalettePresetPopover>(
            std::move(presets), [this](const PalettePreset& preset) { addedPresets.push_back(preset.id); },
            std::move(templates), [this](const PaletteTemplate& chosen) { addedTemplates.push_back(chosen.id); },
            [this] { ++helpOpenings; });
        // Set before show(), so a closing at any moment after the popover appears is counted.
        popover->onClosed = [this] { ++closings; };
        popover->show();
    }

    MenuPicker& picker() const { return *popover->picker(); }
    // Picks by title and returns false for a title that is not listed, without touching the
    // picker. Of two equal titles it finds only the first, which is why the test of equal names
    // picks by row instead.
    bool choose(const QString& title) const {
        const int index = picker().findText(title);
        return index >= 0 && picker().choose(picker().itemData(index));
    }
    // The keys go where the user's do: to the focused picker, which leaves them to the popover.
    void press(Qt::Key key) const { test_support::pressKey(picker(), key); }
    // An empty optional means that the button can be pressed.
    std::optional<QString> addReason() const { return ui::disabledControlReason(*popover->addPaletteButton()); }
};

class PalettePresetPopoverTest : public ::testing::Test {
protected:
    // Widgets need a QApplication, so the fixture gets hold of it before a test body builds any.
    QApplication& application = test_support::qtApplication();
};

TEST_F(PalettePresetPopoverTest, TheMenuListsSortedTemplatesThenTheBuiltInPresetsAndStartsOnTheEmptyPreset) {
    const PaletteTemplate sameB = templateWithID("BBBBBBBB-0000-0000-0000-000000000000", "Same");
    const PaletteTemplate sameA = templateWithID("AAAAAAAA-0000-0000-0000-000000000000", "Same");
    struct Case {
        const char* name;
        std::vector<PaletteTemplate> templates;
        QStringList listed;
    };
    // Sorting ignores case and reads digits as numbers, which puts "template 2" before "Template
    // 10". The "Built In" heading appears only when there are templates above it to separate from
    // the presets.
    const Case cases[] = {
        {"no templates", {}, kPresetTitles},
        {"names in Finder order",
         {namedTemplate("Template 10"), namedTemplate("template 2"), namedTemplate("Alpha")},
         QStringList{"Alpha", "template 2", "Template 10", "Built In"} + kPresetTitles},
        {"equal names by identifier", {sameB, sameA}, QStringList{"Same", "Same", "Built In"} + kPresetTitles},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Presented shown(PalettePreset::all(), test.templates);
        EXPECT_EQ(shown.picker().listedTitles(), test.listed);
        EXPECT_EQ(shown.picker().currentText(), "Empty") << "a template is never chosen at first";
        EXPECT_EQ(shown.addReason(), std::nullopt);
        EXPECT_EQ(shown.picker().accessibleName(), "Template:");
        EXPECT_EQ(shown.popover->findChild<QWidget*>("PalettePresetPicker")->width(), 200);
        EXPECT_GE(shown.popover->width(), 250);
    }

    // Either of two equally named templates hands over exactly itself.
    for (const int row : {0, 1}) {
        // The templates go in as B, A but are listed by id as A, B, so row 0 must hand over sameA.
        // A popover that used the row as an index into the unsorted input would return the wrong
        // one.
        Presented shown(PalettePreset::all(), {sameB, sameA});
        ASSERT_TRUE(shown.picker().choose(shown.picker().itemData(row)));
        shown.press(Qt::Key_Return);
        EXPECT_EQ(shown.addedTemplates, std::vector<Uuid>{row == 0 ? sameA.id : sameB.id});
    }
}

TEST_F(PalettePresetPopoverTest, AddPaletteCallsOneCallbackOncePerPressAndCancelNone) {
    const PaletteTemplate saved = namedTemplate("Saved");
    enum class Act { returnKey, addButton, escapeKey, cancelButton, platformClose };
    struct Case {
        const char* name;
        // Null leaves the picker on its initial choice.
        const char* choice;
        Act act;
        std::vector<PalettePreset::ID> presets;
        std::vector<Uuid> templates;
    };
    const Case cases[] = {
        {"a template by Return", "Saved", Act::returnKey, {}, {saved.id}},
        {"a preset by the button", "Dock (Copy macOS)", Act::addButton, {PalettePreset::ID::dockCopyFromMacOS}, {}},
        {"the first choice by Return", nullptr, Act::returnKey, {PalettePreset::ID::empty}, {}},
        {"Escape", "Saved", Act::escapeKey, {}, {}},
        {"Cancel", "Dock", Act::cancelButton, {}, {}},
        {"a click outside", "Saved", Act::platformClose, {}, {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Presented shown(PalettePreset::all(), {saved});
        if (test.choice) {
            ASSERT_TRUE(shown.choose(test.choice));
        }
        // The two adding acts are each tried twice, and the expected lists hold one entry, so the
        // second attempt has to be ignored.
        switch (test.act) {
        case Act::returnKey:
            shown.press(Qt::Key_Return);
            // Called directly because the Return before it has already closed the popover.
            shown.popover->addPalette();
            break;
        case Act::addButton:
            shown.popover->addPaletteButton()->click();
            // Qt's click() checks that a button is enabled, not that it is visible, so this second
            // click can still arrive after the popover has hidden.
            shown.popover->addPaletteButton()->click();
            break;
        case Act::escapeKey:
            shown.press(Qt::Key_Escape);
            break;
        case Act::cancelButton:
            shown.popover->cancelButton()->click();
            break;
        case Act::platformClose:
            // Hides the popover without going through its own buttons or keys; the closing must be
            // reported all the same.
            shown.popover->hide();
            break;
        }
        EXPECT_EQ(shown.addedPresets, test.presets);
        EXPECT_EQ(shown.addedTemplates, test.templates);
        EXPECT_FALSE(shown.popover->isVisible()) << "the popover stays open";
        EXPECT_EQ(shown.closings, 1);
    }
}

TEST_F(PalettePresetPopoverTest, AChoiceThatResolvesToNothingDisablesAddPaletteAndReturnDoesNothing) {
    const QString reason = "Choose an available palette template";
    const PaletteTemplate doomed = namedTemplate("Doomed");
    const PaletteTemplate kept = namedTemplate("Kept");

    // The chosen template is removed while the popover is open.
    {
        Presented shown(PalettePreset::all(), {doomed, kept});
        ASSERT_TRUE(shown.choose("Doomed"));
        // The chosen entry disappears, and the popover must not slip to a neighbour: Add Palette
        // stays disabled until the user chooses again.
        shown.popover->setTemplates({kept});
        EXPECT_EQ(shown.addReason(), reason);
        EXPECT_EQ(shown.picker().listedTitles(), (QStringList{"Kept", "Built In"} + kPresetTitles));
        shown.press(Qt::Key_Return);
        EXPECT_TRUE(shown.popover->isVisible()) << "Return closed the popover";
        EXPECT_TRUE(shown.addedTemplates.empty());
        EXPECT_TRUE(shown.addedPresets.empty());
        ASSERT_TRUE(shown.choose("Kept"));
        EXPECT_EQ(shown.addReason(), std::nullopt) << "another choice enables it again";
    }
    // Presets without the empty one start on the first; no presets and no templates add nothing.
    {
        // Dock is passed first and is the initial choice, so the presets keep the order they were
        // given in.
        Presented shown({PalettePreset::dock(), PalettePreset::appSwitcher()}, {});
        EXPECT_EQ(shown.picker().currentText(), "Dock");
        EXPECT_EQ(shown.addReason(), std::nullopt);
    }
    {
        // With nothing to choose, Return must neither add nor close.
        Presented shown({}, {});
        EXPECT_EQ(shown.addReason(), reason);
        shown.press(Qt::Key_Return);
        EXPECT_TRUE(shown.popover->isVisible());
        EXPECT_EQ(shown.closings, 0);
    }
    // The picker's help item opens the popover's help.
    {
        Presented shown(PalettePreset::all(), {});
        ASSERT_FALSE(shown.picker().actions().isEmpty());
        shown.picker().actions().front()->trigger();
        EXPECT_EQ(shown.helpOpenings, 1);
    }
}

} // namespace
} // namespace zelmar::editor
