# `cmake --install` lays the game out as a desktop game: the executable in bin, its scenes,
# sounds and configuration in share/busgame (where an installed busgame looks first), and a
# menu entry with an icon. `cpack` wraps the same layout in a .deb.
include(GNUInstallDirs)
install(TARGETS busgame RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/scenes/ DESTINATION ${CMAKE_INSTALL_DATADIR}/busgame/scenes)
install(FILES ${CMAKE_SOURCE_DIR}/config/game.json DESTINATION ${CMAKE_INSTALL_DATADIR}/busgame/config)
install(DIRECTORY ${CMAKE_BINARY_DIR}/sounds/ DESTINATION ${CMAKE_INSTALL_DATADIR}/busgame/sounds FILES_MATCHING PATTERN "*.wav")
install(FILES ${CMAKE_SOURCE_DIR}/packaging/busgame.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/busgame.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

set(CPACK_PACKAGE_NAME busgame)
set(CPACK_PACKAGE_VERSION 1.0.0)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "City Bus Driver: a 3D bus-driving game")
set(CPACK_PACKAGE_CONTACT "City Bus Driver developers <busgame@localhost>")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_STRIP_FILES ON)
# The libraries are found from the executable; the typeface is a file the game opens.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
include(CPack)
