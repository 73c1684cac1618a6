# Runs lupdate over the window's sources on a copy of each .ts file and fails when it finds a text
# that the .ts file does not hold yet, a text left untranslated, or a text the sources no longer
# have. Called by the test tst_translations (see CMakeLists.txt beside this file).

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
execute_process(COMMAND "${CMAKE_COMMAND}" "-DIN_FILE=${PROJECT_CMAKE}" "-DOUT_FILE=${WORK_DIR}/project.json"
                        -P "${PROJECT_SCRIPT}"
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "could not write the lupdate project file")
endif()

set(failed FALSE)
foreach(ts ${TS_FILES})
    get_filename_component(name "${ts}" NAME)
    set(copy "${WORK_DIR}/${name}")
    file(COPY_FILE "${ts}" "${copy}")
    execute_process(COMMAND "${LUPDATE}" -project "${WORK_DIR}/project.json" ${OPTIONS} -ts "${copy}"
                    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "lupdate failed on ${name}:\n${output}")
    endif()

    file(READ "${ts}" before)
    file(READ "${copy}" after)
    string(REGEX MATCHALL "<message[ >]" messages_before "${before}")
    string(REGEX MATCHALL "<message[ >]" messages_after "${after}")
    list(LENGTH messages_before count_before)
    list(LENGTH messages_after count_after)

    # Each message whose translation is unfinished, by its source text.
    string(REGEX MATCHALL "<source>[^<]*</source>[^<]*(<comment>[^<]*</comment>[^<]*)?<translation type=\"unfinished\""
           unfinished "${after}")
    list(LENGTH unfinished count_unfinished)
    if(count_unfinished GREATER 0)
        set(failed TRUE)
        message("FAIL: ${name}: ${count_unfinished} window text(s) new or untranslated:")
        foreach(entry ${unfinished})
            string(REGEX REPLACE "<source>([^<]*)</source>.*" "\\1" text "${entry}")
            message("    ${text}")
        endforeach()
    endif()
    if(NOT count_after EQUAL count_before)
        set(failed TRUE)
        message("FAIL: ${name}: ${count_before} texts in the file, ${count_after} in the window's sources "
                "(update it: cmake --build build --target update_translations)")
    endif()
    if(NOT failed)
        message("PASS: ${name}: all ${count_after} window texts translated")
    endif()
endforeach()
if(failed)
    message(FATAL_ERROR "the translations do not match the window's texts")
endif()
