# cpack -G DEB in a build configured with -DCMAKE_INSTALL_PREFIX=/usr makes
# kinectviewer_<version>_<arch>.deb (the programs) and
# libvemo-dev_<version>_<arch>.deb (libraries, headers, CMake package, vemo.pc).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vemo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the vemo developers")
set(CPACK_PACKAGE_CONTACT "vemo developers <vemo-developers@example.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL viewer dev)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

set(CPACK_DEBIAN_VIEWER_PACKAGE_NAME kinectviewer)
set(CPACK_DEBIAN_VIEWER_PACKAGE_SHLIBDEPS ON)
# The fullscreen message box draws Japanese text; fontconfig finds this font at run time.
set(CPACK_DEBIAN_VIEWER_PACKAGE_DEPENDS "fonts-ipafont-gothic")
set(CPACK_COMPONENT_VIEWER_DESCRIPTION "live viewer for a first-generation depth camera
kinectviewer shows a depth camera's colour and depth pictures and the tracked
skeletons in a 3-D scene, from the sensor through libfreenect, a simulated
sensor or a recording; it records and takes snapshots. kinecttrack tracks a
recording and writes the skeletons as CSV and BVH.")

set(CPACK_DEBIAN_DEV_PACKAGE_NAME libvemo-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS
  "libfltk1.3-dev, libgl-dev, libglu1-mesa-dev, libpng-dev, libjpeg-dev, libfreetype-dev, libx11-dev, libxext-dev, libxrandr-dev, libfontconfig-dev, pkg-config")
set(CPACK_DEBIAN_DEV_PACKAGE_SUGGESTS "libfreenect-dev")
set(CPACK_COMPONENT_DEV_DESCRIPTION "3-D engine on fixed-function OpenGL and FLTK (development files)
vemo is a C++17 3-D engine: scenes, models, lights, half-edge solids, images,
text images and model files, with an application utility layer (vemout), a
body tracker (vemotrack) and a depth-camera runtime (vemosensor, with
libfreenect-dev). Static libraries, headers, a CMake package and vemo.pc.")

# Debian's manual pages are compressed.
set(VEMO_COMPRESSED_PAGES)
foreach(page IN ITEMS ${VEMO_MAN_PAGES})
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/man/${page}.1.gz
    COMMAND gzip -9nf -k ${PROJECT_BINARY_DIR}/man/${page}.1
    DEPENDS ${PROJECT_BINARY_DIR}/man/${page}.1)
  list(APPEND VEMO_COMPRESSED_PAGES ${PROJECT_BINARY_DIR}/man/${page}.1.gz)
endforeach()
add_custom_target(vemo_man_pages ALL DEPENDS ${VEMO_COMPRESSED_PAGES})

# What Debian asks of every package: a copyright file and a compressed changelog
# (changelog.gz: the packages carry no Debian revision).
foreach(component viewer dev)
  string(TOUPPER ${component} upper)
  set(package ${CPACK_DEBIAN_${upper}_PACKAGE_NAME})
  set(docdir ${PROJECT_BINARY_DIR}/debian-doc/${package})
  configure_file(packaging/changelog.in ${docdir}/changelog @ONLY)
  add_custom_command(OUTPUT ${docdir}/changelog.gz
    COMMAND gzip -9nf -k ${docdir}/changelog
    DEPENDS ${docdir}/changelog)
  add_custom_target(debian_docs_${component} ALL DEPENDS ${docdir}/changelog.gz)
  install(FILES packaging/copyright ${docdir}/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
endforeach()
install(FILES README.md CHANGELOG.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kinectviewer COMPONENT viewer)

include(CPack)
