# Windows reads its time zone once per process, so the zone tests run once per zone with TZ set
# for the whole process (Wine takes the zone from TZ). POSIX switches zones inside one run.
if(WIN32)
  foreach(zone Europe/Berlin Australia/Sydney UTC)
    string(REPLACE "/" "_" zone_name ${zone})
    add_test(NAME changes_zone_${zone_name} COMMAND changes_tests --gtest_filter=Zones/*)
    set_tests_properties(changes_zone_${zone_name} PROPERTIES ENVIRONMENT "TZ=${zone}")
  endforeach()
endif()

# The photo and video fixtures built in test code, read back by a reference reader (exiftool).
if(NOT WIN32)
  add_test(NAME changes_fixtures_exiftool
    COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/changes/fixtures_exiftool.sh $<TARGET_FILE:changes_tests>)
endif()

# The date taken against the reference reader, on real files it wrote dates into.
if(NOT WIN32)
  add_test(NAME changes_taken_agreement
    COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/changes/taken_agreement.sh $<TARGET_FILE:changes_tests> $<TARGET_FILE:stampra>)
endif()
