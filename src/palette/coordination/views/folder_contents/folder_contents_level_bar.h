#pragma once

// FolderContentsLevelBar: a bar across the top of a folder level (the icon grid's header, the
// filter field): translucent and of a fixed height, holding the level's session, presentation and
// actions, and refreshed from them at once and whenever what it follows of them changes.
// Main thread only; the actions outlive the bar.

#include "palette/coordination/panels/folder_contents_level_view.h"

#include "foundation/async/executors/executor.h"
#include "foundation/observation/observation_handle.h"

#include <QWidget>

#include <functional>
#include <memory>

namespace zelmar::views {

class FolderContentsLevelBar : public QWidget {
protected:
    FolderContentsLevelBar(std::shared_ptr<FolderContentsSession> session,
                           std::shared_ptr<FolderContentsPresentation> presentation,
                           const FolderContentsLevelActions& actions, int height, QWidget* parent);

    // Refreshes now and whenever something `reads` reads changes; called once the bar is made.
    void follow(Executor& mainExecutor, std::function<void()> reads);
    virtual void refresh() = 0;

    FolderContentsSession& session() const { return *session_; }
    const std::shared_ptr<FolderContentsSession>& sharedSession() const { return session_; }
    FolderContentsPresentation& presentation() const { return *presentation_; }
    const FolderContentsLevelActions& actions() const { return actions_; }

private:
    std::shared_ptr<FolderContentsSession> session_;
    std::shared_ptr<FolderContentsPresentation> presentation_;
    const FolderContentsLevelActions& actions_;
    ObservationHandle observation_;
};

} // namespace zelmar::views
