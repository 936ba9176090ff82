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
