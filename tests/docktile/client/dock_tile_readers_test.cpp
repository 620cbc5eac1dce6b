/*
 * Sends bytes through real pipes to two readers and fires their readability callbacks by hand, so
 * that chunk borders, the end of the data and closing come at chosen moments. The output reader
 * turns bytes into updates and a final end element on a stream, which the fixture collects when
 * its manual executor runs. An incomplete frame also shows up as the termination of the shared
 * session lifecycle. The diagnostic reader keeps only the tail of the text it gets, and a drain
 * returns that tail and closes the descriptor.
 */
#include "docktile/client/dock_tile_readers.h"

#include "support/docktile/manual_readability_source.h"

#include "foundation/async/clocks/manual_clock.h"
#include "foundation/async/executors/manual_executor.h"

#include "support/docktile/dock_tile_frames.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace zelmar {
namespace {

using Element = DockTileUpdateStream::Element;

struct TestPipe {
    TestPipe() {
        int ends[2];
        // EXPECT and not ASSERT, because a fatal assertion returns from its function and cannot be
        // used in a constructor.
        EXPECT_EQ(::pipe(ends), 0);
        read = UniqueFd(ends[0]);
        write = UniqueFd(ends[1]);
    }
    // Expects one write to take everything. The write end stays blocking and the same thread does
    // the reading, so a piece must fit into the pipe's free space or the test would hang.
    void put(const Bytes& bytes) const {
        EXPECT_EQ(::write(write.get(), bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    UniqueFd read;
    UniqueFd write;
};

class DockTileOutputReaderTest : public ::testing::Test {
protected:
    DockTileOutputReaderTest() {
        // The number is noted before the descriptor moves into the reader, since the tests need it
        // later to fire callbacks and to look at its flags.
        readFd_ = pipe_.read.get();
        reader_ = std::make_shared<DockTileOutputReader>(std::move(pipe_.read), lifecycle_, readability_, clock_);
        reader_->stream()->consume(main_, [this](Element element) { received_.push_back(std::move(element)); });
    }

    // Writes `bytes` through the pipe in pieces of `piece`, firing the callback after each.
    void deliver(const Bytes& bytes, std::size_t piece) {
        // The last piece may be shorter: 2500 bytes in pieces of 1000 go out as 1000, 1000 and
        // 500.
        for (std::size_t offset = 0; offset < bytes.size(); offset += piece) {
            pipe_.put(Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                            bytes.begin() + static_cast<std::ptrdiff_t>(std::min(bytes.size(), offset + piece))));
            // One callback need not read a whole piece, so it is fired again until the pipe is
            // empty. The loop also ends when fire() returns false, which keeps it from spinning on
            // bytes that nobody reads.
            while (readability_.fire(readFd_) && hasUnread()) {
            }
        }
    }
    // Asks the pipe how many bytes are waiting, without taking them from the reader.
    bool hasUnread() const {
        int available = 0;
        ::ioctl(readFd_, FIONREAD, &available);
        return available > 0;
    }
    void closeWriter() { pipe_.write.close(); }

    ManualExecutor main_;
    ManualClock clock_;
    test_support::ManualReadabilitySource readability_;
    std::shared_ptr<DockTileSessionLifecycle> lifecycle_ =
        std::make_shared<DockTileSessionLifecycle>(Url::fileURL("/Applications/Tiles.app"), nullptr);
    TestPipe pipe_;
    int readFd_ = -1;
    std::shared_ptr<DockTileOutputReader> reader_;
    std::vector<Element> received_;
};

TEST_F(DockTileOutputReaderTest, AFrameInPiecesArrivesAsOneUpdateAndTheEndFollows) {
    ASSERT_TRUE(reader_->start());
    // Starting the reader is what makes the descriptor nonblocking; a callback can then read until
    // nothing is left without getting stuck.
    EXPECT_NE(::fcntl(readFd_, F_GETFL) & O_NONBLOCK, 0);
    deliver(test_support::dockTileImageFrame(4), 1000);
    main_.runUntilIdle();
    ASSERT_EQ(received_.size(), 1u);
    EXPECT_EQ(std::get<DockTileIconUpdate>(received_[0]).pixels(), Bytes(kDockTilePayloadSize, 4));

    closeWriter();
    // With the writer closed and the pipe empty, read() returns 0, which is how the reader learns
    // of the end.
    readability_.fire(readFd_);
    main_.runUntilIdle();
    ASSERT_EQ(received_.size(), 2u);
    EXPECT_FALSE(std::get<DockTileUpdateStream::End>(received_[1]).failure);
    EXPECT_FALSE(readability_.isWatching(readFd_));
    // An end between two frames is a normal one, so the session is not terminated.
    EXPECT_FALSE(lifecycle_->termination());
}

TEST_F(DockTileOutputReaderTest, OnlyTheNewestUntakenUpdateIsKept) {
    ASSERT_TRUE(reader_->start());
    deliver(test_support::dockTileImageFrame(1), kDockTileReadChunkLimit);
    // The main executor has not run since the first frame, so that update is still untaken and the
    // second one replaces it.
    deliver(test_support::dockTileImageFrame(2), kDockTileReadChunkLimit);
    main_.runUntilIdle();
    ASSERT_EQ(received_.size(), 1u);
    EXPECT_EQ(std::get<DockTileIconUpdate>(received_[0]).pixels()[0], 2);
}

TEST_F(DockTileOutputReaderTest, AnEndInsideAFrameEndsTheSessionWithInvalidOutput) {
    ASSERT_TRUE(reader_->start());
    const Bytes cut = test_support::dockTileImageFrame(1);
    // Only the first 5000 bytes of the frame are sent, so the end comes while the rest is still
    // expected.
    deliver(Bytes(cut.begin(), cut.begin() + 5000), 5000);
    closeWriter();
    readability_.fire(readFd_);
    main_.runUntilIdle();
    ASSERT_EQ(received_.size(), 1u);
    const auto& end = std::get<DockTileUpdateStream::End>(received_[0]);
    ASSERT_TRUE(end.failure);
    EXPECT_EQ(end.failure->description, "The Dock tile renderer closed an incomplete frame");
    // The failure goes two ways: to the consumer with the stream's end and to the lifecycle as the
    // reason for the termination.
    ASSERT_TRUE(lifecycle_->termination());
    EXPECT_EQ(lifecycle_->termination()->reason.kind, DockTileSessionLifecycle::Reason::Kind::invalidOutput);
    EXPECT_EQ(lifecycle_->termination()->details,
              "ZelmarVek.DockTileFailure (1): The Dock tile renderer closed an incomplete frame");
    EXPECT_FALSE(readability_.isWatching(readFd_));
}

TEST_F(DockTileOutputReaderTest, ABadLengthPublishesNothingOfItsChunk) {
    ASSERT_TRUE(reader_->start());
    // Eight zero bytes are a complete frame of length 0, which alone would give an update without
    // a custom image. The next eight hold a length of 9, highest byte first. Both come in one
    // chunk, so the bad length also holds back the good frame before it.
    Bytes chunk(8, 0);
    chunk.insert(chunk.end(), {0, 0, 0, 0, 0, 0, 0, 9});
    deliver(chunk, chunk.size());
    main_.runUntilIdle();
    ASSERT_EQ(received_.size(), 1u);
    EXPECT_EQ(std::get<DockTileUpdateStream::End>(received_[0]).failure->description,
              "Invalid Dock tile frame length: 9");
}

TEST_F(DockTileOutputReaderTest, NothingToReadWaitsForTheNextCallback) {
    ASSERT_TRUE(reader_->start());
    // Nothing has been written but the writer is open, so the read finds no data instead of the
    // end, and the reader must go on watching.
    readability_.fire(readFd_);
    EXPECT_TRUE(readability_.isWatching(readFd_));
    deliver(Bytes(8, 0), 8);
    main_.runUntilIdle();
    ASSERT_EQ(received_.size(), 1u);
    EXPECT_EQ(std::get<DockTileIconUpdate>(received_[0]), DockTileIconUpdate::noCustomImage());
}

TEST_F(DockTileOutputReaderTest, AfterCloseACallbackReadsNothingAndTheStreamEndsCleanly) {
    ASSERT_TRUE(reader_->start());
    pipe_.put(Bytes(8, 0));
    // Holds its own reference to the reader, like a callback that was already under way when the
    // reader was closed.
    auto readAfterClose = [reader = reader_] { reader->readAvailable(); };
    reader_->close();
    readAfterClose();
    main_.runUntilIdle();
    // The eight bytes written above would have given an update, so a single element, the end,
    // shows that they were not read.
    ASSERT_EQ(received_.size(), 1u);
    EXPECT_FALSE(std::get<DockTileUpdateStream::End>(received_[0]).failure);
    EXPECT_FALSE(lifecycle_->termination());
}

TEST_F(DockTileOutputReaderTest, AStartOnABadDescriptorFails) {
    // An empty UniqueFd holds no open descriptor, so setting its flags fails with EBADF and
    // start() returns the error instead of watching.
    auto reader = std::make_shared<DockTileOutputReader>(UniqueFd(), lifecycle_, readability_, clock_);
    auto started = reader->start();
    ASSERT_FALSE(started);
    EXPECT_EQ(started.error().description,
              "Could not configure nonblocking Dock tile output: " + std::to_string(EBADF));
}

class DockTileDiagnosticReaderTest : public ::testing::Test {
protected:
    DockTileDiagnosticReaderTest() {
        readFd_ = pipe_.read.get();
        reader_ = std::make_shared<DockTileDiagnosticReader>(std::move(pipe_.read), readability_);
    }
    // Fires one callback per write. Tests that want bytes left over for the drain write to the
    // pipe directly.
    void write(const std::string& text) {
        pipe_.put(bytesFromString(text));
        readability_.fire(readFd_);
    }

    test_support::ManualReadabilitySource readability_;
    TestPipe pipe_;
    int readFd_ = -1;
    std::shared_ptr<DockTileDiagnosticReader> reader_;
};

TEST_F(DockTileDiagnosticReaderTest, KeepsTheLastSixteenKibibytes) {
    struct Case {
        std::size_t written;
        bool truncated;
    };
    // 20000 bytes lose their first 3616 and get the notice; 16384 bytes fit exactly and stay as
    // they are.
    for (const Case& c : {Case{20000, true}, Case{16384, false}}) {
        TestPipe pipe;
        const int fd = pipe.read.get();
        auto reader = std::make_shared<DockTileDiagnosticReader>(std::move(pipe.read), readability_);
        ASSERT_TRUE(reader->start());
        std::string text;
        for (std::size_t index = 0; index < c.written; ++index) {
            // Letters in a cycle of 26 make a tail cut at the wrong place differ from the expected
            // one.
            text.push_back(static_cast<char>('a' + index % 26));
        }
        pipe.put(bytesFromString(text.substr(0, 10000)));
        readability_.fire(fd);
        // No callback follows this second part, so the drain itself has to read it.
        pipe.put(bytesFromString(text.substr(10000)));
        const std::string tail = text.substr(c.written - 16384);
        EXPECT_EQ(reader->lockedDrain(),
                  (c.truncated ? "[Earlier Dock tile diagnostics truncated]\n" : std::string()) + tail);
    }
}

TEST_F(DockTileDiagnosticReaderTest, InvalidUtf8IsReplaced) {
    ASSERT_TRUE(reader_->start());
    // The cut falls inside the three bytes of "€": its last two remain before the text.
    write(std::string(10, 'x') + "\xE2\x82\xAC" + std::string(16380, 'y') + "\xFF" + "z");
    // Of the 16395 bytes written, the first 11 are cut: the ten x and the first byte of the euro
    // sign. Its other two bytes and the 0xFF each become a replacement character of their own.
    // That character takes three bytes, so the result is longer than the 16384 bytes kept.
    const std::string drained = reader_->lockedDrain();
    EXPECT_EQ(drained, "[Earlier Dock tile diagnostics truncated]\n\xEF\xBF\xBD\xEF\xBF\xBD" + std::string(16380, 'y') +
                           "\xEF\xBF\xBD" + "z");
}

TEST_F(DockTileDiagnosticReaderTest, DrainReadsWhatIsLeftOnceAndClosesTheHandle) {
    ASSERT_TRUE(reader_->start());
    write("Dock tile worker failed: ");
    // Written without a callback, so these bytes are still in the pipe when the drain joins them
    // to the text already read.
    pipe_.put(bytesFromString("boom"));
    EXPECT_EQ(reader_->lockedDrain(), "Dock tile worker failed: boom");
    EXPECT_FALSE(readability_.isWatching(readFd_));
    // A second drain gives the kept text again; the descriptor is closed by then and there is
    // nothing more to read.
    EXPECT_EQ(reader_->lockedDrain(), "Dock tile worker failed: boom");
    // F_GETFD fails on a closed descriptor, so -1 proves that the drain closed it.
    EXPECT_EQ(::fcntl(readFd_, F_GETFD), -1);
}

TEST_F(DockTileDiagnosticReaderTest, DrainBeforeStartGivesNothingAndCloses) {
    pipe_.put(bytesFromString("unread"));
    // Without a start, the waiting bytes are not read, yet the descriptor is closed all the same.
    EXPECT_EQ(reader_->lockedDrain(), "");
    EXPECT_EQ(::fcntl(readFd_, F_GETFD), -1);
}

} // namespace
} // namespace zelmar
