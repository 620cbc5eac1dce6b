#include "support/app/app_core_fixture.h"

#include "foundation/async/executors/outside_calls.h"
#include "platform/sim/files/sim_file_system.h"
#include "platform/system/system_info.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace zelmar::app {
namespace {

// What the program reads of its own bundle as it starts is read on the disk its code runs from:
// on the main thread such a read is made there, not handed to another thread and waited for.
class OwnBundleReadsTest : public AppCoreTest {
protected:
    void SetUp() override {
        AppCoreTest::SetUp();
        disk_ = host.fileSystem;
        auto files = std::make_shared<platform::sim::SimFileSystem>(*disk_);
        const std::string resources = host.systemInfo->mainBundle().resourcePath.string();
        const std::thread::id mainThread = std::this_thread::get_id();
        files->setBeforeOperation([this, resources, mainThread](const std::string&, const std::string& path) {
            if (!path.starts_with(resources) || std::this_thread::get_id() != mainThread) {
                return;
            }
            // Where an outside call made by this read would run.
            const std::optional<std::thread::id> ranOn =
                callWithin([] { return std::this_thread::get_id(); }, std::chrono::seconds(10));
            (ranOn == mainThread ? inPlace_ : handedOff_).push_back(path);
        });
        host.fileSystem = files;
    }

    std::shared_ptr<platform::FileSystem> disk_;
    std::vector<std::string> inPlace_;
    std::vector<std::string> handedOff_;
};

TEST_F(OwnBundleReadsTest, TheMainThreadReadsItsOwnBundleWithoutAThreadHop) {
    launch();
    EXPECT_FALSE(inPlace_.empty()) << "the start reads its bundled artwork and resources";
    EXPECT_EQ(handedOff_, std::vector<std::string>{});
}

} // namespace
} // namespace zelmar::app
