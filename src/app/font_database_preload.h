#pragma once

// FontDatabasePreload: fills Qt's font database on a thread of its own while the main thread goes
// on with the start (the settings load above all). Filling it is most of what the first text
// measurement costs: fontconfig reads its configuration and the font caches, and Qt lists every
// font. Done here it overlaps the start instead of holding up the first palette.
//
// - The work starts on construction. Construct it after the QGuiApplication, whose platform font
//   database it fills, and after the program's signals are held, so that its thread never takes
//   them.
// - Qt's font database functions lock the database: a font used on the main thread while the
//   work runs waits for the filled database rather than filling it a second time.
// - `finish` waits for the work and joins its thread; the program finishes it once at rest, so
//   that no thread of it outlives the start. Destroying it finishes it too. Main thread only.
// - `Work` replaces what the thread does (tests); by default `fillFontDatabase`.

#include <functional>
#include <thread>

namespace zelmar::app {

class FontDatabasePreload {
public:
    using Work = std::function<void()>;

    explicit FontDatabasePreload(Work work = fillFontDatabase);
    ~FontDatabasePreload();
    FontDatabasePreload(const FontDatabasePreload&) = delete;
    FontDatabasePreload& operator=(const FontDatabasePreload&) = delete;

    void finish();

    // Fills the application's font database, as its first use would.
    static void fillFontDatabase();

private:
    std::thread thread_;
};

} // namespace zelmar::app
