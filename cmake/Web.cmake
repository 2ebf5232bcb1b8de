# The browser build. scripts/web.sh builds SDL2, Bullet, SQLite and Dear ImGui for WebAssembly
# from Debian's source packages into BUSGAME_WEB_DEPS; here they become the same imported
# targets and variables that the desktop build gets from find_package, so that no folder's
# CMakeLists needs to know which build it is in.
if(NOT BUSGAME_WEB_DEPS)
  message(FATAL_ERROR "the browser build needs -DBUSGAME_WEB_DEPS=<folder built by scripts/web.sh>")
endif()
set(_deps ${BUSGAME_WEB_DEPS})
# The engine contains a failing callback by catching it: the browser build needs real exceptions.
add_compile_options(-fexceptions -Wno-dollar-in-identifier-extension -Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions)
foreach(f include/sqlite3.h include/bullet/btBulletDynamicsCommon.h include/SDL2/SDL.h include/imgui/imgui.h
          lib/libSDL2.a lib/libsqlite3.a lib/libimgui.a lib/libBulletDynamics.a)
  if(NOT EXISTS ${_deps}/${f})
    message(FATAL_ERROR "${_deps}/${f} is missing: run scripts/web.sh, which builds it")
  endif()
endforeach()

add_library(SQLite::SQLite3 INTERFACE IMPORTED)
target_include_directories(SQLite::SQLite3 INTERFACE ${_deps}/include)
target_link_libraries(SQLite::SQLite3 INTERFACE ${_deps}/lib/libsqlite3.a)

add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json INTERFACE ${_deps}/include)
add_library(glm::glm INTERFACE IMPORTED)
target_include_directories(glm::glm INTERFACE ${_deps}/include)
add_library(Threads::Threads INTERFACE IMPORTED)

add_library(SDL2::SDL2 INTERFACE IMPORTED)
target_include_directories(SDL2::SDL2 INTERFACE ${_deps}/include/SDL2)
target_link_libraries(SDL2::SDL2 INTERFACE ${_deps}/lib/libSDL2.a)
set(SDL2_INCLUDE_DIRS ${_deps}/include/SDL2)

# WebGL 2 is OpenGL ES 3.0: the renderer picks its shader version line from the build.
add_library(OpenGL::OpenGL INTERFACE IMPORTED)
target_link_options(OpenGL::OpenGL INTERFACE -sUSE_WEBGL2=1 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2)
add_library(OpenGL::EGL INTERFACE IMPORTED)

add_library(PkgConfig::IMGUI INTERFACE IMPORTED)
target_include_directories(PkgConfig::IMGUI INTERFACE ${_deps}/include/imgui ${_deps}/include/stb)
target_link_libraries(PkgConfig::IMGUI INTERFACE ${_deps}/lib/libimgui.a ${_deps}/lib/libstb.a)
set(IMGUI_INCLUDE_DIRS ${_deps}/include/imgui ${_deps}/include/stb)

set(BULLET_INCLUDE_DIRS ${_deps}/include/bullet)
set(BULLET_LIBRARIES ${_deps}/lib/libBulletDynamics.a ${_deps}/lib/libBulletCollision.a ${_deps}/lib/libLinearMath.a)

# Recast/Detour, where scripts/web.sh could build them.
if(EXISTS ${_deps}/lib/libDetour.a)
  set(RECAST_INCLUDE_DIR ${_deps}/include/recastnavigation)
  foreach(l Recast Detour DetourCrowd DetourTileCache)
    set(${l}_LIB ${_deps}/lib/lib${l}.a)
  endforeach()
endif()

set(_web_provided SQLite3 nlohmann_json glm Threads SDL2 OpenGL Bullet PkgConfig)
macro(find_package name)
  if(NOT "${name}" IN_LIST _web_provided)
    _find_package(${ARGV})
  endif()
endmacro()
macro(pkg_check_modules)
endmacro()
macro(find_library var)
  if(NOT ${var})
    _find_library(${ARGV})
  endif()
endmacro()
macro(find_path var)
  if(NOT ${var})
    _find_path(${ARGV})
  endif()
endmacro()

# No tests or benchmarks in the browser: they run on the desktop build.
set(BUSGAME_TESTS OFF CACHE BOOL "" FORCE)
set(BUSGAME_BENCH OFF CACHE BOOL "" FORCE)

# Tools that run during the build (the sound generator) run under node, which needs the host's
# files to write their output.
function(_busgame_web_tools)
  foreach(t gensounds gentown gentracks)
    if(TARGET ${t})
      target_link_options(${t} PRIVATE -sNODERAWFS=1 -sENVIRONMENT=node -sSINGLE_FILE=1)
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _busgame_web_tools)

# The page: the game's data is packed beside the code at the paths the build compiled in
# (not the sounds, which the game makes as it needs them), the settings folder is kept in
# IndexedDB, and the page around the canvas is ours.
function(_busgame_web_page)
  if(NOT TARGET busgame)
    return()
  endif()
  set_target_properties(busgame PROPERTIES SUFFIX ".html")
  target_link_options(busgame PRIVATE
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728
    -sEXIT_RUNTIME=0 -sMINIFY_HTML=0 -sEXPORTED_RUNTIME_METHODS=ccall,UTF8ToString -lidbfs.js
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/scenes@${CMAKE_SOURCE_DIR}/scenes"
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/config@${CMAKE_SOURCE_DIR}/config"
    "SHELL:--preload-file ${BUSGAME_FONT_FILE}@${BUSGAME_FONT_FILE}"
    "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/pre.js"
    "SHELL:--js-library ${CMAKE_SOURCE_DIR}/web/library.js"
    "SHELL:--shell-file ${CMAKE_SOURCE_DIR}/web/shell.html")
  set_property(TARGET busgame APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/pre.js ${CMAKE_SOURCE_DIR}/web/shell.html
               ${CMAKE_SOURCE_DIR}/web/library.js)
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _busgame_web_page)
