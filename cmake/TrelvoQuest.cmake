# One library target per source folder: every .cpp of the folder, public include root src/.
# A folder without sources yet becomes an interface target, so dependants can already name it.
function(tq_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# The test program of a tests/ folder: every .cpp of the folder, linked with GoogleTest and the
# test support. Leaves `${name}_built` false in the caller when the folder has no sources yet.
function(tq_test_program name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(${name}_built FALSE PARENT_SCOPE)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} tq_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  add_dependencies(${name} tq_bundle)
  set(${name}_built TRUE PARENT_SCOPE)
endfunction()

# Appends to a test's environment: `ARGN` ("NAME=value" items) and the build's default time scale,
# which the shell tests and the journeys read when TQ_TEST_TIME_SCALE is not set (the C++ tests
# have it built in).
function(tq_test_environment name)
  set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT "TQ_TEST_TIME_SCALE_DEFAULT=${TQ_TEST_TIME_SCALE_DEFAULT}" ${ARGN})
endfunction()

# A ctest entry's time-out: `quiet_seconds`, how long the whole entry may take on a quiet machine,
# multiplied by the tests' time scale (the build's default, or TQ_TEST_TIME_SCALE when it is set
# higher as the build is configured), so that a busy machine or the sanitized build never cuts short
# an entry that would pass. It only ends a test that hangs; its waits have bounds of their own.
function(tq_test_timeout name quiet_seconds)
  set(scale ${TQ_TEST_TIME_SCALE_DEFAULT})
  if("$ENV{TQ_TEST_TIME_SCALE}" MATCHES "^([0-9]+)(\\.[0-9]*)?$")
    set(whole ${CMAKE_MATCH_1})
    if(CMAKE_MATCH_2 MATCHES "[1-9]")
      math(EXPR whole "${whole} + 1")
    endif()
    if(whole GREATER scale)
      set(scale ${whole})
    endif()
  endif()
  math(EXPR seconds "${quiet_seconds} * ${scale}")
  set_tests_properties(${name} PROPERTIES TIMEOUT ${seconds})
endfunction()

# One test program per tests/ folder, run through CTest.
function(tq_test name)
  tq_test_program(${name} ${ARGN})
  if(NOT ${name}_built)
    return()
  endif()
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  tq_test_timeout(${name} 300)
  tq_test_environment(${name})
endfunction()

# A test program that needs a display (GTK, WebKitGTK, GStreamer): like tq_test, but it runs in a
# private desktop session of its own, started and ended with it: Xvfb, a session bus and the
# accessibility bus, with GTK's accessibility on, and no sound card (tests/support/run-under-xvfb);
# LeakSanitizer ignores what those libraries keep for the life of the process
# (tests/support/lsan-desktop.supp). FILTER, a GoogleTest filter, leaves out what
# tq_display_test_part runs in entries of its own.
function(tq_display_test name)
  cmake_parse_arguments(ARG "" "FILTER" "DEPS" ${ARGN})
  tq_test_program(${name} DEPS ${ARG_DEPS})
  if(NOT ${name}_built)
    return()
  endif()
  set(filter)
  if(ARG_FILTER)
    set(filter --gtest_filter=${ARG_FILTER})
  endif()
  tq_display_test_entry(${name} ${name} ${filter})
  set(${name}_built TRUE PARENT_SCOPE)
endfunction()

# A CTest entry of its own for the part of a display test program that `filter` picks, so that
# long parts run beside the rest.
function(tq_display_test_part entry program filter)
  tq_display_test_entry(${entry} ${program} --gtest_filter=${filter})
endfunction()

function(tq_display_test_entry entry program)
  add_test(NAME ${entry}
           COMMAND ${PROJECT_SOURCE_DIR}/tests/support/run-under-xvfb $<TARGET_FILE:${program}> --gtest_brief=1 ${ARGN})
  tq_test_timeout(${entry} 300)
  tq_test_environment(${entry}
    "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/support/lsan-desktop.supp:print_suppressions=0")
endfunction()

# Makes every program that links `target` load `files` (shared libraries) at start, whether it calls
# them or not: one linker argument, which CMake neither reorders nor splits, so the linker's
# --as-needed cannot drop them. The sanitized build needs this for the libraries the program
# otherwise loads with dlopen: LeakSanitizer's tracer crashes on their thread-local storage.
function(tq_load_at_start target)
  list(JOIN ARGN "," files)
  target_link_libraries(${target} INTERFACE "-Wl,--push-state,--no-as-needed,${files},--pop-state")
endfunction()
