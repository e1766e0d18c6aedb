# doc-check: fails when a document names in backticks what the tree lacks (a
# file, a unit, a class, a Class::Member the class does not declare, ...);
# scripts/check-docs says which names it checks and where it looks for them.

find_package(Python3 COMPONENTS Interpreter)
if(NOT Python3_Interpreter_FOUND)
    message(STATUS "Python 3 not found: no doc-check target (scripts/setup installs it)")
    return()
endif()

add_custom_target(doc-check
    COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/scripts/check-docs
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    COMMENT "Checking the names ${CMAKE_PROJECT_NAME}'s documents give"
    VERBATIM)
