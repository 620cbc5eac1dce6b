#pragma once

// Libraries that most runs never need are loaded when first used: at start each would take
// milliseconds and some hundred kilobytes to map and relocate.

#include <dlfcn.h>
#include <initializer_list>
#include <optional>

namespace zelmar {

template <class Functions> struct LibraryFunction {
    const char* name;
    void (*assign)(Functions&, void* address);
};

// The functions of `library`, loaded for the rest of the run; none, and the library closed again,
// when it or any of the functions is missing.
template <class Functions>
std::optional<Functions> loadLibraryFunctions(const char* library,
                                              std::initializer_list<LibraryFunction<Functions>> functions) {
    void* handle = ::dlopen(library, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        return std::nullopt;
    }
    Functions loaded;
    for (const LibraryFunction<Functions>& function : functions) {
        void* address = ::dlsym(handle, function.name);
        if (address == nullptr) {
            ::dlclose(handle);
            return std::nullopt;
        }
        function.assign(loaded, address);
    }
    return loaded;
}

} // namespace zelmar

// One member of a struct of loaded functions, and its entry in the list given to
// loadLibraryFunctions: a list macro of the functions expands with each of these in turn.
#define ZELMAR_LIBRARY_FUNCTION_MEMBER(name) decltype(&::name) name = nullptr;
#define ZELMAR_LIBRARY_FUNCTION_ENTRY(Functions, name)                                                                 \
    ::zelmar::LibraryFunction<Functions>{#name, [](Functions& functions, void* address) {                              \
                                             functions.name = reinterpret_cast<decltype(functions.name)>(address);     \
                                         }},
