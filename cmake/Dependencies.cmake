# pradomeris_require(<found-variable> <debian-package>)
# A dependency that is missing stops the configure step with one line naming
# the Debian package to install (scripts/configure.sh shows only that line).
# Every package named here is installed by scripts/install-deps.sh.
function(pradomeris_require found package)
  if(NOT ${found})
    message(NOTICE "Falta o pacote Debian ${package}: instale com \"sudo apt-get install ${package}\" (ou scripts/install-deps.sh).")
    message(FATAL_ERROR "pacote ausente: ${package}")
  endif()
endfunction()

# pradomeris_require_qt_plugin(<folder/file> <debian-package>)
# A Qt plugin loaded at run time (a database driver) comes from its own
# package; Qt's CMake files do not find it.
function(pradomeris_require_qt_plugin file package)
  string(MAKE_C_IDENTIFIER "${file}" id)
  find_file(PRADOMERIS_PLUGIN_${id} ${file} PATHS "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_PLUGINS}" NO_DEFAULT_PATH)
  pradomeris_require(PRADOMERIS_PLUGIN_${id} ${package})
endfunction()

# pradomeris_require_program(<program> <debian-package>)
# Programs the tests run.
function(pradomeris_require_program program package)
  find_program(PRADOMERIS_PROGRAM_${program} ${program})
  pradomeris_require(PRADOMERIS_PROGRAM_${program} ${package})
endfunction()
