# The manager's dialogs run from their own templates.
if(WIN32)
    target_sources(${ROVIK_TEST_TARGET} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/win32/ManagerDialogs.rc)
endif()

# The batch signing window runs alone for the end-to-end scenarios: the file
# manager, which opens it in the program, is a window of its own.
if(WIN32)
    add_executable(signfiles_probe ${CMAKE_CURRENT_LIST_DIR}/win32/probe/SignFilesProbe.cpp
                                   ${CMAKE_CURRENT_LIST_DIR}/win32/ManagerDialogs.rc)
    target_link_libraries(signfiles_probe PRIVATE rovik_manager)
    target_link_options(signfiles_probe PRIVATE -municode -mwindows)
    add_dependencies(${ROVIK_TEST_TARGET} signfiles_probe)
endif()
