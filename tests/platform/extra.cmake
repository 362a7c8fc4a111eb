# The file-system contract as an ordinary user as well (natively, and under Wine for the
# Windows build), where read-only entries and folders refuse what root may do.
if(NOT WIN32)
  add_test(NAME platform_contract_ordinary_user
    COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/support/as_user.sh $<TARGET_FILE:platform_tests> "*FileSystemContract*")
elseif(CMAKE_CROSSCOMPILING_EMULATOR)
  add_test(NAME platform_contract_wine_ordinary_user
    COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/support/as_user.sh $<TARGET_FILE:platform_tests> "*FileSystemContract*"
            ${CMAKE_CROSSCOMPILING_EMULATOR})
endif()
