# The voice: every recording the game plays (present, decodable, 44.1 kHz,
# inside the time before its next cue, levelled, trimmed), the table's takes
# and pronunciations, the tune at the ends of the lines, and how clearly an
# off-the-shelf recogniser hears the words.
add_test(NAME voice.recordings
  COMMAND ${Python3_EXECUTABLE} -B "${CMAKE_CURRENT_LIST_DIR}/voice/test_voice.py"
          recordings "${ZINTARA_RESOURCES_DIR}/Audio")
add_test(NAME voice.table
  COMMAND ${Python3_EXECUTABLE} -B "${CMAKE_CURRENT_LIST_DIR}/voice/test_voice.py"
          table "${CMAKE_SOURCE_DIR}/assets/voice/lines.tsv")
add_test(NAME voice.delivery
  COMMAND ${Python3_EXECUTABLE} -B "${CMAKE_CURRENT_LIST_DIR}/voice/test_voice.py"
          delivery "${ZINTARA_RESOURCES_DIR}/Audio")
# About 6 s of wall time on four cores: three passes of the recogniser over
# all 156 lines, run side by side.
add_test(NAME voice.clarity
  COMMAND ${Python3_EXECUTABLE} -B "${CMAKE_CURRENT_LIST_DIR}/voice/clarity.py"
          "${ZINTARA_RESOURCES_DIR}/Audio")
set_tests_properties(voice.delivery voice.clarity PROPERTIES PROCESSORS 4)
