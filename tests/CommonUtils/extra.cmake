# End-to-end checks of the built program's start-up logs (POSIX: they rely on its file modes
# and on symbolic links).
if(NOT WIN32)
  add_test(NAME CommonUtils_startup_e2e
           COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/CommonUtils/startup_e2e.sh $<TARGET_FILE:stampra>)
endif()
