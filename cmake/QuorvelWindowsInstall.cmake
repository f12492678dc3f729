# The Windows program's folder (cmake --install, the portable zip and the installer): quorvel.exe and
# quorvel.com (src/app), and beside them the Qt libraries and plug-ins they load and the MinGW-w64
# runtime libraries, which Qt's own libraries need too. Plain install rules: Qt finds its plug-ins in
# the program's folder (platforms\, styles\, tls\) without a qt.conf.
# Included by QuorvelInstall.cmake before CPack.

foreach(module Core Gui Widgets Network)
  install(FILES $<TARGET_FILE:Qt6::${module}> DESTINATION .)
endforeach()
# The window system, the native look, and TLS through Schannel (the certificate-only back-end is what
# Qt falls back on for certificate handling without a TLS library).
foreach(plugin platforms:QWindowsIntegrationPlugin styles:QWindowsVistaStylePlugin tls:QSchannelBackendPlugin
               tls:QTlsBackendCertOnlyPlugin)
  string(REPLACE ":" ";" parts ${plugin})
  list(GET parts 0 folder)
  list(GET parts 1 target)
  if(TARGET Qt6::${target})
    install(FILES $<TARGET_FILE:Qt6::${target}> DESTINATION ${folder})
  elseif(NOT target STREQUAL "QTlsBackendCertOnlyPlugin")
    message(FATAL_ERROR "The Qt for Windows lacks its plug-in ${target} (scripts/build-windows-qt.sh builds it)")
  endif()
endforeach()

foreach(runtime libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${runtime} OUTPUT_VARIABLE path
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
    message(FATAL_ERROR "The MinGW-w64 runtime library ${runtime} was not found (${CMAKE_CXX_COMPILER})")
  endif()
  install(FILES ${path} DESTINATION .)
endforeach()

# install(FILES) copies libraries as they are; --strip (and CPack, CPACK_STRIP_FILES) strips only
# targets. The unstripped libstdc++-6.dll alone is 24 MB.
string(CONFIGURE [=[
  if(CMAKE_INSTALL_DO_STRIP)
    file(GLOB_RECURSE quorvel_libraries "${CMAKE_INSTALL_PREFIX}/*.dll")
    foreach(library IN LISTS quorvel_libraries)
      execute_process(COMMAND "@CMAKE_STRIP@" --strip-unneeded "${library}" COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
  endif()
]=] quorvel_strip_libraries @ONLY)
install(CODE "${quorvel_strip_libraries}")

install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION . RENAME README.txt)
# The notice of what the folder holds, and Qt's licence texts, which scripts/build-windows-qt.sh keeps
# beside the Qt it built.
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows-notice.txt ${PROJECT_BINARY_DIR}/packaging/LICENSE.txt @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/packaging/LICENSE.txt DESTINATION .)
cmake_path(SET quorvel_qt_prefix NORMALIZE "${Qt6_DIR}/../../..")
if(EXISTS "${quorvel_qt_prefix}/licenses")
  install(DIRECTORY "${quorvel_qt_prefix}/licenses/" DESTINATION licenses/Qt)
endif()

# The installer: 64-bit (the default 32-bit NSIS stub installs nothing under a 64-bit-only Windows
# and still ends with 0), into Program Files, with a Start-menu entry, an uninstaller, and the
# project files' type.
set(CPACK_PACKAGE_INSTALL_DIRECTORY Quorvel)
set(CPACK_NSIS_DEFINES "Target amd64-unicode")
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_DISPLAY_NAME Quorvel)
set(CPACK_NSIS_PACKAGE_NAME Quorvel)
set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)
set(CPACK_PACKAGE_EXECUTABLES quorvel Quorvel)
set(CPACK_NSIS_INSTALLED_ICON_NAME quorvel.exe)
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_BINARY_DIR}/packaging/LICENSE.txt)
if(EXISTS "${QUORVEL_PICTURE_PNG_DIR}/quorvel.ico")
  set(CPACK_NSIS_MUI_ICON "${QUORVEL_PICTURE_PNG_DIR}/quorvel.ico")
  set(CPACK_NSIS_MUI_UNIICON "${QUORVEL_PICTURE_PNG_DIR}/quorvel.ico")
endif()
# ".prj" is a common extension: the program registers its own type (Quorvel.Project) and offers it in
# "Open with"; it becomes the extension's default only where no other program has claimed it, and the
# uninstaller takes back only what is its own.
# NSIS strings in single quotes, $\" for a double quote: CPack passes these texts on through a CMake
# file of its own, which does not keep double quotes.
set(CPACK_NSIS_EXTRA_INSTALL_COMMANDS [=[
  WriteRegStr HKCR 'Quorvel.Project' '' 'Quorvel project'
  WriteRegStr HKCR 'Quorvel.Project\DefaultIcon' '' '$INSTDIR\quorvel.exe,0'
  WriteRegStr HKCR 'Quorvel.Project\shell\open\command' '' '$\"$INSTDIR\quorvel.exe$\" $\"%1$\"'
  WriteRegStr HKCR '.prj\OpenWithProgids' 'Quorvel.Project' ''
  ReadRegStr $0 HKCR '.prj' ''
  StrCmp $0 '' 0 +2
    WriteRegStr HKCR '.prj' '' 'Quorvel.Project'
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
]=])
set(CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS [=[
  ReadRegStr $0 HKCR '.prj' ''
  StrCmp $0 'Quorvel.Project' 0 +2
    DeleteRegValue HKCR '.prj' ''
  DeleteRegValue HKCR '.prj\OpenWithProgids' 'Quorvel.Project'
  DeleteRegKey HKCR 'Quorvel.Project'
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
]=])
# Quorvel-VERSION-win64-setup.exe and Quorvel-VERSION-win64.zip (cmake/QuorvelWindowsPackageNames.cmake
# picks the name per generator).
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/QuorvelWindowsPackageNames.cmake)
set(CPACK_QUORVEL_VERSION ${PROJECT_VERSION})
