# arkelo_add_translations(TARGET NAME TS_FILE SOURCE_LANGUAGE LANG SOURCE_DIRS DIR...):
# builds TS_FILE into a .qm that TARGET carries as the resource :/i18n/<name of TS_FILE>.qm,
# and fails the build when TS_FILE holds a text without its translation or no longer matches
# the texts of SOURCE_DIRS. The target update_translations rewrites every such file from the
# sources, new texts marked unfinished; translate them (Qt Linguist, or by hand) and build.
find_package(Qt6 REQUIRED COMPONENTS LinguistTools)

if(NOT TARGET update_translations)
  add_custom_target(update_translations)
endif()

function(arkelo_add_translations target)
  cmake_parse_arguments(ARG "" "TS_FILE;SOURCE_LANGUAGE" "SOURCE_DIRS" ${ARGN})
  get_filename_component(ts_name "${ARG_TS_FILE}" NAME_WE)
  # No source locations: a text moving to another line is no change of the translations.
  set(lupdate_options -silent -locations none -no-obsolete -source-language ${ARG_SOURCE_LANGUAGE})

  set(qm "${CMAKE_CURRENT_BINARY_DIR}/${ts_name}.qm")
  add_custom_command(OUTPUT "${qm}"
    COMMAND Qt6::lrelease -silent "${ARG_TS_FILE}" -qm "${qm}"
    DEPENDS "${ARG_TS_FILE}" VERBATIM)
  qt_add_resources(${target} "${ts_name}_translations" PREFIX /i18n BASE "${CMAKE_CURRENT_BINARY_DIR}"
    FILES "${qm}")

  set(globs)
  foreach(dir IN LISTS ARG_SOURCE_DIRS)
    list(APPEND globs "${dir}/*.cpp" "${dir}/*.h")
  endforeach()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${globs})
  set(stamp "${CMAKE_CURRENT_BINARY_DIR}/${ts_name}.checked")
  # Lists cross into the script joined by '|'.
  string(REPLACE ";" "|" dirs_arg "${ARG_SOURCE_DIRS}")
  string(REPLACE ";" "|" options_arg "${lupdate_options}")
  add_custom_command(OUTPUT "${stamp}"
    COMMAND ${CMAKE_COMMAND} "-DLUPDATE=$<TARGET_FILE:Qt6::lupdate>" "-DLRELEASE=$<TARGET_FILE:Qt6::lrelease>"
            "-DTS_FILE=${ARG_TS_FILE}" "-DSOURCE_DIRS=${dirs_arg}" "-DLUPDATE_OPTIONS=${options_arg}"
            "-DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/${ts_name}_check"
            -P "${PROJECT_SOURCE_DIR}/cmake/CheckTranslations.cmake"
    COMMAND ${CMAKE_COMMAND} -E touch "${stamp}"
    DEPENDS "${ARG_TS_FILE}" ${sources} "${PROJECT_SOURCE_DIR}/cmake/CheckTranslations.cmake"
    COMMENT "Checking ${ts_name}.ts against the sources" VERBATIM)
  add_custom_target(${ts_name}_check DEPENDS "${stamp}")
  add_dependencies(${target} ${ts_name}_check)

  add_custom_target(${ts_name}_update
    COMMAND Qt6::lupdate ${lupdate_options} ${ARG_SOURCE_DIRS} -ts "${ARG_TS_FILE}"
    COMMENT "Updating ${ts_name}.ts from the sources" VERBATIM)
  add_dependencies(update_translations ${ts_name}_update)
endfunction()
