# The unhandled-error report is checked from outside through a probe program that fails on
# purpose; the built program itself runs end to end (natively, or under Wine on a terminal).
add_executable(errtrap_probe ${CMAKE_CURRENT_SOURCE_DIR}/driver/ErrTrapProbe.cpp)
target_link_libraries(errtrap_probe PRIVATE stampra_core)
if(WIN32)
  target_link_options(errtrap_probe PRIVATE -municode)
endif()
add_test(NAME driver_error_report
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/driver/errtrap-check.sh $<TARGET_FILE:errtrap_probe> ${CMAKE_CROSSCOMPILING_EMULATOR})
if(CMAKE_CROSSCOMPILING)
  add_test(NAME driver_wine_console
    COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/driver/wine-console.sh $<TARGET_FILE:stampra> $<TARGET_FILE:errtrap_probe>
    ${CMAKE_CROSSCOMPILING_EMULATOR})
else()
  add_test(NAME driver_end_to_end COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/driver/e2e.sh $<TARGET_FILE:stampra> $<TARGET_FILE:errtrap_probe>)
endif()
if(NOT CMAKE_CROSSCOMPILING)
  # Signals at a prompt and mid-run, a terminal hang-up and names with escape sequences, on a
  # pseudo-terminal and real files, as root and as the ordinary test user.
  find_package(Python3 COMPONENTS Interpreter)
  if(Python3_Interpreter_FOUND)
    add_test(NAME driver_interrupts COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/driver/interrupts.py $<TARGET_FILE:stampra>)
    add_test(NAME driver_progress_line COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/driver/progress.py $<TARGET_FILE:stampra>)
  endif()
endif()
if(CMAKE_CROSSCOMPILING)
  # Ctrl+C (SIGINT, which Wine turns into the console event) during a report into a file.
  find_package(Python3 COMPONENTS Interpreter)
  if(Python3_Interpreter_FOUND)
    add_test(NAME driver_interrupts_wine COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/driver/interrupts_wine.py
      $<TARGET_FILE:stampra> ${CMAKE_CROSSCOMPILING_EMULATOR})
  endif()
endif()
if(NOT WIN32)
  add_test(NAME driver_arguments_end_to_end COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/driver/args_e2e.sh $<TARGET_FILE:stampra>)
  add_test(NAME driver_mistakes_end_to_end COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/driver/mistakes_e2e.sh $<TARGET_FILE:stampra>)
endif()
if(CMAKE_CROSSCOMPILING)
  add_test(NAME driver_arguments_wine
    COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/driver/args_wine.sh $<TARGET_FILE:stampra> ${CMAKE_CROSSCOMPILING_EMULATOR})
  add_test(NAME driver_mistakes_wine COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/driver/mistakes_wine.sh $<TARGET_FILE:stampra> ${CMAKE_CROSSCOMPILING_EMULATOR})
endif()
