# Every dependency comes from a Debian package. The installed package finds
# the same ones again (cmake/vemoConfig.cmake.in).
set(OpenGL_GL_PREFERENCE GLVND)
find_package(OpenGL REQUIRED COMPONENTS OpenGL)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(Freetype REQUIRED)
find_package(Threads REQUIRED)
find_package(X11 REQUIRED)
find_package(Fontconfig REQUIRED)

include(${CMAKE_CURRENT_LIST_DIR}/SystemTargets.cmake)
if(NOT TARGET vemo::fltk)
  message(FATAL_ERROR "FLTK 1.3 with its OpenGL library (libfltk1.3-dev) is missing")
endif()
if(NOT TARGET vemo::x11)
  message(FATAL_ERROR "the X resize-and-rotate extension library (libxrandr-dev) is missing")
endif()

# The depth camera: libfreenect for a real first-generation sensor, needed
# only by the sensor library and the viewer.
if(VEMO_BUILD_VIEWER)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(FREENECT REQUIRED IMPORTED_TARGET libfreenect)
endif()
