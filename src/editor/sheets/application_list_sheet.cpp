/*
 * Builds the whole dialog in its constructor, from top to bottom: a header, the list editor and a
 * row with the closing button. The binding, the built-in entries and the services are moved on
 * into the list editor, which does the editing. Widgets made without a parent are adopted through
 * the layouts, so the dialog owns them and `list_` and `done_` are plain pointers into it.
 */
#include "editor/sheets/application_list_sheet.h"

#include "editor/widgets/help/help_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelmar::editor {
namespace {

constexpr int kSheetWidth = 420;
constexpr int kListHeight = 180;

} // namespace

ApplicationListSheet::ApplicationListSheet(ApplicationListSheetTexts texts, BundleIdentifierListBinding binding,
                                           BundleIdentifierSet builtIns, ApplicationListServices services,
                                           std::function<void()> openHelp, QWidget* parent)
    : QDialog(parent) {
    setWindowModality(Qt::WindowModal);
    setFixedWidth(kSheetWidth);
    // The list writes as it goes, so quitting loses nothing the sheet holds.
    setProperty("preventsApplicationTerminationWhenModal", false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(16);

    auto* header = new QWidget;
    auto* headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    headerLayout->setSpacing(4);
    auto* title = new QLabel(texts.title);
    title->setObjectName("sheetTitle");
    QFont headline = title->font();
    headline.setBold(true);
    title->setFont(headline);
    auto* explanation = new QLabel(texts.explanation);
    explanation->setObjectName("sheetExplanation");
    explanation->setWordWrap(true);
    // A palette role, not a fixed colour, so the text follows a change of the application's
    // palette.
    explanation->setForegroundRole(QPalette::PlaceholderText);
    headerLayout->addWidget(title);
    headerLayout->addWidget(explanation);
    // The header and the list share one help action, so `openHelp` is copied at both places.
    installHelpContextMenu(*header, openHelp);
    layout->addWidget(header);

    list_ = new ApplicationBundleIdentifierListEditor(std::move(binding), std::move(builtIns), std::move(services));
    // With the list's height and the sheet's width fixed, the wrapped explanation decides how tall
    // the sheet gets.
    list_->setFixedHeight(kListHeight);
    installHelpContextMenu(*list_, openHelp);
    layout->addWidget(list_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    done_ = new QPushButton(tr("Done"));
    done_->setObjectName("doneButton");
    done_->setDefault(true);
    connect(done_, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(done_);
    layout->addLayout(buttons);
}

} // namespace zelmar::editor
