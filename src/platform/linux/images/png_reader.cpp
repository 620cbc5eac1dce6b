#include "platform/linux/images/png_reader.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace zelmar::platform::linux_host {

namespace {

// The largest ancillary chunk libpng may buffer; icons need none of the large ones.
constexpr png_alloc_size_t kLargestChunk = 256 * 1024;
// Blocks libpng hands out carry their size in front, aligned as malloc aligns.
constexpr std::size_t kBlockHeader = alignof(std::max_align_t);

// Chunks that only describe the image (text and metadata): skipped unread, so that hostile ones
// cost neither memory nor inflating. Colour chunks (gAMA, sRGB, iCCP, cHRM) are read: they decide
// the colours.
constexpr png_byte kSkippedChunks[] = "tEXt\0zTXt\0iTXt\0sPLT\0eXIf\0tIME\0hIST\0pCAL\0sCAL\0oFFs\0pHYs\0sBIT";
constexpr int kSkippedChunkCount = 12;
static_assert(sizeof kSkippedChunks == kSkippedChunkCount * 5);

// A reduced read sums each channel of one target pixel in 32 bits. Up to kLargestReducedPNGSide a
// side the weights add up to the source's area; larger sources first average each row across, in
// 8 fractional bits, so that the weights add up to the source's height.
static_assert(std::uint64_t{kLargestReducedPNGSide} * kLargestReducedPNGSide * 255 <=
              std::numeric_limits<std::uint32_t>::max());
constexpr std::uint32_t kRowAverageScale = 256;
static_assert(std::uint64_t{kMaxImagePixels} * 255 * kRowAverageScale <= std::numeric_limits<std::uint32_t>::max());

std::uint8_t premultiply(std::uint8_t component, std::uint8_t alpha) {
    return static_cast<std::uint8_t>((component * alpha + 127) / 255);
}

// Every byte one read holds, with its limit and its high-water mark.
class ReadMemory {
public:
    explicit ReadMemory(std::size_t limit) : limit_(limit) {}

    bool charge(std::size_t bytes) {
        if (bytes > limit_ - current_) {
            return false;
        }
        current_ += bytes;
        peak_ = std::max(peak_, current_);
        return true;
    }
    void release(std::size_t bytes) { current_ -= bytes; }
    std::size_t peak() const { return peak_; }

private:
    std::size_t limit_;
    std::size_t current_ = 0;
    std::size_t peak_ = 0;
};

png_voidp allocateForPNG(png_structp png, png_alloc_size_t size) {
    auto* memory = static_cast<ReadMemory*>(png_get_mem_ptr(png));
    if (size > std::numeric_limits<std::size_t>::max() - kBlockHeader || !memory->charge(size + kBlockHeader)) {
        return nullptr;
    }
    void* block = std::malloc(size + kBlockHeader);
    if (!block) {
        memory->release(size + kBlockHeader);
        return nullptr;
    }
    const std::size_t total = size + kBlockHeader;
    std::memcpy(block, &total, sizeof total);
    return static_cast<char*>(block) + kBlockHeader;
}

void freeForPNG(png_structp png, png_voidp pointer) {
    if (!pointer) {
        return;
    }
    char* block = static_cast<char*>(pointer) - kBlockHeader;
    std::size_t total = 0;
    std::memcpy(&total, block, sizeof total);
    static_cast<ReadMemory*>(png_get_mem_ptr(png))->release(total);
    std::free(block);
}

// The state libpng's callbacks reach. Only plain data: a failed read leaves it by longjmp.
struct ReadState {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t offset = 0;
    char message[160] = "";
};

[[noreturn]] void failPNG(png_structp png, png_const_charp message) {
    auto* state = static_cast<ReadState*>(png_get_error_ptr(png));
    std::snprintf(state->message, sizeof state->message, "%s", message ? message : "libpng failed");
    png_longjmp(png, 1);
}

void ignoreWarning(png_structp, png_const_charp) {}

void readBytes(png_structp png, png_bytep out, png_size_t length) {
    auto* state = static_cast<ReadState*>(png_get_io_ptr(png));
    if (length > state->size - state->offset) {
        png_error(png, "the data ends early");
    }
    std::memcpy(out, state->data + state->offset, length);
    state->offset += length;
}

struct Header {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    bool interlaced = false;
    png_size_t rowBytes = 0;
};

// Where decoded rows go: each call brings `count` RGBA8 pixels of row `y`, at columns
// firstColumn, firstColumn + (1 << columnShift) …
class RowSink {
public:
    virtual ~RowSink() = default;
    virtual void take(const std::uint8_t* row, png_uint_32 count, png_uint_32 y, png_uint_32 firstColumn,
                      int columnShift) = 0;
};

// The image at its own size.
class FullRows final : public RowSink {
public:
    FullRows(std::uint8_t* pixels, png_uint_32 width) : pixels_(pixels), width_(width) {}

    void take(const std::uint8_t* row, png_uint_32 count, png_uint_32 y, png_uint_32 firstColumn,
              int columnShift) override {
        for (png_uint_32 index = 0; index < count; ++index) {
            const std::size_t x = firstColumn + (static_cast<std::size_t>(index) << columnShift);
            std::uint8_t* out = pixels_ + (static_cast<std::size_t>(y) * width_ + x) * 4;
            const std::uint8_t* in = row + static_cast<std::size_t>(index) * 4;
            const std::uint8_t alpha = in[3];
            out[0] = premultiply(in[0], alpha);
            out[1] = premultiply(in[1], alpha);
            out[2] = premultiply(in[2], alpha);
            out[3] = alpha;
        }
    }

private:
    std::uint8_t* pixels_;
    png_uint_32 width_;
};

// A box filter over areas: measured in units of 1/source of a target pixel, source pixel x spans
// [x · wide, (x + 1) · wide) and target pixel t spans [t · sourceWide, (t + 1) · sourceWide), so every
// overlap is a whole number of units and a reduced source pixel touches one or two target pixels a
// side. Each target pixel sums its premultiplied source pixels weighted by their overlap (its
// weights add up to sourceWide · sourceHigh); a row is first summed across into `line`. A source too
// large for those sums has each row's sums divided by sourceWide (kept in fixed point) before they
// are added down, so its weights add up to sourceHigh.
class ReducedRows final : public RowSink {
public:
    ReducedRows(std::uint32_t* sums, std::uint32_t* line, png_uint_32 sourceWide, png_uint_32 sourceHigh, int wide,
                int high)
        : sums_(sums), line_(line), sourceWide_(sourceWide), sourceHigh_(sourceHigh), wide_(wide), high_(high),
          averagesRows_(std::uint64_t{sourceWide} * sourceHigh * 255 > std::numeric_limits<std::uint32_t>::max()) {}

    // What the sums of one target pixel are divided by.
    std::uint64_t divisor() const {
        return averagesRows_ ? std::uint64_t{kRowAverageScale} * sourceHigh_ : std::uint64_t{sourceWide_} * sourceHigh_;
    }

    void take(const std::uint8_t* row, png_uint_32 count, png_uint_32 y, png_uint_32 firstColumn,
              int columnShift) override {
        std::fill(line_, line_ + static_cast<std::size_t>(wide_) * 4, 0);
        for (png_uint_32 index = 0; index < count; ++index) {
            const std::uint64_t x = firstColumn + (static_cast<std::uint64_t>(index) << columnShift);
            const Overlap overlap = overlapOf(x, sourceWide_, wide_);
            const std::uint8_t* in = row + static_cast<std::size_t>(index) * 4;
            const std::uint8_t alpha = in[3];
            const std::uint32_t pixel[4] = {premultiply(in[0], alpha), premultiply(in[1], alpha),
                                            premultiply(in[2], alpha), alpha};
            add(line_ + overlap.first * 4, pixel, overlap.firstUnits);
            if (overlap.nextUnits > 0) {
                add(line_ + (overlap.first + 1) * 4, pixel, overlap.nextUnits);
            }
        }
        const std::size_t rowLength = static_cast<std::size_t>(wide_) * 4;
        if (averagesRows_) {
            for (std::size_t index = 0; index < rowLength; ++index) {
                line_[index] = (line_[index] * kRowAverageScale + sourceWide_ / 2) / sourceWide_;
            }
        }
        const Overlap overlap = overlapOf(y, sourceHigh_, high_);
        addLine(sums_ + overlap.first * rowLength, overlap.firstUnits);
        if (overlap.nextUnits > 0) {
            addLine(sums_ + (overlap.first + 1) * rowLength, overlap.nextUnits);
        }
    }

private:
    struct Overlap {
        std::size_t first;
        std::uint32_t firstUnits;
        std::uint32_t nextUnits;
    };

    static Overlap overlapOf(std::uint64_t index, std::uint64_t source, std::uint64_t target) {
        const std::uint64_t start = index * target;
        const std::uint64_t first = start / source;
        const std::uint64_t firstUnits = std::min(start + target, (first + 1) * source) - start;
        return {static_cast<std::size_t>(first), static_cast<std::uint32_t>(firstUnits),
                static_cast<std::uint32_t>(target - firstUnits)};
    }

    static void add(std::uint32_t* sum, const std::uint32_t* pixel, std::uint32_t units) {
        for (std::size_t channel = 0; channel < 4; ++channel) {
            sum[channel] += pixel[channel] * units;
        }
    }

    void addLine(std::uint32_t* sums, std::uint32_t units) {
        for (std::size_t index = 0; index < static_cast<std::size_t>(wide_) * 4; ++index) {
            sums[index] += line_[index] * units;
        }
    }

    std::uint32_t* sums_;
    std::uint32_t* line_;
    png_uint_32 sourceWide_;
    png_uint_32 sourceHigh_;
    int wide_;
    int high_;
    bool averagesRows_;
};

// The two steps that libpng may leave by longjmp. They hold no object with a destructor: a failure
// jumps back into them and they return false.
bool readHeader(png_structp png, png_infop info, int largestSide, Header& header) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_set_user_limits(png, static_cast<png_uint_32>(largestSide), static_cast<png_uint_32>(largestSide));
    png_read_info(png, info);
    header.width = png_get_image_width(png, info);
    header.height = png_get_image_height(png, info);
    header.interlaced = png_get_interlace_type(png, info) == PNG_INTERLACE_ADAM7;
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    // Colours as libpng's simplified reader gives them: without gamma information 16-bit data
    // counts as linear and all else as sRGB (the first call sets that default), the result is sRGB.
    png_set_alpha_mode(png, PNG_ALPHA_PNG, png_get_bit_depth(png, info) == 16 ? PNG_GAMMA_LINEAR : PNG_DEFAULT_sRGB);
    png_set_alpha_mode(png, PNG_ALPHA_PNG, PNG_DEFAULT_sRGB);
    png_read_update_info(png, info);
    header.rowBytes = png_get_rowbytes(png, info);
    return true;
}

// Without libpng's interlace handling every pass comes as its own small rows, which the sink
// places; libpng skips the passes that hold no pixel, and so does this.
bool readRows(png_structp png, png_infop info, const Header& header, std::uint8_t* row, RowSink& sink) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    const int passes = header.interlaced ? 7 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        const png_uint_32 rows = header.interlaced ? PNG_PASS_ROWS(header.height, pass) : header.height;
        const png_uint_32 columns = header.interlaced ? PNG_PASS_COLS(header.width, pass) : header.width;
        if (rows == 0 || columns == 0) {
            continue;
        }
        const png_uint_32 firstRow = header.interlaced ? PNG_PASS_START_ROW(pass) : 0;
        const int rowShift = header.interlaced ? PNG_PASS_ROW_SHIFT(pass) : 0;
        const png_uint_32 firstColumn = header.interlaced ? PNG_PASS_START_COL(pass) : 0;
        const int columnShift = header.interlaced ? PNG_PASS_COL_SHIFT(pass) : 0;
        for (png_uint_32 index = 0; index < rows; ++index) {
            png_read_row(png, row, nullptr);
            sink.take(row, columns, firstRow + (index << rowShift), firstColumn, columnShift);
        }
    }
    png_read_end(png, info);
    return true;
}

// A charged buffer: released from the read's memory when it goes.
template <typename T> class ChargedBuffer {
public:
    ChargedBuffer(ReadMemory& memory, std::size_t count) : memory_(memory) {
        if (count <= std::numeric_limits<std::size_t>::max() / sizeof(T) && memory.charge(count * sizeof(T))) {
            charged_ = count * sizeof(T);
            values_.resize(count);
            isAllocated_ = true;
        }
    }
    ~ChargedBuffer() { memory_.release(charged_); }
    ChargedBuffer(const ChargedBuffer&) = delete;
    ChargedBuffer& operator=(const ChargedBuffer&) = delete;

    bool isAllocated() const { return isAllocated_; }
    T* data() { return values_.data(); }
    std::vector<T>& values() { return values_; }

private:
    ReadMemory& memory_;
    std::size_t charged_ = 0;
    bool isAllocated_ = false;
    std::vector<T> values_;
};

// libpng's read and info structures; destroying them releases all libpng holds.
class PNGRead {
public:
    PNGRead(ReadState& state, ReadMemory& memory) {
        png_ = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &state, failPNG, ignoreWarning, &memory, allocateForPNG,
                                        freeForPNG);
        if (png_) {
            info_ = png_create_info_struct(png_);
        }
    }
    ~PNGRead() { release(); }
    PNGRead(const PNGRead&) = delete;
    PNGRead& operator=(const PNGRead&) = delete;

    void release() {
        if (png_) {
            png_destroy_read_struct(&png_, info_ ? &info_ : nullptr, nullptr);
        }
        png_ = nullptr;
        info_ = nullptr;
    }
    png_structp png() const { return png_; }
    png_infop info() const { return info_; }

private:
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
};

struct Target {
    int wide = 0;
    int high = 0;
    bool isReduced = false;
};

Target targetOf(const Header& header, const std::optional<int>& pixelDimension) {
    const std::uint64_t longer = std::max(header.width, header.height);
    if (!pixelDimension || longer <= static_cast<std::uint64_t>(*pixelDimension)) {
        return {static_cast<int>(header.width), static_cast<int>(header.height), false};
    }
    const auto side = static_cast<std::uint64_t>(std::max(1, *pixelDimension));
    const auto scaled = [&](png_uint_32 length) {
        return static_cast<int>(std::max<std::uint64_t>(1, (length * side + longer / 2) / longer));
    };
    return {scaled(header.width), scaled(header.height), true};
}

Size pointSizeOf(const PNGReadOptions& options, const Header& header, const Target& target) {
    const Size own =
        options.pointSize.value_or(Size{static_cast<double>(header.width), static_cast<double>(header.height)});
    return Size{own.width * target.wide / header.width, own.height * target.high / header.height};
}

} // namespace

void DecodeMemoryMeter::record(std::size_t peakBytes) {
    std::size_t seen = largestPeak_.load();
    while (peakBytes > seen && !largestPeak_.compare_exchange_weak(seen, peakBytes)) {
    }
    ++decodes_;
}

Error corruptImageError(std::string_view reason) {
    return Error::cocoa(CocoaError::fileReadCorruptFile,
                        "The image data could not be read: " + std::string(reason) + ".");
}

std::optional<std::pair<int, int>> pngDimensions(std::span<const std::uint8_t> data) {
    static constexpr std::uint8_t kStart[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n',
                                              0,    0,   0,   13,  'I',  'H',  'D',  'R'};
    if (data.size() < sizeof kStart + 8 || !std::equal(std::begin(kStart), std::end(kStart), data.begin())) {
        return std::nullopt;
    }
    const auto read = [&](std::size_t offset) {
        return (std::uint32_t{data[offset]} << 24) | (std::uint32_t{data[offset + 1]} << 16) |
               (std::uint32_t{data[offset + 2]} << 8) | data[offset + 3];
    };
    const std::uint32_t width = read(16);
    const std::uint32_t height = read(20);
    constexpr std::uint32_t kLargest = std::numeric_limits<std::int32_t>::max();
    if (width == 0 || height == 0 || width > kLargest || height > kLargest) {
        return std::nullopt;
    }
    return std::pair{static_cast<int>(width), static_cast<int>(height)};
}

Expected<ImageRepresentation, Error> readPNG(std::span<const std::uint8_t> data, const PNGReadOptions& options) {
    const int largestSide = std::min(options.largestSourceSide, kMaxImagePixels);
    ReadMemory memory(options.memoryLimit);
    ReadState state{data.data(), data.size(), 0, ""};
    const auto failed = [&](const char* reason) {
        if (options.meter) {
            options.meter->record(memory.peak());
        }
        return unexpected(corruptImageError(state.message[0] != '\0' ? state.message : reason));
    };
    std::optional<ImageRepresentation> result;
    {
        PNGRead read(state, memory);
        if (!read.png() || !read.info()) {
            return failed("libpng could not start");
        }
        png_set_read_fn(read.png(), &state, readBytes);
        png_set_chunk_malloc_max(read.png(), kLargestChunk);
        png_set_keep_unknown_chunks(read.png(), PNG_HANDLE_CHUNK_NEVER, kSkippedChunks, kSkippedChunkCount);
        Header header;
        if (!readHeader(read.png(), read.info(), largestSide, header)) {
            return failed("the header could not be read");
        }
        if (header.width == 0 || header.height == 0 || header.width > static_cast<png_uint_32>(largestSide) ||
            header.height > static_cast<png_uint_32>(largestSide)) {
            return failed("the image is too large");
        }
        if (header.rowBytes != static_cast<png_size_t>(header.width) * 4) {
            return failed("the rows are not RGBA");
        }
        const Target target = targetOf(header, options.pixelDimension);
        const std::size_t targetPixels = static_cast<std::size_t>(target.wide) * static_cast<std::size_t>(target.high);
        ChargedBuffer<std::uint8_t> row(memory, header.rowBytes);
        if (!row.isAllocated()) {
            return failed("the image needs too much memory");
        }
        if (!target.isReduced) {
            ChargedBuffer<std::uint8_t> pixels(memory, targetPixels * 4);
            if (!pixels.isAllocated()) {
                return failed("the image needs too much memory");
            }
            FullRows sink(pixels.data(), header.width);
            if (!readRows(read.png(), read.info(), header, row.data(), sink)) {
                return failed("the image data is damaged");
            }
            result = ImageRepresentation::make(target.wide, target.high, pointSizeOf(options, header, target),
                                               std::move(pixels.values()));
        } else {
            ChargedBuffer<std::uint32_t> sums(memory, targetPixels * 4);
            ChargedBuffer<std::uint32_t> line(memory, static_cast<std::size_t>(target.wide) * 4);
            if (!sums.isAllocated() || !line.isAllocated()) {
                return failed("the image needs too much memory");
            }
            ReducedRows sink(sums.data(), line.data(), header.width, header.height, target.wide, target.high);
            if (!readRows(read.png(), read.info(), header, row.data(), sink)) {
                return failed("the image data is damaged");
            }
            read.release();
            ChargedBuffer<std::uint8_t> pixels(memory, targetPixels * 4);
            if (!pixels.isAllocated()) {
                return failed("the image needs too much memory");
            }
            const std::uint64_t divisor = sink.divisor();
            for (std::size_t index = 0; index < targetPixels * 4; ++index) {
                pixels.data()[index] = static_cast<std::uint8_t>((sums.data()[index] + divisor / 2) / divisor);
            }
            result = ImageRepresentation::make(target.wide, target.high, pointSizeOf(options, header, target),
                                               std::move(pixels.values()));
        }
    }
    if (options.meter) {
        options.meter->record(memory.peak());
    }
    if (!result) {
        return unexpected(corruptImageError("the image has no valid size"));
    }
    return std::move(*result);
}

} // namespace zelmar::platform::linux_host
