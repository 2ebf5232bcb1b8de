# The traffic stop (free missions, level 5) and the race (time trial, level 5) are made from
# tools/genstop.json and tools/genrace.json, with the hotel level's on-foot set-up and level
# 6's gates. `cmake --build build --target levels` writes them; the tests below fail when the
# committed files are not what the descriptions make now.
foreach(gen genstop genrace)
  add_executable(${gen} ${CMAKE_SOURCE_DIR}/tools/${gen}.cpp)
  target_link_libraries(${gen} PRIVATE nlohmann_json::nlohmann_json)
  busgame_warnings(${gen})
endforeach()
add_custom_target(levels
  COMMAND genstop ${CMAKE_SOURCE_DIR}/tools/genstop.json ${CMAKE_SOURCE_DIR}/scenes
  COMMAND genrace ${CMAKE_SOURCE_DIR}/tools/genrace.json ${CMAKE_SOURCE_DIR}/scenes
  DEPENDS genstop genrace
  COMMENT "Writing the traffic stop and the race from their descriptions")
if(BUSGAME_TESTS)
  add_test(NAME tools.genstop_up_to_date
    COMMAND genstop --check ${CMAKE_SOURCE_DIR}/tools/genstop.json ${CMAKE_SOURCE_DIR}/scenes)
  add_test(NAME tools.genrace_up_to_date
    COMMAND genrace --check ${CMAKE_SOURCE_DIR}/tools/genrace.json ${CMAKE_SOURCE_DIR}/scenes)
endif()
