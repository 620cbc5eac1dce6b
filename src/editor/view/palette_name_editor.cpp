/*
 * Keeps three copies of a name in step: the text in the field, draftName_ and the palette's
 * configuration. Typing goes through commitDraftName, which limits the text, shows it and stores
 * it; a change in the model goes through followModel, which usually only shows it. Both end in
 * showDraft, the one place that sets draftName_. The loop closes itself, because a name stored
 * here comes back through the observation equal to the draft and is ignored.
 */
#include "editor/view/palette_name_editor.h"

#include "editor/view/limited_name_edit.h"
#include "editor/widgets/grouped_form.h"

#include "palette_model/palette_model.h"

#include "foundation/async/clocks/sleep.h"
#include "foundation/async/executors/main_thread.h"
#include "foundation/observation/observe.h"
#include "foundation/text/text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <chrono>

namespace zelmar::editor {
namespace {

constexpr auto kLimitMessageDuration = std::chrono::seconds(3);

// The callback is taken by value so that it lives in the coroutine across the wait. The check
// afterwards keeps a cancelled task from calling it, since it reaches into an editor that may be
// gone.
Task<void> hideLimitMessageLater(Clock& clock, std::function<void()> hide) {
    co_await sleepFor(clock, kLimitMessageDuration);
    if (!currentTaskIsCancelled()) {
        hide();
    }
}

} // namespace

PaletteNameEditor::PaletteNameEditor(std::shared_ptr<PaletteModel> palette, Executor& mainExecutor, Clock& clock,
                                     QWidget* parent)
    : QWidget(parent), palette_(std::move(palette)), mainExecutor_(mainExecutor), clock_(clock), field_(new QLineEdit),
      counter_(new QLabel), limitMessage_(new QLabel) {
    ZELMAR_ASSERT_MAIN();
    setObjectName("PaletteNameEditor");
    field_->setObjectName("PaletteNameField");
    field_->setAccessibleName("Name");
    field_->setAlignment(Qt::AlignRight);
    counter_->setObjectName("PaletteNameCounter");
    counter_->setAccessibleName("Palette name length");
    limitMessage_->setObjectName("PaletteNameLimitMessage");
    limitMessage_->setText(QString::fromStdString(
        "Palette names cannot exceed " + std::to_string(kPaletteNameMaximumLength) + " characters, including spaces."));
    limitMessage_->setStyleSheet("color: red; font-size: 11px;");
    limitMessage_->setAlignment(Qt::AlignRight);
    limitMessage_->setVisible(false);

    auto* label = new QWidget;
    auto* labelColumn = new QVBoxLayout(label);
    labelColumn->setContentsMargins(0, 0, 0, 0);
    labelColumn->setSpacing(2);
    labelColumn->addWidget(new QLabel("Name"), 0, Qt::AlignRight);
    labelColumn->addWidget(counter_, 0, Qt::AlignRight);

    auto* column = new QWidget;
    column->setFixedWidth(350);
    auto* stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(4);
    stack->addWidget(field_);
    stack->addWidget(limitMessage_);

    auto* row = new QHBoxLayout(this);
    // The margins of every labelled row of a form.
    row->setContentsMargins(10, 6, 10, 6);
    row->addWidget(label, 0, Qt::AlignTop);
    row->addStretch();
    row->addWidget(column);

    updateCounter();
    // textEdited is emitted for the user's edits but not for setText, so showDraft can correct the
    // field without coming back here.
    QObject::connect(field_, &QLineEdit::textEdited, this, [this](const QString& text) {
        // Copied because commitDraftName takes a reference and changes draftName_ while it runs.
        const std::string previous = draftName_;
        commitDraftName(previous, text.toStdString());
    });
    // The name read in the first closure is discarded; the read is there to tell the observation
    // what to watch.
    nameObservation_ = observe(
        mainExecutor_, [this] { (void)palette_->configuration().name; }, [this] { followModel(); });
    // A name that arrived too long is cut at once (and said so).
    followModel();
}

PaletteNameEditor::~PaletteNameEditor() {
    // The pending task's callback captures this editor, so it must not run after destruction.
    hidingTask_.cancel();
}

void PaletteNameEditor::showDraft(const std::string& text) {
    draftName_ = text;
    // Setting the text moves the cursor to the end and clears the undo history, so it is done only
    // when the text differs. The old cursor is then restored within the new length: at 81 with the
    // text cut to 80 plain letters, it lands on 80.
    if (field_->text().toStdString() != text) {
        const int cursor = field_->cursorPosition();
        field_->setText(QString::fromStdString(text));
        field_->setCursorPosition(std::min(cursor, static_cast<int>(field_->text().size())));
    }
    updateCounter();
}

void PaletteNameEditor::commitDraftName(const std::string& previous, const std::string& proposed) {
    const LimitedNameEdit kept = limitedNameEdit(previous, proposed, kPaletteNameMaximumLength);
    showDraft(kept.text);
    // Only a real difference is stored, and only the name is replaced in the copied configuration.
    if (kept.text != palette_->configuration().name) {
        PaletteConfiguration configuration = palette_->configuration();
        configuration.name = kept.text;
        palette_->setConfiguration(std::move(configuration));
    }
    if (kept.wasLimited) {
        showsLimitMessage_ = true;
        limitMessage_->setVisible(true);
        // Cancelling first restarts the wait. With cuts at 0 s and 2 s the message goes at 5 s;
        // without this the first task would hide it at 3 s.
        hidingTask_.cancel();
        hidingTask_ = spawn(mainExecutor_, hideLimitMessageLater(clock_, [this] {
                                showsLimitMessage_ = false;
                                limitMessage_->setVisible(false);
                            }));
    }
}

void PaletteNameEditor::followModel() {
    // Ill-formed bytes from the settings file show as U+FFFD; the stored name keeps them until the
    // user edits it, so that merely looking at it loses nothing.
    const std::string readable = QString::fromStdString(palette_->configuration().name).toStdString();
    // Ends the round trip after an edit made here, and also covers an empty name at construction,
    // when the draft is empty too.
    if (readable == draftName_) {
        return;
    }
    const std::string previous = draftName_;
    // Asks only whether the name would be cut. A name that fits is shown without being written
    // back, which keeps the stored bytes as they were.
    if (limitedNameEdit(previous, readable, kPaletteNameMaximumLength).wasLimited) {
        commitDraftName(previous, readable);
    } else {
        showDraft(readable);
    }
}

void PaletteNameEditor::updateCounter() {
    const std::size_t count = graphemeCount(draftName_);
    const std::size_t maximum = kPaletteNameMaximumLength;
    // Written as additions because the counts are unsigned, and a subtraction could wrap round to
    // a huge number. At 59 the sum is 79 and the counter stays hidden; at 60 it reaches 80 and
    // shows.
    counter_->setVisible(count + 20 >= maximum);
    const char* colour = count >= maximum ? "red" : count + 5 >= maximum ? "orange" : "gray";
    counter_->setText(QString("<span style=\"color:%1\">%2</span> / %3").arg(colour).arg(count).arg(maximum));
    counter_->setAccessibleDescription(QString("%1 of %2 characters").arg(count).arg(maximum));
}

} // namespace zelmar::editor
