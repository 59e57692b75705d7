# MP3 conversion tests beyond the GoogleTest program.
if(WIN32)
    # lame_enc.dll, cross-built once from Debian's lame source and kept in the tree.
    set(ROVIK_LAME_DIR ${CMAKE_BINARY_DIR}/lame)
    set(ROVIK_LAME_DLL ${ROVIK_LAME_DIR}/lame_enc.dll)
    add_custom_command(OUTPUT ${ROVIK_LAME_DLL}
                       COMMAND ${CMAKE_SOURCE_DIR}/tools/build-lame-dll.sh ${ROVIK_LAME_DIR}
                       DEPENDS ${CMAKE_SOURCE_DIR}/tools/build-lame-dll.sh
                       COMMENT "Cross-building lame_enc.dll from Debian's lame source")
    add_custom_target(lame_enc_dll ALL DEPENDS ${ROVIK_LAME_DLL})
    add_dependencies(${ROVIK_TEST_TARGET} lame_enc_dll)

    # Stand-ins for the failure paths, each alone in its folder under the DLL's name.
    foreach(variant old incomplete)
        set(fake fake_lame_${variant})
        add_library(${fake} SHARED ${CMAKE_CURRENT_LIST_DIR}/fake/FakeLameEnc.c)
        set_target_properties(${fake} PROPERTIES OUTPUT_NAME lame_enc PREFIX ""
            RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fake-lame-${variant})
        add_dependencies(${ROVIK_TEST_TARGET} ${fake})
    endforeach()
    target_compile_definitions(fake_lame_incomplete PRIVATE FAKE_LAME_INCOMPLETE)

    # Wine maps drive Z: to the Linux root.
    target_compile_definitions(${ROVIK_TEST_TARGET} PRIVATE
        "ROVIK_LAME_DLL=L\"Z:${ROVIK_LAME_DLL}\""
        "ROVIK_FAKE_LAME_OLD=L\"Z:${CMAKE_BINARY_DIR}/fake-lame-old/lame_enc.dll\""
        "ROVIK_FAKE_LAME_INCOMPLETE=L\"Z:${CMAKE_BINARY_DIR}/fake-lame-incomplete/lame_enc.dll\"")

    # The same MP3 bytes from the Windows build under Wine and from rovik.
    add_executable(mp3encode ${CMAKE_CURRENT_LIST_DIR}/tool/Mp3Encode.cpp)
    target_link_libraries(mp3encode PRIVATE rovik_core)
    target_link_options(mp3encode PRIVATE -municode -mconsole)
    set_target_properties(mp3encode PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ROVIK_LAME_DIR})
    add_dependencies(mp3encode lame_enc_dll)
    add_test(NAME mp3.same_bytes_as_rovik
             COMMAND ${CMAKE_CURRENT_LIST_DIR}/same-bytes.sh ${ROVIK_LAME_DIR}/mp3encode.exe
                     ${ROVIK_NATIVE_DIR}/cli/rovik ${CMAKE_BINARY_DIR}/mp3-same-bytes)
    set_tests_properties(mp3.same_bytes_as_rovik PROPERTIES FIXTURES_REQUIRED wine_env
        ENVIRONMENT "ROVIK_WINE_STATE=${ROVIK_WINE_STATE}")
endif()

if(NOT WIN32)
    add_test(NAME cli.mp3 COMMAND ${CMAKE_CURRENT_LIST_DIR}/cli.sh $<TARGET_FILE:rovik>
                                  ${CMAKE_BINARY_DIR}/mp3-cli)
endif()
