# pradomeris_library(<target> [DEPS <targets...>])
# One library per folder: every .cpp of the folder (tests/ excluded) goes in,
# so adding a unit needs no edit here. A tests/ folder becomes <target>_tests,
# run by CTest with the offscreen Qt platform. A test reads its data files
# from its own tests/data folder through TEST_DATA_DIR: nothing outside the
# repository.
set(PRADOMERIS_TEST_SHARDS 4 CACHE STRING "CTest entries (gtest shards) per test program")

function(pradomeris_library target)
  cmake_parse_arguments(ARG "" "" "DEPS;TEST_DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${target} STATIC ${srcs})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  pradomeris_use_pch(${target})
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/tests)
    file(GLOB tsrcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.h)
    if(tsrcs)
      add_executable(${target}_tests ${tsrcs})
      target_link_libraries(${target}_tests PRIVATE ${target} ${ARG_TEST_DEPS} testsupport GTest::gtest GTest::gmock)
      pradomeris_use_pch(${target}_tests TESTS)
      target_compile_definitions(${target}_tests PRIVATE
        TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/data")
      # The program runs as a few shards, each one process that runs its
      # share of the tests: starting a process (and creating its Firebird
      # database) once per test would cost more than most tests.
      math(EXPR last "${PRADOMERIS_TEST_SHARDS} - 1")
      foreach(i RANGE ${last})
        add_test(NAME ${target}_tests/${i} COMMAND ${target}_tests)
        set_tests_properties(${target}_tests/${i} PROPERTIES ENVIRONMENT
          "QT_QPA_PLATFORM=offscreen;GTEST_TOTAL_SHARDS=${PRADOMERIS_TEST_SHARDS};GTEST_SHARD_INDEX=${i}")
      endforeach()
    endif()
  endif()
endfunction()
