# Shared build rules: every folder of src/ is one static library, every test
# folder one or more QtTest executables registered with CTest.

set(VORNELO_WARNINGS -Wall -Wextra -Wpedantic -Werror -Wno-error=deprecated-declarations)

set(VORNELO_DEFINITIONS QT_NO_CAST_FROM_ASCII QT_NO_NARROWING_CONVERSIONS_IN_CONNECT)

# The sanitizer build (clang, scripts/build --sanitize): every target of the tree checks its
# memory accesses and stops at the first undefined behaviour. Its tests run with the options
# below. Clang 14 cannot assemble the function-type checks it makes for our coroutines, so
# -fsanitize=function is left out; every other check of "undefined" stays.
if(VORNELO_SANITIZE)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "The sanitizer build needs clang (scripts/build --sanitize)")
    endif()
    set(VORNELO_SANITIZERS -fsanitize=address,undefined -fno-sanitize=function)
    add_compile_options(${VORNELO_SANITIZERS} -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    add_link_options(${VORNELO_SANITIZERS})
    # The system's Qt and QCoro are GCC's. The static data of an inline member function is one
    # object in a process, and the program's copy wins; GCC and clang may start it differently:
    # GCC writes its constant part into the library's image and fills in the rest at run time,
    # clang does all of it at run time, from zero. So GCC's code in QCoro read zeros for the
    # argument types of QProcess::finished (a null exit code, a crash) once a test program held
    # clang's copy. This build keeps its inline member functions, and their static data, to itself.
    add_compile_options(-fvisibility-inlines-hidden -fvisibility-inlines-hidden-static-local-var)
    # What must differ under AddressSanitizer (it reserves terabytes of address space) asks this.
    add_compile_definitions(VORNELO_ADDRESS_SANITIZER)
    # Leaks are not checked: QtWebEngine and fontconfig keep memory to the end,
    # and so does a coroutine of the store's safety poll that waits when the
    # program ends.
    set(VORNELO_ASAN_OPTIONS
        "detect_leaks=0:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1")
    set(VORNELO_SANITIZER_ENVIRONMENT "ASAN_OPTIONS=${VORNELO_ASAN_OPTIONS}"
                                      "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
endif()

# No precompiled headers: a precompiled QtCore weighs over 200 MB and costs more
# to load than it saves (measured again: a test's compile took as long with the
# Qt, QCoro and store headers precompiled), and it keeps ccache from sharing
# objects between checkouts.

# The compiler hands its assembly to the assembler through a pipe, not a temporary file: a
# unity batch writes tens of megabytes of it (the largest batch's system time 2.1 s → 1.8 s;
# across many batches the gain is within the noise).
add_compile_options(-pipe)

# Programs and tests link with mold when it is there: over two hundred test
# programs link the same static libraries.
find_program(VORNELO_MOLD mold)
if(VORNELO_MOLD)
    add_link_options(-fuse-ld=mold)
endif()

function(vornelo_apply_common target)
    target_compile_options(${target} PRIVATE ${VORNELO_WARNINGS})
    target_compile_definitions(${target} PRIVATE ${VORNELO_DEFINITIONS})
endfunction()

# vornelo_unity_build(<target>)
# Compiles the target's sources in batches, several .cpp files to one translation unit, so
# the Qt and QCoro headers are parsed and their templates instantiated once per batch
# (CONTRIBUTING.md: file-scope names are unique within a library). GCC reports a type of a
# file's anonymous namespace used in a coroutine frame as if the file were a header included
# by several others; each file is still compiled once, so that report is turned off here.
# Thirty-two files a batch rather than CMake's eight: the headers are parsed a quarter as often,
# and a batch still fits a small machine's memory.
function(vornelo_unity_build target)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 32)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
endfunction()

# vornelo_library(<name> SOURCES ... [DEPENDS ...])
# Creates the static library vornelo_<name>; sources are relative to the caller.
function(vornelo_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
    add_library(vornelo_${name} STATIC ${ARG_SOURCES})
    vornelo_unity_build(vornelo_${name})
    vornelo_publish_headers(vornelo_${name})
    target_link_libraries(vornelo_${name} PUBLIC ${ARG_DEPENDS})
    vornelo_apply_common(vornelo_${name})
endfunction()

# vornelo_publish_headers(<target>)
# Gives the target an include folder of its own in the build tree, include/<target>/, holding
# links to the headers of the calling folder under their path from src/ ("store/AppStore.h"),
# and makes it the target's public include folder. The headers of the folder's subfolders
# belong to libraries of their own and are left out. So a library, and a test or program that
# links it, sees the headers of what it links and no others: an include across the layers
# fails to compile. The headers are listed again whenever the build runs, so a new header
# needs no step of its own.
function(vornelo_publish_headers target)
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
    set(include_dir ${PROJECT_BINARY_DIR}/include/${target})
    file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    file(REMOVE_RECURSE ${include_dir})
    file(MAKE_DIRECTORY ${include_dir}/${folder})
    foreach(header IN LISTS headers)
        get_filename_component(header_name ${header} NAME)
        file(CREATE_LINK ${header} ${include_dir}/${folder}/${header_name} SYMBOLIC)
    endforeach()
    target_include_directories(${target} PUBLIC ${include_dir})
endfunction()

# vornelo_test(<name> SOURCES ... [DEPENDS ...] [LABELS ...] [DEFINITIONS ...])
# A QtTest test run by CTest offscreen; the test sees the server through VORNELO_SERVER:
# VORNELO_SERVER_PROGRAM when set, else the one built here. Every test is also labelled with its
# folder under tests/ ("store", "server", ...), and the target tests_<folder> builds every test of
# that folder. Each test process keeps its settings in a folder of its own
# (tests/support/PrivateFolders.cpp).
#
# The tests are built into a few programs, one for each kind of test, unity builds like the
# libraries (all their test files share one file scope: CONTRIBUTING.md): logic_tests for the
# logic tests (below), server_tests for those of vornelo-server, sanitized_widget_tests for the
# other tests of the AI and brief folders, which also run sanitized, widget_tests for the other
# tests of screens, and app_tests for the tests labelled app (those of tests/app among them).
# So the targets tests_logic and tests_sanitized build programs with none but their own tests,
# and a batch of a program is compiled with the headers of its thirty-two files parsed once. The
# first of SOURCES is the test file; it registers its test class (tests/support/TestMain.h), and
# the test runs `<program> <class>`. The target test_<name> stands for the test: it builds the
# test's program, and what the test needs besides (add_dependencies(test_<name> vornelo-web)).
# DEFINITIONS are compile definitions of the test file alone, which is then compiled on its own.
# A program is made in the folder of its first test and written to tests/ of the build, so what
# tests link besides the project's libraries is found in tests/CMakeLists.txt, where every test
# folder sees it.
function(vornelo_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS;LABELS;DEFINITIONS" ${ARGN})
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
    string(REGEX REPLACE "/.*" "" folder "${folder}")
    set(labels ${folder} ${ARG_LABELS})
    # A test that links no library of widgets is a logic test: label "logic", built by the
    # target tests_logic. Logic libraries never link widgets, so the test's own list decides
    # (the invoice archive is a library of screens).
    set(widget_depends ${ARG_DEPENDS})
    list(FILTER widget_depends INCLUDE REGEX "_views$|_browser$|_archive$|^vornelo_ui$|^vornelo_app$|^Qt6::Widgets$")
    if(NOT widget_depends)
        list(APPEND labels logic)
    endif()
    # The sanitized run takes the logic tests and those of the AI and brief folders,
    # less those that run the application program (label "app").
    set(sanitized OFF)
    if(("logic" IN_LIST labels OR folder STREQUAL "ai" OR folder STREQUAL "brief") AND NOT "app" IN_LIST labels)
        set(sanitized ON)
    endif()
    if("app" IN_LIST labels)
        set(program app_tests)
    elseif(folder STREQUAL "server")
        set(program server_tests)
    elseif("logic" IN_LIST labels)
        set(program logic_tests)
    elseif(sanitized)
        set(program sanitized_widget_tests)
    else()
        set(program widget_tests)
    endif()

    list(TRANSFORM ARG_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ REGEX "^[^/]")
    list(GET ARG_SOURCES 0 test_file)
    file(STRINGS ${test_file} registration REGEX "^VORNELO_TEST_[A-Z_]*MAIN[A-Z_]*\\(")
    string(REGEX REPLACE "^VORNELO_TEST_[A-Z_]*\\(([A-Za-z0-9_]+).*" "\\1" test_class "${registration}")
    if(NOT test_class MATCHES "^[A-Za-z0-9_]+$")
        message(FATAL_ERROR "${test_file} registers no test class with VORNELO_TEST_*MAIN (tests/support/TestMain.h)")
    endif()

    if(NOT TARGET ${program})
        vornelo_test_program(${program})
    endif()
    target_sources(${program} PRIVATE ${ARG_SOURCES})
    target_link_libraries(${program} PRIVATE ${ARG_DEPENDS})
    if(ARG_DEFINITIONS)
        set_source_files_properties(${test_file} TARGET_DIRECTORY ${program} PROPERTIES
                                    COMPILE_DEFINITIONS "${ARG_DEFINITIONS}" SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
    add_custom_target(test_${name})
    add_dependencies(test_${name} ${program})
    set_target_properties(test_${name} PROPERTIES VORNELO_TEST_COMMAND "${program};${test_class}")

    add_test(NAME ${name} COMMAND ${program} ${test_class})
    set(test_env "QT_QPA_PLATFORM=offscreen" "VORNELO_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
                 "VORNELO_BUILD_DIR=${PROJECT_BINARY_DIR}" ${VORNELO_SANITIZER_ENVIRONMENT})
    if(VORNELO_SERVER_PROGRAM)
        list(APPEND test_env "VORNELO_SERVER=${VORNELO_SERVER_PROGRAM}")
    elseif(TARGET vornelo-server)
        list(APPEND test_env "VORNELO_SERVER=$<TARGET_FILE:vornelo-server>")
    endif()
    if(NOT TARGET tests_${folder})
        add_custom_target(tests_${folder})
    endif()
    add_dependencies(tests_${folder} test_${name})
    if("logic" IN_LIST labels)
        if(NOT TARGET tests_logic)
            add_custom_target(tests_logic)
        endif()
        add_dependencies(tests_logic test_${name})
    endif()
    # The target tests_sanitized builds just the sanitized tests, so that build never makes the
    # application.
    if(sanitized)
        if(NOT TARGET tests_sanitized)
            add_custom_target(tests_sanitized)
        endif()
        add_dependencies(tests_sanitized test_${name})
    endif()
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${test_env}" TIMEOUT 300 LABELS "${labels}")
endfunction()

# vornelo_test_program(<program>)
# One test program of a kind (vornelo_test adds the tests): the shared main, which runs the
# test class its first argument names, and the private folders.
function(vornelo_test_program program)
    add_executable(${program})
    set_target_properties(${program} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
    target_link_libraries(${program} PRIVATE Qt6::Test vornelo_test_main vornelo_test_private_folders)
    target_include_directories(${program} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    vornelo_apply_common(${program})
    vornelo_unity_build(${program})
    # A test's own code runs for moments, so it is barely optimised: GCC's -Og compiles far
    # faster than the libraries' level. The sanitizer build (clang) compiles everything at -O0
    # already.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(${program} PRIVATE -Og)
    endif()
    vornelo_test_launcher(${program})
    if(NOT VORNELO_SERVER_PROGRAM AND TARGET vornelo-server)
        add_dependencies(${program} vornelo-server)
    endif()
endfunction()

# vornelo_test_keyring(<test>...)
# The tests sign in through AuthStore or keep secrets in the keyring: each runs in a private D-Bus
# session with a keyring of its own (tests/support/run-test), so they run side by side and never
# meet another test's session, remembered accounts or keys.
function(vornelo_test_keyring)
    set_property(TEST ${ARGN} APPEND PROPERTY ENVIRONMENT "VORNELO_TEST_KEYRING=own")
endfunction()

# vornelo_test_sound_server(<test>...)
# The tests record from a sound server: each runs in a private session (tests/support/run-test)
# with a PulseAudio server of its own, whose default output plays into nothing and whose default
# microphone is silent; it ends with the test. Other tests start no sound server.
function(vornelo_test_sound_server)
    set_property(TEST ${ARGN} APPEND PROPERTY ENVIRONMENT "VORNELO_TEST_SOUND=own")
endfunction()

# vornelo_test_launcher(<target>)
# CTest starts the target's tests through tests/support/run-test, which gives a test that asks for
# it a keyring of its own. CMake 3.25 puts a target's CROSSCOMPILING_EMULATOR before the target in
# the command of every add_test() that names the target, cross-compiling or not (the policy of
# later versions that limits it to cross builds stays OLD under cmake_minimum_required(3.25)).
function(vornelo_test_launcher target)
    set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/tests/support/run-test)
endfunction()

# vornelo_test_command(<name> <variable>)
# Sets <variable> to the command that runs the test <name>'s class: its program and the class,
# for a further test of the same class (other arguments, another environment).
function(vornelo_test_command name variable)
    get_target_property(command test_${name} VORNELO_TEST_COMMAND)
    set(${variable} ${command} PARENT_SCOPE)
endfunction()

# vornelo_benchmark(<name> [KEYRING] SOURCES ... [DEPENDS ...])
# A Google Benchmark executable; CTest runs it briefly so it keeps working.
# KEYRING: it signs in through AuthStore, which keeps the session and the
# remembered accounts in the keyring, so it runs with a keyring of its own like
# the tests that sign in.
function(vornelo_benchmark name)
    cmake_parse_arguments(ARG "KEYRING" "" "SOURCES;DEPENDS" ${ARGN})
    add_executable(bench_${name} ${ARG_SOURCES})
    target_link_libraries(bench_${name} PRIVATE benchmark::benchmark ${ARG_DEPENDS})
    target_include_directories(bench_${name} PRIVATE ${PROJECT_SOURCE_DIR}/bench)
    vornelo_apply_common(bench_${name})
    vornelo_test_launcher(bench_${name})
    add_test(NAME bench_${name} COMMAND bench_${name} --benchmark_min_time=0.01)
    set(bench_env "QT_QPA_PLATFORM=offscreen")
    if(TARGET vornelo-server)
        list(APPEND bench_env "VORNELO_SERVER=$<TARGET_FILE:vornelo-server>")
        add_dependencies(bench_${name} vornelo-server)
    endif()
    set_tests_properties(bench_${name} PROPERTIES ENVIRONMENT "${bench_env}" LABELS bench TIMEOUT 600)
    if(ARG_KEYRING)
        vornelo_test_keyring(bench_${name})
    endif()
endfunction()

# vornelo_light_moc()
# Runs AUTOMOC's moc, for every target made so far, without the compiler's own include folders
# (the standard library's and /usr/include). moc follows every #include of the file it reads and
# parses what it finds; given those folders it parses the whole standard library for each file,
# over a thousand headers, and takes ten times as long for the same output. The classes moc
# reads need only the Qt headers and the project's, whose folders it still gets. Called once at
# the end of the top-level CMakeLists.txt.
function(vornelo_light_moc)
    get_target_property(moc Qt6::moc LOCATION)
    list(JOIN CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES " " VORNELO_MOC_DROPPED_INCLUDES)
    set(VORNELO_MOC ${moc})
    set(wrapper ${PROJECT_BINARY_DIR}/moc-without-compiler-includes)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/moc-without-compiler-includes.in ${wrapper}
                   FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                    WORLD_READ WORLD_EXECUTE @ONLY)
    vornelo_light_moc_in(${PROJECT_SOURCE_DIR} ${wrapper})
endfunction()

function(vornelo_light_moc_in directory wrapper)
    get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(automoc ${target} AUTOMOC)
        if(automoc)
            set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE ${wrapper})
        endif()
    endforeach()
    get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
    foreach(subdirectory IN LISTS subdirectories)
        vornelo_light_moc_in(${subdirectory} ${wrapper})
    endforeach()
endfunction()
