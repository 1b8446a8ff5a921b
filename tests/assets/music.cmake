# Music and sound-effect checks, on the decoded MP3s: lengths, levels, the
# gapless header, the loops' seams, what each effect must sound like; and the
# synthesiser's own handling of loops and of mistakes in a score.
set(music_check "${CMAKE_CURRENT_LIST_DIR}/music/check_music.py")
set(music_sources "${PROJECT_SOURCE_DIR}/assets/music")

add_test(NAME music.files
  COMMAND ${Python3_EXECUTABLE} "${music_check}" files --audio "${ZINTARA_RESOURCES_DIR}/Audio")
add_test(NAME music.loops
  COMMAND ${Python3_EXECUTABLE} "${music_check}" loops --audio "${ZINTARA_RESOURCES_DIR}/Audio" --scores "${music_sources}"
          --wav "${CMAKE_BINARY_DIR}/assets/music/wav" --synth $<TARGET_FILE:zintara_synth>)
add_test(NAME music.sounds
  COMMAND ${Python3_EXECUTABLE} "${music_check}" sounds --audio "${ZINTARA_RESOURCES_DIR}/Audio" --scores "${music_sources}")
add_test(NAME music.synth
  COMMAND ${Python3_EXECUTABLE} "${music_check}" synth --synth $<TARGET_FILE:zintara_synth>)
