# Picture checks, run on the pictures the build rendered into the resource
# folder: every manifest row is there at all three densities in the right
# size, the manifest lists everything the game loads, and each kind of picture
# keeps the rule the game's drawing relies on (tinted ones neutral, dimmers
# see-through black, item pictures with transparent corners).
foreach(check files names tinted backdrops items)
  add_test(NAME pictures.${check}
    COMMAND ${Python3_EXECUTABLE} "${CMAKE_CURRENT_LIST_DIR}/pictures/check_pictures.py"
            ${check} "${PROJECT_SOURCE_DIR}/assets/art/manifest.tsv" "${ZINTARA_RESOURCES_DIR}")
endforeach()

# The snakes and monsters are drawn by a script: their SVGs and sizes must stay what it draws.
add_test(NAME pictures.creatures_geometry
  COMMAND ${Python3_EXECUTABLE} "${PROJECT_SOURCE_DIR}/assets/art/items/shapeCreatures.py" --check)
