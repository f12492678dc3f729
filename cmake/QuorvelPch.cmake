# Precompiled Qt headers: the Qt headers every file includes are parsed once per build instead of once
# per source file. Two header sets, each compiled once and reused by every target: Qt Core for the
# libraries, the program and their tests, and Qt Core with Qt Widgets for the window and its tests.
option(QUORVEL_PCH "Precompile the Qt headers (faster builds)" ON)

set(QUORVEL_PCH_CORE <QByteArray> <QByteArrayList> <QByteArrayView> <QDateTime> <QDir> <QFile> <QFileInfo> <QList>
    <QLocale> <QProcess> <QString> <QStringList> <QTemporaryDir> <functional> <memory> <optional> <vector>)
set(QUORVEL_PCH_WIDGETS <QCheckBox> <QComboBox> <QDialog> <QGroupBox> <QHBoxLayout> <QLabel> <QLineEdit>
    <QListWidget> <QPainter> <QProgressBar> <QPushButton> <QSpinBox> <QStackedWidget> <QTreeView> <QVBoxLayout>
    <QWidget>)

# quorvel_pch_set(NAME LIBRARIES... HEADERS...): a target that compiles one header set.
function(quorvel_pch_set name)
  cmake_parse_arguments(P "" "" "LIBRARIES;HEADERS" ${ARGN})
  set(source ${CMAKE_BINARY_DIR}/pch/${name}.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "// Compiles the precompiled header set ${name}.\n")
  add_library(${name} STATIC ${source})
  set_target_properties(${name} PROPERTIES AUTOMOC OFF)
  target_link_libraries(${name} PRIVATE ${P_LIBRARIES})
  target_precompile_headers(${name} PRIVATE ${P_HEADERS})
endfunction()

# Every target defined in a folder and the folders below it.
function(quorvel_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    quorvel_targets_below(${sub} below)
    list(APPEND targets ${below})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Gives every C++ target under src/ and tests/ the header set that fits it. GCC takes a precompiled
# header only when the Qt module macros it was made with (QT_CORE_LIB, QT_WIDGETS_LIB ...) are defined
# the same way where it is used; a module the user links on top (Network, Test) does no harm, so each
# set is made with the fewest modules its users have in common.
function(quorvel_use_precompiled_headers)
  if(NOT QUORVEL_PCH)
    return()
  endif()
  quorvel_pch_set(quorvel_pch_core LIBRARIES Qt6::Core HEADERS ${QUORVEL_PCH_CORE})
  quorvel_pch_set(quorvel_pch_widgets LIBRARIES Qt6::Widgets HEADERS ${QUORVEL_PCH_CORE} ${QUORVEL_PCH_WIDGETS})
  quorvel_targets_below(${PROJECT_SOURCE_DIR}/src targets)
  if(BUILD_TESTING)
    quorvel_targets_below(${PROJECT_SOURCE_DIR}/tests test_targets)
    list(APPEND targets ${test_targets})
  endif()
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(without_qt ${target} QUORVEL_WITHOUT_QT)
    if(NOT type MATCHES "STATIC_LIBRARY|EXECUTABLE" OR without_qt)
      continue()
    endif()
    get_target_property(dir ${target} SOURCE_DIR)
    if(dir MATCHES "/(src|tests)/ui$")
      target_precompile_headers(${target} REUSE_FROM quorvel_pch_widgets)
    else()
      target_precompile_headers(${target} REUSE_FROM quorvel_pch_core)
    endif()
    # Where no header declares a Q_OBJECT class (the tests include their own moc output), AUTOMOC's
    # collection file is empty: loading the large precompiled header for it would cost more than
    # the file itself.
    if(NOT dir MATCHES "/src/ui$")
      get_target_property(bin ${target} BINARY_DIR)
      set_source_files_properties(${bin}/${target}_autogen/mocs_compilation.cpp TARGET_DIRECTORY ${target}
                                  PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
  endforeach()
endfunction()
