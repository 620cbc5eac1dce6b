#pragma once

// FolderContentsSortView: the sort menu of the folder-contents popup, a level of its own: the six
// sort fields and, under a divider, "Reverse Sort". The current field carries a checkmark, and so
// does "Reverse Sort" while the order is reversed; the presentation's selected option is drawn
// highlighted. Clicks and the pointer entering or leaving an option are reported; the view changes
// no state itself. When the selected option changes to one outside the visible part, the list
// scrolls just enough to show it. It follows the session's sort settings and the presentation.
// Assistive technologies see one container "Sort By" holding a button per option, checked and
// selected while marked, hot-tracked while highlighted, which activates as a click does.
// Main thread only.

#include "items/folder_contents/folder_contents_presentation.h"
#include "items/folder_contents/folder_contents_session.h"

#include "foundation/async/executors/executor.h"
#include "foundation/observation/observation_handle.h"
#include "ui/accessibility/drawn_elements_accessibility.h"
#include "ui/views/drawn_parts_widget.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zelmar::views {

class FolderContentsSortView final : public ui::DrawnPartsWidget<FolderContentsSortOption> {
public:
    struct Callbacks {
        std::function<void(const FolderContentsSortOption&)> onSelect;
        std::function<void(const FolderContentsSortOption&, bool isOver)> onHover;
    };
    struct Row {
        FolderContentsSortOption option;
        // In the view's coordinates, scrolled.
        QRectF frame;
        bool isMarked = false;
        bool isHighlighted = false;
    };

    static constexpr double kRowHeight = 28;

    FolderContentsSortView(Executor& mainExecutor, std::shared_ptr<FolderContentsSession> session,
                           std::shared_ptr<FolderContentsPresentation> presentation, Callbacks callbacks,
                           QWidget* parent = nullptr);

    std::vector<Row> rows() const;
    double scrollOffset() const { return scrollOffset_; }

    std::vector<ui::DrawnAccessibleElement> accessibleElements() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    std::optional<FolderContentsSortOption> partAt(QPointF point) const override;
    std::optional<FolderContentsSortOption> partWithKey(const std::string& key) const override;
    void pressPart(const FolderContentsSortOption& option) override;
    void hoverPart(const FolderContentsSortOption& option, bool isOver) override;

private:
    double contentHeight() const;
    void scrollTo(double offset);
    void scrollIntoView(const FolderContentsSortOption& option);
    void observe();
    std::optional<Row> rowAt(QPointF point) const;

    Executor& mainExecutor_;
    std::shared_ptr<FolderContentsSession> session_;
    std::shared_ptr<FolderContentsPresentation> presentation_;
    Callbacks callbacks_;
    ObservationHandle observation_;
    std::optional<FolderContentsSortOption> shownSelection_;
    double scrollOffset_ = 0;
};

} // namespace zelmar::views
