#include "platform/linux/processes/process_memory.h"

#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zelmar::platform::linux_host {

namespace {

// A fixed threshold also keeps the allocator from raising it after each large block it frees, which
// would move the next images into the heap.
constexpr int kSmallestMappedBlock = 256 * 1024;
constexpr int kHeaps = 4;

// Whether the loader wrote into the object's code when it relocated it: such pages differ from the
// file, and mapping them again from it would lose the relocations.
bool hasTextRelocations(const dl_phdr_info& object) {
    for (ElfW(Half) index = 0; index < object.dlpi_phnum; ++index) {
        const ElfW(Phdr)& header = object.dlpi_phdr[index];
        if (header.p_type != PT_DYNAMIC) {
            continue;
        }
        for (const auto* entry = reinterpret_cast<const ElfW(Dyn)*>(object.dlpi_addr + header.p_vaddr);
             entry->d_tag != DT_NULL; ++entry) {
            if (entry->d_tag == DT_TEXTREL || (entry->d_tag == DT_FLAGS && (entry->d_un.d_val & DF_TEXTREL))) {
                return true;
            }
        }
    }
    return false;
}

struct PageRange {
    std::uintptr_t first = 0;
    std::uintptr_t end = 0;
};

struct ReadOnlyPages {
    std::uintptr_t pageSize = 0;
    std::vector<PageRange> ranges;
    // The loader's counts of objects loaded and unloaded when `ranges` were collected: while they
    // stay, so do the ranges, and the objects' headers (dropped with their pages) are not read again.
    std::optional<std::pair<unsigned long long, unsigned long long>> collectedAt;
};

int collectReadOnlySegments(dl_phdr_info* object, std::size_t, void* collected) {
    auto& pages = *static_cast<ReadOnlyPages*>(collected);
    const std::string_view name = object->dlpi_name ? object->dlpi_name : "";
    // The kernel's own object is no file mapping.
    if (name.starts_with("linux-vdso") || name.starts_with("linux-gate") || hasTextRelocations(*object)) {
        return 0;
    }
    const std::uintptr_t page = pages.pageSize;
    for (ElfW(Half) index = 0; index < object->dlpi_phnum; ++index) {
        const ElfW(Phdr)& header = object->dlpi_phdr[index];
        if (header.p_type != PT_LOAD || (header.p_flags & PF_W) || header.p_memsz != header.p_filesz) {
            continue;
        }
        // Only whole pages inside the segment: a page it shares with a writable neighbour stays.
        const std::uintptr_t start = object->dlpi_addr + header.p_vaddr;
        const std::uintptr_t first = (start + page - 1) / page * page;
        const std::uintptr_t end = (start + header.p_memsz) / page * page;
        if (end > first) {
            pages.ranges.push_back({first, end});
        }
    }
    return 0;
}

// Runs once, with the loader's lock held (it is recursive) over both the walk and the drop, so no
// object is loaded or unloaded meanwhile and every range is still the object's own. Every header and
// name is read before any page is dropped: they lie in the objects' first segments (the loader's own
// name in the program's), and reading one afterwards would map its pages again, and their
// neighbours with them. They are read again only when an object came or went since the last walk:
// otherwise each give-back would first map every header dropped by the one before, waiting on the
// disk where the system has since reclaimed them.
int dropReadOnlySegments(dl_phdr_info* object, std::size_t size, void* collected) {
    auto& pages = *static_cast<ReadOnlyPages*>(collected);
    std::optional<std::pair<unsigned long long, unsigned long long>> counts;
    if (size >= offsetof(dl_phdr_info, dlpi_subs) + sizeof(object->dlpi_subs)) {
        counts = std::pair{object->dlpi_adds, object->dlpi_subs};
    }
    if (!counts || counts != pages.collectedAt) {
        pages.ranges.clear();
        dl_iterate_phdr(collectReadOnlySegments, &pages);
        pages.collectedAt = counts;
    }
    for (const PageRange& range : pages.ranges) {
        madvise(reinterpret_cast<void*>(range.first), range.end - range.first, MADV_DONTNEED);
    }
    return 1;
}

bool isFontFile(std::string_view path) {
    for (const std::string_view suffix : {".ttf", ".otf", ".ttc", ".TTF", ".OTF", ".TTC"}) {
        if (path.ends_with(suffix)) {
            return true;
        }
    }
    return false;
}

// fontconfig's caches ("<hash>-le64.cache-<version>" in a fontconfig folder), which it maps shared
// and read-only, and only reads.
bool isFontconfigCache(std::string_view path) {
    const std::size_t name = path.rfind('/');
    if (name == std::string_view::npos || path.substr(0, name).find("fontconfig") == std::string_view::npos) {
        return false;
    }
    const std::size_t version = path.rfind(".cache-");
    if (version == std::string_view::npos || version < name || version + 7 == path.size()) {
        return false;
    }
    return path.find_first_not_of("0123456789", version + 7) == std::string_view::npos;
}

std::string processMappings() {
    std::string text;
    const int file = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (file < 0) {
        return text;
    }
    char buffer[16384];
    for (ssize_t read = 0; (read = ::read(file, buffer, sizeof(buffer))) > 0;) {
        text.append(buffer, static_cast<std::size_t>(read));
    }
    close(file);
    return text;
}

} // namespace

void configureAllocator() {
    mallopt(M_MMAP_THRESHOLD, kSmallestMappedBlock);
    mallopt(M_ARENA_MAX, kHeaps);
}

void returnStartupPagesToSystem() {
    returnFreedHeapToSystem();
    // Before the code: reading the mappings runs code, and its headers, that would be mapped again.
    returnFontFilePagesToSystem();
    returnCodePagesToSystem();
}

void returnFreedHeapToSystem() {
    malloc_trim(0);
}

void returnCodePagesToSystem() {
    // Kept from one give-back to the next, and only touched inside the walk, under the loader's
    // lock. Room for every segment of a few hundred objects is taken once, before it is held; no
    // lock of our own is taken either: its first call after the drop would map the program's
    // headers again to bind it.
    static ReadOnlyPages pages = [] {
        ReadOnlyPages made{static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE)), {}, std::nullopt};
        made.ranges.reserve(1024);
        return made;
    }();
    dl_iterate_phdr(dropReadOnlySegments, &pages);
}

void returnFontFilePagesToSystem() {
    const std::string mappings = processMappings();
    std::string_view rest = mappings;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        // "start-end perms offset device inode path". The text engine maps its font files read-only
        // and never writes them, so nothing of theirs is lost.
        unsigned long first = 0;
        unsigned long last = 0;
        char permissions[5] = {};
        int pathAt = 0;
        if (std::sscanf(std::string(line).c_str(), "%lx-%lx %4s %*s %*s %*s %n", &first, &last, permissions, &pathAt) <
                3 ||
            pathAt <= 0) {
            continue;
        }
        const std::string_view path = line.substr(static_cast<std::size_t>(pathAt));
        const std::string_view kind = permissions;
        if (!(kind == "r--p" && isFontFile(path)) && !(kind == "r--s" && isFontconfigCache(path))) {
            continue;
        }
        madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
    }
}

} // namespace zelmar::platform::linux_host
