# The man page, the completion and the packages, checked from outside as a user meets them.
if(CMAKE_CROSSCOMPILING)
  add_test(NAME package_windows_zip
    COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/zip_check.sh ${CMAKE_BINARY_DIR} ${CMAKE_CPACK_COMMAND}
      ${CMAKE_OBJDUMP} ${CMAKE_CROSSCOMPILING_EMULATOR})
else()
  add_test(NAME package_man_page COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/man_check.sh ${CMAKE_BINARY_DIR}/doc/stampra.1)
  add_test(NAME package_bash_completion
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/completion_check.sh ${CMAKE_SOURCE_DIR}/completion/stampra.bash)
  # The package is made from the release build only: a sanitizer build is no program to ship.
  if(CMAKE_BUILD_TYPE STREQUAL "Release")
    add_test(NAME package_deb
      COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/deb_check.sh ${CMAKE_BINARY_DIR} ${CMAKE_CPACK_COMMAND})
  endif()
endif()
find_program(STAMPRA_ZSH zsh)
if(STAMPRA_ZSH AND NOT CMAKE_CROSSCOMPILING)
  add_test(NAME package_zsh_completion COMMAND ${STAMPRA_ZSH} -n ${CMAKE_SOURCE_DIR}/completion/_stampra)
endif()
