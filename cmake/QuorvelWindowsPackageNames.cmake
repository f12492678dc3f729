# Read by CPack once per generator (CPACK_PROJECT_CONFIG_FILE): the installer and the portable zip.
if(CPACK_GENERATOR STREQUAL "NSIS")
  set(CPACK_PACKAGE_FILE_NAME "Quorvel-${CPACK_QUORVEL_VERSION}-win64-setup")
elseif(CPACK_GENERATOR STREQUAL "ZIP")
  set(CPACK_PACKAGE_FILE_NAME "Quorvel-${CPACK_QUORVEL_VERSION}-win64")
endif()
