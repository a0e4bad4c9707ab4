# SPDX-FileCopyrightText: 2026-2027 The Tavro authors
# SPDX-License-Identifier: Apache-2.0

# What `cmake --install` puts where (the GNU install directories), the CMake package for hosts of
# their own, and the Debian package made from the same install (cpack -G DEB).
# The documentation goes where Debian has it, under the package's name.
set(CMAKE_INSTALL_DOCDIR share/doc/tavro)
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# Where the Debian package installs; the paths its scripts and the service unit name.
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

# The module and the plugins it opens beside itself, in a folder of their own.
set(TAVRO_INSTALL_MODULEDIR ${CMAKE_INSTALL_LIBDIR}/tavro)
set(TAVRO_INSTALL_FORMSDIR ${CMAKE_INSTALL_DATADIR}/tavro/examples/forms)

if(TARGET tavro_module)
  install(TARGETS tavro_module TavroWebEngine TavroMedia LIBRARY DESTINATION ${TAVRO_INSTALL_MODULEDIR} COMPONENT runtime)
  install(TARGETS tavro-access-import RUNTIME DESTINATION ${TAVRO_INSTALL_MODULEDIR} COMPONENT runtime)
endif()
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/tavro DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT development)
# What a host needs of the class registry, behind the public headers: Tavro::ClassRegistry.
# It reads its files through the one reader of outside files, which comes with it.
install(TARGETS tavro_platform_registry tavro_outside_file EXPORT TavroTargets ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  COMPONENT development)
install(EXPORT TavroTargets NAMESPACE Tavro:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Tavro COMPONENT development)
# The programs carry what they use of the controls' code; tavro-panel loads the module the
# class registry names, like any host.
foreach(program tavro-panel tavro-check tavro-notify)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)
  endif()
endforeach()
# The manual pages, made by help2man from each program's own --help and --version, so that they
# say what the program says; gzipped, as Debian keeps them, in build/man/man1 (MANPATH=build/man).
find_program(TAVRO_HELP2MAN help2man REQUIRED)
set(tavro-panel_summary "show the machine help of an HMI installation, in a window or headless")
set(tavro-check_summary "check an HMI installation, list its topics and render its atlas")
set(tavro-notify_summary "the notification gateway: the panels' requests sent as e-mail and SMS")
set(TAVRO_MANUAL_PAGES)
foreach(program tavro-panel tavro-check tavro-notify)
  if(TARGET ${program})
    set(page ${PROJECT_BINARY_DIR}/man/man1/${program}.1)
    # Run by its name, as an operator would, so that its usage line names no build folder.
    add_custom_command(OUTPUT ${page}.gz
      COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man/man1
      COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen "PATH=$<TARGET_FILE_DIR:${program}>:$ENV{PATH}"
        ${TAVRO_HELP2MAN} --no-info "--name=${${program}_summary}" --output=${page} ${program}
      COMMAND gzip -9nf ${page}
      DEPENDS ${program} VERBATIM)
    list(APPEND TAVRO_MANUAL_PAGES ${page}.gz)
    install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT runtime)
  endif()
endforeach()
add_custom_target(tavro_manual_pages ALL DEPENDS ${TAVRO_MANUAL_PAGES})

# The notification gateway as a system service: its unit, run as a dynamic user with its outbox
# in the state directory, and its configuration in /etc/tavro, a conffile (in PREFIX/etc/tavro
# for any prefix but the system's /usr, as GNUInstallDirs has it).
set(TAVRO_PACKAGED_NOTIFY ${CPACK_PACKAGING_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/tavro-notify)
set(TAVRO_PACKAGED_NOTIFY_CONFIG /etc/tavro/notify.json)
configure_file(${PROJECT_SOURCE_DIR}/packaging/tavro-notify.service.in ${PROJECT_BINARY_DIR}/tavro-notify.service @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/tavro-notify.service DESTINATION lib/systemd/system COMPONENT runtime)
install(CODE "
  if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
    set(tavro_sysconfdir /etc)
  else()
    set(tavro_sysconfdir \"\${CMAKE_INSTALL_PREFIX}/etc\")
  endif()
  file(INSTALL \"${PROJECT_SOURCE_DIR}/packaging/notify.json\" DESTINATION \"\${tavro_sysconfdir}/tavro\")"
  COMPONENT runtime)

install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT runtime)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/panel ${PROJECT_SOURCE_DIR}/examples/forms
  DESTINATION ${CMAKE_INSTALL_DATADIR}/tavro/examples COMPONENT runtime)
# The broker's side of a plant with logins, access list and TLS, for /etc/mosquitto/conf.d/.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/mosquitto-tavro.conf DESTINATION ${CMAKE_INSTALL_DATADIR}/tavro/examples/mosquitto
  RENAME tavro.conf COMPONENT runtime)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT runtime)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs COMPONENT runtime
  FILES_MATCHING PATTERN "*.png" PATTERN "*.md" PATTERN scenarios EXCLUDE)

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/TavroConfig.cmake.in
  ${PROJECT_BINARY_DIR}/TavroConfig.cmake
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Tavro
  PATH_VARS CMAKE_INSTALL_INCLUDEDIR TAVRO_INSTALL_MODULEDIR TAVRO_INSTALL_FORMSDIR)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/TavroConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/TavroConfig.cmake ${PROJECT_BINARY_DIR}/TavroConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Tavro COMPONENT development)

# The Debian package: everything above, installed under /usr, its dependencies worked out from
# the binaries by dpkg-shlibdeps, and what the programs load at run time: the GStreamer elements
# Qt Multimedia plays the help videos with (the codecs recommended) and the default font.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tavro)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Tavro")
set(TAVRO_PACKAGE_MAINTAINER "Tavro maintainers <maintainers@tavro.invalid>" CACHE STRING
  "the Maintainer of the Debian package")
set(CPACK_PACKAGE_CONTACT "${TAVRO_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "machine help and fault notification for operator panels")
set(CPACK_PACKAGE_DESCRIPTION "Two Qt controls for the operator panels of production machines:
Help, a full-screen fault help viewer, and SMSMail, which sends the
current fault as an SMS or e-mail request; the module Tavro.so, its
public header and CMake package, the Qt Designer plugin, and the panel
host tavro-panel with an example installation.")
# Debian wants the package's changelog compressed beside its documentation.
execute_process(COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/cmake/changelog
  OUTPUT_FILE ${PROJECT_BINARY_DIR}/changelog.gz)
install(FILES ${PROJECT_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT runtime)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, gstreamer1.0-plugins-base, gstreamer1.0-plugins-good")
# Qt's Wayland platform, for a panel under a Wayland kiosk compositor; ffmpeg's ffprobe, with
# which tavro-check reads the videos of an installation.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gstreamer1.0-plugins-bad, gstreamer1.0-libav, qt6-wayland, ffmpeg")
set(CPACK_STRIP_FILES ON)
# Installing registers the module in the system's class registry (the file the host reads after
# the user's), removing unregisters it.
set(TAVRO_SYSTEM_REGISTRY ${CMAKE_INSTALL_FULL_LOCALSTATEDIR}/lib/tavro/classes.reg)
set(TAVRO_PACKAGED_HOST ${CPACK_PACKAGING_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/tavro-panel)
set(TAVRO_PACKAGED_MODULE ${CPACK_PACKAGING_INSTALL_PREFIX}/${TAVRO_INSTALL_MODULEDIR}/Tavro.so)
foreach(script postinst prerm postrm)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/${script}.in ${PROJECT_BINARY_DIR}/debian/${script} @ONLY
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endforeach()
# The gateway's configuration is the administrator's: an upgrade keeps their changes.
file(WRITE ${PROJECT_BINARY_DIR}/debian/conffiles "${TAVRO_PACKAGED_NOTIFY_CONFIG}\n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/debian/postinst ${PROJECT_BINARY_DIR}/debian/prerm
  ${PROJECT_BINARY_DIR}/debian/postrm ${PROJECT_BINARY_DIR}/debian/conffiles)
# Hosts find the controls through the class registry, which an install does not write (the
# package's own scripts do, into the system's): the last lines of `cmake --install` say how.
install(CODE "
  set(tavro_module \"\${CMAKE_INSTALL_PREFIX}/${TAVRO_INSTALL_MODULEDIR}/Tavro.so\")
  set(tavro_panel \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/tavro-panel\")
  message(STATUS \"Tavro: no host can create the controls before the module is registered. For yourself:\")
  message(STATUS \"  \${tavro_panel} --register --module \${tavro_module}\")
  message(STATUS \"Tavro: for every user of the machine, as root (the Debian package does this itself):\")
  message(STATUS \"  TAVRO_REGISTRY=${TAVRO_SYSTEM_REGISTRY} \${tavro_panel} --register --module \${tavro_module}\")"
  COMPONENT runtime)
# A tree configured for another prefix makes its package from a tree for /usr beside it.
if(NOT CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  set(TAVRO_DEBIAN_TREE ${PROJECT_BINARY_DIR}/debian-tree)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/DebianTree.cmake.in ${PROJECT_BINARY_DIR}/DebianTree.cmake @ONLY)
  set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/DebianTree.cmake)
endif()
include(CPack)
