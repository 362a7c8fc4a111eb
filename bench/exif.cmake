# Reading EXIF dates from many large JPEG files against a plain open-and-read-4-KiB loop.
add_executable(exif_read_bench ${CMAKE_CURRENT_SOURCE_DIR}/ExifRead_bench.cpp)
target_include_directories(exif_read_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(exif_read_bench PRIVATE stampra_core benchmark::benchmark)
