# The tests need GoogleTest; the program does not. Without it the build goes on with the tests
# off and says how to get them (the test presets refuse to run no tests, so a test run notices).
if(STAMPRA_TESTS)
  if(WIN32)
    set(STAMPRA_HAVE_GTEST FALSE)
    if(EXISTS /usr/src/googletest/CMakeLists.txt)
      set(STAMPRA_HAVE_GTEST TRUE)
    endif()
  else()
    find_package(GTest QUIET)
    set(STAMPRA_HAVE_GTEST FALSE)
    if(GTest_FOUND AND TARGET GTest::gmock)
      set(STAMPRA_HAVE_GTEST TRUE)
    endif()
  endif()
  if(NOT STAMPRA_HAVE_GTEST)
    message(WARNING "GoogleTest (with GoogleMock) was not found, so the tests are off.\n"
      "To build them, install it (Debian: apt-get install libgtest-dev libgmock-dev googletest, "
      "or run sh scripts/install-deps.sh) and configure again; "
      "configure with -DSTAMPRA_TESTS=OFF to build without tests and without this warning.")
    set(STAMPRA_TESTS OFF)
  endif()
endif()
