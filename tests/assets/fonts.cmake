# Font checks: every text the game draws fits the screen in the shipped faces,
# measured with SDL_ttf as the engine measures it; and each face ships with its
# licence.
find_package(PkgConfig REQUIRED)
pkg_check_modules(ZINTARA_TEST_SDL2_TTF REQUIRED IMPORTED_TARGET SDL2_ttf)
find_package(nlohmann_json 3 REQUIRED)

add_executable(text_fit "${CMAKE_CURRENT_LIST_DIR}/fonts/text_fit.cpp")
target_link_libraries(text_fit PRIVATE PkgConfig::ZINTARA_TEST_SDL2_TTF nlohmann_json::nlohmann_json)
target_compile_options(text_fit PRIVATE -Wall -Wextra)

add_test(NAME fonts.text_fit COMMAND text_fit "${ZINTARA_RESOURCES_DIR}")
add_test(NAME fonts.licences
  COMMAND ${CMAKE_COMMAND} -DRESOURCES=${ZINTARA_RESOURCES_DIR}
          -P "${CMAKE_CURRENT_LIST_DIR}/fonts/licences.cmake")
