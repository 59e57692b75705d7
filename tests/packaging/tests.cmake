# The release packages' parts that follow rovik's help (man page, bash completion)
# are checked against it on every test run (about 20 s under the sanitizers).
# The built packages are tested under the label "dist" (`make test-dist`, after
# `make dist`; the .deb about 10 s, the installer in a fresh Wine prefix about a
# minute), which `make test` leaves out: building them takes a release tree.
if(NOT WIN32)
    add_test(NAME packaging.manpage_and_completion
             COMMAND ${CMAKE_CURRENT_LIST_DIR}/manpage-and-completion.sh $<TARGET_FILE:rovik>)

    set(ROVIK_DIST_DIR "${CMAKE_SOURCE_DIR}/build/dist" CACHE PATH "Where make dist writes the packages")
    set(ROVIK_WIN_DIR "${CMAKE_SOURCE_DIR}/build/win" CACHE PATH "The Windows build tree")
    add_test(NAME dist.deb_install
             COMMAND ${CMAKE_CURRENT_LIST_DIR}/deb-install.sh ${ROVIK_DIST_DIR} ${ROVIK_PRODUCT_VERSION})
    add_test(NAME dist.installer_under_wine
             COMMAND ${CMAKE_CURRENT_LIST_DIR}/installer-under-wine.sh ${ROVIK_WIN_DIR} ${ROVIK_DIST_DIR}
                     ${ROVIK_PRODUCT_VERSION})
    set_tests_properties(dist.deb_install dist.installer_under_wine PROPERTIES
        LABELS dist RUN_SERIAL TRUE TIMEOUT 300
        ENVIRONMENT "ROVIK_WINE_CACHE=$ENV{ROVIK_WINE_CACHE}")
endif()
