# What `cmake --install` puts where. POSIX: the program in bin/, the manuals, the man page and
# the bash completion where the system looks for them. Windows: one flat folder (the zip),
# with readme.txt next to stampra.exe, where -MANUAL finds it.
include(${CMAKE_CURRENT_LIST_DIR}/Version.cmake)

if(WIN32)
  install(TARGETS stampra RUNTIME DESTINATION .)
  install(FILES readme.txt NOTICE.txt DESTINATION .)
  return()
endif()

# GNUInstallDirs would name the folder after the project, "Stampra".
set(CMAKE_INSTALL_DOCDIR share/doc/stampra CACHE PATH "Documentation folder (share/doc/stampra)")
include(GNUInstallDirs)

install(TARGETS stampra RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES readme.txt README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES NOTICE.txt DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)
install(FILES completion/stampra.bash
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME stampra)
install(FILES completion/_stampra DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)

# The man page and the change log carry the version and the installed documentation folder;
# Debian keeps both compressed.
set(STAMPRA_DOCDIR ${CMAKE_INSTALL_FULL_DOCDIR})
configure_file(doc/stampra.1 ${CMAKE_CURRENT_BINARY_DIR}/doc/stampra.1 @ONLY)
configure_file(doc/changelog.in ${CMAKE_CURRENT_BINARY_DIR}/doc/changelog @ONLY)
find_program(STAMPRA_GZIP gzip)
if(STAMPRA_GZIP)
  foreach(doc stampra.1 changelog)
    add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/doc/${doc}.gz
      COMMAND ${STAMPRA_GZIP} -9nkf ${CMAKE_CURRENT_BINARY_DIR}/doc/${doc}
      DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/doc/${doc} VERBATIM)
  endforeach()
  add_custom_target(stampra_docs ALL DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/doc/stampra.1.gz
    ${CMAKE_CURRENT_BINARY_DIR}/doc/changelog.gz)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/doc/stampra.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/doc/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
else()
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/doc/stampra.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/doc/changelog DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()
