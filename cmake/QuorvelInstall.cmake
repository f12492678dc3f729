# What `cmake --install` puts where, and the Debian package made from it (`cpack -G DEB`, run by
# scripts/package.sh). The program goes to bin/ (src/app/CMakeLists.txt); on Linux the desktop
# integration goes to share/: menu entry, project-file type, icons, AppStream metadata, manual page.
# The top-level CMakeLists.txt includes GNUInstallDirs before the targets.

set(QUORVEL_RELEASE_DATE "2026-12-16" CACHE STRING "Date of this version (YYYY-MM-DD), for the metadata")
set(QUORVEL_PACKAGE_MAINTAINER "Quorvel developers <quorvel@example.org>"
    CACHE STRING "Maintainer named in the Debian package")

if(UNIX AND NOT APPLE)
  set(packaging ${PROJECT_SOURCE_DIR}/packaging)
  set(generated ${PROJECT_BINARY_DIR}/packaging)
  set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/quorvel)

  install(FILES ${packaging}/org.quorvel.Quorvel.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${packaging}/quorvel-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
          RENAME quorvel.xml)
  foreach(size 16 22 24 32 48 64 128 256)
    install(FILES ${packaging}/icons/${size}x${size}/quorvel.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
  install(FILES ${PROJECT_SOURCE_DIR}/src/ui/resources/logo.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME quorvel.svg)

  configure_file(${packaging}/org.quorvel.Quorvel.metainfo.xml ${generated}/org.quorvel.Quorvel.metainfo.xml @ONLY)
  install(FILES ${generated}/org.quorvel.Quorvel.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

  # The manual page and the changelog are installed compressed, as Debian wants them (gzip -9n: no
  # name or time stamp inside, so the package is the same from build to build).
  execute_process(COMMAND env LC_ALL=C date -u -d ${QUORVEL_RELEASE_DATE} "+%a, %d %b %Y 00:00:00 +0000"
                  OUTPUT_VARIABLE QUORVEL_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  # The manual page is made by the program from its command table, as its --help is.
  add_custom_command(
    OUTPUT ${generated}/quorvel.1
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen $<TARGET_FILE:quorvel> __manual-page
            ${PROJECT_VERSION} > ${generated}/quorvel.1
    DEPENDS quorvel
    COMMENT "Making the manual page from the command table")
  configure_file(${packaging}/changelog.in ${generated}/changelog @ONLY)
  configure_file(${packaging}/copyright ${generated}/copyright @ONLY)
  find_program(QUORVEL_GZIP gzip REQUIRED)
  add_custom_command(
    OUTPUT ${generated}/quorvel.1.gz ${generated}/changelog.gz
    COMMAND ${QUORVEL_GZIP} -9nkf ${generated}/quorvel.1 ${generated}/changelog
    DEPENDS ${generated}/quorvel.1 ${generated}/changelog
    COMMENT "Compressing the manual page and the changelog")
  add_custom_target(quorvel_compressed_docs ALL DEPENDS ${generated}/quorvel.1.gz ${generated}/changelog.gz)
  install(FILES ${generated}/quorvel.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${generated}/changelog.gz ${generated}/copyright DESTINATION ${doc_dir})
  # The guide for site owners, which --help and the manual page point to.
  install(FILES ${PROJECT_SOURCE_DIR}/docs/guide.md DESTINATION ${doc_dir})
  # Shell completion, where bash-completion and Debian's zsh look for it.
  install(FILES ${packaging}/completion/quorvel.bash DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
          RENAME quorvel)
  install(FILES ${packaging}/completion/_quorvel DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
endif()

if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/QuorvelWindowsInstall.cmake)
endif()

set(CPACK_PACKAGE_NAME quorvel)
set(CPACK_PACKAGE_VENDOR "Quorvel developers")
set(CPACK_PACKAGE_CONTACT "${QUORVEL_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "publish a collection of articles as a static web site")
# Lines of at most 80 characters, as Debian's package tools show them.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "Quorvel turns a collection of articles (text, HTML or Word documents) into\n"
       "a static web site: one page per article from an article template, and\n"
       "numbered directory pages that list the articles and link to one another.\n"
       "It uploads the site by FTP, directly or through an FTP proxy, and can\n"
       "publish a few articles at a time from a scheduled run. Every command also\n"
       "works from the command line without a display.")
if(NOT WIN32)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
endif()
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Only Word documents need LibreOffice.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libreoffice-writer-nogui | libreoffice-writer")
# dpkg's own file triggers refresh the menu, the mime database and the icon cache.
include(CPack)
