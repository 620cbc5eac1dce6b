#pragma once

#include <dlfcn.h>

namespace zelmar::test_support {

// Whether this process has `library` mapped, without loading it.
inline bool libraryIsLoaded(const char* library) {
    void* handle = ::dlopen(library, RTLD_NOW | RTLD_NOLOAD);
    if (handle != nullptr) {
        ::dlclose(handle);
    }
    return handle != nullptr;
}

} // namespace zelmar::test_support
