# The date report's round trip through the built program and the platform's shell (sh, or cmd
# under Wine). Each skips (code 77) while the program cannot yet write the report.
if(NOT WIN32)
  add_test(NAME files_report_roundtrip
    COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/files/report_roundtrip.sh $<TARGET_FILE:stampra>)
  set_tests_properties(files_report_roundtrip PROPERTIES SKIP_RETURN_CODE 77)
elseif(CMAKE_CROSSCOMPILING_EMULATOR)
  add_test(NAME files_report_roundtrip
    COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/files/report_roundtrip_wine.sh ${CMAKE_CROSSCOMPILING_EMULATOR}
            $<TARGET_FILE:stampra>)
  set_tests_properties(files_report_roundtrip PROPERTIES SKIP_RETURN_CODE 77)
endif()
