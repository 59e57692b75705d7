# rovik as a whole: what every command shares.
if(NOT WIN32)
    add_test(NAME cli.json_schema
             COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/json_test.sh $<TARGET_FILE:rovik>
                     $<TARGET_FILE:rovik-recfixture> $<TARGET_FILE:rovik-wmembed>
                     $<TARGET_FILE:rovik-recsim>)
endif()

if(NOT WIN32)
    add_test(NAME cli.language
             COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/language_test.sh $<TARGET_FILE:rovik>
                     $<TARGET_FILE:rovik-recfixture> $<TARGET_FILE:rovik-wmembed>
                     $<TARGET_FILE:rovik-recsim> ${CMAKE_BINARY_DIR}/locale)
endif()

if(NOT WIN32)
    add_test(NAME cli.catalog
             COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/catalog_test.py ${CMAKE_SOURCE_DIR})
endif()
