# The traffic generator: scenes/prefabs/traffic/*.json and Traffic.json are made from the
# town's road plan (scenes/prefabs/Town.json). `cmake --build build --target traffic` writes
# them; the test below fails when the committed files are not what the town makes now.
add_executable(gentraffic ${CMAKE_SOURCE_DIR}/tools/gentraffic.cpp)
target_link_libraries(gentraffic PRIVATE nlohmann_json::nlohmann_json)
busgame_warnings(gentraffic)
add_custom_target(traffic
  COMMAND gentraffic ${CMAKE_SOURCE_DIR}/scenes/prefabs/Town.json ${CMAKE_SOURCE_DIR}/scenes/prefabs
  DEPENDS gentraffic
  COMMENT "Writing the traffic from the town's road plan")
if(BUSGAME_TESTS)
  add_test(NAME traffic_up_to_date
    COMMAND gentraffic --check ${CMAKE_SOURCE_DIR}/scenes/prefabs/Town.json ${CMAKE_SOURCE_DIR}/scenes/prefabs)
endif()
