/*
 * Turns templates into sections of checked rows and answers what a list needs to know about them:
 * the checked templates, the counts and the height. Both factories go through sectionOf, and the
 * queries recompute from the sections on each call, so there is no cached total to keep in step
 * after an edit.
 */
#include "editor/templates/import/palette_template_selection.h"

#include <algorithm>

namespace zelmar::editor {

namespace {

PaletteTemplateSelection::Section sectionOf(std::optional<std::string> title,
                                            const std::vector<PaletteTemplate>& templates) {
    PaletteTemplateSelection::Section section{Uuid::random(), std::move(title), {}};
    section.rows.reserve(templates.size());
    for (const PaletteTemplate& paletteTemplate : templates) {
        // The row gets a fresh identifier instead of the template's, so building a selection twice
        // from equal input gives two selections that do not compare equal.
        section.rows.push_back({Uuid::random(), paletteTemplate, true});
    }
    return section;
}

} // namespace

PaletteTemplateSelection PaletteTemplateSelection::fromTemplates(const std::vector<PaletteTemplate>& templates) {
    return {{sectionOf(std::nullopt, templates)}};
}

PaletteTemplateSelection
PaletteTemplateSelection::fromExportSections(const std::vector<PaletteTemplateExportSection>& sections) {
    PaletteTemplateSelection selection;
    for (const PaletteTemplateExportSection& section : sections) {
        selection.sections.push_back(sectionOf(section.title, section.templates));
    }
    return selection;
}

std::vector<PaletteTemplateSelection::Row> PaletteTemplateSelection::allRows() const {
    std::vector<Row> rows;
    for (const Section& section : sections) {
        rows.insert(rows.end(), section.rows.begin(), section.rows.end());
    }
    return rows;
}

std::vector<PaletteTemplate> PaletteTemplateSelection::selectedTemplates() const {
    std::vector<PaletteTemplate> templates;
    for (const Row& row : allRows()) {
        if (row.isSelected) {
            templates.push_back(row.paletteTemplate);
        }
    }
    return templates;
}

std::size_t PaletteTemplateSelection::rowCount() const {
    std::size_t count = 0;
    for (const Section& section : sections) {
        count += section.rows.size();
    }
    return count;
}

// A title counts as soon as it is present, even when its text is empty.
std::size_t PaletteTemplateSelection::titledSectionCount() const {
    return static_cast<std::size_t>(
        std::count_if(sections.begin(), sections.end(), [](const Section& section) { return section.title; }));
}

// Two titled sections with 5 rows need 2 * 32 + 5 * 24 = 184, below their cap of 204 + 64 = 268,
// so the result is 184. Five titled sections with 10 rows need 400, but just three headings raise
// the cap, so the result is 300.
double PaletteTemplateSelection::listHeight() const {
    const std::size_t rows = rowCount();
    if (rows == 0) {
        return kEmptyHeight;
    }
    const std::size_t titled = titledSectionCount();
    const double content = static_cast<double>(titled) * kHeadingHeight + static_cast<double>(rows) * kRowHeight;
    const double cap = kRowsCap + static_cast<double>(std::min(titled, kHeadingsRaisingCap)) * kHeadingHeight;
    return std::min(content, cap);
}

// Without Option an unknown identifier changes nothing; with it the identifier is ignored.
void PaletteTemplateSelection::setRowSelected(const Uuid& rowID, bool selected, bool optionHeld) {
    for (Section& section : sections) {
        for (Row& row : section.rows) {
            if (optionHeld || row.id == rowID) {
                row.isSelected = selected;
            }
        }
    }
}

} // namespace zelmar::editor
