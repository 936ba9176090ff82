# vemo_glob_sources(<var> <folder> [EXCLUDE <subfolder>...]): every .cpp below
# <folder>, leaving out the named subfolders.
function(vemo_glob_sources var folder)
  cmake_parse_arguments(ARG "" "" "EXCLUDE" ${ARGN})
  file(GLOB_RECURSE found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.cpp)
  foreach(sub ${ARG_EXCLUDE})
    list(FILTER found EXCLUDE REGEX "^${PROJECT_SOURCE_DIR}/${folder}/${sub}/")
  endforeach()
  set(${var} ${found} PARENT_SCOPE)
endfunction()

# vemo_layer_library(<var> <folder>): the lowest library that code mirroring
# <folder> (a path such as engine/solid or platform/sensor) needs to link.
function(vemo_layer_library var folder)
  if(folder MATCHES "^app(/|$)")
    set(library kinectviewerapp)
  elseif(folder MATCHES "^util(/|$)")
    set(library vemo::vemout)
  elseif(folder MATCHES "^engine(/|$)")
    set(library vemo::vemo)
  elseif(folder MATCHES "^platform/sensor(/|$)")
    set(library vemo::vemosensor)
  elseif(folder MATCHES "^platform(/|$)")
    set(library vemo::vemoplatform)
  else()
    message(FATAL_ERROR "no library is known for the folder ${folder}")
  endif()
  set(${var} ${library} PARENT_SCOPE)
endfunction()
