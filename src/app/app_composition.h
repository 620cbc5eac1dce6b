#pragma once

// AppComposition: the application's long-lived model parts, built in dependency order over the
// platform: the settings store on the application's own preference domain, then the display
// directory and the watcher that settles screen changes into it.
//
// - `create` loads the store (migrations and repairs are written back by the load itself) and
//   starts the display watcher; it never fails: settings that cannot be read count as missing.
// - `prepareToQuit` stops watching and writes every pending settings change at once; the
//   destructor does the same when the caller did not.
// Main thread only; the host, executor and clock outlive the composition.

#include "display/display_change_watcher.h"
#include "display/display_directory.h"
#include "display/dock_reservation_environment.h"
#include "store/store_display_records.h"
#include "store/zelmar_store.h"

#include "platform/host.h"

#include <memory>

namespace zelmar::app {

class AppComposition {
public:
    static std::unique_ptr<AppComposition> create(const platform::Host& host, MainExecutor& mainExecutor, Clock& clock);
    ~AppComposition();
    AppComposition(const AppComposition&) = delete;
    AppComposition& operator=(const AppComposition&) = delete;

    ZelmarStore& store() { return *store_; }
    DisplayDirectory& displayDirectory() { return *displayDirectory_; }
    ZelmarVekDockReservationEnvironment& reservationEnvironment() { return *reservationEnvironment_; }

    void prepareToQuit();

private:
    AppComposition() = default;
    void startWatchingDisplays(const platform::Host& host, MainExecutor& mainExecutor, Clock& clock);

    std::unique_ptr<ZelmarStore> store_;
    std::unique_ptr<StoreDisplayRecords> displayRecords_;
    std::unique_ptr<DisplayDirectory> displayDirectory_;
    std::unique_ptr<ZelmarVekDockReservationEnvironment> reservationEnvironment_;
    std::shared_ptr<DisplayChangeWatcher> displayWatcher_;
    bool preparedToQuit_ = false;
};

} // namespace zelmar::app
