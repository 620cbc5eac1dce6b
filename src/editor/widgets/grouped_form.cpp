#include "editor/widgets/grouped_form.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace zelmar::editor {

namespace {

// The margins of a labelled row, which every row of a section's box keeps.
const QMargins kRowMargins(10, 6, 10, 6);

} // namespace

LabeledRow::LabeledRow(const QString& label, QWidget* content, QWidget* parent)
    : QWidget(parent), label_(new QLabel(label, this)), content_(content) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(kRowMargins);
    layout->addWidget(label_);
    layout->addStretch(1);
    if (content_) {
        content_->setParent(this);
        layout->addWidget(content_);
    }
}

FormSection::FormSection(const QString& heading, QWidget* parent) : QWidget(parent) {
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(4);
    if (!heading.isEmpty()) {
        auto* title = new QLabel(heading, this);
        QFont font = title->font();
        font.setBold(true);
        title->setFont(font);
        title->setContentsMargins(10, 0, 0, 0);
        layout_->addWidget(title);
    }
    box_ = new QFrame(this);
    box_->setFrameShape(QFrame::StyledPanel);
    box_->setAutoFillBackground(true);
    box_->setBackgroundRole(QPalette::AlternateBase);
    rows_ = new QVBoxLayout(box_);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(0);
    layout_->addWidget(box_);
}

void FormSection::addRow(QWidget* row) {
    if (rows_->count() > 0) {
        auto* divider = new QFrame(box_);
        divider->setFrameShape(QFrame::HLine);
        divider->setFrameShadow(QFrame::Plain);
        divider->setForegroundRole(QPalette::Midlight);
        rows_->addWidget(divider);
    }
    row->setParent(box_);
    // A bare row (a check box, a caption) stands as far in from the box's border as a labelled row
    // does; its height stays its own. A row with a layout places its content itself.
    if (row->layout() == nullptr) {
        auto* inset = new QHBoxLayout;
        inset->setContentsMargins(kRowMargins.left(), 0, kRowMargins.right(), 0);
        inset->addWidget(row);
        rows_->addLayout(inset);
        return;
    }
    rows_->addWidget(row);
}

LabeledRow* FormSection::addLabeledRow(const QString& label, QWidget* content) {
    auto* row = new LabeledRow(label, content);
    addRow(row);
    return row;
}

void FormSection::addFooter(QWidget* footer) {
    footer->setParent(this);
    layout_->addWidget(footer);
}

GroupedForm::GroupedForm(QWidget* parent, int width) : QWidget(parent) {
    setFixedWidth(width);
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(20, 20, 20, 20);
    layout_->setSpacing(20);
    // The width is the form's own; the layout never widens or narrows it, even as a window.
    layout_->setSizeConstraint(QLayout::SetNoConstraint);
}

FormSection* GroupedForm::addSection(const QString& heading) {
    auto* section = new FormSection(heading, this);
    layout_->addWidget(section);
    return section;
}

void GroupedForm::addWidget(QWidget* widget) {
    widget->setParent(this);
    layout_->addWidget(widget);
}

} // namespace zelmar::editor
