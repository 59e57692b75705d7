# The release packages' parts that follow rovik's help (man page, bash completion)
# are checked against it on every test run (a second or two). Building and
# installing the packages themselves is the "dist" label's work: `make test-dist`.
if(NOT WIN32)
    add_test(NAME packaging.manpage_and_completion
             COMMAND ${CMAKE_CURRENT_LIST_DIR}/manpage-and-completion.sh $<TARGET_FILE:rovik>)
endif()
