# The browser build (emcmake): the engine, the game and the lumo program as lumo.js + lumo.wasm,
# linked against the libraries scripts/web-deps builds into LUMO_WEB_DEPS. Every library is
# linked by its path: a -lSDL2_ttf would make the compiler fetch its own copy.
if(NOT LUMO_WEB_DEPS)
  message(FATAL_ERROR "LUMO_WEB_DEPS must name the folder scripts/web-deps printed")
endif()
set(LUMO_WEB_ROOT "/lumo" CACHE STRING "where the page's files appear inside the program")

set(web_libs)
foreach(lib SDL2_ttf harfbuzz freetype SDL2_image webp sharpyuv SDL2 zip png16 z sqlite3 nettle)
  if(EXISTS ${LUMO_WEB_DEPS}/lib/lib${lib}.a)
    list(APPEND web_libs ${LUMO_WEB_DEPS}/lib/lib${lib}.a)
  endif()
endforeach()
add_library(lumo_web_deps INTERFACE)
target_include_directories(lumo_web_deps SYSTEM INTERFACE ${CMAKE_SOURCE_DIR}/engine/web/compat ${LUMO_WEB_DEPS}/include
                                                            ${LUMO_WEB_DEPS}/include/SDL2 ${LUMO_WEB_DEPS}/include/freetype2)
target_link_libraries(lumo_web_deps INTERFACE ${web_libs})
target_compile_options(lumo_web_deps INTERFACE -fexceptions)
target_link_options(lumo_web_deps INTERFACE -fexceptions)

add_library(lumo_md5 STATIC engine/core/Md5.cpp)
target_include_directories(lumo_md5 PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(lumo_md5 PUBLIC lumo_web_deps)
file(GLOB PROTOCOL_SOURCES CONFIGURE_DEPENDS protocol/*.cpp)
add_library(lumo_protocol STATIC ${PROTOCOL_SOURCES})
target_link_libraries(lumo_protocol PUBLIC lumo_md5)

# The engine with the browser's forms of what differs there (engine/web) in place of the
# desktop's (the files listed in engine/web/replaces.txt).
file(GLOB_RECURSE ENGINE_SOURCES CONFIGURE_DEPENDS engine/*.cpp)
list(REMOVE_ITEM ENGINE_SOURCES ${CMAKE_SOURCE_DIR}/engine/core/Md5.cpp)
file(STRINGS engine/web/replaces.txt desktop_only REGEX "^[^#]")
foreach(file ${desktop_only})
  list(REMOVE_ITEM ENGINE_SOURCES ${CMAKE_SOURCE_DIR}/${file})
endforeach()
add_library(lumo_engine STATIC ${ENGINE_SOURCES})
target_include_directories(lumo_engine PUBLIC ${CMAKE_SOURCE_DIR})
# stb_vorbis is one source file in Debian's headers, the same as the desktop build compiles.
find_path(STB_VORBIS_DIR stb_vorbis.h PATHS /usr/include/stb NO_CMAKE_FIND_ROOT_PATH REQUIRED)
target_include_directories(lumo_engine SYSTEM PRIVATE ${STB_VORBIS_DIR})
target_compile_definitions(lumo_engine PUBLIC LUMO_RESOURCE_DIR="${LUMO_WEB_ROOT}"
                                                LUMO_BUILT_ASSETS_DIR="${LUMO_WEB_ROOT}/built")
target_link_libraries(lumo_engine PUBLIC lumo_md5)

file(GLOB_RECURSE GAME_SOURCES CONFIGURE_DEPENDS game/*.cpp)
add_library(lumo_game STATIC ${GAME_SOURCES})
target_link_libraries(lumo_game PUBLIC lumo_engine lumo_protocol)

file(GLOB APP_SOURCES CONFIGURE_DEPENDS app/*.cpp)
add_executable(lumo ${APP_SOURCES})
target_link_libraries(lumo PRIVATE lumo_game)
set_target_properties(lumo PROPERTIES SUFFIX ".js")
target_link_options(lumo PRIVATE
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB -sMODULARIZE=1 -sEXPORT_NAME=createLumo
  -sENVIRONMENT=web -sEXIT_RUNTIME=0 -sFORCE_FILESYSTEM=1 -lidbfs.js
  "-sEXPORTED_FUNCTIONS=['_main','_htons','_ntohs','_lumo_driver']"
  "-sEXPORTED_RUNTIME_METHODS=['FS','IDBFS','callMain','ccall','UTF8ToString','stringToUTF8','lengthBytesUTF8']"
  --js-library ${CMAKE_SOURCE_DIR}/engine/web/lumo-library.js)

# The game's files (configuration, layouts, fonts, sprites, sounds) as lumo.data, loaded before
# the program starts and seen at LUMO_WEB_ROOT.
if(LUMO_WEB_PRELOAD)
  file(GLOB_RECURSE preload_files CONFIGURE_DEPENDS ${LUMO_WEB_PRELOAD}/*)
  target_link_options(lumo PRIVATE --preload-file ${LUMO_WEB_PRELOAD}@${LUMO_WEB_ROOT} --use-preload-cache)
  set_property(TARGET lumo APPEND PROPERTY LINK_DEPENDS ${preload_files})
endif()
