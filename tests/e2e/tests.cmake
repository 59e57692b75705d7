# The GUI end-to-end tests: the real manager under Wine against the recorder
# simulator, driven by guidriver.exe from a second process. Windows tree only.
if(WIN32)
    add_executable(guidriver ${CMAKE_CURRENT_LIST_DIR}/guidriver/GuiDriver.cpp)
    target_link_options(guidriver PRIVATE -municode -mconsole)
    target_link_libraries(guidriver PRIVATE rovik_base comctl32 user32)
endif()

if(WIN32)
    # Each scenario starts the manager afresh; they share ctest's Wine environment
    # and run one at a time.
    set(ROVIK_E2E_SCENARIOS disconnected connect battery pin change-pin clock
                            unplug-closes-popups second-copy service-word suspend about files-dir
                            vanish-after-gate second-copy-without-window)
    # The scenarios of each window group: every function scenario_<name> in scenarios/*.sh.
    file(GLOB group_files CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/scenarios/*.sh)
    foreach(group IN LISTS group_files)
        file(STRINGS ${group} functions REGEX "^scenario_[a-z0-9_]+\\(\\)")
        foreach(function IN LISTS functions)
            string(REGEX REPLACE "^scenario_([a-z0-9_]+)\\(\\).*" "\\1" name "${function}")
            string(REPLACE "_" "-" name "${name}")
            list(APPEND ROVIK_E2E_SCENARIOS ${name})
        endforeach()
    endforeach()
    foreach(scenario IN LISTS ROVIK_E2E_SCENARIOS)
        add_test(NAME e2e_${scenario}
                 COMMAND ${CMAKE_CURRENT_LIST_DIR}/scenarios.sh ${CMAKE_BINARY_DIR}
                         ${ROVIK_NATIVE_DIR} ${scenario})
        set_tests_properties(e2e_${scenario} PROPERTIES
            FIXTURES_REQUIRED wine_env RUN_SERIAL TRUE TIMEOUT 120 LABELS e2e
            ENVIRONMENT "ROVIK_WINE_STATE=${ROVIK_WINE_STATE}")
    endforeach()
endif()
