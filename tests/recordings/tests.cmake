# The recordings tests build their files with the fixture maker's builder.
target_sources(${ROVIK_TEST_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/tools/recfixture/RecordingFixture.cpp)
target_include_directories(${ROVIK_TEST_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/tools/recfixture)
