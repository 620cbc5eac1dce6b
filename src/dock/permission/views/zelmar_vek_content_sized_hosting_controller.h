#pragma once

// ZelmarVekContentSizedHostingController: keeps the size of a fixed-width window equal to the size
// its content measures at that width, following every later change of it.
//
// - `attach` makes a panel the one to size and sizes it at once. The panel is held weakly: once it
//   is destroyed, reported sizes are dropped.
// - `contentSizeChanged` is called with every new measured size (the content's layout requests
//   report it by themselves; `measure` reports it after a change the caller made). The size is
//   applied one turn of the main executor later, so changes within one pass collapse into one
//   resize, to the last size. Attaching again or destroying the controller drops a pending one.
// - Applying leaves the window alone when the size is not positive (or not a number), when it is
//   infinite or not below 2147483647 (logged once per report), and when the window has that size
//   already. A resize keeps the window's top edge where it was.
// Main thread only.

#include "platform/qt/windows/panel.h"

#include "foundation/async/executors/executor.h"
#include "foundation/async/replaceable_task.h"
#include "foundation/geometry.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>

class QWidget;

namespace zelmar {

class ZelmarVekContentSizedHostingController final : public QObject {
public:
    // `content` is the window's root widget; its width is the proposal's width.
    ZelmarVekContentSizedHostingController(QWidget& content, Executor& mainExecutor);
    ~ZelmarVekContentSizedHostingController() override;
    ZelmarVekContentSizedHostingController(const ZelmarVekContentSizedHostingController&) = delete;
    ZelmarVekContentSizedHostingController& operator=(const ZelmarVekContentSizedHostingController&) = delete;

    void attach(platform::qt::Panel& window);

    // The size that fits the content at its current width, with no limit on the height.
    Size fittingSize() const;
    // Reports the fitting size when it differs from the last one reported.
    void measure();
    void contentSizeChanged(Size size);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static Task<void> applyLater(std::weak_ptr<ZelmarVekContentSizedHostingController*> weak, Size size);
    void apply(Size size);

    QWidget& content_;
    Executor& mainExecutor_;
    QPointer<platform::qt::Panel> contentSizedWindow_;
    ReplaceableTask windowSizingTask_;
    std::optional<Size> reported_;
    std::shared_ptr<ZelmarVekContentSizedHostingController*> self_ =
        std::make_shared<ZelmarVekContentSizedHostingController*>(this);
};

} // namespace zelmar
