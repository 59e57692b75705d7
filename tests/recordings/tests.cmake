# The recordings tests build their files with the fixture maker's builder.
target_sources(${ROVIK_TEST_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/tools/recfixture/RecordingFixture.cpp)
target_include_directories(${ROVIK_TEST_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/tools/recfixture)

if(NOT WIN32)
    add_test(NAME recordings.cli
             COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/recordings/cli_test.sh
                     $<TARGET_FILE:rovik> $<TARGET_FILE:rovik-recfixture>)
endif()

if(NOT WIN32)
    add_test(NAME recordings.cli_refusals
             COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/recordings/cli_refusals.sh
                     $<TARGET_FILE:rovik> $<TARGET_FILE:rovik-recfixture>)
endif()
