# What `cmake --install` puts in place: the application and the backend
# stand-in side by side (the application starts the server found beside it
# when no backend is configured), the backend settings that Config reads
# beside the executable, and the desktop entry with its icon.
include(GNUInstallDirs)

install(TARGETS vornelo vornelo-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/src/records/vornelo-bundle.ini DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/resources/vornelo.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/resources/vornelo.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
