# Fails when a product library calls QSqlQuery::value(const QString&): a
# column read by name through Qt asks the driver for the whole record at
# every call (a round trip per value on Firebird). Product code reads by
# index or through db::sql::Statement::value / db::sql::Columns.
#
#   cmake -DNM=<nm> -DBIBLIOTECAS="<target>=<library>|..." -P SemLeituraPorNome.cmake
set(simbolo "_ZNK9QSqlQuery5valueERK7QString")
string(REPLACE "|" ";" bibliotecas "${BIBLIOTECAS}")
set(achados "")
foreach(par IN LISTS bibliotecas)
  string(FIND "${par}" "=" igual)
  string(SUBSTRING "${par}" 0 ${igual} alvo)
  math(EXPR inicio "${igual} + 1")
  string(SUBSTRING "${par}" ${inicio} -1 biblioteca)
  if(NOT EXISTS "${biblioteca}")
    message(FATAL_ERROR "Biblioteca não construída: ${biblioteca}")
  endif()
  execute_process(COMMAND "${NM}" -A --undefined-only "${biblioteca}"
                  OUTPUT_VARIABLE saida RESULT_VARIABLE rc ERROR_QUIET)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "nm falhou em ${biblioteca}")
  endif()
  string(REPLACE "\n" ";" linhas "${saida}")
  foreach(linha IN LISTS linhas)
    if(linha MATCHES "^[^:]*:([^:]+):.* U ${simbolo}$")
      set(objeto "${CMAKE_MATCH_1}")
      # A unity object names the sources it holds.
      get_filename_component(pasta "${biblioteca}" DIRECTORY)
      string(REGEX REPLACE "\\.o$" "" fonte "${objeto}")
      set(unidade "${pasta}/CMakeFiles/${alvo}.dir/Unity/${fonte}")
      set(fontes "${fonte}")
      if(EXISTS "${unidade}")
        file(STRINGS "${unidade}" incluidos REGEX "^#include")
        list(TRANSFORM incluidos REPLACE "^#include \"(.*)\"$" "\\1")
        list(JOIN incluidos ", " fontes)
      endif()
      string(APPEND achados "\n  ${alvo} (${objeto}): ${fontes}")
    endif()
  endforeach()
endforeach()
if(achados)
  message(FATAL_ERROR "Código do programa lê colunas pelo nome com QSqlQuery::value(QString); "
                      "use db::sql::Statement::value, db::sql::Columns ou o índice:${achados}")
endif()
