# `cpack` in a build folder: a Debian package from the native build, a zip from the Windows one.
include(${CMAKE_CURRENT_LIST_DIR}/Version.cmake)

set(CPACK_PACKAGE_NAME stampra)
set(CPACK_PACKAGE_VENDOR Vantorelle)
set(CPACK_PACKAGE_VERSION ${STAMPRA_PACKAGE_VERSION})
set(CPACK_PACKAGE_CONTACT "Vantorelle <support@vantorelle.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "change the modified, creation and last access dates of files")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://www.vantorelle.com/stampra/")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
# Only the program: no debug sections in what users download.
set(CPACK_STRIP_FILES ON)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME stampra-${STAMPRA_PACKAGE_VERSION}-win64)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # The long description under the summary line; CPack indents each line.
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"Stampra sets any part of a date of files and folders (year, month, day,
hour, minute, second, millisecond), shifts it, or copies it from a
reference file, from another date of the same entry or from the EXIF date
of a photo. It can give folders the dates of their oldest or newest files,
repair files modified before they were created, and write a shell script
that restores the dates entries have now.")
endif()
include(CPack)

if(STAMPRA_TESTS)
  include(${CMAKE_SOURCE_DIR}/tests/package/extra.cmake)
endif()
