# The link tests talk to the recorder simulator. Natively each test starts its own;
# the Windows tree runs the same tests under Wine against one simulator plugged into
# the prefix by with-recsim.sh (the plain win_device run skips them).
if(WIN32)
    add_test(NAME win_device_recsim
             COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/device/with-recsim.sh ${ROVIK_NATIVE_DIR}
                     $<TARGET_FILE:${ROVIK_TEST_TARGET}>)
    set_tests_properties(win_device_recsim PROPERTIES FIXTURES_REQUIRED wine_env
                         ENVIRONMENT "ROVIK_WINE_STATE=${ROVIK_WINE_STATE}")
else()
    add_dependencies(${ROVIK_TEST_TARGET} rovik-recsim)
endif()

if(NOT WIN32)
    add_test(NAME device.rovik_device
             COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/device/rovik-device.sh ${CMAKE_BINARY_DIR})
endif()
