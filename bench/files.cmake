# The folder walk on a real tree: a reference program that makes the fewest system calls the
# jobs need, and a driver that runs the walker in-process on the real platform. The whole-program
# comparison is bench/walk/run.sh (see its header).
add_executable(walk_reference ${CMAKE_CURRENT_SOURCE_DIR}/walk/reference.c)
set_target_properties(walk_reference PROPERTIES C_STANDARD 11)
add_executable(walk_driver ${CMAKE_CURRENT_SOURCE_DIR}/walk/walk_driver.cpp)
target_link_libraries(walk_driver PRIVATE stampra_core)
