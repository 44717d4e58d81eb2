# OpenAL Soft 1.24.2 from the copy in third_party, built once into the build tree for the
# tests (the game links the system's library). KV_OPENAL_1_24_DIR holds libopenal.so.1;
# kv_test_on_openal_1_24(TEST) runs a test program again with that library preloaded by
# LD_LIBRARY_PATH.
include(ExternalProject)
set(KV_OPENAL_1_24_DIR ${CMAKE_BINARY_DIR}/openal-soft-1.24.2)
ExternalProject_Add(openal_soft_1_24
  URL ${CMAKE_SOURCE_DIR}/third_party/openal-soft/openal-soft-1.24.2.tar.gz
  URL_HASH SHA256=217c5c00a9d1d4976a9f826e9c5c2d2d1d92802223cc65682055fd595619f96e
  PREFIX ${CMAKE_BINARY_DIR}/openal-soft-1.24.2-work
  BINARY_DIR ${KV_OPENAL_1_24_DIR}
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DALSOFT_UTILS=OFF -DALSOFT_EXAMPLES=OFF -DALSOFT_INSTALL=OFF
             -DALSOFT_UPDATE_BUILD_VERSION=OFF -Wno-dev
  INSTALL_COMMAND ""
  BUILD_BYPRODUCTS ${KV_OPENAL_1_24_DIR}/libopenal.so.1
  LOG_CONFIGURE ON LOG_BUILD ON LOG_OUTPUT_ON_FAILURE ON)

# The whole program as one test; KICKVOX_EXPECT_OPENAL makes it check which library it got.
function(kv_test_on_openal_1_24 name)
  add_test(NAME ${name}.openal-1.24.2 COMMAND ${name} ${ARGN})
  set_tests_properties(${name}.openal-1.24.2 PROPERTIES
    ENVIRONMENT "LD_LIBRARY_PATH=${KV_OPENAL_1_24_DIR};KICKVOX_EXPECT_OPENAL=1.24.2")
  add_dependencies(${name} openal_soft_1_24)
endfunction()
