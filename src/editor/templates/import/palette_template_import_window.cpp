/*
 * Builds one hidden window around an import view and ties the import's life to that window. The
 * model gets callbacks for reading, importing and cancelling; a successful import and a cancel
 * both end in close, whose close event leads to windowWillClose. The stored completion doubles as
 * the open flag, so create needs a non-empty one. The model's callbacks hold the controller
 * weakly, because the controller itself owns the model.
 */
#include "editor/templates/import/palette_template_import_window.h"

#include "editor/templates/import/palette_template_import_view.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace zelmar::editor {

class PaletteTemplateImportWindowController::Window final : public QWidget {
public:
    std::function<void()> willClose;

protected:
    // The event is accepted whatever willClose does, so the hook can react to a close but cannot
    // refuse it.
    void closeEvent(QCloseEvent* event) override {
        if (willClose) {
            willClose();
        }
        event->accept();
    }
};

std::shared_ptr<PaletteTemplateImportWindowController>
PaletteTemplateImportWindowController::create(Url url, Services services, std::function<void()> completion) {
    std::shared_ptr<PaletteTemplateImportWindowController> controller(
        new PaletteTemplateImportWindowController(std::move(completion)));
    // build calls weak_from_this, which gives an empty pointer until a shared_ptr owns the object,
    // so this work cannot move into the constructor.
    controller->build(std::move(url), std::move(services));
    return controller;
}

PaletteTemplateImportWindowController::PaletteTemplateImportWindowController(std::function<void()> completion)
    : completion_(std::move(completion)) {}

PaletteTemplateImportWindowController::~PaletteTemplateImportWindowController() {
    if (model_) {
        model_->stop();
    }
    // The hook captures a raw this, so it is cleared before the members go; a close event during
    // destruction must not reach windowWillClose.
    if (window_) {
        window_->willClose = nullptr;
    }
}

void PaletteTemplateImportWindowController::build(Url url, Services services) {
    auto window = std::make_unique<Window>();
    window_ = window.get();
    window_->setWindowTitle(QStringLiteral("Import Palette Templates"));
    window_->resize(kInitialWidth, kInitialHeight);
    window_->willClose = [this] { windowWillClose(); };

    const std::weak_ptr<PaletteTemplateImportWindowController> weak = weak_from_this();
    std::shared_ptr<const PaletteTemplateFile::Loader> loader = services.loader;
    model_ = PaletteTemplateImportModel::create(
        *services.main, std::move(url),
        [loader](Url document) -> Task<Expected<PaletteTemplateArchive, Error>> { return loader->load(document); },
        [weak, transfer = services.transfer](PaletteTemplateArchive archive) {
            return importArchive(weak, transfer, std::move(archive));
        },
        [weak] {
            if (const auto self = weak.lock(); self && self->isOpen()) {
                self->close();
            }
        });
    view_ = new PaletteTemplateImportView(model_, window_);
    auto* layout = new QVBoxLayout(window_);
    layout->setContentsMargins(0, 0, 0, 0);
    // The window takes its content's size and follows it; the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(view_);
    // Applies the fixed size now, so the centring below measures the content and not the initial
    // size.
    layout->activate();

    if (services.windows) {
        panel_ = std::make_unique<platform::qt::Panel>(*services.windows, std::move(window),
                                                       platform::qt::PanelStyle::titled);
        panel_->setTitle("Import Palette Templates");
    } else {
        window_->setWindowFlags(Qt::Window);
        ownedWindow_ = std::move(window);
    }
    window_->setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        const QSize size = window_->size();
        // With an available area of 1000 by 800 at the origin, the centre is (499, 399), and a 460
        // by 300 window lands at (269, 249).
        window_->move(available.center() - QPoint(size.width() / 2, size.height() / 2));
    }
}

QWidget& PaletteTemplateImportWindowController::window() const {
    return *window_;
}

void PaletteTemplateImportWindowController::showWindow() {
    if (panel_) {
        panel_->makeKeyAndOrderFront();
    } else {
        window_->show();
        window_->raise();
        window_->activateWindow();
    }
}

void PaletteTemplateImportWindowController::close() {
    window_->close();
}

void PaletteTemplateImportWindowController::windowWillClose() {
    model_->stop();
    // The completion is taken out before it runs, so isOpen is already false inside it and a
    // second close event finds nothing to call.
    if (std::function<void()> completion = std::exchange(completion_, nullptr)) {
        completion();
    }
}

// Static, with parameters by value: the coroutine can outlast the controller, so it keeps its own
// copies. A transfer that is already gone ends as a cancellation.
Task<Expected<void, Error>>
PaletteTemplateImportWindowController::importArchive(std::weak_ptr<PaletteTemplateImportWindowController> weak,
                                                     std::weak_ptr<PaletteTemplateTransfer> transfer,
                                                     PaletteTemplateArchive archive) {
    const std::shared_ptr<PaletteTemplateTransfer> importer = transfer.lock();
    if (!importer) {
        co_return unexpected(Error::cancelled());
    }
    Expected<std::vector<PaletteTemplate>, Error> imported =
        co_await importer->importPaletteTemplates(std::move(archive));
    if (!imported) {
        co_return unexpected(std::move(imported).error());
    }
    // The window may have closed during the await; then the import still counts as a success and
    // there is nothing left to close.
    if (const auto self = weak.lock(); self && self->isOpen()) {
        self->close();
    }
    co_return Expected<void, Error>{};
}

} // namespace zelmar::editor
