# cmake --install: the usual Linux places under the prefix.
#   bin/frelloons, bin/frelloons-ru                the programs
#   share/frelloons/{DATA,SOUNDS}                   the English data (read only)
#   share/frelloons-ru/{DATA,SOUNDS}                the Russian data (read only)
#   share/applications/frelloons.desktop            the English edition's desktop entry
#   share/metainfo/<id>.metainfo.xml                and its description for software centres
#   share/icons/hicolor/<S>x<S>/apps/frelloons.png  its icon (when the data set draws one)
# The installed program finds its data in share/<program>/ and writes into
# the user's folder (see platform::SetUpGameFolders). The Russian edition has
# no desktop entry and no description.
include(GNUInstallDirs)

set(FRL_RELEASE_DATE "2026-12-12" CACHE STRING "Release date of this version (YYYY-MM-DD)")
set(FRL_METAINFO_ID example.frelloon.frelloons)
set(FRL_DESKTOP_DIR ${CMAKE_BINARY_DIR}/desktop)
configure_file(${CMAKE_SOURCE_DIR}/game/shell/desktop/frelloons.metainfo.xml.in
               ${FRL_DESKTOP_DIR}/${FRL_METAINFO_ID}.metainfo.xml @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/game/shell/desktop/frelloons.desktop
               ${FRL_DESKTOP_DIR}/frelloons.desktop COPYONLY)

foreach(edition IN ITEMS frelloons:game frelloons-ru:game-ru)
  string(REPLACE ":" ";" pair ${edition})
  list(GET pair 0 program)
  list(GET pair 1 folder)
  install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(DIRECTORY ${CMAKE_BINARY_DIR}/${folder}/DATA ${CMAKE_BINARY_DIR}/${folder}/SOUNDS
          DESTINATION ${CMAKE_INSTALL_DATADIR}/${program}
          DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                WORLD_READ WORLD_EXECUTE)
endforeach()
install(FILES ${FRL_DESKTOP_DIR}/frelloons.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${FRL_DESKTOP_DIR}/${FRL_METAINFO_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${CMAKE_BINARY_DIR}/game/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons OPTIONAL)
