# The date report's round trip through the built program and the platform's shell (sh, or cmd
# under Wine).
if(NOT WIN32)
  add_test(NAME files_report_roundtrip
    COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/files/report_roundtrip.sh $<TARGET_FILE:stampra>)
elseif(CMAKE_CROSSCOMPILING_EMULATOR)
  add_test(NAME files_report_roundtrip
    COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/files/report_roundtrip_wine.sh ${CMAKE_CROSSCOMPILING_EMULATOR}
            $<TARGET_FILE:stampra>)
endif()
if(WIN32 AND CMAKE_CROSSCOMPILING_EMULATOR)
  add_test(NAME files_wine_ordinary_user
    COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/files/wine_as_user.sh $<TARGET_FILE:files_tests> ${CMAKE_CROSSCOMPILING_EMULATOR})
endif()

# The walk on real files: entries reached twice, links, the swap race and dates out of range.
if(NOT WIN32)
  add_test(NAME files_run_faults_ordinary_user
    COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/support/as_user.sh $<TARGET_FILE:files_tests> "RunFaults.*")
  add_test(NAME files_walk_end_to_end COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/files/walk_e2e.sh $<TARGET_FILE:stampra>)
endif()
