# Small functions shared by the folders' build files.

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
endif()

# Adds every folder below the current one that has a build file.
function(lanprobe_add_subfolders)
  file(GLOB_RECURSE build_files CONFIGURE_DEPENDS */CMakeLists.txt)
  list(REMOVE_ITEM build_files ${CMAKE_CURRENT_SOURCE_DIR}/CMakeLists.txt)
  foreach(build_file IN LISTS build_files)
    cmake_path(GET build_file PARENT_PATH folder)
    add_subdirectory(${folder})
  endforeach()
endfunction()

# Keeps a layer's symbols out of the host's sight, and lets the library be unloaded.
function(lanprobe_hide_symbols target)
  set_target_properties(${target} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-fno-gnu-unique>)
endfunction()

# lanprobe_component(name library...): a library that a host can load, made of the framework and of
# the libraries that define the component.
function(lanprobe_component name)
  set(exports ${PROJECT_SOURCE_DIR}/framework/exports.map)
  add_library(${name} SHARED)
  target_link_libraries(${name} PRIVATE lanprobe_framework ${ARGN})
  # -Bsymbolic: a host's own function called Initialize must not take the place of ours.
  target_link_options(${name} PRIVATE LINKER:--no-undefined,-Bsymbolic,--version-script=${exports})
  set_target_properties(${name} PROPERTIES LINK_DEPENDS ${exports})
endfunction()

# lanprobe_test(name library...): one GoogleTest program from the current folder's sources.
# Its name is the folder's path below tests/: intel_core_test for intel/core.
# CTest runs each of its tests in a process of its own.
function(lanprobe_test name)
  file(GLOB sources CONFIGURE_DEPENDS *.cpp)
  add_executable(${name} ${sources})
  target_compile_options(${name} PRIVATE -O0)
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gmock GTest::gtest_main)
  # GCC 12's sanitizers take a dynamic TLS block that lies 16 bytes past a page for one of glibc 2.19 and
  # read its bounds from the word before it, which in their own allocator's block is anything: the leak
  # check at exit then crashes, as the test programs' allocations happen to fall. Nothing that the tests
  # load keeps a pointer in dynamic TLS, so the leak check needs no such block.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
                       PROPERTIES ENVIRONMENT "ASAN_OPTIONS=intercept_tls_get_addr=0")
endfunction()

# lanprobe_benchmark(name library...): one Google Benchmark program from the current folder's
# sources, named likewise and run by the `bench` target.
function(lanprobe_benchmark name)
  file(GLOB sources CONFIGURE_DEPENDS *.cpp)
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARGN} benchmark::benchmark_main)
  add_custom_target(run_${name} COMMAND ${name} USES_TERMINAL)
  add_dependencies(bench run_${name})
endfunction()
