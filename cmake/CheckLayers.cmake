# cmake -DROOT=<source tree> -P CheckLayers.cmake
# Fails when an include runs against the layering. Each layer may include
# only itself and the layers below it:
#   platform         platform
#   platform/sensor  platform, platform/sensor
#   engine           platform, engine
#   util             platform, engine, util
#   app              everything
# Tests follow the rule of the folder they mirror (tests/engine/... as engine).
cmake_minimum_required(VERSION 3.25)
if(NOT ROOT)
  message(FATAL_ERROR "usage: cmake -DROOT=<source tree> -P CheckLayers.cmake")
endif()
get_filename_component(ROOT ${ROOT} ABSOLUTE)

# The layer a path (relative to the root, or an include path) belongs to, or "".
function(layer_of path var)
  set(layer "")
  if(path MATCHES "^(tests/)?platform/sensor/")
    set(layer sensor)
  elseif(path MATCHES "^(tests/)?(platform|engine|util|app)/")
    set(layer ${CMAKE_MATCH_2})
  endif()
  set(${var} ${layer} PARENT_SCOPE)
endfunction()

set(allowed_platform platform)
set(allowed_sensor platform sensor)
set(allowed_engine platform engine)
set(allowed_util platform engine util)
set(allowed_app platform sensor engine util app)

set(wrong 0)
file(GLOB_RECURSE files RELATIVE ${ROOT}
  ${ROOT}/platform/*.h ${ROOT}/platform/*.cpp ${ROOT}/engine/*.h ${ROOT}/engine/*.cpp
  ${ROOT}/util/*.h ${ROOT}/util/*.cpp ${ROOT}/app/*.h ${ROOT}/app/*.cpp
  ${ROOT}/tests/platform/*.h ${ROOT}/tests/platform/*.cpp ${ROOT}/tests/engine/*.h ${ROOT}/tests/engine/*.cpp
  ${ROOT}/tests/util/*.h ${ROOT}/tests/util/*.cpp ${ROOT}/tests/app/*.h ${ROOT}/tests/app/*.cpp)
foreach(file ${files})
  layer_of(${file} from)
  file(STRINGS ${ROOT}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line ${includes})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" included "${line}")
    layer_of(${included} to)
    if(to AND NOT to IN_LIST allowed_${from})
      message("${file} (${from} layer) includes \"${included}\" (${to} layer)")
      math(EXPR wrong "${wrong} + 1")
    endif()
  endforeach()
endforeach()
if(wrong GREATER 0)
  message(FATAL_ERROR "${wrong} include(s) run against the layering")
endif()
