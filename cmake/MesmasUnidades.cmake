# Fails when a build type the project is built in would compile other
# translation units than the test build does, so that a target could compile
# in the test build (and pass CI) and fail in the program's own build. Each
# build type named is configured afresh (no compile) and every compile of its
# compile_commands.json is set beside the test build's:
#   - the same objects, each from the same files: a unity batch holds the
#     same sources in the same order (what one file sees of the files before
#     it, its file-local names and its templates' instantiations depend on it);
#   - the same definitions, include folders and flags, except the ones that
#     only change the code generated (-O levels, -g, -Werror, GCC's memory
#     parameters);
#   - optimised in both or in neither: GCC instantiates templates and folds
#     constant calls earlier when it optimises, at any level, and a
#     specialisation declared after such a use is an error there only.
#
#   cmake -DFONTE=<source folder> -DPASTA=<work folder> -DGERADOR=<generator>
#         -DCOMPILADOR=<C++ compiler> -DREFERENCIA=CI -DOUTRAS=RelWithDebInfo,Release
#         [-DOPCOES=-DPRADOMERIS_PCH=ON,...] -P MesmasUnidades.cmake
# (lists separated by commas: a semicolon does not survive CTest's command)
cmake_minimum_required(VERSION 3.25)

# Reads the compiles of the build folder `pasta` into variables prefixed
# `prefixo`: <prefixo>objetos (the objects, by their path in the build
# folder), and for each object <prefixo>cmd__<obj> (normalised command),
# <prefixo>otim__<obj> (ON: optimised) and <prefixo>unid__<obj> (the files a
# unity batch includes, in order).
function(ler_compilacoes pasta prefixo)
  file(STRINGS "${pasta}/compile_commands.json" linhas REGEX "^  \"command\": ")
  set(objetos "")
  foreach(linha IN LISTS linhas)
    string(REGEX REPLACE "^  \"command\": \"(.*)\",?$" "\\1" cmd "${linha}")
    string(REPLACE "${pasta}" "<build>" cmd "${cmd}")
    string(REPLACE "${FONTE}" "<src>" cmd "${cmd}")
    string(REPLACE " " ";" partes "${cmd}")
    set(resto "")
    set(otimizado OFF)
    set(objeto "")
    set(arquivo "")
    set(proximo "")
    foreach(p IN LISTS partes)
      if(proximo STREQUAL "o")
        set(objeto "${p}")
        set(proximo "")
        continue()
      elseif(proximo STREQUAL "c")
        set(arquivo "${p}")
        set(proximo "")
        continue()
      endif()
      if(p STREQUAL "-o")
        set(proximo "o")
      elseif(p STREQUAL "-c")
        set(proximo "c")
      elseif(p MATCHES "^-O(.*)$")
        if(CMAKE_MATCH_1 STREQUAL "0")
          set(otimizado OFF)
        else()
          set(otimizado ON)
        endif()
      elseif(p MATCHES "^-g[0-9]*$" OR p STREQUAL "-Werror" OR p MATCHES "^--param=ggc-")
      elseif(NOT p STREQUAL "")
        list(APPEND resto "${p}")
      endif()
    endforeach()
    if(objeto STREQUAL "")
      continue()
    endif()
    # A file compiled into two targets has an object in each.
    set(chave "${objeto}")
    list(APPEND objetos "${chave}")
    list(JOIN resto " " resto)
    set(${prefixo}cmd__${chave} "${resto}" PARENT_SCOPE)
    set(${prefixo}otim__${chave} ${otimizado} PARENT_SCOPE)
    set(unidade "")
    string(REPLACE "<build>" "${pasta}" real "${arquivo}")
    if(real MATCHES "/Unity/unity_[^/]*\\.cxx$" AND EXISTS "${real}")
      file(STRINGS "${real}" incluidos REGEX "^#include")
      list(TRANSFORM incluidos REPLACE "^#include \"(.*)\"$" "\\1")
      list(TRANSFORM incluidos REPLACE "^${FONTE}/" "" OUTPUT_VARIABLE unidade)
    endif()
    set(${prefixo}unid__${chave} "${unidade}" PARENT_SCOPE)
  endforeach()
  set(${prefixo}objetos "${objetos}" PARENT_SCOPE)
endfunction()

# Where two unity batches part: their sizes and the first file that differs.
function(onde_diferem a b saida)
  list(LENGTH a na)
  list(LENGTH b nb)
  set(i 0)
  while(i LESS na AND i LESS nb)
    list(GET a ${i} x)
    list(GET b ${i} y)
    if(NOT x STREQUAL y)
      break()
    endif()
    math(EXPR i "${i} + 1")
  endwhile()
  set(x "(nenhum)")
  set(y "(nenhum)")
  if(i LESS na)
    list(GET a ${i} x)
  endif()
  if(i LESS nb)
    list(GET b ${i} y)
  endif()
  math(EXPR n "${i} + 1")
  set(${saida} "${na} arquivos contra ${nb}; o ${n}º: ${x} contra ${y}" PARENT_SCOPE)
endfunction()

function(configurar tipo pasta)
  file(REMOVE_RECURSE "${pasta}")
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -S "${FONTE}" -B "${pasta}" -G "${GERADOR}" "-DCMAKE_CXX_COMPILER=${COMPILADOR}"
            "-DCMAKE_BUILD_TYPE=${tipo}" -DPRADOMERIS_CCACHE=OFF ${OPCOES}
    OUTPUT_VARIABLE saida ERROR_VARIABLE saida RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "A configuração ${tipo} falhou:\n${saida}")
  endif()
endfunction()

foreach(v FONTE PASTA GERADOR COMPILADOR REFERENCIA OUTRAS)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "Falta -D${v}")
  endif()
endforeach()
string(REPLACE "," ";" OUTRAS "${OUTRAS}")
string(REPLACE "," ";" OPCOES "${OPCOES}")

configurar("${REFERENCIA}" "${PASTA}/${REFERENCIA}")
ler_compilacoes("${PASTA}/${REFERENCIA}" "ref_")
set(diferencas "")
set(contadas 0)
macro(diferenca texto)
  math(EXPR contadas "${contadas} + 1")
  if(contadas LESS_EQUAL 20)
    string(APPEND diferencas "\n  ${texto}")
  endif()
endmacro()
foreach(tipo IN LISTS OUTRAS)
  configurar("${tipo}" "${PASTA}/${tipo}")
  ler_compilacoes("${PASTA}/${tipo}" "out_")
  foreach(o IN LISTS ref_objetos)
    if(NOT o IN_LIST out_objetos)
      diferenca("${tipo}: não compila ${o}, que ${REFERENCIA} compila")
    elseif(NOT "${ref_unid__${o}}" STREQUAL "${out_unid__${o}}")
      onde_diferem("${ref_unid__${o}}" "${out_unid__${o}}" onde)
      diferenca("${tipo}: ${o} junta outros arquivos (${REFERENCIA} contra ${tipo}: ${onde})")
    elseif(NOT "${ref_otim__${o}}" STREQUAL "${out_otim__${o}}")
      diferenca("${tipo}: ${o} é otimizado em uma e não na outra (${REFERENCIA}: ${ref_otim__${o}}, ${tipo}: ${out_otim__${o}})")
    elseif(NOT "${ref_cmd__${o}}" STREQUAL "${out_cmd__${o}}")
      diferenca("${tipo}: ${o} compila com outras opções:\n    ${REFERENCIA}: ${ref_cmd__${o}}\n    ${tipo}: ${out_cmd__${o}}")
    endif()
  endforeach()
  foreach(o IN LISTS out_objetos)
    if(NOT o IN_LIST ref_objetos)
      diferenca("${tipo}: compila ${o}, que ${REFERENCIA} não compila")
    endif()
  endforeach()
  file(REMOVE_RECURSE "${PASTA}/${tipo}")
endforeach()
file(REMOVE_RECURSE "${PASTA}/${REFERENCIA}")
if(contadas GREATER 0)
  message(FATAL_ERROR "${contadas} compilações diferem da configuração ${REFERENCIA}: um alvo que compila nos "
                      "testes pode não compilar na outra (primeiras 20):${diferencas}")
endif()
message(STATUS "${REFERENCIA} e ${OUTRAS}: as mesmas unidades de compilação")
