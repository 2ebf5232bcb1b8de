# The town generator: scenes/prefabs/Town.json and City.json are made from
# tools/gentown.json. `cmake --build build --target town` writes them; the test below fails
# when the committed files are not what the description makes now.
add_executable(gentown ${CMAKE_SOURCE_DIR}/tools/gentown.cpp)
target_link_libraries(gentown PRIVATE nlohmann_json::nlohmann_json)
busgame_warnings(gentown)
add_custom_target(town
  COMMAND gentown ${CMAKE_SOURCE_DIR}/tools/gentown.json ${CMAKE_SOURCE_DIR}/scenes/prefabs
  DEPENDS gentown
  COMMENT "Writing the town from tools/gentown.json")
if(BUSGAME_TESTS)
  add_test(NAME town_up_to_date
    COMMAND gentown --check ${CMAKE_SOURCE_DIR}/tools/gentown.json ${CMAKE_SOURCE_DIR}/scenes/prefabs)
endif()
