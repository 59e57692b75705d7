# The GUI end-to-end tests: the real manager under Wine against the recorder
# simulator, driven by guidriver.exe from a second process. Windows tree only.
if(WIN32)
    add_executable(guidriver ${CMAKE_CURRENT_LIST_DIR}/guidriver/GuiDriver.cpp)
    target_link_options(guidriver PRIVATE -municode -mconsole)
    target_link_libraries(guidriver PRIVATE comctl32 user32)
endif()
