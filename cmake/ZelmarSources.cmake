# zelmar_sources(<var> [EXCLUDE <folder>...])
# Every .cpp below the current source folder, sub-folders included, except those under a views/
# folder (window code, built as its own library) and under the named folders.
function(zelmar_sources var)
    cmake_parse_arguments(ARG "" "" "EXCLUDE" ${ARGN})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    list(FILTER found EXCLUDE REGEX "/views/")
    foreach(folder IN LISTS ARG_EXCLUDE)
        list(FILTER found EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${folder}/")
    endforeach()
    set(${var} ${found} PARENT_SCOPE)
endfunction()
