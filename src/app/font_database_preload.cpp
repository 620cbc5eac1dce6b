#include "app/font_database_preload.h"

#include <QFontDatabase>
#include <QStringList>

#include <pthread.h>

namespace zelmar::app {

FontDatabasePreload::FontDatabasePreload(Work work) : thread_(std::move(work)) {
    pthread_setname_np(thread_.native_handle(), "zelmar fonts");
}

FontDatabasePreload::~FontDatabasePreload() {
    finish();
}

void FontDatabasePreload::finish() {
    if (thread_.joinable()) {
        thread_.join();
    }
}

void FontDatabasePreload::fillFontDatabase() {
    // Any query fills the whole database, under its lock; this one asks for nothing more.
    (void)QFontDatabase::families();
}

} // namespace zelmar::app
