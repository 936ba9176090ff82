# The layers of the tree and which layers each may include, lowest first:
#   platform         platform
#   tracking         tracking                  (the body tracker, no OpenGL or FLTK)
#   sensor           platform, tracking, sensor (platform/sensor/)
#   engine           platform, engine          (floors inside, below)
#   util             platform, engine, util
#   synth            platform, tracking, sensor, engine, synth (tracking/synth/: the recording renderer)
#   app              everything
#   examples         platform, engine, util    (programs built on the package)
# Tests follow the layer of the folder they mirror (tests/engine/... as engine).
# Shared by the build, the test programs' linking and CheckLayers.cmake.
set(VEMO_LAYERS_platform platform)
set(VEMO_LAYERS_tracking tracking)
set(VEMO_LAYERS_sensor platform tracking sensor)
set(VEMO_LAYERS_engine platform engine)
set(VEMO_LAYERS_util platform engine util)
set(VEMO_LAYERS_synth platform tracking sensor engine synth)
set(VEMO_LAYERS_app platform tracking sensor engine util app)
set(VEMO_LAYERS_examples platform engine util examples)
# The library each layer's code links.
set(VEMO_LIBRARY_platform vemo::vemoplatform)
set(VEMO_LIBRARY_tracking vemo::vemotrack)
set(VEMO_LIBRARY_sensor vemo::vemosensor)
set(VEMO_LIBRARY_engine vemo::vemo)
set(VEMO_LIBRARY_util vemo::vemout)
set(VEMO_LIBRARY_synth vemo::vemotracksynth)
set(VEMO_LIBRARY_app kinectviewerapp)
set(VEMO_LIBRARY_examples vemo::vemout)

# Inside the engine, floors, lowest first: a folder's code may include its own
# folder and those below it, and the headers at the engine's root from every
# floor. Tests and tests/support are not held to the floors: a shape's test may
# read its model from a file.
set(VEMO_ENGINE_FLOORS diag math history shape solid image scene file draw text window)
# The only includes that run up a floor. The line shape is a half-edge solid
# (its segments are the solid's edges) and stays with the other shapes, points
# and curves, where its users find it; the point shape's ID-addressed array
# hands out IDs with the solid's allocator, so both reuse IDs alike; the face
# set's skin animation keeps its frame hierarchy in the generic tree, which
# itself needs nothing above the error queue.
set(VEMO_ENGINE_FLOOR_EXCEPTIONS
  "engine/shape/Line.h includes engine/solid/Solid.h"
  "engine/shape/Array.h includes engine/solid/IDAdmin.h"
  "engine/shape/D3DXAnimation.h includes engine/scene/Tree.h")

# vemo_engine_floor_of(<var> <path>): the engine folder of a path ("engine/x/..."),
# "" for a header at the engine's root or a path outside engine/.
function(vemo_engine_floor_of var path)
  set(floor "")
  if(path MATCHES "^engine/([^/]+)/")
    set(floor ${CMAKE_MATCH_1})
  endif()
  set(${var} ${floor} PARENT_SCOPE)
endfunction()

# vemo_runs_up_a_floor(<var> <file> <included>): TRUE when an engine file
# includes an engine header of a higher floor or of no floor in the order, and
# the pair is no named exception.
function(vemo_runs_up_a_floor var file included)
  vemo_engine_floor_of(from ${file})
  vemo_engine_floor_of(to ${included})
  set(up FALSE)
  if(from AND to AND NOT "${file} includes ${included}" IN_LIST VEMO_ENGINE_FLOOR_EXCEPTIONS)
    list(FIND VEMO_ENGINE_FLOORS ${from} fromIndex)
    list(FIND VEMO_ENGINE_FLOORS ${to} toIndex)
    if(fromIndex LESS 0 OR toIndex LESS 0 OR toIndex GREATER fromIndex)
      set(up TRUE)
    endif()
  endif()
  set(${var} ${up} PARENT_SCOPE)
endfunction()

# vemo_layer_of(<var> <path>): the layer of a path relative to the tree root
# (with or without tests/ in front) or of an include path; "" for none.
function(vemo_layer_of var path)
  set(layer "")
  if(path MATCHES "^(tests/)?platform/sensor/")
    set(layer sensor)
  elseif(path MATCHES "^(tests/)?tracking/synth/")
    set(layer synth)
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
