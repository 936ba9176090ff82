# The layers of the tree and which layers each may include, lowest first:
#   platform         platform
#   tracking         tracking                  (the body tracker, no OpenGL or FLTK)
#   sensor           platform, tracking, sensor (platform/sensor/)
#   engine           platform, engine
#   util             platform, engine, util
#   app              everything
#   examples         platform, engine, util    (programs built on the package)
# Tests follow the layer of the folder they mirror (tests/engine/... as engine).
# Shared by the build, the test programs' linking and CheckLayers.cmake.
set(VEMO_LAYERS_platform platform)
set(VEMO_LAYERS_tracking tracking)
set(VEMO_LAYERS_sensor platform tracking sensor)
set(VEMO_LAYERS_engine platform engine)
set(VEMO_LAYERS_util platform engine util)
set(VEMO_LAYERS_app platform tracking sensor engine util app)
set(VEMO_LAYERS_examples platform engine util examples)
# The library each layer's code links.
set(VEMO_LIBRARY_platform vemo::vemoplatform)
set(VEMO_LIBRARY_tracking vemo::vemotrack)
set(VEMO_LIBRARY_sensor vemo::vemosensor)
set(VEMO_LIBRARY_engine vemo::vemo)
set(VEMO_LIBRARY_util vemo::vemout)
set(VEMO_LIBRARY_app kinectviewerapp)
set(VEMO_LIBRARY_examples vemo::vemout)

# vemo_layer_of(<var> <path>): the layer of a path relative to the tree root
# (with or without tests/ in front) or of an include path; "" for none.
function(vemo_layer_of var path)
  set(layer "")
  if(path MATCHES "^(tests/)?platform/sensor/")
    set(layer sensor)
  elseif(path MATCHES "^(tests/)?(platform|tracking|engine|util|app|examples)/")
    set(layer ${CMAKE_MATCH_2})
  endif()
  set(${var} ${layer} PARENT_SCOPE)
endfunction()

# vemo_included_paths(<var> <file>...): the quoted include paths of the files.
function(vemo_included_paths var)
  set(paths "")
  foreach(file ${ARGN})
    if(EXISTS ${file})
      file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
      foreach(line ${lines})
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" included "${line}")
        list(APPEND paths ${included})
      endforeach()
    endif()
  endforeach()
  set(${var} ${paths} PARENT_SCOPE)
endfunction()
