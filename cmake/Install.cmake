# Install rules in the layout of Debian's games (cmake/Layout.cmake) and the Debian
# packages CPack makes from them: kickvox (the programs), kickvox-data (the sounds, for
# every architecture) and kickvox-service (the web service with its systemd unit).
include(GNUInstallDirs)
set(KV_PACKAGING ${CMAKE_SOURCE_DIR}/packaging)

install(TARGETS kickvox kickvoxprofile Voxswitch RUNTIME DESTINATION ${KV_INSTALL_GAMES_DIR} COMPONENT game)
install(TARGETS Voxlink RUNTIME DESTINATION ${KV_INSTALL_HELPERS_DIR} COMPONENT game)
install(FILES ${KV_PACKAGING}/kickvox.desktop ${KV_PACKAGING}/kickvoxprofile.desktop ${KV_PACKAGING}/Voxswitch.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT game)
install(FILES ${KV_PACKAGING}/kickvox.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT game)
install(FILES ${KV_PACKAGING}/org.kickvox.Kickvox.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT game)

# The sounds the build rendered into the game directory; nothing a player wrote there.
install(DIRECTORY ${KV_GAME_DIR}/ DESTINATION ${KV_INSTALL_DATA_DIR} COMPONENT sounds
  FILES_MATCHING PATTERN "*.vgz" PATTERN "*.wav" PATTERN "from" EXCLUDE PATTERN "CMakeFiles" EXCLUDE)

# Manual pages and the Debian documents, compressed as Debian ships them (no time stamp).
set(KV_DOC_BUILD ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${KV_DOC_BUILD})
set(KV_GZIPPED "")
function(kv_gzip source output)
  add_custom_command(OUTPUT ${KV_DOC_BUILD}/${output}
    COMMAND gzip -9nc ${source} > ${KV_DOC_BUILD}/${output}
    DEPENDS ${source} VERBATIM)
  set(KV_GZIPPED ${KV_GZIPPED} ${KV_DOC_BUILD}/${output} PARENT_SCOPE)
endfunction()
foreach(page kickvox.6 kickvoxprofile.6 Voxswitch.6 kickvox-service.8)
  kv_gzip(${KV_PACKAGING}/${page} ${page}.gz)
endforeach()
kv_gzip(${KV_PACKAGING}/changelog.Debian changelog.Debian.gz)
add_custom_target(kv_docs ALL DEPENDS ${KV_GZIPPED})

install(FILES ${KV_DOC_BUILD}/kickvox.6.gz ${KV_DOC_BUILD}/kickvoxprofile.6.gz ${KV_DOC_BUILD}/Voxswitch.6.gz
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man6 COMPONENT game)
foreach(component game sounds service)
  set(package_game kickvox)
  set(package_sounds kickvox-data)
  set(package_service kickvox-service)
  install(FILES ${KV_PACKAGING}/copyright ${KV_DOC_BUILD}/changelog.Debian.gz
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package_${component}} COMPONENT ${component})
endforeach()

set(KV_COMPONENTS game sounds)
if(KICKVOX_SERVICE)
  list(APPEND KV_COMPONENTS service)
  install(TARGETS kickvox-service RUNTIME DESTINATION ${CMAKE_INSTALL_SBINDIR} COMPONENT service)
  install(FILES ${KV_DOC_BUILD}/kickvox-service.8.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man8 COMPONENT service)
  set(KV_SERVICE_PROGRAM ${CMAKE_INSTALL_FULL_SBINDIR}/kickvox-service)
  configure_file(${KV_PACKAGING}/kickvox-service.service.in ${KV_DOC_BUILD}/kickvox-service.service @ONLY)
  install(FILES ${KV_DOC_BUILD}/kickvox-service.service DESTINATION lib/systemd/system COMPONENT service)
endif()

# Debian packages: cpack -G DEB in a build configured with -DCMAKE_INSTALL_PREFIX=/usr
# (tools/package/build_debs.sh does it all and runs lintian).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kickvox)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Kickvox")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL ${KV_COMPONENTS})
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SOURCE kickvox)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Kickvox maintainers <kickvox@example.org>")
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(KV_DEB_VERSION "${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE}")

set(CPACK_DEBIAN_GAME_PACKAGE_NAME kickvox)
set(CPACK_DEBIAN_GAME_PACKAGE_SECTION games)
# The window needs Qt's X11 plugin, which no library links; the sounds are their own package.
set(CPACK_DEBIAN_GAME_PACKAGE_DEPENDS "kickvox-data (= ${KV_DEB_VERSION}), qt6-qpa-plugins, libopenal-data")
set(CPACK_DEBIAN_GAME_PACKAGE_RECOMMENDS "speech-dispatcher")
set(CPACK_COMPONENT_GAME_DESCRIPTION "audio football game for blind and visually impaired players
Kickvox is a football (soccer) game played by ear and with the keyboard
alone. Menus are spoken, the ball sweeps across the stereo field, the crowd
sits around the player in 3D and the referee calls every decision. It offers
matches against the computer at five levels, saved matches, and matches
against a partner over the Internet with a chat read aloud.
.
This package holds the game, the profile tool and the speech switch.")

set(CPACK_DEBIAN_SOUNDS_PACKAGE_NAME kickvox-data)
set(CPACK_DEBIAN_SOUNDS_PACKAGE_SECTION games)
set(CPACK_DEBIAN_SOUNDS_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_SOUNDS_PACKAGE_SHLIBDEPS OFF)
set(CPACK_COMPONENT_SOUNDS_DESCRIPTION "sounds of the audio football game Kickvox
The spoken menus, referee calls, crowd, ball and lesson sounds of Kickvox,
rendered from the game's sound manifest with espeak-ng and sox.")

set(CPACK_DEBIAN_SERVICE_PACKAGE_NAME kickvox-service)
set(CPACK_DEBIAN_SERVICE_PACKAGE_SECTION net)
set(CPACK_DEBIAN_SERVICE_PACKAGE_DEPENDS "adduser")
set(CPACK_DEBIAN_SERVICE_PACKAGE_CONTROL_EXTRA
  "${KV_PACKAGING}/service-scripts/postinst;${KV_PACKAGING}/service-scripts/prerm;${KV_PACKAGING}/service-scripts/postrm")
set(CPACK_COMPONENT_SERVICE_DESCRIPTION "matchmaking and high-score service of Kickvox
The web service that Kickvox games use to find partners and to keep the
high-score table, run by systemd under its own system user with its data in
/var/lib/kickvox-service.")
include(CPack)
