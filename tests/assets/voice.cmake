# The voice: every recording the game plays (present, decodable, 44.1 kHz,
# inside the time before its next cue, levelled, trimmed), and the table's
# takes and pronunciations.
add_test(NAME voice.recordings
  COMMAND ${Python3_EXECUTABLE} -B "${CMAKE_CURRENT_LIST_DIR}/voice/test_voice.py"
          recordings "${ZINTARA_RESOURCES_DIR}/Audio")
add_test(NAME voice.table
  COMMAND ${Python3_EXECUTABLE} -B "${CMAKE_CURRENT_LIST_DIR}/voice/test_voice.py"
          table "${CMAKE_SOURCE_DIR}/assets/voice/lines.tsv")
