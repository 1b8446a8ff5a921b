# The promotion clip: format, length, quiet, starts streaming at once, loops.
add_test(NAME video.promotion_clip
  COMMAND ${Python3_EXECUTABLE} "${CMAKE_CURRENT_LIST_DIR}/video/test_video.py"
          "${ZINTARA_RESOURCES_DIR}/vid.mp4")
