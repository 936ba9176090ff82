# The FLTK and X11 targets the engine links, made from what the system has.
# Used by the build and by the installed package alike; a target whose
# libraries are missing is left undefined for the caller to report.
if(NOT TARGET vemo::fltk)
  # Debian's FLTK package config names files of other packages, so the two
  # shared libraries are looked up directly; they carry their own X11 needs.
  find_path(FLTK_INCLUDE_DIR FL/Fl.H)
  find_library(FLTK_LIBRARY fltk)
  find_library(FLTK_GL_LIBRARY fltk_gl)
  if(FLTK_INCLUDE_DIR AND FLTK_LIBRARY AND FLTK_GL_LIBRARY)
    add_library(vemo::fltk INTERFACE IMPORTED)
    target_include_directories(vemo::fltk INTERFACE ${FLTK_INCLUDE_DIR})
    target_link_libraries(vemo::fltk INTERFACE ${FLTK_GL_LIBRARY} ${FLTK_LIBRARY})
  endif()
endif()

if(NOT TARGET vemo::x11 AND X11_FOUND AND X11_Xrandr_FOUND)
  add_library(vemo::x11 INTERFACE IMPORTED)
  target_include_directories(vemo::x11 INTERFACE ${X11_INCLUDE_DIR})
  target_link_libraries(vemo::x11 INTERFACE ${X11_LIBRARIES} ${X11_Xrandr_LIB})
endif()
