#include "app/font_database_preload.h"

#include "palette/item_views/badges/dock_badge_view.h"

#include <QFontDatabase>
#include <QStringList>

#include <pthread.h>

#include <cstdlib>

namespace zelmar::app {

FontDatabasePreload::FontDatabasePreload(Work choose, Work fill)
    : chosenFuture_(chosen_.get_future()), thread_([this, choose = std::move(choose), fill = std::move(fill)] {
          choose();
          chosen_.set_value();
          fill();
      }) {
    pthread_setname_np(thread_.native_handle(), "zelmar fonts");
}

FontDatabasePreload::~FontDatabasePreload() {
    finish();
}

void FontDatabasePreload::waitUntilChosen() {
    if (chosenFuture_.valid()) {
        chosenFuture_.wait();
    }
}

void FontDatabasePreload::finish() {
    if (thread_.joinable()) {
        thread_.join();
    }
}

platform::linux_host::DrawnFonts FontDatabasePreload::drawnFonts() {
    // The pinned family of the palettes' text and the simulated desktop's, the system font the
    // windows' controls take, the fixed-width one, and the badges' rounded design wherever installed.
    return {{"DejaVu Sans", "sans-serif", "monospace"}, {kRoundedFamilyWord}};
}

std::filesystem::path FontDatabasePreload::keptChoiceFile() {
    // The program's cache folder, beside its simulated Macs' (AppHost::worldsFolder), read from the
    // environment: the choice begins before anything else of the program is made.
    const char* cache = std::getenv("XDG_CACHE_HOME");
    std::filesystem::path folder = cache ? cache : "";
    if (folder.empty() || folder.is_relative()) {
        const char* home = std::getenv("HOME");
        if (!home || !std::filesystem::path(home).is_absolute()) {
            return {};
        }
        folder = std::filesystem::path(home) / ".cache";
    }
    return folder / "zelmarvek" / "drawn-fonts";
}

void FontDatabasePreload::chooseDrawnFonts() {
    // Where fontconfig cannot be limited, the database lists every font, as it would have.
    (void)platform::linux_host::showOnlyFontsDrawn(drawnFonts(), keptChoiceFile());
}

void FontDatabasePreload::fillFontDatabase() {
    // Any query fills the whole database, under its lock; this one asks for nothing more.
    (void)QFontDatabase::families();
}

} // namespace zelmar::app
