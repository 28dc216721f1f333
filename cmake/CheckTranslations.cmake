# Run by arkelo_add_translations: fails when TS_FILE is not what lupdate makes of the sources
# (a text added, changed or removed since it was last updated) or when a text in it has no
# translation. Takes LUPDATE, LRELEASE, TS_FILE, SOURCE_DIRS, LUPDATE_OPTIONS and WORK_DIR.
string(REPLACE "|" ";" SOURCE_DIRS "${SOURCE_DIRS}")
string(REPLACE "|" ";" LUPDATE_OPTIONS "${LUPDATE_OPTIONS}")
get_filename_component(ts_name "${TS_FILE}" NAME)
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
set(copy "${WORK_DIR}/${ts_name}")
file(COPY_FILE "${TS_FILE}" "${copy}")

execute_process(COMMAND "${LUPDATE}" ${LUPDATE_OPTIONS} ${SOURCE_DIRS} -ts "${copy}"
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "lupdate failed on ${ts_name}:\n${output}")
endif()
file(SHA256 "${TS_FILE}" committed)
file(SHA256 "${copy}" updated)
if(NOT committed STREQUAL updated)
  execute_process(COMMAND diff -u "${TS_FILE}" "${copy}" OUTPUT_VARIABLE difference)
  message(FATAL_ERROR "${ts_name} does not match the texts of the sources. Build the target "
    "update_translations, translate the texts it marks unfinished, and build again.\n${difference}")
endif()

execute_process(COMMAND "${LRELEASE}" "${TS_FILE}" -qm "${WORK_DIR}/check.qm"
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "lrelease failed on ${ts_name}:\n${output}")
endif()
# lrelease counts what it left out: unfinished translations and texts without any.
string(REGEX MATCH "\\(([0-9]+) finished and ([0-9]+) unfinished\\)" counts "${output}")
if(NOT counts OR NOT CMAKE_MATCH_2 EQUAL 0 OR output MATCHES "untranslated")
  message(FATAL_ERROR "${ts_name} has texts without a translation:\n${output}")
endif()
file(REMOVE_RECURSE "${WORK_DIR}")
