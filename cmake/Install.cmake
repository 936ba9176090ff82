# cmake --install <build> --prefix P puts the libraries in P/lib, the headers
# under P/include/vemo/ (engine/..., util/..., platform/..., tracking/...), the CMake package
# in P/lib/cmake/vemo and vemo.pc in P/lib/pkgconfig.
include(CMakePackageConfigHelpers)
set(VEMO_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/vemo)

# The libraries, headers and package files form the component "dev", the
# programs with their data "viewer" (the packages libvemo-dev and kinectviewer).
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME dev)
install(TARGETS vemoplatform vemotrack vemo vemout EXPORT vemoTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(EXPORT vemoTargets NAMESPACE vemo:: DESTINATION ${VEMO_CMAKE_DIR})
if(TARGET vemosensor)
  install(TARGETS vemosensor EXPORT vemoSensorTargets
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
  install(EXPORT vemoSensorTargets NAMESPACE vemo:: DESTINATION ${VEMO_CMAKE_DIR})
endif()

# The recording renderer (tracking/synth) is a tool of this tree, not part of the package.
foreach(folder engine util platform tracking)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/${folder} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/vemo
    FILES_MATCHING PATTERN "*.h" PATTERN "synth" EXCLUDE)
endforeach()

# The LeakSanitizer suppressions for FLTK's fontconfig leak, for programs
# built with the sanitizers (find_package sets VEMO_LSAN_SUPPRESSIONS).
install(FILES cmake/lsan-suppressions.txt DESTINATION ${CMAKE_INSTALL_DATADIR}/vemo)
file(RELATIVE_PATH VEMO_CMAKE_TO_DATA /root/${VEMO_CMAKE_DIR} /root/${CMAKE_INSTALL_DATADIR}/vemo)

configure_file(cmake/vemoConfig.cmake.in ${PROJECT_BINARY_DIR}/vemoConfig.cmake @ONLY)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/vemoConfigVersion.cmake COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/vemoConfig.cmake ${PROJECT_BINARY_DIR}/vemoConfigVersion.cmake
  cmake/SystemTargets.cmake DESTINATION ${VEMO_CMAKE_DIR})

file(RELATIVE_PATH VEMO_PC_TO_PREFIX /root/${CMAKE_INSTALL_LIBDIR}/pkgconfig /root)
string(REGEX REPLACE "/$" "" VEMO_PC_TO_PREFIX ${VEMO_PC_TO_PREFIX})
configure_file(cmake/vemo.pc.in ${PROJECT_BINARY_DIR}/vemo.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/vemo.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# The viewer, the tracker command, the placeholder pictures, the manual pages,
# the menu entry and its icon.
if(TARGET kinectviewer)
  set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME viewer)
  install(TARGETS kinectviewer kinecttrack RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES $<TARGET_FILE_DIR:kinectviewer>/vga.bmp $<TARGET_FILE_DIR:kinectviewer>/qvga.bmp
    DESTINATION ${CMAKE_INSTALL_DATADIR}/kinectviewer)
  set(VEMO_MAN_PAGES kinectviewer kinecttrack)
  foreach(page IN ITEMS ${VEMO_MAN_PAGES})
    configure_file(docs/man/${page}.1.in ${PROJECT_BINARY_DIR}/man/${page}.1 @ONLY)
  endforeach()
  install(FILES ${PROJECT_BINARY_DIR}/man/kinectviewer.1.gz ${PROJECT_BINARY_DIR}/man/kinecttrack.1.gz
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES packaging/kinectviewer.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES packaging/kinectviewer.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  install(FILES packaging/kinectviewer.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/48x48/apps)
endif()
