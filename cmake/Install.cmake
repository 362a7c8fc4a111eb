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

# The man page names the installed documentation folder, which is known only when installing
# (a package installs into /usr, `cmake --install --prefix` elsewhere): it is filled in then.
# The copy filled in now is the one the tests check. Debian keeps man pages and change logs
# compressed.
set(STAMPRA_DOCDIR ${CMAKE_INSTALL_FULL_DOCDIR})
configure_file(doc/stampra.1 ${CMAKE_CURRENT_BINARY_DIR}/doc/stampra.1 @ONLY)
configure_file(doc/changelog.in ${CMAKE_CURRENT_BINARY_DIR}/doc/changelog @ONLY)
set(STAMPRA_STAGED ${CMAKE_CURRENT_BINARY_DIR}/doc/install)
find_program(STAMPRA_GZIP gzip REQUIRED)
install(CODE "
  set(STAMPRA_PACKAGE_VERSION \"${STAMPRA_PACKAGE_VERSION}\")
  set(STAMPRA_DOCDIR \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DOCDIR}\")
  configure_file(\"${CMAKE_CURRENT_SOURCE_DIR}/doc/stampra.1\" \"${STAMPRA_STAGED}/stampra.1\" @ONLY)
  file(COPY_FILE \"${CMAKE_CURRENT_BINARY_DIR}/doc/changelog\" \"${STAMPRA_STAGED}/changelog\")
  execute_process(COMMAND \"${STAMPRA_GZIP}\" -9nf \"${STAMPRA_STAGED}/stampra.1\" \"${STAMPRA_STAGED}/changelog\"
    COMMAND_ERROR_IS_FATAL ANY)
")
install(FILES ${STAMPRA_STAGED}/stampra.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${STAMPRA_STAGED}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
