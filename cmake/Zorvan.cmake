# Shared build rules: every target gets the same warnings; one static library per source folder.

function(zorvan_settings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual -ffp-contract=off)
  if(ZORVAN_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  # Invariant checks (host/core/Assert.h): on in every build but a release one.
  target_compile_definitions(${target} PRIVATE $<$<NOT:$<CONFIG:Release,MinSizeRel>>:ZORVAN_ASSERTS>)
  if(ZORVAN_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-sanitize-recover=all
                                             -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()

# zorvan_library(NAME DIR <folder under src/> DEPS <targets...>)
# Sources are the folder's own *.cpp files (not its subfolders), so adding a file needs no edit here.
function(zorvan_library name)
  cmake_parse_arguments(ARG "" "DIR" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${ARG_DIR}/*.cpp)
  file(GLOB headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${ARG_DIR}/*.h)
  if(NOT sources)
    # Headers only (or not written yet): dependants still see the include path and the deps.
    add_library(${name} INTERFACE ${headers})
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${sources} ${headers})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  zorvan_settings(${name})
  if(ZORVAN_UNITY)
    # A .cpp compiled inside a unity file looks like a header to GCC, which then warns about its
    # own anonymous-namespace types in its own classes.
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON)
    target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# zorvan_tests(NAME DIR <folder under tests/> DEPS <targets...>)
# One executable per folder. A test suite's name picks its ctest label: "...Scene" -> scene,
# "...Render" -> render, "...Slow" -> slow, anything else -> unit.
function(zorvan_tests name)
  cmake_parse_arguments(ARG "" "DIR" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${ARG_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} zorvan_test_support GTest::gtest GTest::gmock
                                        GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  zorvan_settings(${name})
  # Test drivers need neither -O2 nor full debug info (the code under test keeps both, and line
  # tables still place a failure), and every test file parses gtest: a third off the cold build,
  # which is most of a CI run.
  target_compile_options(${name} PRIVATE $<$<CONFIG:RelWithDebInfo>:-O1> -g1)
  if(ZORVAN_SANITIZE)
    # Under the sanitizers the time goes in the libraries' code; the drivers compile a third faster
    # unoptimised.
    target_compile_options(${name} PRIVATE -O0)
  endif()
  target_precompile_headers(${name} PRIVATE <gtest/gtest.h> <string> <vector> <memory> <functional>)
  set(props ENVIRONMENT "ZORVAN_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  # Listing runs at ctest time; a loaded CI machine under the sanitizers needs more than 5 s.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       TEST_FILTER "-*Scene.*:*Render.*:*Slow.*" PROPERTIES LABELS unit ${props})
  foreach(label scene render slow)
    string(SUBSTRING ${label} 0 1 first)
    string(TOUPPER ${first} first)
    string(SUBSTRING ${label} 1 -1 rest)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                         TEST_FILTER "*${first}${rest}.*" PROPERTIES LABELS ${label} ${props})
  endforeach()
endfunction()
