# Every dependency comes from a Debian package.
set(OpenGL_GL_PREFERENCE GLVND)
find_package(OpenGL REQUIRED COMPONENTS OpenGL)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(Freetype REQUIRED)
find_package(Threads REQUIRED)
find_package(X11 REQUIRED)

# Debian's FLTK package config names files of other packages, so the two
# shared libraries are looked up directly; they carry their own X11 needs.
find_path(FLTK_INCLUDE_DIR FL/Fl.H REQUIRED)
find_library(FLTK_LIBRARY fltk REQUIRED)
find_library(FLTK_GL_LIBRARY fltk_gl REQUIRED)
add_library(vemo::fltk INTERFACE IMPORTED)
target_include_directories(vemo::fltk INTERFACE ${FLTK_INCLUDE_DIR})
target_link_libraries(vemo::fltk INTERFACE ${FLTK_GL_LIBRARY} ${FLTK_LIBRARY})

if(NOT X11_Xrandr_FOUND)
  message(FATAL_ERROR "the X resize-and-rotate extension library (libxrandr-dev) is missing")
endif()
add_library(vemo::x11 INTERFACE IMPORTED)
target_include_directories(vemo::x11 INTERFACE ${X11_INCLUDE_DIR})
target_link_libraries(vemo::x11 INTERFACE ${X11_LIBRARIES} ${X11_Xrandr_LIB})

# The depth camera: libfreenect for a real first-generation sensor.
find_package(PkgConfig REQUIRED)
pkg_check_modules(FREENECT REQUIRED IMPORTED_TARGET libfreenect)
