# rovik as a whole: what every command shares.
if(NOT WIN32)
    add_test(NAME cli.json_schema
             COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/json_test.sh $<TARGET_FILE:rovik>
                     $<TARGET_FILE:rovik-recfixture> $<TARGET_FILE:rovik-wmembed>
                     $<TARGET_FILE:rovik-recsim>)
    # Help and usage errors of every command, table-driven.
    add_test(NAME cli.help_and_usage COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/help_test.sh $<TARGET_FILE:rovik>)
    # Several files with a bad one among them, "-" streams, -q.
    add_test(NAME cli.batch_and_streams
             COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/batch_test.sh $<TARGET_FILE:rovik>
                     $<TARGET_FILE:rovik-recfixture> $<TARGET_FILE:rovik-wmembed>)
    # Why a recorder could not be used, in both languages, and where the port and PIN come from.
    add_test(NAME cli.device_failures
             COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/device_test.sh $<TARGET_FILE:rovik>
                     $<TARGET_FILE:rovik-recsim> ${CMAKE_BINARY_DIR}/locale)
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
