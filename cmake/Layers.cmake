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

# crateline_add_layer(<target> <folder> [PUBLIC <libs...>])
#
# Builds every unit (.h/.cpp pair) of a layer folder into one static library.
# Units are picked up from the folder, so adding a unit needs no CMake edit.
function(crateline_add_layer target folder)
    cmake_parse_arguments(ARG "" "" "PUBLIC" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS
        ${CMAKE_SOURCE_DIR}/${folder}/*.cpp
        ${CMAKE_SOURCE_DIR}/${folder}/*.h
        ${CMAKE_SOURCE_DIR}/${folder}/*.qrc)
    if(NOT sources)
        return()
    endif()
    add_library(${target} STATIC ${sources})
    crateline_rerun_moc_on_new_units(${target} "${sources}")
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/${folder})
    set(libs)
    foreach(lib IN LISTS ARG_PUBLIC)
        # Layers that hold no unit yet are skipped; libraries of packages always exist.
        if(TARGET ${lib} OR lib MATCHES "::")
            list(APPEND libs ${lib})
        endif()
    endforeach()
    target_link_libraries(${target} PUBLIC ${libs})
    target_compile_definitions(${target} PUBLIC CRATELINE_VERSION="${PROJECT_VERSION}")
    target_precompile_headers(${target} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/pch.h)
endfunction()

# crateline_add_test(<target> <folder> LIBS <libs...> [GUI])
#
# One GoogleTest binary per layer from every .cpp (and test resources .qrc) of tests/<folder>.
# GUI binaries run with the offscreen platform plugin.
function(crateline_add_test target folder)
    cmake_parse_arguments(ARG "GUI" "" "LIBS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${folder}/*.cpp)
    if(NOT sources)
        return()
    endif()
    foreach(lib IN LISTS ARG_LIBS)
        if(NOT TARGET ${lib})
            return()
        endif()
    endforeach()
    # Resources that the tests read, such as raw-data resources.
    file(GLOB resources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${folder}/*.qrc)
    add_executable(${target} ${sources} ${resources}
        ${CMAKE_SOURCE_DIR}/tests/support/main/test_main.cpp)
    crateline_rerun_moc_on_new_units(${target} "${sources};${resources}")
    target_link_libraries(${target} PRIVATE CratelineTestSupport ${ARG_LIBS} GTest::gtest GTest::gmock)
    target_precompile_headers(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/test_pch.h)
    set(env "LC_ALL=C.UTF-8")
    if(ARG_GUI)
        list(APPEND env "QT_QPA_PLATFORM=offscreen")
        target_compile_definitions(${target} PRIVATE CRATELINE_TEST_GUI)
    endif()
    gtest_discover_tests(${target}
        DISCOVERY_TIMEOUT 60
        DISCOVERY_MODE PRE_TEST
        PROPERTIES ENVIRONMENT "${env}" TIMEOUT 300)
endfunction()
