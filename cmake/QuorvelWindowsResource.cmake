# The Windows resource of quorvel.exe and quorvel.com: the program's icon (which Explorer, the Start
# menu and the project files' type show) and the version Explorer shows in a file's properties.
string(REPLACE "." "," quorvel_version_commas "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0")
set(QUORVEL_WINDOWS_RESOURCE_FILE ${PROJECT_BINARY_DIR}/quorvel.rc)
if(EXISTS "${QUORVEL_PICTURE_PNG_DIR}/quorvel.ico")
  set(quorvel_icon_line "1 ICON \"${QUORVEL_PICTURE_PNG_DIR}/quorvel.ico\"")
else()
  set(quorvel_icon_line "")
endif()
file(CONFIGURE OUTPUT ${QUORVEL_WINDOWS_RESOURCE_FILE} @ONLY CONTENT [=[
#include <winver.h>
@quorvel_icon_line@
VS_VERSION_INFO VERSIONINFO
FILEVERSION @quorvel_version_commas@
PRODUCTVERSION @quorvel_version_commas@
FILEOS VOS_NT_WINDOWS32
FILETYPE VFT_APP
BEGIN
  BLOCK "StringFileInfo"
  BEGIN
    BLOCK "040904b0"
    BEGIN
      VALUE "CompanyName", "Quorvel developers"
      VALUE "FileDescription", "Quorvel: publish a collection of articles as a static web site"
      VALUE "FileVersion", "@PROJECT_VERSION@"
      VALUE "ProductName", "Quorvel"
      VALUE "ProductVersion", "@PROJECT_VERSION@"
    END
  END
  BLOCK "VarFileInfo"
  BEGIN
    VALUE "Translation", 0x409, 1200
  END
END
]=])
