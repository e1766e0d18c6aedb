# format-check: fails when a C++ file of the project differs from what
# .clang-format makes of it. `cmake --build build --target format` rewrites
# them in place.

find_program(CLANG_FORMAT_PROGRAM clang-format)
if(NOT CLANG_FORMAT_PROGRAM)
    message(STATUS "clang-format not found: no format-check target")
    return()
endif()

set(format_roots Source api cache viewmodels shell screens app benchmarks tests)
set(format_patterns)
foreach(root IN LISTS format_roots)
    list(APPEND format_patterns ${CMAKE_SOURCE_DIR}/${root}/*.cpp ${CMAKE_SOURCE_DIR}/${root}/*.h)
endforeach()
file(GLOB_RECURSE format_files CONFIGURE_DEPENDS ${format_patterns})
list(FILTER format_files EXCLUDE REGEX "/node_modules/")

add_custom_target(format-check
    COMMAND ${CLANG_FORMAT_PROGRAM} --dry-run --Werror ${format_files}
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    COMMENT "Checking the format of ${CMAKE_PROJECT_NAME}'s C++ files"
    VERBATIM)
add_custom_target(format
    COMMAND ${CLANG_FORMAT_PROGRAM} -i ${format_files}
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    VERBATIM)
