# cmake --install <build> --prefix P puts the libraries in P/lib, the headers
# under P/include/vemo/ (engine/..., util/..., platform/..., tracking/...), the CMake package
# in P/lib/cmake/vemo and vemo.pc in P/lib/pkgconfig.
include(CMakePackageConfigHelpers)
set(VEMO_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/vemo)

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

configure_file(cmake/vemoConfig.cmake.in ${PROJECT_BINARY_DIR}/vemoConfig.cmake @ONLY)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/vemoConfigVersion.cmake COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/vemoConfig.cmake ${PROJECT_BINARY_DIR}/vemoConfigVersion.cmake
  cmake/SystemTargets.cmake DESTINATION ${VEMO_CMAKE_DIR})

file(RELATIVE_PATH VEMO_PC_TO_PREFIX /root/${CMAKE_INSTALL_LIBDIR}/pkgconfig /root)
string(REGEX REPLACE "/$" "" VEMO_PC_TO_PREFIX ${VEMO_PC_TO_PREFIX})
configure_file(cmake/vemo.pc.in ${PROJECT_BINARY_DIR}/vemo.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/vemo.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# The viewer, the tracker command, the placeholder pictures and the manual pages.
if(TARGET kinectviewer)
  install(TARGETS kinectviewer kinecttrack RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES $<TARGET_FILE_DIR:kinectviewer>/vga.bmp $<TARGET_FILE_DIR:kinectviewer>/qvga.bmp
    DESTINATION ${VEMO_VIEWER_DATA_DIR})
  foreach(page kinectviewer kinecttrack)
    configure_file(docs/man/${page}.1.in ${PROJECT_BINARY_DIR}/man/${page}.1 @ONLY)
    install(FILES ${PROJECT_BINARY_DIR}/man/${page}.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endforeach()
endif()
