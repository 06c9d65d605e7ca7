# What `cmake --install` puts in place: the application and the backend
# stand-in side by side (the application starts the server found beside it
# when no backend is configured), the backend settings that Config reads
# beside the executable, the desktop entry with its icon, and the marker of
# an installation in a folder of its own. Then the release tarball.
include(GNUInstallDirs)

install(TARGETS vornelo vornelo-web vornelo-calendar vornelo-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/src/records/vornelo-bundle.ini DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/resources/vornelo.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/resources/vornelo.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# The marker of an installation in a folder of its own, which the program may
# replace when it updates itself (src/updater/InstallLocation.h).
install(FILES ${PROJECT_SOURCE_DIR}/resources/vornelo-install DESTINATION .)

# `cpack` (in the build folder) makes the release tarball: the installed tree
# at the top of a gzip-compressed tar, ready to be unpacked as the folder.
set(CPACK_GENERATOR TGZ)
set(CPACK_PACKAGE_NAME vornelo)
set(CPACK_PACKAGE_VENDOR ostrivagen)
set(CPACK_PACKAGE_FILE_NAME vornelo-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR})
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
include(CPack)
