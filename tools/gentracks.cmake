# The arcade tracks are generated from tools/gentracks.txt into the committed prefab; the
# test fails when the prefab is not what the description makes now.
add_executable(gentracks ${CMAKE_SOURCE_DIR}/tools/gentracks.cpp)
target_link_libraries(gentracks PRIVATE nlohmann_json::nlohmann_json)
busgame_warnings(gentracks)
if(BUSGAME_TESTS)
  add_test(NAME tools.gentracks_up_to_date
    COMMAND gentracks --check ${CMAKE_SOURCE_DIR}/tools/gentracks.txt ${CMAKE_SOURCE_DIR}/scenes/prefabs/ArcadeTracks.json)
endif()
