/*
 * Gives the palette's hosting widget a content view and checks that the view takes over: it fills
 * the widget through resizes, the widget's own placeholder is no longer painted, and the widget
 * does not report the end of a frame transition.
 */
#include "palette/window/views/palette_hosting_widget.h"

#include "foundation/async/executors/manual_executor.h"
#include "support/qt/qt_application.h"

#include <QImage>

#include <gtest/gtest.h>

namespace zelmar {
namespace {

TEST(PaletteHostingWidgetContent, AContentViewFillsTheWidgetAndDrawsInsteadOfThePlaceholder) {
    test_support::qtApplication();
    ManualExecutor main;
    const auto presentation = PaletteWindowFramePresentation::create(main);
    int completions = 0;
    presentation->frameTransitionDidComplete = [&](std::uint64_t) {
        ++completions;
        return true;
    };
    views::PaletteHostingWidget widget(presentation, main);
    widget.resize(300, 120);
    widget.show();
    auto content = std::make_unique<QWidget>();
    // A plain pointer taken before ownership moves into the widget, so that the view can still be
    // inspected.
    QWidget* view = content.get();
    widget.setContent(std::move(content));
    EXPECT_EQ(view->parentWidget(), &widget);
    EXPECT_EQ(view->geometry(), widget.rect());
    widget.resize(320, 140);
    EXPECT_EQ(view->geometry(), widget.rect()) << "it follows the window's size";

    presentation->publishTargetFrame(Rect(0, 0, 320, 140), Rect(20, 20, 200, 60), ui::Animation::easeInOut(0.01));
    main.runUntilIdle();
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Without the DrawChildren flag the content view is not rendered, so the image holds what the
    // hosting widget itself paints. The pixel tested below lies inside the published target
    // rectangle, where a placeholder would show.
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    EXPECT_EQ(qAlpha(image.pixel(120, 70)), 0) << "no placeholder under a content view";
    EXPECT_EQ(completions, 0) << "the content reports the end of a move itself";
}

} // namespace
} // namespace zelmar
