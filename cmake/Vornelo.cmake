# Shared build rules: every folder of src/ is one static library, every test
# folder one or more QtTest executables registered with CTest.

set(VORNELO_WARNINGS -Wall -Wextra -Wpedantic -Werror -Wno-error=deprecated-declarations)

set(VORNELO_DEFINITIONS QT_NO_CAST_FROM_ASCII QT_NO_NARROWING_CONVERSIONS_IN_CONNECT)

# No precompiled headers: a precompiled QtCore weighs over 200 MB and costs more
# to load than it saves, and it keeps ccache from sharing objects between
# checkouts.
function(vornelo_apply_common target)
    target_compile_options(${target} PRIVATE ${VORNELO_WARNINGS})
    target_compile_definitions(${target} PRIVATE ${VORNELO_DEFINITIONS})
endfunction()

# vornelo_library(<name> SOURCES ... [DEPENDS ...])
# Creates the static library vornelo_<name>; sources are relative to the caller.
function(vornelo_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
    add_library(vornelo_${name} STATIC ${ARG_SOURCES})
    target_include_directories(vornelo_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(vornelo_${name} PUBLIC ${ARG_DEPENDS})
    vornelo_apply_common(vornelo_${name})
endfunction()

# vornelo_test(<name> SOURCES ... [DEPENDS ...] [LABELS ...])
# A QtTest executable run by CTest offscreen; the test sees the built server
# through VORNELO_SERVER when the server target exists.
function(vornelo_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS;LABELS" ${ARGN})
    add_executable(test_${name} ${ARG_SOURCES})
    target_link_libraries(test_${name} PRIVATE Qt6::Test ${ARG_DEPENDS})
    target_include_directories(test_${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
    vornelo_apply_common(test_${name})
    add_test(NAME ${name} COMMAND test_${name})
    set(test_env "QT_QPA_PLATFORM=offscreen" "VORNELO_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
                 "VORNELO_BUILD_DIR=${PROJECT_BINARY_DIR}")
    if(TARGET vornelo-server)
        list(APPEND test_env "VORNELO_SERVER=$<TARGET_FILE:vornelo-server>")
        add_dependencies(test_${name} vornelo-server)
    endif()
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${test_env}" TIMEOUT 300)
    if(ARG_LABELS)
        set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
    endif()
endfunction()

# vornelo_benchmark(<name> SOURCES ... [DEPENDS ...])
# A Google Benchmark executable; CTest runs it briefly so it keeps working.
function(vornelo_benchmark name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
    add_executable(bench_${name} ${ARG_SOURCES})
    target_link_libraries(bench_${name} PRIVATE benchmark::benchmark ${ARG_DEPENDS})
    target_include_directories(bench_${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/bench)
    vornelo_apply_common(bench_${name})
    add_test(NAME bench_${name} COMMAND bench_${name} --benchmark_min_time=0.01)
    set(bench_env "QT_QPA_PLATFORM=offscreen")
    if(TARGET vornelo-server)
        list(APPEND bench_env "VORNELO_SERVER=$<TARGET_FILE:vornelo-server>")
        add_dependencies(bench_${name} vornelo-server)
    endif()
    set_tests_properties(bench_${name} PROPERTIES ENVIRONMENT "${bench_env}" LABELS bench TIMEOUT 600)
endfunction()
