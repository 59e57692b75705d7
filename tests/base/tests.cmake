# rovik's command line: exit statuses and the help text.
if(NOT WIN32)
    set(rovik_exe $<TARGET_FILE:rovik>)
    add_test(NAME cli.version COMMAND ${rovik_exe} --version)
    set_tests_properties(cli.version PROPERTIES PASS_REGULAR_EXPRESSION "^rovik [0-9]+\\.[0-9]+\\.[0-9]+")
    add_test(NAME cli.help COMMAND ${rovik_exe} --help)
    set_tests_properties(cli.help PROPERTIES PASS_REGULAR_EXPRESSION "Usage: rovik COMMAND")
    # A usage error ends with status 2: no command, an unknown command.
    add_test(NAME cli.no_command COMMAND sh -c "'${rovik_exe}'; test $? -eq 2")
    add_test(NAME cli.unknown_command COMMAND sh -c "'${rovik_exe}' frobnicate; test $? -eq 2")
endif()

# The layer check stops a wrong-way include.
if(NOT WIN32)
    add_test(NAME base.layer_check COMMAND ${CMAKE_CURRENT_LIST_DIR}/layer-check.sh ${CMAKE_SOURCE_DIR})
endif()
