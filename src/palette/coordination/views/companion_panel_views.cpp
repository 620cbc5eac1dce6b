/*
 * Draws and hosts the panels shown beside a palette: the Done button, the first-launch tip and the
 * item-customization popover. Each Qt…View class hands a private widget to a panel and keeps a raw
 * pointer to it, through which it forwards its calls. The button and the tip paint all their
 * content themselves, while the popover bubble paints its outline and places a content widget
 * inside, replacing it when the session changes. Fitting sizes add the same margins that painting
 * takes off, so the two have to be changed together.
 */
#include "palette/coordination/views/companion_panel_views.h"

#include "palette/coordination/views/bubble_painting.h"

#include "platform/qt/qt_color.h"

#include "foundation/text/localized_strings.h"

#include <QFont>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>
#include <QWidget>

#include <cmath>

namespace zelmar::views {

namespace {

// Transparent room on each side of what is drawn; the button's shadow, shifted by one point, falls
// into it.
constexpr double kPadding = 4;
const QColor kBubbleFill(246, 246, 248, 250);
const QColor kBubbleOutline(0, 0, 0, 31);

QFont buttonFont() {
    QFont font;
    font.setPixelSize(11);
    font.setWeight(QFont::DemiBold);
    return font;
}

// Without these attributes the window would show a background outside the rounded shapes.
void prepare(QWidget& widget) {
    widget.setAttribute(Qt::WA_TranslucentBackground);
    widget.setAttribute(Qt::WA_NoSystemBackground);
}

} // namespace

// MARK: Done button

class DoneEditingButtonWidget final : public QWidget {
public:
    // The appearance may be null; the default system colours are used then.
    explicit DoneEditingButtonWidget(platform::SystemAppearance* appearance) : appearance_(appearance) {
        prepare(*this);
    }

    void setContent(DoneEditingButtonTitle title, DoneEditingButtonOrientation orientation,
                    std::function<void()> action) {
        title_ = title;
        orientation_ = orientation;
        action_ = std::move(action);
        update();
    }
    // The title stays as it was, but a click no longer does anything.
    void clearContent() { action_ = nullptr; }

    // This is the size of the horizontal button: a text of 80 by 14 gives 108 by 32. The clockwise
    // button is painted for a frame with the two swapped.
    static Size fittingSize(DoneEditingButtonTitle title) {
        const QFontMetricsF metrics(buttonFont());
        // Rounded up so that a fractional text width is not cut off.
        const double width = std::ceil(metrics.horizontalAdvance(QString::fromStdString(doneEditingButtonText(title))));
        const double height = std::ceil(metrics.height());
        return {width + 2 * 10 + 2 * kPadding, height + 2 * 5 + 2 * kPadding};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF bounds = QRectF(rect()).adjusted(kPadding, kPadding, -kPadding, -kPadding);
        // Turns the painter about the centre of the bounds: the centre is moved to the origin, the
        // axes are rotated, and the centre is moved back.
        if (orientation_ == DoneEditingButtonOrientation::clockwise) {
            painter.translate(bounds.center());
            painter.rotate(90);
            painter.translate(-bounds.center());
        }
        // In the rotated axes width and height change places. A widget of 32 by 108 has bounds of
        // 24 by 100 around (16, 54); the button becomes 100 by 24 at (-34, 42), which the rotation
        // lays exactly over those bounds.
        const QRectF button = orientation_ == DoneEditingButtonOrientation::clockwise
                                  ? QRectF(bounds.center().x() - bounds.height() / 2,
                                           bounds.center().y() - bounds.width() / 2, bounds.height(), bounds.width())
                                  : bounds;
        QPainterPath shape;
        shape.addRoundedRect(button, 8, 8);
        painter.fillPath(shape.translated(0, 1), QColor(0, 0, 0, 84));
        painter.fillPath(shape, platform::qt::toQColor(appearance_ ? appearance_->controlAccentColor()
                                                                   : SystemColors{}.controlAccentColor()));
        painter.setPen(Qt::white);
        painter.setFont(buttonFont());
        painter.drawText(button, Qt::AlignCenter, QString::fromStdString(doneEditingButtonText(title_)));
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // By its screen position: a button that moves with its palette may be reported in the frame
        // it had a moment ago.
        if (rect().contains(mapFromGlobal(event->globalPosition()).toPoint()) && action_) {
            // The action is copied because it may clear or replace the content, which would
            // destroy the function while it runs.
            const std::function<void()> action = action_;
            action();
        }
    }

private:
    platform::SystemAppearance* appearance_;
    DoneEditingButtonTitle title_ = DoneEditingButtonTitle::doneEditing;
    DoneEditingButtonOrientation orientation_ = DoneEditingButtonOrientation::horizontal;
    std::function<void()> action_;
};

QtDoneEditingButtonView::QtDoneEditingButtonView(platform::qt::QtWindowStack& stack,
                                                 platform::SystemAppearance* appearance) {
    auto widget = std::make_unique<DoneEditingButtonWidget>(appearance);
    // The pointer is taken before the move, which leaves the unique_ptr empty; from then on the
    // panel owns the widget.
    widget_ = widget.get();
    panel_ = std::make_unique<platform::qt::Panel>(stack, std::move(widget));
    if (appearance) {
        // The accent colour is the appearance's too: light and dark have their own.
        colorsChanged_ = appearance->systemColorsChanged().connect([this] { widget_->update(); });
        appearanceChanged_ = appearance->appearanceChanged().connect([this] { widget_->update(); });
    }
}

Size QtDoneEditingButtonView::fittingSize(DoneEditingButtonTitle title) {
    return DoneEditingButtonWidget::fittingSize(title);
}

void QtDoneEditingButtonView::setContent(DoneEditingButtonTitle title, DoneEditingButtonOrientation orientation,
                                         std::function<void()> action) {
    widget_->setContent(title, orientation, std::move(action));
}

void QtDoneEditingButtonView::clearContent() {
    widget_->clearContent();
}

// MARK: First-launch tip

namespace {

struct TipSection {
    const char* name;
    const char* text;
};

constexpr TipSection kTipSections[] = {
    {"Populate", "Drag apps, files, and folders from the Finder into the palette. If you want the palette to show "
                 "all running apps, enable the “Include running apps” setting in the “Apps” tab of the Palettes "
                 "window."},
    {"Move", "Drag the gripper tabs on the ends of the accent-color outline to move the palette. You can also hold "
             "down the Shift key and drag anywhere in the palette. You can move the palette along the screen edge or "
             "drag it to another edge on the same display."},
    {"Resize", "Drag the edge of the accent-color outline that is farthest from the edge of the screen to resize the "
               "palette."},
};

constexpr const char* kTipIntroduction =
    "This palette is currently in “edit mode”, which is denoted by the accent-color outline. Add an item or hide "
    "these instructions to open the Palettes window and change this palette’s settings. Here’s what to do next:";
constexpr const char* kTipFooter = "Click the palette to hide or show these instructions. To enter “edit mode” "
                                   "again, select “Palettes…” from the Zelmar Vek icon in the menu bar.";
constexpr const char* kTipFooterStartingAgain = "Click the palette to hide or show these instructions. To enter "
                                                "“edit mode” again, start Zelmar Vek again and select “Palettes…” "
                                                "from the menu that opens.";
// The width of the bubble's body; the content padding on both sides leaves 376 for the text.
constexpr double kTipWidth = 400;
constexpr double kTipContentPadding = 12;

// The tip's paragraphs in order, with their fonts; drawn and measured alike.
template <typename Visit> double layoutTip(double width, FirstLaunchTipEditingPath path, Visit&& visit) {
    // Calls the visitor once for each paragraph, with a frame whose origin is the top left of the
    // text, and returns the total height. Measuring, painting and the accessibility text all go
    // through here, so a paragraph added here reaches all three.
    QFont title;
    title.setPixelSize(15);
    title.setBold(true);
    QFont body;
    body.setPixelSize(12);
    QFont headline = body;
    headline.setBold(true);
    double y = 0;
    const auto paragraph = [&](const QString& text, const QFont& font, double below, bool secondary) {
        const QFontMetricsF metrics(font);
        // The height of 10000 is just ample room: the wrapped text decides the height of the
        // result.
        const QRectF bounds = metrics.boundingRect(QRectF(0, 0, width, 10000), Qt::TextWordWrap | Qt::AlignLeft, text);
        visit(QRectF(0, y, width, bounds.height()), text, font, secondary);
        // A paragraph 30 high with 6 below it moves the next one from 0 to 36.
        y += bounds.height() + below;
    };
    paragraph(QString::fromStdString(localizedString("Welcome to Zelmar Vek")), title, 6, false);
    paragraph(QString::fromUtf8(kTipIntroduction), body, 6, false);
    for (const TipSection& section : kTipSections) {
        paragraph(QString::fromUtf8(section.name), headline, 1, false);
        paragraph(QString::fromUtf8(section.text), body, 6, false);
    }
    // The last paragraph has no space below it, so the returned height ends with its text.
    paragraph(QString::fromUtf8(path == FirstLaunchTipEditingPath::menuBarItem ? kTipFooter : kTipFooterStartingAgain),
              body, 0, true);
    return y;
}

} // namespace

class FirstLaunchTipWidget final : public QWidget {
public:
    explicit FirstLaunchTipWidget(FirstLaunchTipEditingPath path) : path_(path) {
        prepare(*this);
        // What it says, for assistive technologies: it draws its text itself.
        QStringList paragraphs;
        // The texts alone are collected, so the width passed here has no effect on the result.
        layoutTip(kTipWidth, path_,
                  [&](const QRectF&, const QString& text, const QFont&, bool) { paragraphs << text; });
        // The first paragraph is the title, which serves as the name; the description holds all of
        // them, title included.
        setAccessibleName(paragraphs.value(0));
        setAccessibleDescription(paragraphs.join(QLatin1Char('\n')));
    }

    void setArrow(BubbleArrowEdge edge, double offset) {
        edge_ = edge;
        offset_ = offset;
        update();
    }

    // The text is measured at 376, the width it gets when painted with the arrow at the top or
    // bottom. The width comes to 408, and the height to the text plus 24 for the content padding,
    // 8 for the margins and the depth of the arrow.
    Size fittingSize() const {
        const double height = layoutTip(kTipWidth - 2 * kTipContentPadding, path_, [](auto&&...) {});
        return {kTipWidth + 2 * kPadding, height + 2 * kTipContentPadding + BubbleMetrics::arrowDepth + 2 * kPadding};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        paintBubble(painter, QRectF(rect()), edge_, offset_, kBubbleFill, kBubbleOutline);
        // The body moves with the arrow's edge, so it is worked out again on each paint from the
        // current edge.
        const QRectF body =
            bubbleBody(QRectF(rect()), edge_)
                .adjusted(kTipContentPadding, kTipContentPadding, -kTipContentPadding, -kTipContentPadding);
        layoutTip(body.width(), path_,
                  [&](const QRectF& frame, const QString& text, const QFont& font, bool secondary) {
                      painter.setFont(font);
                      painter.setPen(secondary ? QColor(0, 0, 0, 128) : QColor(0, 0, 0, 217));
                      // The frames count from the origin of the text and are moved into the body
                      // here.
                      painter.drawText(frame.translated(body.topLeft()), Qt::TextWordWrap | Qt::AlignLeft, text);
                  });
    }

private:
    FirstLaunchTipEditingPath path_;
    BubbleArrowEdge edge_ = BubbleArrowEdge::bottom;
    double offset_ = 0;
};

QtFirstLaunchTipView::QtFirstLaunchTipView(platform::qt::QtWindowStack& stack, FirstLaunchTipEditingPath path) {
    auto widget = std::make_unique<FirstLaunchTipWidget>(path);
    widget_ = widget.get();
    panel_ = std::make_unique<platform::qt::Panel>(stack, std::move(widget));
}

Size QtFirstLaunchTipView::fittingSize() {
    return widget_->fittingSize();
}

void QtFirstLaunchTipView::setArrow(BubbleArrowEdge edge, double offset) {
    widget_->setArrow(edge, offset);
}

// MARK: Item-customization popover

// The bubble around the popover's content, which it places inside the body beside the arrow.
class ItemCustomizationPopoverBubble final : public QWidget {
public:
    // The bubble calls back into the view through a reference, so the view has to be there for as
    // long as events can reach the bubble.
    ItemCustomizationPopoverBubble(QtItemCustomizationPopoverView& view,
                                   ItemCustomizationPopoverWidget::Services services)
        : view_(view), services_(std::move(services)) {
        prepare(*this);
        // Lets the bubble itself hold the keyboard focus, so that Escape works before a field of
        // the content is clicked.
        setFocusPolicy(Qt::StrongFocus);
    }

    void setSession(std::shared_ptr<ItemCustomizationPopoverSession> session) {
        // Setting the same session again keeps the content widget, and with it whatever state the
        // widget holds.
        if (content_ && content_->session() == session) {
            return;
        }
        if (content_) {
            // The session is shared and may outlive its content; without its callback it can no
            // longer report to this view.
            content_->session()->onTransientPresentationEnded = nullptr;
            // The session ends from the content's own Done button and Return key: the content
            // goes once their handlers have returned.
            content_->hide();
            content_->deleteLater();
            content_ = nullptr;
        }
        if (session) {
            view_.forwardTransientPresentationEnds(*session);
            // The session learns the arrow before the content is built from it, and before the
            // move below empties the pointer.
            session->setArrow(popoverArrowEdge(edge_), offset_);
            // The bubble is the Qt parent of the content and owns it; content_ is a plain pointer
            // that has to be cleared whenever the content is given up.
            content_ = new ItemCustomizationPopoverWidget(std::move(session), services_, this);
            // The scheme may have been set while there was no content, so new content takes the
            // stored one.
            content_->setColorScheme(scheme_);
            placeContent();
            // Qt does not show a child added to a parent that is already visible, so it is shown
            // explicitly.
            content_->show();
        }
        update();
    }
    // Without content the edge and offset are still stored, and the next session starts with them.
    void setArrow(BubbleArrowEdge edge, double offset) {
        edge_ = edge;
        offset_ = offset;
        if (content_) {
            content_->session()->setArrow(popoverArrowEdge(edge), offset);
            // Moving the arrow to another edge moves the body, so the content has to follow even
            // though the bubble keeps its size.
            placeContent();
        }
        update();
    }
    // Null while no session is set.
    ItemCustomizationPopoverWidget* content() const { return content_; }
    ui::ColorScheme colorScheme() const { return scheme_; }
    void setColorScheme(ui::ColorScheme scheme) {
        scheme_ = scheme;
        if (content_) {
            content_->setColorScheme(scheme);
        }
    }

    // The arrow's depth is added in both directions, so the size does not depend on the edge the
    // arrow is on. Content of 260 by 180 adds 32 for the insets, 8 for the margins and the arrow's
    // depth to each side length; without content those additions are the whole size.
    Size fittingSize() const {
        const QSize inside = content_ ? content_->sizeHint() : QSize(0, 0);
        return {inside.width() + 2 * kInset + 2 * kPadding + BubbleMetrics::arrowDepth,
                inside.height() + 2 * kInset + 2 * kPadding + BubbleMetrics::arrowDepth};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        paintBubble(painter, QRectF(rect()), edge_, offset_, kBubbleFill, kBubbleOutline);
    }
    void resizeEvent(QResizeEvent*) override { placeContent(); }
    // Key presses that the content ignores arrive here, as Qt passes them on to the parent widget.
    void keyPressEvent(QKeyEvent* event) override {
        // Qt reports the Command key as ControlModifier on macOS.
        const bool commandPeriod = event->key() == Qt::Key_Period && (event->modifiers() & Qt::ControlModifier);
        if ((event->key() == Qt::Key_Escape || commandPeriod) && view_.onCancel) {
            // Copied before the call, as the handler may replace or clear onCancel while it runs.
            const std::function<void()> cancel = view_.onCancel;
            cancel();
            return;
        }
        QWidget::keyPressEvent(event);
    }
    void changeEvent(QEvent* event) override {
        // The event comes when the window gains activation as well as when it loses it; the
        // isActiveWindow test leaves the loss. The handler is copied for the same reason as in
        // keyPressEvent.
        if (event->type() == QEvent::ActivationChange && !isActiveWindow() && view_.onResignKey) {
            const std::function<void()> resigned = view_.onResignKey;
            resigned();
        }
        QWidget::changeEvent(event);
    }

private:
    // The space between the body of the bubble and its content, on all four sides.
    static constexpr int kInset = 16;

    // Maps the edges one to one; the return after the switch covers a value outside the
    // enumeration.
    static PopoverArrowEdge popoverArrowEdge(BubbleArrowEdge edge) {
        switch (edge) {
        case BubbleArrowEdge::top:
            return PopoverArrowEdge::top;
        case BubbleArrowEdge::leading:
            return PopoverArrowEdge::leading;
        case BubbleArrowEdge::bottom:
            return PopoverArrowEdge::bottom;
        case BubbleArrowEdge::trailing:
            return PopoverArrowEdge::trailing;
        }
        return PopoverArrowEdge::bottom;
    }
    void placeContent() {
        if (content_) {
            // The body can have fractional coordinates, while widgets take whole ones;
            // toAlignedRect gives the smallest whole rectangle that contains it.
            content_->setGeometry(
                bubbleBody(QRectF(rect()), edge_).adjusted(kInset, kInset, -kInset, -kInset).toAlignedRect());
        }
    }

    QtItemCustomizationPopoverView& view_;
    ItemCustomizationPopoverWidget::Services services_;
    ItemCustomizationPopoverWidget* content_ = nullptr;
    BubbleArrowEdge edge_ = BubbleArrowEdge::bottom;
    double offset_ = 0;
    ui::ColorScheme scheme_ = ui::ColorScheme::light;
};

QtItemCustomizationPopoverView::QtItemCustomizationPopoverView(platform::qt::QtWindowStack& stack,
                                                               Executor& mainExecutor, platform::FilePanels* filePanels,
                                                               platform::Alerts* alerts,
                                                               platform::SystemAppearance* appearance)
    : appearance_(appearance) {
    ItemCustomizationPopoverWidget::Services services;
    services.mainExecutor = &mainExecutor;
    services.filePanels = filePanels;
    services.alerts = alerts;
    // The panel does not exist yet at this point, so its window number is looked up when an alert
    // asks for it.
    services.alertParent = [this] { return panel_->windowNumber(); };
    auto widget = std::make_unique<ItemCustomizationPopoverBubble>(*this, std::move(services));
    widget_ = widget.get();
    // Its name field is typed into.
    panel_ = std::make_unique<platform::qt::Panel>(stack, std::move(widget),
                                                   platform::qt::PanelStyle::borderlessTakingKeyboard);
    // Needs widget_ to be set; it gives the bubble its first scheme, as the signal below reports
    // later changes.
    followAppearance();
    if (appearance_) {
        appearanceChange_ = appearance_->appearanceChanged().connect([this] { followAppearance(); });
    }
}

void QtItemCustomizationPopoverView::followAppearance() {
    // Without an appearance the scheme is light.
    const bool dark = appearance_ && appearance_->effectiveAppearance() == Appearance::darkAqua;
    widget_->setColorScheme(dark ? ui::ColorScheme::dark : ui::ColorScheme::light);
}

ui::ColorScheme QtItemCustomizationPopoverView::colorScheme() const {
    return widget_->colorScheme();
}

QtItemCustomizationPopoverView::~QtItemCustomizationPopoverView() {
    // Takes the callback off the session, which may live on elsewhere, and gives up the content
    // while the bubble is still there.
    widget_->setSession(nullptr);
}

void QtItemCustomizationPopoverView::setSession(std::shared_ptr<ItemCustomizationPopoverSession> session) {
    widget_->setSession(std::move(session));
}

void QtItemCustomizationPopoverView::setArrow(BubbleArrowEdge edge, double offset) {
    widget_->setArrow(edge, offset);
}

void QtItemCustomizationPopoverView::clearContent() {
    widget_->setSession(nullptr);
}

Size QtItemCustomizationPopoverView::fittingSize() {
    return widget_->fittingSize();
}

ItemCustomizationPopoverWidget* QtItemCustomizationPopoverView::content() const {
    return widget_->content();
}

void QtItemCustomizationPopoverView::makeKeyAndOrderFront() {
    // The panel is shown before it is activated, since a hidden window cannot become active; the
    // focus then goes to the bubble, where Escape is handled.
    panel_->orderFront();
    widget_->window()->activateWindow();
    widget_->setFocus();
}

bool QtItemCustomizationPopoverView::isKey() const {
    return widget_->window()->isActiveWindow();
}

ItemCustomizationPopoverView::Deferral QtItemCustomizationPopoverView::deferral() const {
    const ItemCustomizationPopoverWidget* shown = widget_->content();
    // Without content there is nothing to wait for, so the default deferral is returned.
    if (!shown) {
        return {};
    }
    // The session is read through the content on each call, so the answer gives its state at this
    // moment.
    const ItemCustomizationPopoverSession& session = *shown->session();
    return {session.isFileImporterPresented(), session.isWorking(), session.failureMessage().has_value()};
}

} // namespace zelmar::views
