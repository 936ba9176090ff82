# vemo_glob_sources(<var> <folder>): every .cpp below <folder>.
function(vemo_glob_sources var folder)
  file(GLOB_RECURSE found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.cpp)
  set(${var} ${found} PARENT_SCOPE)
endfunction()
