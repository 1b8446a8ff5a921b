# The first-start settings and the promotion kit's built-in settings in the
# resource folder. Where the pictures are part of the build, the banner picture
# each store names must be one of them, at the size its option gives.
set(defaults_test_args)
if(EXISTS "${CMAKE_SOURCE_DIR}/assets/art/manifest.tsv")
  list(APPEND defaults_test_args "${CMAKE_SOURCE_DIR}/assets/art/manifest.tsv")
endif()
add_test(NAME defaults.settings_files
  COMMAND ${Python3_EXECUTABLE} "${CMAKE_CURRENT_LIST_DIR}/defaults/test_defaults.py"
          "${ZINTARA_RESOURCES_DIR}" "${CMAKE_SOURCE_DIR}/assets/defaults/check_defaults.py"
          ${defaults_test_args})
