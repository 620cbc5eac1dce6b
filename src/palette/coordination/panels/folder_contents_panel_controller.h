#pragma once

// FolderContentsPanelController: the folder-contents popup of one palette window, a chain of
// levels: the root level shows the folder in a bubble beside its item; in the list style a
// subfolder opens a nested level beside its row and the "Sort By" row a sort-menu level; in the
// icon style a subfolder opens in place, with a way back. Levels size themselves to their content
// within the room the screen leaves (FolderContentsSizing).
//
// - A fast folder is shown once, already filled: the root level waits for its folder up to the
//   loading-indicator delay (0.5 s) before it shows in its loading state.
// - Showing the same session again keeps the levels and re-places them; another folder closes the
//   popup first.
// - The popup dismisses itself (close, then `onDismiss`) on Escape, on a click outside it that the
//   palette does not take, on a click in another application (never while a menu tracks), and when
//   the application resigns active.
// - Typing a printable key in a level opens its filter with that key; keys typed before the filter's
//   field exists are kept and handed to it, in order, once the view reports it ready.
// - Every level's sessions stop loading and give up their access when the level closes; its window
//   is ordered out at once and destroyed on the next main turn, so that the key or click that
//   closed it finishes its delivery to a window that still exists.
// - Every closure and task it hands out holds it weakly; destroying it cancels its tasks.
// Main thread only.

#include "palette/coordination/panels/folder_contents/folder_contents_filter_input.h"
#include "palette/coordination/panels/folder_contents/folder_contents_hover_intent.h"
#include "palette/coordination/panels/folder_contents/folder_contents_input_routing.h"
#include "palette/coordination/panels/folder_contents_delayed_action.h"
#include "palette/coordination/panels/folder_contents_event_monitors.h"
#include "palette/coordination/panels/folder_contents_level.h"
#include "palette/coordination/panels/folder_contents_level_stack.h"
#include "palette/coordination/panels/folder_contents_placement.h"

#include "platform/apps/application.h"
#include "platform/input/pointer_input.h"
#include "platform/ui/menus.h"

#include "foundation/async/clocks/clock.h"
#include "foundation/async/executors/executor.h"
#include "foundation/async/spawn.h"
#include "foundation/observation/observation_handle.h"
#include "foundation/observation/signal.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace zelmar {

class FolderContentsPanelController : public std::enable_shared_from_this<FolderContentsPanelController> {
public:
    struct Services {
        Executor* mainExecutor = nullptr;
        Clock* clock = nullptr;
        platform::PointerInput* pointerInput = nullptr;
        // While one of the application's menus tracks, the popup lets every event through.
        platform::Menus* menus = nullptr;
        // The application resigning active dismisses the popup.
        platform::Application* application = nullptr;
        FolderContentsLevelViewFactory makeLevelView;
        // Brings the application forward so that the popup can take the keyboard.
        std::function<void()> activateApplication;
        Duration loadingIndicatorDelay = std::chrono::milliseconds(500);
        Duration hoverDelay = std::chrono::milliseconds(220);
        // The icon style's grid, measured once with the system font.
        FolderContentsIconGridMetrics iconGridMetrics;
    };

    using Level = FolderContentsLevel;

    static std::shared_ptr<FolderContentsPanelController> create(Services services);
    ~FolderContentsPanelController();
    FolderContentsPanelController(const FolderContentsPanelController&) = delete;
    FolderContentsPanelController& operator=(const FolderContentsPanelController&) = delete;

    std::function<void()> onDismiss;
    // A mouse-down in the palette window while the popup is open; true when the palette took it.
    std::function<bool(const platform::InputEvent&)> onParentMouseDown;
    std::function<void(bool caseSensitive)> onFilterCaseSensitivityChanged;
    // Measures a name in the list's font; names count as 7 points a character without it.
    std::function<double(const std::string&)> measureName;

    void show(const std::shared_ptr<FolderContentsSession>& session, FolderContentsStyle style,
              platform::OwnWindow& parent, PaletteEdge edge, const Rect& anchor, const Rect& visibleFrame,
              double listMaxHeightPercent);
    void close();
    void applyFilterCaseSensitivity(bool caseSensitive);

    // What the levels' views call.
    void openEntry(Level& level, const std::optional<FolderContentsEntry>& entry, bool commandHeld);
    void openFolderLevel(const FolderContentsEntry& entry, Level& from, bool activates);
    void openSortMenu(Level& level, bool activates);
    void selectSortOption(const FolderContentsSortOption& option, Level& menu);
    bool navigateInto(const FolderContentsEntry& entry, Level& level, bool selectsDefault);
    bool goBack(Level& level, bool preservesSelection);
    void filterResultsChanged(Level& level);
    void recordRowFrame(Level& level, const Url& url, const Rect& frame);
    void recordSortMenuFrame(Level& level, const Rect& frame);
    void updatePlacement();
    // The popup waiting for its folder shows as soon as the first rows are read, or the read ends.
    void presentOnFirstRows();
    void presentWaitingRootLevel();
    // Key handling; true when the key was consumed.
    bool handleKeyDown(const platform::InputEvent& event);
    void selectRow(std::int64_t row, Level& level);
    std::optional<std::int64_t> selectedRowIndex(const Level& level);
    void selectFirstRow(Level& level);

    bool isOpen() const { return !levels_.empty(); }
    const std::vector<std::unique_ptr<Level>>& levels() const { return levels_.levels(); }
    std::size_t activeLevel() const { return levels_.active(); }
    bool isWaitingForFirstPresentation() const { return firstPresentation_.isWaiting(); }
    // Feeds the monitors' events (what the platform's monitors deliver).
    std::optional<platform::InputEvent> handleLocalEvent(const platform::InputEvent& event);
    void handleGlobalMouseDown();
    void setMenuTracking(bool isTracking);
    void applicationDidResignActive();

private:
    explicit FolderContentsPanelController(Services services)
        : services_(std::move(services)), levels_(services_.mainExecutor), placement_(services_.iconGridMetrics),
          firstPresentation_(services_.mainExecutor, services_.clock, services_.loadingIndicatorDelay),
          monitors_(services_.pointerInput, services_.menus, services_.application), keys_(levels_, keyCommands()),
          filter_(services_.mainExecutor, levels_, filterCommands()),
          hover_(services_.mainExecutor, services_.clock, services_.hoverDelay, levels_, hoverCommands()) {}

    // The routing and the filter act through the controller itself, which owns them.
    FolderContentsInputRouting::Commands keyCommands();
    FolderContentsFilterInput::Commands filterCommands();
    FolderContentsHoverIntent::Commands hoverCommands();
    std::unique_ptr<Level> makeLevel(std::shared_ptr<FolderContentsSession> session, FolderContentsStyle style,
                                     bool isSortMenu);
    void configureView(Level& level);
    FolderContentsLevelActions actionsFor(Level& level);
    void startLoading(Level& level);
    void presentRootLevel(bool makeKey);
    // Shows `level` as a child window of `parent`, at its level, laid out beside it.
    void attachNestedLevel(Level& parent, std::unique_ptr<Level> level);
    // Makes a nested level the active one, with its first row selected.
    void activateNestedLevel(std::size_t index);
    void dismiss();
    void layoutNestedLevels();
    void installEventMonitors();
    static Task<void> load(std::weak_ptr<FolderContentsPanelController> weak, Level* level,
                           std::shared_ptr<FolderContentsSession> session);

    Services services_;
    FolderContentsLevelStack levels_;
    platform::OwnWindow* parent_ = nullptr;
    FolderContentsPlacement placement_;
    FolderContentsDelayedAction firstPresentation_;
    // While the popup waits for its folder: the root session's rows.
    ObservationHandle firstRows_;
    FolderContentsEventMonitors monitors_;
    FolderContentsInputRouting keys_;
    FolderContentsFilterInput filter_;
    FolderContentsHoverIntent hover_;
};

} // namespace zelmar
