# pradomeris_suites_de_teste(<target>)
# CTest runs a test program one suite at a time: one entry per Google Test
# suite (a typed suite once per back-end), each a process that runs the
# suite's tests in turn. Starting a test program costs about a quarter of a
# processor second (the Qt libraries, the application object, the
# back-ends' test databases) and most tests cost less than that, so a
# process per test spent more on starting than on testing. Every test still
# gets its own database (a fresh SQLite file; on Firebird the program's
# database with every table dropped), and a failure names the test in the
# entry's output. The suites are listed just before the tests run (as
# gtest_discover_tests' PRE_TEST mode does), so a test added to a program
# needs no new configure.
#
# A suite whose tests were all skipped (a Firebird suite where no server is
# configured) ends with the code SKIP_RETURN_CODE names, and CTest reports
# it skipped; one that ran any test reports as its tests did.
set(PRADOMERIS_CODIGO_PULADOS 77)
set(_pradomeris_listar_suites ${CMAKE_CURRENT_LIST_DIR}/ListarSuites.cmake)

function(pradomeris_suites_de_teste target)
  set(base "${CMAKE_CURRENT_BINARY_DIR}/${target}")
  set(lista "${base}_suites.cmake")
  set(emulador "$<TARGET_PROPERTY:${target},CROSSCOMPILING_EMULATOR>")
  string(CONCAT conteudo
    "if(EXISTS \"$<TARGET_FILE:${target}>\")\n"
    "  if(NOT EXISTS \"${lista}\" OR\n"
    "     NOT \"${lista}\" IS_NEWER_THAN \"$<TARGET_FILE:${target}>\" OR\n"
    "     NOT \"${lista}\" IS_NEWER_THAN \"\${CMAKE_CURRENT_LIST_FILE}\" OR\n"
    "     NOT \"${lista}\" IS_NEWER_THAN \"${_pradomeris_listar_suites}\")\n"
    "    include(\"${_pradomeris_listar_suites}\")\n"
    "    pradomeris_listar_suites([==[$<TARGET_FILE:${target}>]==] [==[${emulador}]==]\n"
    "      [==[${CMAKE_CURRENT_BINARY_DIR}]==] [==[${lista}]==] ${PRADOMERIS_CODIGO_PULADOS})\n"
    "  endif()\n"
    "  include(\"${lista}\")\n"
    "else()\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
    "endif()\n")
  file(GENERATE OUTPUT "${base}_include.cmake" CONTENT "${conteudo}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${base}_include.cmake")
endfunction()
