# Run by CTest (see SuitesDeTeste.cmake): lists the suites of a test program
# and writes the CTest file with one entry per suite, named after the program
# and the suite (two programs may have a suite of the same name), and for a
# typed suite its type, e.g. "platform_db_tests:DbTest/1<dbtest::FirebirdKind>";
# its label is the program's name (ctest -L sales_tests).
function(pradomeris_listar_suites programa emulador pasta lista codigo_pulados)
  execute_process(
    COMMAND ${emulador} "${programa}" --gtest_list_tests
    WORKING_DIRECTORY "${pasta}"
    TIMEOUT 60
    OUTPUT_VARIABLE saida
    ERROR_VARIABLE erros
    RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${programa} --gtest_list_tests terminou com ${rc}:\n${saida}\n${erros}")
  endif()
  string(REPLACE ";" "\\;" saida "${saida}")
  string(REPLACE "\n" ";" linhas "${saida}")
  get_filename_component(rotulo "${programa}" NAME)
  set(texto "")
  foreach(linha IN LISTS linhas)
    # Suites start at the first column, their tests are indented.
    if(linha MATCHES "^([^ .#][^ .]*)\\.(  # TypeParam = (.*))?$")
      set(suite "${CMAKE_MATCH_1}")
      set(nome "${rotulo}:${suite}")
      if(CMAKE_MATCH_3)
        set(nome "${nome}<${CMAKE_MATCH_3}>")
      endif()
      if(suite MATCHES "^DISABLED_")
        continue()
      endif()
      # A suite on the server takes about nine times as long as one on
      # SQLite: CTest starts them first (until it has timed a run of its
      # own), so the last minutes of a run are not one long suite alone.
      set(custo 1)
      if(nome MATCHES "<.*Firebird.*>$")
        set(custo 9)
      endif()
      string(APPEND texto
        "add_test([==[${nome}]==] ${emulador} [==[${programa}]==] [==[--gtest_filter=${suite}.*]==])\n"
        "set_tests_properties([==[${nome}]==] PROPERTIES WORKING_DIRECTORY [==[${pasta}]==] COST ${custo}\n"
        "  SKIP_RETURN_CODE ${codigo_pulados} LABELS [==[${rotulo}]==]\n"
        "  ENVIRONMENT [==[QT_QPA_PLATFORM=offscreen;PRADOMERIS_CODIGO_PULADOS=${codigo_pulados}]==])\n")
    endif()
  endforeach()
  file(WRITE "${lista}" "${texto}")
endfunction()
