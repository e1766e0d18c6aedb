# Layers and their test binaries.
#
# A layer is one folder of units (.h/.cpp pairs), grouped into subfolders by
# area, built into one static library. Units are picked up from the folder
# tree, so adding a unit needs no CMake edit; every subfolder that holds a
# header is on the include path, so `#include "Qz.X.h"` works from anywhere
# above the layer. A declared folder that is missing or holds no unit, and a
# folder of sources that no declaration names, stop the configure step: a
# misspelt folder must never be skipped silently.

# Moc runs again when the set of globbed sources changes, so that a new unit
# with Q_OBJECT is seen by moc in an existing build folder too. (The Ninja
# generator of CMake before 3.29 orders the autogen step after its
# dependencies without rerunning it; removing its stamp makes it run.)
function(crateline_rerun_moc_on_new_units target sources)
    set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.txt)
    set(previous "")
    if(EXISTS ${list_file})
        file(READ ${list_file} previous)
    endif()
    if(NOT previous STREQUAL "${sources}")
        file(WRITE ${list_file} "${sources}")
        file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
    endif()
endfunction()

# Compiles <target>'s units in batches when CRATELINE_UNITY_BUILD is on. The
# units of a batch share one translation unit: two of them must not define
# the same name at file scope, unnamed namespaces included.
#
# GCC warns of a class with external linkage built on one from an unnamed
# namespace (a test of a fixture class in an unnamed namespace) unless it is
# in the file compiled, which a unit in a batch never is; each such class is
# still defined once, so the warning says nothing there.
function(crateline_batch_units target)
    if(CRATELINE_UNITY_BUILD)
        set_target_properties(${target} PROPERTIES
            UNITY_BUILD ON
            UNITY_BUILD_BATCH_SIZE ${CRATELINE_UNITY_BATCH_SIZE})
        target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
endfunction()

# Folders of the source tree that hold sources but are no layer.
set(CRATELINE_NON_LAYER_FOLDERS .git .ci .cache benchmarks cmake resources scripts tests)

function(crateline_declare_folder kind folder)
    set_property(GLOBAL APPEND PROPERTY CRATELINE_DECLARED_${kind} ${folder})
endfunction()

# crateline_add_layer(<target> <folder> [PUBLIC <libs...>])
function(crateline_add_layer target folder)
    cmake_parse_arguments(ARG "" "" "PUBLIC" ${ARGN})
    set(root ${CMAKE_SOURCE_DIR}/${folder})
    if(NOT IS_DIRECTORY ${root})
        message(FATAL_ERROR "Layer ${target}: folder '${folder}' does not exist")
    endif()
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
        ${root}/*.cpp ${root}/*.h ${root}/*.qrc)
    list(FILTER sources INCLUDE REGEX "\\.(cpp|h)$")
    if(NOT sources)
        message(FATAL_ERROR "Layer ${target}: folder '${folder}' holds no unit")
    endif()
    file(GLOB_RECURSE resources CONFIGURE_DEPENDS ${root}/*.qrc)
    list(APPEND sources ${resources})
    crateline_declare_folder(LAYERS ${folder})

    add_library(${target} STATIC ${sources})
    crateline_batch_units(${target})
    crateline_rerun_moc_on_new_units(${target} "${sources}")
    set(include_dirs)
    foreach(source IN LISTS sources)
        if(source MATCHES "\\.h$")
            get_filename_component(dir ${source} DIRECTORY)
            list(APPEND include_dirs ${dir})
        endif()
    endforeach()
    list(REMOVE_DUPLICATES include_dirs)
    target_include_directories(${target} PUBLIC ${include_dirs})
    target_link_libraries(${target} PUBLIC ${ARG_PUBLIC})
    target_compile_definitions(${target} PUBLIC CRATELINE_VERSION="${PROJECT_VERSION}")
    target_compile_options(${target} PRIVATE ${CRATELINE_STRICT_WARNINGS})
    if(CRATELINE_PCH)
        target_precompile_headers(${target} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/pch.h)
    endif()
endfunction()

# crateline_add_application(<target> <folder> LIBS <libs...>)
#
# The application executable from every .cpp in <folder>, written to
# <build>/<folder>/<target>.
function(crateline_add_application target folder)
    cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
    set(root ${CMAKE_SOURCE_DIR}/${folder})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${root}/*.cpp ${root}/*.h)
    if(NOT sources)
        message(FATAL_ERROR "Application ${target}: folder '${folder}' holds no source")
    endif()
    crateline_declare_folder(LAYERS ${folder})
    add_executable(${target} ${sources})
    crateline_batch_units(${target})
    target_link_libraries(${target} PRIVATE ${ARG_LIBS})
    target_compile_options(${target} PRIVATE ${CRATELINE_STRICT_WARNINGS})
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/${folder})
endfunction()

# crateline_add_test(<target> <folder> LIBS <libs...> [GUI [SCREEN <json>] [OWN_APPLICATION]])
#
# One GoogleTest binary per layer from every .cpp (and test resources .qrc)
# below tests/<folder>. GUI binaries run with the offscreen platform plugin
# and link the widget test tooling (CratelineGuiTestSupport); SCREEN gives
# the plugin a configuration file (the screens it offers) instead of its
# default 800 x 800 screen. With OWN_APPLICATION the entry point makes no
# application object: each test makes its own, as the program does.
function(crateline_add_test target folder)
    cmake_parse_arguments(ARG "GUI;OWN_APPLICATION" "SCREEN" "LIBS" ${ARGN})
    set(root ${CMAKE_SOURCE_DIR}/tests/${folder})
    if(NOT IS_DIRECTORY ${root})
        message(FATAL_ERROR "Test ${target}: folder 'tests/${folder}' does not exist")
    endif()
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${root}/*.cpp)
    if(NOT sources)
        message(FATAL_ERROR "Test ${target}: folder 'tests/${folder}' holds no test")
    endif()
    crateline_declare_folder(TESTS ${folder})
    # Resources that the tests read, such as raw-data resources.
    file(GLOB_RECURSE resources CONFIGURE_DEPENDS ${root}/*.qrc)
    add_executable(${target} ${sources} ${resources}
        ${CMAKE_SOURCE_DIR}/tests/support/main/test_main.cpp
        ${CMAKE_SOURCE_DIR}/tests/support/main/SanitizerOptions.cpp)
    # A binary on the project's libraries waits at its end for the work its
    # test left on the shared thread pool; one that makes its own application
    # objects ends each before the pool could be waited for.
    if(ARG_LIBS AND NOT ARG_OWN_APPLICATION)
        target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/main/LeftoverWork.cpp)
    endif()
    crateline_batch_units(${target})
    crateline_rerun_moc_on_new_units(${target} "${sources};${resources}")
    target_link_libraries(${target} PRIVATE CratelineTestSupport ${ARG_LIBS} GTest::gtest GTest::gmock)
    target_compile_options(${target} PRIVATE ${CRATELINE_STRICT_WARNINGS})
    if(CRATELINE_PCH)
        target_precompile_headers(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/test_pch.h)
    endif()
    # One variable per property: gtest_discover_tests flattens a list value
    # into the property list.
    # The label names the binary, so that a run can choose binaries
    # (ctest --label-regex).
    set(properties ENVIRONMENT "LC_ALL=C.UTF-8" LABELS ${target})
    if(ARG_GUI)
        set(platform offscreen)
        if(ARG_SCREEN)
            set(platform "offscreen:configfile=${ARG_SCREEN}")
        endif()
        list(APPEND properties ENVIRONMENT_MODIFICATION "QT_QPA_PLATFORM=set:${platform}")
        target_compile_definitions(${target} PRIVATE CRATELINE_TEST_GUI
            CRATELINE_TEST_PLATFORM="${platform}")
        target_link_libraries(${target} PRIVATE CratelineGuiTestSupport)
    endif()
    if(ARG_OWN_APPLICATION)
        target_compile_definitions(${target} PRIVATE CRATELINE_TEST_OWN_APPLICATION)
    endif()
    gtest_discover_tests(${target}
        DISCOVERY_TIMEOUT 60
        DISCOVERY_MODE PRE_TEST
        PROPERTIES ${properties} TIMEOUT 300)
endfunction()

# Fails when a folder holds C++ sources that no declaration builds: a new
# layer or test folder whose name is misspelt, or one never declared.
# <kind> is LAYERS or TESTS; <prefix> is <parent>'s path as declarations
# name it ("" for the top of the tree, "Source/" for Source); the remaining
# arguments are children of <parent> that are no layer and are passed over.
function(crateline_check_undeclared_folders kind parent prefix)
    get_property(declared GLOBAL PROPERTY CRATELINE_DECLARED_${kind})
    file(GLOB children LIST_DIRECTORIES true RELATIVE ${parent} ${parent}/*)
    foreach(child IN LISTS children)
        if(NOT IS_DIRECTORY ${parent}/${child} OR child IN_LIST ARGN OR child MATCHES "^build")
            continue()
        endif()
        set(covered FALSE)
        foreach(folder IN LISTS declared)
            if(folder STREQUAL "${prefix}${child}" OR folder MATCHES "^${prefix}${child}/")
                set(covered TRUE)
            endif()
        endforeach()
        if(covered)
            continue()
        endif()
        file(GLOB_RECURSE stray ${parent}/${child}/*.cpp ${parent}/${child}/*.h)
        if(stray)
            message(FATAL_ERROR "Folder '${parent}/${child}' holds C++ sources that no layer "
                "or test binary builds; declare it in CMakeLists.txt or fix its name")
        endif()
    endforeach()
endfunction()
