# The manager's dialogs run from their own templates.
if(WIN32)
    target_sources(${ROVIK_TEST_TARGET} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/win32/ManagerDialogs.rc)
endif()
