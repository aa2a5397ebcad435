# Build speed: compiler cache, unity builds, a faster linker; precompiled
# headers as an option.

# Compiler cache, used when ccache is installed (PRADOMERIS_CCACHE=OFF turns
# it off). The cache stays in ccache's own folder outside the clone, so fresh
# clones on the same machine reuse it: paths are hashed relative to the
# source folder and the build folder is left out of the hash, and the
# sloppiness lets ccache cache the precompiled headers and their users.
# No depend mode: the unity sources CMake writes name their files by absolute
# path, so a clone in another folder only hits through the preprocessed text.
option(PRADOMERIS_CCACHE "Compile through ccache when it is installed" ON)
find_program(CCACHE_PROGRAM ccache)
if(PRADOMERIS_CCACHE AND CCACHE_PROGRAM)
  get_filename_component(_launcher "${CMAKE_CXX_COMPILER_LAUNCHER}" NAME)
  if(NOT CMAKE_CXX_COMPILER_LAUNCHER OR _launcher STREQUAL "ccache")
    set(CMAKE_CXX_COMPILER_LAUNCHER
      ${CMAKE_COMMAND} -E env
      CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}
      CCACHE_NOHASHDIR=1
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      ${CCACHE_PROGRAM})
  endif()
endif()

# Unity builds: each library compiles its files in batches, so
# the Qt headers are parsed, and the Qt templates the files share are
# compiled, once per batch instead of once per file (about half of each
# file's compile time). On two cores this halves a cold build. A file whose
# file-local names clash with a neighbour's is listed in its folder's
# NO_UNITY and compiled alone.
# A test program compiles all its files as one batch (0: no limit): at -O0
# most of a test batch's time is code for the templates and inline functions
# it uses (gtest's assertions, Qt's containers), emitted again by every batch
# that uses them, so one batch per program instead of three or four takes
# about a third less processor time.
# A library is one batch too (0: no limit), in every build type: at -Og a
# batch's time is mostly the Qt templates and headers its files share, so
# the stock library's 48 files take 52 processor seconds as one batch
# against 82 as three (at -O2 with debug information, 85 against 99, with
# about 2 GB of memory for that largest batch). Two cores stay busy with
# the other libraries and the test programs.
# Every build type compiles the same batches: what a file sees of the files
# before it in its batch (declarations, file-local names, templates already
# instantiated) differs with the batch, so a batching of its own let the
# program's build fail on code the test build had compiled. The test
# MesmasUnidades (cmake/MesmasUnidades.cmake) fails when a build type would
# compile other units than the test build.
option(PRADOMERIS_UNITY "Compile each target's files in batches" ON)
# Not a setting of the cache, so a build folder configured when the
# program's build had batches of its own gets the same batches too.
set(CMAKE_UNITY_BUILD_BATCH_SIZE 0)
set(PRADOMERIS_UNITY_BATCH_TESTS 0 CACHE STRING "Files per unity batch of a test program (0: all)")

# Precompiled headers: the Qt and standard headers most files include,
# compiled once for all the libraries and once (with gtest) for all the test
# programs; every target reuses one of the two. Listed by name, not through a
# header of ours, so the generated files hold no absolute path and a clone in
# another folder hits the compiler cache.
# Parsing these headers costs each unity batch several processor seconds;
# loading the precompiled one (about 200 MB with GCC 12) costs about one.
# GCC uses it only when it is the first thing the file includes: a target's
# own -include ahead of it turns it off (silently), so the test programs get
# their data folder as a definition.
option(PRADOMERIS_PCH "Use precompiled headers" ON)
set(PRADOMERIS_PCH_HEADERS
  <algorithm> <functional> <map> <memory> <optional> <vector>
  <QString> <QStringList> <QList> <QHash> <QVariant> <QDate> <QDateTime>
  <QFile> <QDir> <QSqlQuery> <QSqlError>
  <QApplication> <QWidget> <QDialog> <QLabel> <QLineEdit> <QPushButton> <QToolButton>
  <QComboBox> <QTableView> <QVBoxLayout> <QHBoxLayout> <QKeyEvent>
  <cmath> <cstdio> <QByteArray> <QSet> <QLocale> <QRegularExpression> <QFileInfo> <QProcess>
  <QTimer> <QElapsedTimer> <QPointer> <QCoreApplication> <QSqlRecord> <QAction> <QMenu>
  <QDateEdit> <QCheckBox> <QRadioButton> <QGroupBox> <QFormLayout> <QGridLayout> <QHeaderView>
  <QAbstractItemView> <QMdiArea> <QMdiSubWindow> <QCloseEvent>)

# pradomeris_test_code(<target>)
# The test programs' own code is compiled without optimisation, in every
# build type: it is a third of the test build's compile time at -O1 and runs
# in moments; the libraries it tests keep the build's own level. Alike in
# every build type, since GCC instantiates templates and folds constant
# calls earlier when it optimises: a test program optimised in one build
# type only could fail to compile there alone. (Its precompiled header is
# built at the same level: GCC refuses one built at another.)
function(pradomeris_test_code target)
  target_compile_options(${target} PRIVATE -O0)
endfunction()

if(PRADOMERIS_PCH)
  add_library(pradomeris_pch OBJECT ${PROJECT_SOURCE_DIR}/cmake/pch.cpp)
  target_link_libraries(pradomeris_pch PRIVATE Qt6::Widgets Qt6::Sql Qt6::PrintSupport)
  target_precompile_headers(pradomeris_pch PRIVATE ${PRADOMERIS_PCH_HEADERS})

  add_library(pradomeris_pch_tests OBJECT ${PROJECT_SOURCE_DIR}/cmake/pch.cpp)
  pradomeris_test_code(pradomeris_pch_tests)
  target_link_libraries(pradomeris_pch_tests PRIVATE Qt6::Widgets Qt6::Sql Qt6::PrintSupport GTest::gtest GTest::gmock)
  target_precompile_headers(pradomeris_pch_tests PRIVATE ${PRADOMERIS_PCH_HEADERS}
    <QTemporaryDir> <gtest/gtest.h> <gmock/gmock.h>)
endif()

# pradomeris_use_pch(<target> [TESTS])
# GCC uses a precompiled header only where the macros its headers test are
# defined as when it was built: a target that links fewer Qt modules than the
# holder gets the holder's module macros too.
# With TESTS the target is test code (pradomeris_test_code) and shares the
# test programs' header.
function(pradomeris_use_pch target)
  if("TESTS" IN_LIST ARGN)
    pradomeris_test_code(${target})
  endif()
  if(PRADOMERIS_PCH)
    target_compile_definitions(${target} PRIVATE QT_CORE_LIB QT_GUI_LIB QT_WIDGETS_LIB QT_SQL_LIB QT_PRINTSUPPORT_LIB)
    if("TESTS" IN_LIST ARGN)
      target_precompile_headers(${target} REUSE_FROM pradomeris_pch_tests)
    else()
      target_precompile_headers(${target} REUSE_FROM pradomeris_pch)
    endif()
  endif()
endfunction()

# The LLVM linker links the test programs several times faster than the
# default one; used when installed.
find_program(LLD_PROGRAM ld.lld)
if(LLD_PROGRAM AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_link_options(-fuse-ld=lld)
endif()

# pradomeris_automoc_where_needed()
# Qt's meta-object compiler runs only for the targets that have a class for
# it (Q_OBJECT, Q_GADGET, Q_NAMESPACE): for every other one AUTOMOC would
# still scan each file and compile an empty mocs_compilation.cpp, which with
# the precompiled header costs about a second each, on some hundred targets.
# Called once at the end of the top folder, over every target built here.
function(pradomeris_automoc_where_needed)
  set(pastas ${PROJECT_SOURCE_DIR})
  while(pastas)
    list(POP_FRONT pastas pasta)
    get_property(sub DIRECTORY ${pasta} PROPERTY SUBDIRECTORIES)
    list(APPEND pastas ${sub})
    get_property(alvos DIRECTORY ${pasta} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(alvo ${alvos})
      get_target_property(tipo ${alvo} TYPE)
      if(tipo STREQUAL "INTERFACE_LIBRARY" OR tipo STREQUAL "UTILITY")
        continue()
      endif()
      get_target_property(automoc ${alvo} AUTOMOC)
      if(NOT automoc)
        continue()
      endif()
      get_target_property(fontes ${alvo} SOURCES)
      get_target_property(dir ${alvo} SOURCE_DIR)
      set(precisa OFF)
      foreach(f ${fontes})
        if(f MATCHES "^\\$<")
          continue()
        endif()
        cmake_path(ABSOLUTE_PATH f BASE_DIRECTORY ${dir})
        if(EXISTS ${f})
          file(STRINGS ${f} classes REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE" LIMIT_COUNT 1)
          if(classes)
            set(precisa ON)
            break()
          endif()
        endif()
      endforeach()
      if(NOT precisa)
        set_target_properties(${alvo} PROPERTIES AUTOMOC OFF)
      endif()
    endforeach()
  endwhile()
endfunction()
