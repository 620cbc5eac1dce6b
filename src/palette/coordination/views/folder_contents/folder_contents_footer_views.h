#pragma once

// The folder-contents popup's actions on the folder itself, and the views that stand in for its
// rows while it loads, failed or shows nothing.
//
// - FolderContentsListFooter (list style): a divider, then the "Sort By" row (white on the accent
//   colour while it is selected; entering and leaving it are reported, and its frame in the
//   popup's coordinates is published whenever it changes) and the "Open in Finder" row (selected
//   while the folder's own URL is).
// - FolderContentsIconsFooter (icon grid, only under a status view): a divider and a full-width
//   "Open in Finder" button, on the accent colour while the folder's own URL is selected.
// - FolderContentsStatusView: "Loading…", the error message with "Try Again", or the empty view
//   ("This folder is empty", or "No matching items" while there is filter text), above the
//   footer of the layout when footer actions are shown.
// They follow the session and presentation and report through the level's actions. Assistive
// technologies see their drawn rows and buttons as buttons with their selected state, which
// activate as a click does, and the status as text. Main thread only.

#include "palette/coordination/panels/folder_contents_level_view.h"

#include "foundation/async/executors/executor.h"
#include "foundation/observation/observation_handle.h"
#include "ui/accessibility/drawn_elements_accessibility.h"
#include "ui/views/drawn_parts_widget.h"

#include <QWidget>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QPushButton;

namespace zelmar::views {

// The rows of the list footer.
enum class FolderContentsFooterRow { sortBy, openInFinder };

class FolderContentsListFooter final : public ui::DrawnPartsWidget<FolderContentsFooterRow> {
public:
    // The divider and the two rows, inset 6 points left, right and below.
    static constexpr double kHeight = 11 + 2 * 28 + 6;

    FolderContentsListFooter(Executor& mainExecutor, std::shared_ptr<FolderContentsSession> session,
                             std::shared_ptr<FolderContentsPresentation> presentation,
                             const FolderContentsLevelActions& actions, QWidget* coordinateSpace,
                             QWidget* parent = nullptr);

    QRectF sortByFrame() const;
    QRectF openInFinderFrame() const;
    // Publishes the "Sort By" row's frame when it changed since it was last published.
    void publishSortMenuFrame();

    std::vector<ui::DrawnAccessibleElement> accessibleElements() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    std::optional<FolderContentsFooterRow> partAt(QPointF point) const override;
    std::optional<FolderContentsFooterRow> partWithKey(const std::string& key) const override;
    void pressPart(const FolderContentsFooterRow& row) override;
    void hoverPart(const FolderContentsFooterRow& row, bool isOver) override;

private:
    std::shared_ptr<FolderContentsSession> session_;
    std::shared_ptr<FolderContentsPresentation> presentation_;
    const FolderContentsLevelActions& actions_;
    QWidget* coordinateSpace_;
    ObservationHandle observation_;
    std::optional<Rect> publishedFrame_;
};

class FolderContentsIconsFooter final : public QWidget, public ui::DrawnAccessibleElements {
public:
    static constexpr double kHeight = 1 + 10 + 28 + 10;

    FolderContentsIconsFooter(Executor& mainExecutor, std::shared_ptr<FolderContentsSession> session,
                              std::shared_ptr<FolderContentsPresentation> presentation,
                              const FolderContentsLevelActions& actions, QWidget* parent = nullptr);

    QRectF buttonFrame() const;
    bool isSelected() const;

    std::vector<ui::DrawnAccessibleElement> accessibleElements() const override;
    void performAccessibleAction(const std::string& key, const QString& action) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    std::shared_ptr<FolderContentsSession> session_;
    std::shared_ptr<FolderContentsPresentation> presentation_;
    const FolderContentsLevelActions& actions_;
    ObservationHandle observation_;
};

class FolderContentsStatusView final : public QWidget, public ui::DrawnAccessibleElements {
public:
    enum class Kind { loading, error, empty };

    FolderContentsStatusView(Executor& mainExecutor, Kind kind, std::shared_ptr<FolderContentsSession> session,
                             std::shared_ptr<FolderContentsPresentation> presentation,
                             const FolderContentsLevelActions& actions, QWidget* coordinateSpace,
                             QWidget* parent = nullptr);

    Kind kind() const { return kind_; }
    // The symbol and text shown.
    QString symbolName() const;
    QString text() const;
    QWidget* footer() const { return footer_; }
    QPushButton* retryButton() const { return retry_; }
    // Places the footer and "Try Again" for the view's size.
    void layoutParts();

    std::vector<ui::DrawnAccessibleElement> accessibleElements() const override;
    void performAccessibleAction(const std::string&, const QString&) override {}

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QRectF blockRect() const;

    Kind kind_;
    std::shared_ptr<FolderContentsSession> session_;
    std::shared_ptr<FolderContentsPresentation> presentation_;
    ObservationHandle observation_;
    QWidget* footer_ = nullptr;
    QPushButton* retry_ = nullptr;
};

} // namespace zelmar::views
