# The Windows build and rovik read each other's signature and key files: a program
# of the Windows tree runs the service under Wine next to the native rovik.
if(WIN32)
    add_executable(crypto_tool ${CMAKE_CURRENT_LIST_DIR}/tool/CryptoTool.cpp)
    target_link_libraries(crypto_tool PRIVATE rovik_core)
    target_link_options(crypto_tool PRIVATE -municode -mconsole)
    add_dependencies(${ROVIK_TEST_TARGET} crypto_tool)

    add_test(NAME win_crypto_interop
             COMMAND ${CMAKE_CURRENT_LIST_DIR}/interop.sh $<TARGET_FILE:crypto_tool>
                     ${ROVIK_NATIVE_DIR}/cli/rovik)
    set_tests_properties(win_crypto_interop PROPERTIES
        FIXTURES_REQUIRED wine_env
        ENVIRONMENT "ROVIK_WINE_STATE=${ROVIK_WINE_STATE}"
        TIMEOUT 300)
endif()

if(NOT WIN32)
    add_test(NAME crypto.cli
             COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/cli_test.sh $<TARGET_FILE:rovik>)
endif()

if(NOT WIN32)
    add_test(NAME crypto.cli_evidence
             COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/evidence_test.sh $<TARGET_FILE:rovik>)
endif()
