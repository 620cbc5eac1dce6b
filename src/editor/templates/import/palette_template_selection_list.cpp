/*
 * Shows a selection as check boxes and sends clicks back as a changed copy. setSelection either
 * rebuilds the rows or, when just the checks differ, updates the existing boxes. Rows are made in
 * batches: nextSection_ and nextRow_ mark where the next batch starts, and boxes_ runs parallel to
 * the first rows of the selection. An overlay label lies on top for the loading and empty texts.
 */
#include "editor/templates/import/palette_template_selection_list.h"

#include "ui/views/disabled_reasons.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>

namespace zelmar::editor {

namespace {

const QString kReadingTemplates = QStringLiteral("Reading Templates…");

// Compares what the boxes are built from: identifiers, titles, names and their order. Checks are
// left out on purpose, so a click does not rebuild the list and lose the scroll position and the
// batches made so far.
bool sameStructure(const PaletteTemplateSelection& a, const PaletteTemplateSelection& b) {
    if (a.sections.size() != b.sections.size()) {
        return false;
    }
    for (std::size_t index = 0; index < a.sections.size(); ++index) {
        const auto& left = a.sections[index];
        const auto& right = b.sections[index];
        if (left.id != right.id || left.title != right.title || left.rows.size() != right.rows.size()) {
            return false;
        }
        for (std::size_t row = 0; row < left.rows.size(); ++row) {
            if (left.rows[row].id != right.rows[row].id ||
                left.rows[row].paletteTemplate.name != right.rows[row].paletteTemplate.name) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

PaletteTemplateSelectionList::PaletteTemplateSelectionList(QString emptyMessage, QWidget* parent)
    : QFrame(parent), emptyMessage_(std::move(emptyMessage)), scroll_(new QScrollArea(this)), content_(new QWidget),
      rowsLayout_(new QVBoxLayout(content_)), overlay_(new QLabel(this)) {
    optionKeyIsDown = [] { return QGuiApplication::keyboardModifiers().testFlag(Qt::AltModifier); };
    setObjectName(QStringLiteral("PaletteTemplateSelectionList"));
    setStyleSheet(QStringLiteral("#PaletteTemplateSelectionList { border: 1px solid palette(mid); border-radius: 6px; "
                                 "background: palette(base); }"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // content_ was created without a parent; the scroll area takes ownership here.
    scroll_->setWidget(content_);
    rowsLayout_->setContentsMargins(8, 0, 8, 0);
    rowsLayout_->setSpacing(0);
    layout->addWidget(scroll_);
    // Near the end of the rows made so far, make the next batch.
    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        // The margin is one full viewport of an untitled list. With 100 such rows of 24 in a
        // viewport of 204 the maximum is 2196, so the next batch is made from 1992 on.
        const int margin = static_cast<int>(PaletteTemplateSelection::kRowsCap);
        if (value >= scroll_->verticalScrollBar()->maximum() - margin) {
            addMoreRows();
        }
    });
    overlay_->setAlignment(Qt::AlignCenter);
    overlay_->setStyleSheet(QStringLiteral("color: gray;"));
    // The label covers the list, so the mouse has to reach the rows and the scroll area through
    // it.
    overlay_->setAttribute(Qt::WA_TransparentForMouseEvents);
    rebuild();
}

void PaletteTemplateSelectionList::setSelection(const PaletteTemplateSelection& selection) {
    // The comparison has to come before the assignment, which overwrites the old structure.
    const bool rebuilds = !sameStructure(selection_, selection);
    selection_ = selection;
    if (rebuilds) {
        rebuild();
    } else {
        showChecks();
    }
}

void PaletteTemplateSelectionList::setLoading(bool loading) {
    isLoading_ = loading;
    updateOverlay();
}

void PaletteTemplateSelectionList::setDisabledReason(std::optional<QString> reason) {
    // The reason is kept as well as applied, because addRow needs it for boxes made in later
    // batches.
    disabledReason_ = std::move(reason);
    for (QCheckBox* box : boxes_) {
        ui::setDisabledReason(*box, disabledReason_);
    }
}

void PaletteTemplateSelectionList::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    // The overlay is in no layout, so it is resized by hand.
    overlay_->setGeometry(rect());
}

// Loading wins over the empty message, since a list that is still being read has no rows yet
// either.
std::optional<QString> PaletteTemplateSelectionList::overlayText() const {
    if (isLoading_) {
        return kReadingTemplates;
    }
    if (selection_.rowCount() == 0) {
        return emptyMessage_;
    }
    return std::nullopt;
}

bool PaletteTemplateSelectionList::scrollingEnabled() const {
    return selection_.scrolls();
}

void PaletteTemplateSelectionList::rebuild() {
    // This also takes out the stretch, whose widget() is null; deleting null does nothing.
    while (QLayoutItem* item = rowsLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // These vectors hold pointers to widgets that were just deleted, so they are emptied before
    // anything walks them.
    boxes_.clear();
    boxRowIDs_.clear();
    headings_.clear();
    nextSection_ = 0;
    nextRow_ = 0;
    // The stretch must be there before any row: headings and rows are inserted in front of the
    // last layout item.
    rowsLayout_->addStretch(1);
    addMoreRows();
    // The extra 2 make room for the layout's margin of 1 at the top and at the bottom.
    setFixedHeight(static_cast<int>(std::ceil(selection_.listHeight())) + 2);
    scroll_->setVerticalScrollBarPolicy(selection_.scrolls() ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    scroll_->verticalScrollBar()->setEnabled(selection_.scrolls());
    updateOverlay();
}

// The limit counts rows, not headings, and a batch can stop inside a section. With sections of 60
// and 70 rows the first call makes 60 + 40 and stops at section 1, row 40; the second makes the
// last 30; the third makes none and returns false.
bool PaletteTemplateSelectionList::addMoreRows() {
    std::size_t made = 0;
    while (nextSection_ < selection_.sections.size() && made < kRowsPerBatch) {
        const PaletteTemplateSelection::Section& section = selection_.sections[nextSection_];
        // A section continued from an earlier batch has nextRow_ above zero, so its heading is not
        // made twice.
        if (nextRow_ == 0) {
            addHeading(section);
        }
        for (; nextRow_ < section.rows.size() && made < kRowsPerBatch; ++nextRow_, ++made) {
            addRow(section.rows[nextRow_]);
        }
        if (nextRow_ == section.rows.size()) {
            ++nextSection_;
            nextRow_ = 0;
        }
    }
    // New boxes start unchecked and take their state from the selection here.
    showChecks();
    return made > 0;
}

void PaletteTemplateSelectionList::addHeading(const PaletteTemplateSelection::Section& section) {
    if (!section.title) {
        return;
    }
    auto* heading = new QLabel(QString::fromStdString(*section.title), content_);
    heading->setFixedHeight(static_cast<int>(PaletteTemplateSelection::kHeadingHeight));
    heading->setStyleSheet(QStringLiteral("color: gray; font-weight: 600;"));
    ui::setControlHelp(*heading, heading->text());
    // Before the stretch that keeps the rows at the top.
    rowsLayout_->insertWidget(rowsLayout_->count() - 1, heading);
    headings_.push_back(heading);
}

void PaletteTemplateSelectionList::addRow(const PaletteTemplateSelection::Row& row) {
    auto* box = new QCheckBox(QString::fromStdString(row.paletteTemplate.name), content_);
    box->setFixedHeight(static_cast<int>(PaletteTemplateSelection::kRowHeight));
    ui::setControlHelp(*box, box->text());
    ui::setDisabledReason(*box, disabledReason_);
    const Uuid rowID = row.id;
    // The handler keeps the row's identifier, not a reference, because selection_ is replaced by
    // setSelection. It listens to clicked, which setChecked does not emit, so showChecks cannot
    // trigger it again.
    connect(box, &QCheckBox::clicked, this, [this, rowID](bool checked) {
        PaletteTemplateSelection changed = selection_;
        changed.setRowSelected(rowID, checked, optionKeyIsDown && optionKeyIsDown());
        if (onSelectionChanged) {
            onSelectionChanged(std::move(changed));
        }
        // The caller's selection decides what the boxes show, also when it kept the old one.
        showChecks();
    });
    rowsLayout_->insertWidget(rowsLayout_->count() - 1, box);
    boxes_.push_back(box);
    boxRowIDs_.push_back(rowID);
}

void PaletteTemplateSelectionList::showChecks() {
    std::size_t index = 0;
    for (const PaletteTemplateSelection::Section& section : selection_.sections) {
        for (const PaletteTemplateSelection::Row& row : section.rows) {
            // Rows beyond the batches made so far have no box yet.
            if (index == boxes_.size()) {
                return;
            }
            boxes_[index++]->setChecked(row.isSelected);
        }
    }
}

void PaletteTemplateSelectionList::updateOverlay() {
    const std::optional<QString> text = overlayText();
    overlay_->setText(text.value_or(QString()));
    overlay_->setVisible(text.has_value());
    overlay_->setGeometry(rect());
    // The overlay and the scroll area are siblings, so the label has to be on top to be seen.
    overlay_->raise();
}

} // namespace zelmar::editor
