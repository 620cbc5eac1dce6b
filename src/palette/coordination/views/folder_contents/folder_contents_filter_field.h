#pragma once

// The filter field at the top of a folder-contents popup while its search is visible: what is
// typed goes straight into the session's search query, which filters and highlights the entries.
//
// - FolderContentsNativeFilterField: the text field itself. It takes and gives up the keyboard on
//   request: `requestsFocus` schedules one deferred focus update at a time on the main executor,
//   holding the field weakly, which logs in the "windows" category when the window refuses
//   ("Could not focus the folder contents filter field", "Could not release focus from the folder
//   contents filter field"). Each time it gains the keyboard it announces itself once (focus true,
//   then editor ready), with the caret at the end when a focus update asked for it; losing it
//   ends the editing (the request is dropped, the text reported, focus false). Every change of the
//   text is reported; Escape asks for dismissal and Return is consumed. `dismantle` drops its
//   callbacks, so late events reach nobody.
// - FolderContentsFilterField: the magnifying glass, the field, the case-sensitivity toggle "Aa"
//   and, while there is text, the clear button, in a rounded rectangle (radius 8 in the icon grid;
//   in a list, the smaller of 16 and half the content height, less 1, never below 0). It keeps the
//   field in step with the session's query and the presentation's `isFilterFocused`, and writes
//   the focus the field really has back into the presentation.
// Main thread only.

#include "palette/coordination/panels/folder_contents_level_view.h"
#include "palette/coordination/views/folder_contents/folder_contents_level_bar.h"

#include "foundation/async/executors/executor.h"
#include "foundation/observation/observation_handle.h"

#include <QLineEdit>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QToolButton;

namespace zelmar::views {

class FolderContentsNativeFilterField final : public QLineEdit {
public:
    struct Callbacks {
        std::function<void(const std::string&)> onQueryChanged;
        std::function<void(bool)> onFocusChanged;
        std::function<void()> onDismiss;
        std::function<void()> onEditorReady;
    };

    explicit FolderContentsNativeFilterField(Executor& mainExecutor, QWidget* parent = nullptr);

    // The editor's update: new callbacks, the text brought in line with `query` (the caret at the
    // end when it changed), and the focus request, with a focus update scheduled.
    void apply(const std::string& query, bool requestsFocus, Callbacks callbacks);
    void dismantle();
    // Types keys that arrived before the field had the keyboard, reporting the text once.
    void interpret(const std::vector<platform::InputEvent>& events);

    bool requestsFocus() const { return requestsFocus_; }
    bool hasScheduledFocusUpdate() const { return hasScheduledFocusUpdate_; }
    bool placesCaretAtEnd() const { return placesCaretAtEnd_; }
    void scheduleFocusUpdate();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void runFocusUpdate();
    void announce();
    void reportText();

    Executor& mainExecutor_;
    Callbacks callbacks_;
    bool requestsFocus_ = false;
    bool hasScheduledFocusUpdate_ = false;
    bool placesCaretAtEnd_ = false;
    bool hasAnnouncedEditor_ = false;
};

class FolderContentsFilterField final : public FolderContentsLevelBar {
public:
    static constexpr int kHeight = 26;

    FolderContentsFilterField(Executor& mainExecutor, std::shared_ptr<FolderContentsSession> session,
                              std::shared_ptr<FolderContentsPresentation> presentation,
                              const FolderContentsLevelActions& actions, QWidget* parent = nullptr);
    ~FolderContentsFilterField() override;

    static double cornerRadius(FolderContentsStyle style, const Size& contentSize);

    FolderContentsNativeFilterField* field() const { return field_; }
    QToolButton* caseToggle() const { return caseToggle_; }
    QToolButton* clearButton() const { return clear_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void refresh() override;

private:
    void layoutParts();

    FolderContentsNativeFilterField* field_ = nullptr;
    QToolButton* caseToggle_ = nullptr;
    QToolButton* clear_ = nullptr;
};

} // namespace zelmar::views
