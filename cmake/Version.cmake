# The version of the package and of the man page, written as the program writes its own
# (project version 6.5.0.0 is "6.5"), so that --version, the banner and the package agree.
set(STAMPRA_PACKAGE_VERSION "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}")
if(NOT PROJECT_VERSION_TWEAK EQUAL 0)
  string(APPEND STAMPRA_PACKAGE_VERSION ".${PROJECT_VERSION_PATCH}.${PROJECT_VERSION_TWEAK}")
elseif(NOT PROJECT_VERSION_PATCH EQUAL 0)
  string(APPEND STAMPRA_PACKAGE_VERSION ".${PROJECT_VERSION_PATCH}")
endif()
