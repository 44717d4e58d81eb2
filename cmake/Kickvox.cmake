# Helpers shared by every room of the build.

set(KV_SANITIZE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
# Sanitized code is for the tests: light optimisation and line tables build much faster
# and still give exact stack traces.
set(KV_SANITIZE_COMPILE -O1 -g1)

# kv_library(NAME SOURCES ... [DEPS kv libs ...] [SYSDEPS other targets ...])
# Builds NAME for the programs and NAME_san (AddressSanitizer + UBSan) for the tests.
function(kv_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;SYSDEPS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_DEPS} ${A_SYSDEPS})

  add_library(${name}_san STATIC ${A_SOURCES})
  target_include_directories(${name}_san PUBLIC ${CMAKE_SOURCE_DIR})
  set(san_deps "")
  foreach(d ${A_DEPS})
    list(APPEND san_deps ${d}_san)
  endforeach()
  target_link_libraries(${name}_san PUBLIC ${san_deps} ${A_SYSDEPS})
  target_compile_options(${name}_san PUBLIC ${KV_SANITIZE} ${KV_SANITIZE_COMPILE})
  target_link_options(${name}_san PUBLIC ${KV_SANITIZE})
  # Each variant is built only when a program or test links it: half of them serve
  # nothing (the tests' helpers unsanitized, the programs' windows sanitized).
  set_target_properties(${name} ${name}_san PROPERTIES EXCLUDE_FROM_ALL ON)
endfunction()

# kv_test(NAME SOURCES ... [DEPS kv libs ...] [SYSDEPS ...]): a GoogleTest program
# linked against the sanitized libraries; each test case becomes one CTest test.
function(kv_test name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;SYSDEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  set(san_deps "")
  foreach(d ${A_DEPS})
    list(APPEND san_deps ${d}_san)
  endforeach()
  target_link_libraries(${name} PRIVATE ${san_deps} ${A_SYSDEPS} GTest::gtest GTest::gtest_main)
  target_compile_options(${name} PRIVATE ${KV_SANITIZE} ${KV_SANITIZE_COMPILE})
  target_link_options(${name} PRIVATE ${KV_SANITIZE})
  target_compile_definitions(${name} PRIVATE KV_SOURCE_DIR="${CMAKE_SOURCE_DIR}" KV_BINARY_DIR="${CMAKE_BINARY_DIR}")
  # The environment reaches both test discovery and the runs through this wrapper:
  # leaks of our own code fail the test; system libraries' caches are suppressed.
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR
    "env;ASAN_OPTIONS=detect_leaks=1;LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0;ALSOFT_DRIVERS=null")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
endfunction()
