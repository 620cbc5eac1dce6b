#pragma once

// The editor's grouped form: sections stacked at a fixed width (488 pt, the editor's), each an
// optional heading over a rounded box of rows; a labelled row puts its label on the leading side
// and its control on the trailing side. The form is as tall as its content ("intrinsic"), which is
// what the editor window measures to fit itself. Main thread only.

#include <QFrame>
#include <QWidget>

#include <functional>

class QLabel;
class QVBoxLayout;

namespace zelmar::editor {

inline constexpr int kGroupedFormWidth = 488;

class LabeledRow final : public QWidget {
public:
    LabeledRow(const QString& label, QWidget* content, QWidget* parent = nullptr);
    QLabel* label() const { return label_; }
    QWidget* content() const { return content_; }

private:
    QLabel* label_;
    QWidget* content_;
};

class FormSection final : public QWidget {
public:
    explicit FormSection(const QString& heading, QWidget* parent = nullptr);
    // Adds a row of the section's box; rows are separated by thin dividers.
    void addRow(QWidget* row);
    LabeledRow* addLabeledRow(const QString& label, QWidget* content);
    // A line of text under the box (a caption or a limit message).
    void addFooter(QWidget* footer);

private:
    QFrame* box_;
    QVBoxLayout* rows_;
    QVBoxLayout* layout_;
};

class GroupedForm final : public QWidget {
public:
    explicit GroupedForm(QWidget* parent = nullptr, int width = kGroupedFormWidth);
    FormSection* addSection(const QString& heading = {});
    // A widget of the form's own, outside any section (a header bar).
    void addWidget(QWidget* widget);

private:
    QVBoxLayout* layout_;
};

} // namespace zelmar::editor
