#include "platform/linux/processes/process_memory.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zelmar::platform::linux_host {
namespace {

// Kept where the compiler must assume it is read, so that no allocation below is left out.
void* volatile lastBlock = nullptr;

void* touched(std::size_t size) {
    void* block = std::malloc(size);
    std::memset(block, 1, size);
    lastBlock = block;
    return block;
}

// An image-sized block stays out of the heap even after a far larger one was freed (which would
// raise the allocator's own threshold), so freeing it gives its pages back.
TEST(ProcessMemory, ImageSizedBlocksAreMappedOnTheirOwn) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator replaces the C library's";
#endif
    configureAllocator();
    std::free(touched(8 * 1024 * 1024));
    const std::size_t mappedBefore = mallinfo2().hblkhd;
    void* image = touched(1024 * 1024);
    EXPECT_GE(mallinfo2().hblkhd, mappedBefore + 1024 * 1024);
    std::free(image);
    EXPECT_EQ(mallinfo2().hblkhd, mappedBefore);
}

struct Range {
    std::uintptr_t start = 0;
    std::uintptr_t end = 0;
};

struct ProgramSegments {
    Range code;
    // Where the loader finds the program's headers: inside its first, read-only segment.
    std::uintptr_t headers = 0;
};

// The test program's own code segment and headers.
ProgramSegments programSegments() {
    ProgramSegments segments;
    dl_iterate_phdr(
        [](dl_phdr_info* object, std::size_t, void* found) {
            auto& program = *static_cast<ProgramSegments*>(found);
            program.headers = reinterpret_cast<std::uintptr_t>(object->dlpi_phdr);
            for (ElfW(Half) index = 0; index < object->dlpi_phnum; ++index) {
                const ElfW(Phdr)& header = object->dlpi_phdr[index];
                if (header.p_type == PT_LOAD && (header.p_flags & PF_X)) {
                    program.code = {object->dlpi_addr + header.p_vaddr,
                                    object->dlpi_addr + header.p_vaddr + header.p_memsz};
                }
            }
            // The first object listed is the program.
            return 1;
        },
        &segments);
    return segments;
}

// Kilobytes of the mapping that holds `address` that are resident in this process.
long residentKilobytes(std::uintptr_t address) {
    std::ifstream smaps("/proc/self/smaps");
    bool inside = false;
    for (std::string line; std::getline(smaps, line);) {
        std::uintptr_t start = 0;
        std::uintptr_t end = 0;
        char dash = 0;
        std::istringstream header(line);
        if (header >> std::hex >> start >> dash >> end && dash == '-') {
            inside = start <= address && address < end;
        } else if (inside && line.starts_with("Rss:")) {
            return std::stol(line.substr(4));
        }
    }
    return -1;
}

// Whether the page that holds `address` is mapped in this process now.
bool pageIsMapped(std::uintptr_t address) {
    const int pagemap = open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    std::uint64_t entry = 0;
    const bool read = pread(pagemap, &entry, sizeof(entry), static_cast<off_t>(address / page * sizeof(entry))) ==
                      static_cast<ssize_t>(sizeof(entry));
    close(pagemap);
    return read && (entry >> 63) != 0;
}

// Read-only data, relocated data and writable data, each checked after the pages were given back.
constexpr std::array<std::uint32_t, 16384> kTable = [] {
    std::array<std::uint32_t, 16384> table{};
    for (std::uint32_t index = 0; index < table.size(); ++index) {
        table[index] = index * 2654435761u;
    }
    return table;
}();
const char* const kRelocated = "kept";
int gWritable = 41;

// After start-up, the program's code and headers are no longer resident but the code runs on,
// mapped again as used, and none of its data changed: a loader-written segment dropped too would
// come back unrelocated.
TEST(ProcessMemory, StartupCodeIsGivenBackAndDataStays) {
    const ProgramSegments segments = programSegments();
    const Range code = segments.code;
    ASSERT_LT(code.start, code.end);
    const long page = sysconf(_SC_PAGESIZE);
    std::uint64_t touched = 0;
    for (std::uintptr_t address = code.start; address < code.end; address += page) {
        touched += *reinterpret_cast<const volatile std::uint8_t*>(address);
    }
    const long before = residentKilobytes(code.start);
    ASSERT_TRUE(pageIsMapped(segments.headers));
    const std::uint64_t sum = std::accumulate(kTable.begin(), kTable.end(), std::uint64_t{0});
    ++gWritable;

    returnStartupPagesToSystem();

    const long after = residentKilobytes(code.start);
    EXPECT_GT(before, static_cast<long>((code.end - code.start) / 1024 / 2)) << touched;
    EXPECT_LT(after, before / 2);
    // The loader's name lies there too: nothing read after the drop may map it again.
    EXPECT_FALSE(pageIsMapped(segments.headers));
    EXPECT_EQ(std::accumulate(kTable.begin(), kTable.end(), std::uint64_t{0}), sum);
    EXPECT_STREQ(kRelocated, "kept");
    EXPECT_EQ(gWritable, 42);
    EXPECT_EQ(std::string("runs") + " on", "runs on");
}

long minorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

int loadedObjects() {
    int count = 0;
    dl_iterate_phdr([](dl_phdr_info*, std::size_t, void* counted) { return ++*static_cast<int*>(counted), 0; }, &count);
    return count;
}

// A give-back after another, with no object loaded or unloaded between them, does not map the
// objects' headers again to find their pages: each would be a page fault, and a wait on the disk
// once the system has reclaimed it. An object loaded meanwhile has its code given back as well.
TEST(ProcessMemory, AGiveBackReadsTheObjectsHeadersOnlyWhenObjectsCameOrWent) {
    // More objects than the test program links, so that reading their headers would stand out
    // from the few faults that come back whatever the count: the pages of this code and its calls.
    for (const char* library : {"liblzma.so.5", "libzstd.so.1"}) {
        ASSERT_NE(dlopen(library, RTLD_NOW | RTLD_LOCAL), nullptr) << dlerror();
    }
    returnCodePagesToSystem();
    returnCodePagesToSystem();
    const long before = minorFaults();
    returnCodePagesToSystem();
    const long faults = minorFaults() - before;
    const int objects = loadedObjects();
    ASSERT_GT(objects, 4);
    EXPECT_LT(faults, objects / 2) << objects << " objects";

    void* loaded = dlopen("libbz2.so.1", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(loaded, nullptr) << dlerror();
    const auto compressAt = reinterpret_cast<std::uintptr_t>(dlsym(loaded, "BZ2_bzCompress"));
    ASSERT_NE(compressAt, 0u);
    (void)*reinterpret_cast<const volatile std::uint8_t*>(compressAt);
    ASSERT_TRUE(pageIsMapped(compressAt));
    returnCodePagesToSystem();
    EXPECT_FALSE(pageIsMapped(compressAt));
    dlclose(loaded);
}

// A file of `size` bytes of 'f' at `path`, mapped read-only (`sharing`: MAP_PRIVATE or MAP_SHARED)
// with every page read, as the text engine and fontconfig map theirs.
std::uintptr_t mappedAndRead(const std::string& path, std::size_t size, int sharing) {
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    std::ofstream(path, std::ios::binary) << std::string(size, 'f');
    const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    void* pages = mmap(nullptr, size, PROT_READ, sharing, file, 0);
    close(file);
    const auto* bytes = static_cast<const volatile char*>(pages);
    for (std::size_t at = 0; at < size; at += page) {
        (void)bytes[at];
    }
    return reinterpret_cast<std::uintptr_t>(pages);
}

// The font files the text engine maps keep their pages resident after the window that drew with
// them closed: they are given back, and read the same afterwards. Other read-only files stay.
TEST(ProcessMemory, FontFilePagesAreGivenBackAndReadTheSameAfterwards) {
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t size = 16 * page;
    const auto mapped = [&](const std::string& name) {
        return mappedAndRead(testing::TempDir() + name, size, MAP_PRIVATE);
    };
    const std::uintptr_t font = mapped("zelmar-face.ttf");
    const std::uintptr_t other = mapped("zelmar-table.bin");
    ASSERT_TRUE(pageIsMapped(font));
    returnFontFilePagesToSystem();
    EXPECT_FALSE(pageIsMapped(font));
    EXPECT_FALSE(pageIsMapped(font + size - page));
    EXPECT_TRUE(pageIsMapped(other));
    EXPECT_EQ(*reinterpret_cast<const char*>(font + size - 1), 'f');
    munmap(reinterpret_cast<void*>(font), size);
    munmap(reinterpret_cast<void*>(other), size);
    for (const char* name : {"zelmar-face.ttf", "zelmar-table.bin"}) {
        unlink((testing::TempDir() + name).c_str());
    }
}

// fontconfig maps its caches shared and read-only and walks them whole when it starts, several
// megabytes with thousands of fonts installed; their pages go back with the font files' and read
// the same afterwards. Shared mappings of other files stay, whatever their names.
TEST(ProcessMemory, FontconfigCachePagesAreGivenBack) {
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t size = 16 * page;
    const std::string cacheFolder = testing::TempDir() + "zelmar-fontconfig/";
    const std::string otherFolder = testing::TempDir() + "zelmar-tables/";
    mkdir(cacheFolder.c_str(), 0700);
    mkdir(otherFolder.c_str(), 0700);
    struct Case {
        std::string path;
        bool givenBack;
    };
    const std::array cases{
        Case{cacheFolder + "0bd3dc0958fa2205aaaa8ebb13e2872b-le64.cache-8", true},
        Case{cacheFolder + "9b89f8e3dae116d678bbf48e5f21f69b-le64.cache-10", true},
        Case{cacheFolder + "notes.cache-", false},
        Case{cacheFolder + "notes.cache-8.old", false},
        Case{otherFolder + "0bd3dc0958fa2205aaaa8ebb13e2872b-le64.cache-8", false},
    };
    // Start-up's give-back takes them along: fontconfig walked them while the font database filled.
    for (void (*giveBack)() : {returnFontFilePagesToSystem, returnStartupPagesToSystem}) {
        std::vector<std::uintptr_t> mappings;
        for (const Case& entry : cases) {
            mappings.push_back(mappedAndRead(entry.path, size, MAP_SHARED));
        }
        giveBack();
        for (std::size_t index = 0; index < cases.size(); ++index) {
            EXPECT_EQ(pageIsMapped(mappings[index]), !cases[index].givenBack) << cases[index].path;
            EXPECT_EQ(pageIsMapped(mappings[index] + size - page), !cases[index].givenBack) << cases[index].path;
            EXPECT_EQ(*reinterpret_cast<const char*>(mappings[index] + size - 1), 'f');
            munmap(reinterpret_cast<void*>(mappings[index]), size);
            unlink(cases[index].path.c_str());
        }
    }
    rmdir(cacheFolder.c_str());
    rmdir(otherFolder.c_str());
}

} // namespace
} // namespace zelmar::platform::linux_host
