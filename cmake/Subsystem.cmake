# pradomeris_library(<target> [DEPS <targets...>] [TEST_DEPS <targets...>]
#                    [NO_UNITY <files...>])
# One library per folder: every .cpp of the folder (tests/ excluded) goes in,
# so adding a unit needs no edit here. A tests/ folder becomes <target>_tests,
# run by CTest one suite at a time with the offscreen Qt platform. A test reads its data files
# from its own tests/data folder through TEST_DATA_DIR: nothing outside the
# repository.
function(pradomeris_library target)
  cmake_parse_arguments(ARG "" "" "DEPS;TEST_DEPS;NO_UNITY" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${target} STATIC ${srcs})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  pradomeris_use_pch(${target})
  set_target_properties(${target} PROPERTIES UNITY_BUILD ${PRADOMERIS_UNITY})
  foreach(f ${ARG_NO_UNITY})
    set_source_files_properties(${f} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/tests)
    file(GLOB tsrcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.h)
    if(tsrcs)
      add_executable(${target}_tests ${tsrcs})
      target_link_libraries(${target}_tests PRIVATE ${target} ${ARG_TEST_DEPS} testsupport GTest::gtest GTest::gmock)
      # Above the platform, each test finds the core's registrations as
      # they were before it (core/testsupport/RegistrosPorTeste.cpp).
      if(NOT target MATCHES "^platform_")
        target_link_libraries(${target}_tests PRIVATE core_testsupport)
      endif()
      pradomeris_use_pch(${target}_tests TESTS)
      set_target_properties(${target}_tests PROPERTIES UNITY_BUILD ${PRADOMERIS_UNITY}
        UNITY_BUILD_BATCH_SIZE ${PRADOMERIS_UNITY_BATCH_TESTS})
      # TEST_DATA_DIR is a definition, not a header given with -include: the
      # precompiled header must come first in the file, and CMake places the
      # target's own -include before it, which turns it off.
      target_compile_definitions(${target}_tests PRIVATE "TEST_DATA_DIR=\"${CMAKE_CURRENT_SOURCE_DIR}/tests/data\"")
      pradomeris_suites_de_teste(${target}_tests)
    endif()
  endif()
endfunction()

# pradomeris_leitor_xls(<target>)
# A test or fuzz program that reads .xls workbooks: the helper that reads
# them is built first, and its path in the build folder is
# CAMINHO_LEITOR_XLS (a definition, as TEST_DATA_DIR), for the
# program to set office::LeitorXls().
function(pradomeris_leitor_xls target)
  add_dependencies(${target} pradomeris-lerxls)
  target_compile_definitions(${target} PRIVATE "CAMINHO_LEITOR_XLS=\"${PROJECT_BINARY_DIR}/app/pradomeris-lerxls\"")
endfunction()
