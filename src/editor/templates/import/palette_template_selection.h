#pragma once

// PaletteTemplateSelection: what a template selection list shows and which of its rows are checked.
// A plain value the presenting view owns; sections and rows carry identifiers of their own, made
// when they are made, so two rows holding the same template stay two rows.
//
// - `fromTemplates`: one section without heading, every row checked (an empty list gives one empty
//   section). `fromExportSections`: one titled section per export section, every row checked.
// - `selectedTemplates`: the checked rows' templates, section by section, in row order.
// - `listHeight`: 70 pt without rows; otherwise headings (32 pt) and rows (24 pt), capped at 204 pt
//   plus one heading for each of the first three, so a list without headings scrolls from its
//   ninth row.
// - `setRowSelected`: a click on a row's box; with Option held it checks or unchecks every row.

#include "foundation/uuid.h"
#include "model/templates/palette_template.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace zelmar::editor {

struct PaletteTemplateSelection {
    struct Row {
        Uuid id;
        PaletteTemplate paletteTemplate;
        bool isSelected = true;
        bool operator==(const Row&) const = default;
    };
    struct Section {
        Uuid id;
        std::optional<std::string> title;
        std::vector<Row> rows;
        bool operator==(const Section&) const = default;
    };

    static constexpr double kHeadingHeight = 32;
    static constexpr double kRowHeight = 24;
    static constexpr double kEmptyHeight = 70;
    static constexpr double kRowsCap = 204;
    static constexpr std::size_t kHeadingsRaisingCap = 3;
    static constexpr std::size_t kRowsWithoutScrolling = 9;

    std::vector<Section> sections;

    static PaletteTemplateSelection fromTemplates(const std::vector<PaletteTemplate>& templates);
    static PaletteTemplateSelection fromExportSections(const std::vector<PaletteTemplateExportSection>& sections);

    std::vector<Row> allRows() const;
    std::vector<PaletteTemplate> selectedTemplates() const;
    std::size_t rowCount() const;
    std::size_t titledSectionCount() const;
    double listHeight() const;
    bool scrolls() const { return titledSectionCount() > 0 || rowCount() >= kRowsWithoutScrolling; }
    void setRowSelected(const Uuid& rowID, bool selected, bool optionHeld);

    bool operator==(const PaletteTemplateSelection&) const = default;
};

} // namespace zelmar::editor
