# The client's built-in data bundle, made at build time into Resources/
# beside the program (where the client looks by default) from the sources
# in tools/bundle/ and the generator tools. Part of the default build.
set(BUNDLE_SOURCE_DIR ${CMAKE_SOURCE_DIR}/tools/bundle)
set(BUNDLE_DIR ${CMAKE_BINARY_DIR}/Resources)
set(BUNDLE_STAMP ${CMAKE_BINARY_DIR}/Resources.stamp)
# The layouts it lists (tools/bundle/layouts.txt) live among the layout
# samples, where the screens' tests read them.
file(GLOB_RECURSE bundle_inputs CONFIGURE_DEPENDS ${BUNDLE_SOURCE_DIR}/* ${CMAKE_SOURCE_DIR}/tools/layout/samples/*)

add_custom_command(
  OUTPUT ${BUNDLE_STAMP}
  # The tools may be sanitizer builds; their exit-time leak report is the
  # tests' business, not the bundle's.
  COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
          ${BUNDLE_SOURCE_DIR}/make_bundle.sh ${BUNDLE_DIR}
          $<TARGET_FILE:gen_sample_tables> $<TARGET_FILE:gen_colour_picker_sheet>
          $<TARGET_FILE:gen_picture> $<TARGET_FILE:gen_layout>
  COMMAND ${CMAKE_COMMAND} -E touch ${BUNDLE_STAMP}
  DEPENDS ${bundle_inputs} gen_sample_tables gen_colour_picker_sheet gen_picture gen_layout
  COMMENT "Making the data bundle in ${BUNDLE_DIR}"
  VERBATIM)
# A newer data version for the local game server to offer (its --updates
# folder; scripts/run.sh passes it with RPG_OFFER_UPDATE=1): version 1 of
# the data, over the bundle's version 0, brings the files of
# tools/bundle/update/, served in the package container.
set(BUNDLE_UPDATE_SOURCE_DIR ${BUNDLE_SOURCE_DIR}/update)
set(BUNDLE_UPDATE_DIR ${CMAKE_BINARY_DIR}/updates)
set(BUNDLE_UPDATE_STAMP ${CMAKE_BINARY_DIR}/updates.stamp)
file(GLOB_RECURSE bundle_update_inputs CONFIGURE_DEPENDS ${BUNDLE_UPDATE_SOURCE_DIR}/*)
add_custom_command(
  OUTPUT ${BUNDLE_UPDATE_STAMP}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${BUNDLE_UPDATE_DIR}
  COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
          $<TARGET_FILE:updpack> - ${BUNDLE_UPDATE_SOURCE_DIR} ${BUNDLE_UPDATE_DIR} 1 --pack
  COMMAND ${CMAKE_COMMAND} -E touch ${BUNDLE_UPDATE_STAMP}
  DEPENDS ${bundle_update_inputs} updpack
  COMMENT "Making the data update offered by the local server in ${BUNDLE_UPDATE_DIR}"
  VERBATIM)

add_custom_target(bundle ALL DEPENDS ${BUNDLE_STAMP} ${BUNDLE_UPDATE_STAMP})

# The texts are Chinese: the client draws them with a CJK face that it
# finds through fontconfig (scripts/setup.sh installs one).
find_program(FC_LIST_PROGRAM fc-list)
if(FC_LIST_PROGRAM)
  execute_process(COMMAND ${FC_LIST_PROGRAM} :lang=zh-cn family OUTPUT_VARIABLE cjk_faces ERROR_QUIET)
  if(cjk_faces STREQUAL "")
    message(WARNING "No font covering Chinese is installed: the client's texts will show as boxes. "
                    "Run scripts/setup.sh (it installs fonts-wqy-microhei).")
  endif()
endif()
