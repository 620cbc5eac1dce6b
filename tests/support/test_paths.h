#pragma once

// Where tests find this checkout's fixtures and the programs built beside them. The paths are
// compiled into one generated source rather than given to every test on its command line, so that
// the compiler cache of another checkout serves every test source unchanged.

namespace zelmar::test_paths {

const char* testFixtures(); // tests/
const char* simFixtures();  // the simulated Mac's applications
const char* iconArtwork();  // the bundled icon artwork
const char* uiGoldenDir();  // golden images of drawings
const char* uiActualDir();  // where a drawing that differs is written
const char* bundleDir();    // the built ZelmarVek.app
const char* dockTileFixturePlugIn();
const char* dockTileServiceExecutable();
const char* dockTileWorkerExecutable();
const char* dockTileStandInService();
const char* dockTileSpinningWorker();
const char* dockSettingsCrashChild();

} // namespace zelmar::test_paths
