# The watermark tests write their recordings with the embedder of tools/wmembed,
# built into the test program on both targets.
target_sources(${ROVIK_TEST_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/tools/wmembed/WatermarkEmbedder.cpp)
target_include_directories(${ROVIK_TEST_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/tools/wmembed)

# rovik check end to end: rows, --json, and the files it refuses.
if(NOT WIN32)
    add_test(NAME watermark.rovik_check
             COMMAND ${CMAKE_CURRENT_LIST_DIR}/check_cli.sh $<TARGET_FILE:rovik>
                     $<TARGET_FILE:rovik-wmembed>)
endif()

# rovik report end to end: the page agrees with sha1sum, sha256sum, the key's
# fingerprint and rovik check.
if(NOT WIN32)
    add_test(NAME watermark.rovik_report
             COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/report_test.sh $<TARGET_FILE:rovik>
                     $<TARGET_FILE:rovik-wmembed>)
endif()
