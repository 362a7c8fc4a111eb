# End-to-end checks of the built program's logs (POSIX: they rely on its file modes, on
# symbolic links, owners and a small tmpfs).
if(NOT WIN32)
  add_test(NAME CommonUtils_startup_e2e
           COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/CommonUtils/startup_e2e.sh $<TARGET_FILE:stampra>)
  add_test(NAME CommonUtils_logfolders_e2e
           COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/CommonUtils/logfolders_e2e.sh $<TARGET_FILE:stampra>)
  add_test(NAME CommonUtils_tornlines_e2e
           COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/CommonUtils/tornlines_e2e.sh $<TARGET_FILE:stampra>)
endif()
