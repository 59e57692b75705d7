# The dialog layer's tests need their own dialog templates, and the settings
# store's persistence test needs a restart of the Wine server between a writer
# and a reader.
if(WIN32)
    target_sources(${ROVIK_TEST_TARGET} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/win32/TestDialogs.rc)

    add_executable(profile_probe ${CMAKE_CURRENT_LIST_DIR}/win32/probe/ProfileProbe.cpp)
    target_link_libraries(profile_probe PRIVATE rovik_ui)
    target_link_options(profile_probe PRIVATE -municode -mconsole)
    add_test(NAME win_ui_profile_survives_server_restart
             COMMAND ${CMAKE_CURRENT_LIST_DIR}/profile-persist.sh ${ROVIK_WINE_STATE}
                     $<TARGET_FILE:profile_probe>)
    set_tests_properties(win_ui_profile_survives_server_restart PROPERTIES
        FIXTURES_REQUIRED wine_env RUN_SERIAL TRUE)
endif()
