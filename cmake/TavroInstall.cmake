# What `cmake --install` puts where (the GNU install directories), the CMake package for hosts of
# their own, and the Debian package made from the same install (cpack -G DEB).
# The documentation goes where Debian has it, under the package's name.
set(CMAKE_INSTALL_DOCDIR share/doc/tavro)
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# The module and the plugins it opens beside itself, in a folder of their own.
set(TAVRO_INSTALL_MODULEDIR ${CMAKE_INSTALL_LIBDIR}/tavro)

if(TARGET tavro_module)
  install(TARGETS tavro_module TavroWebEngine LIBRARY DESTINATION ${TAVRO_INSTALL_MODULEDIR} COMPONENT runtime)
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
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/panel DESTINATION ${CMAKE_INSTALL_DATADIR}/tavro/examples
  COMPONENT runtime)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT runtime)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs COMPONENT runtime
  FILES_MATCHING PATTERN "*.png" PATTERN "*.md" PATTERN scenarios EXCLUDE)

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/TavroConfig.cmake.in
  ${PROJECT_BINARY_DIR}/TavroConfig.cmake
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Tavro
  PATH_VARS CMAKE_INSTALL_INCLUDEDIR TAVRO_INSTALL_MODULEDIR)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/TavroConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/TavroConfig.cmake ${PROJECT_BINARY_DIR}/TavroConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Tavro COMPONENT development)

# The Debian package: everything above, installed under /usr, its dependencies worked out from
# the binaries by dpkg-shlibdeps.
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
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
# Installing registers the module in the system's class registry (the file the host reads after
# the user's), removing unregisters it.
set(TAVRO_SYSTEM_REGISTRY ${CMAKE_INSTALL_FULL_LOCALSTATEDIR}/lib/tavro/classes.reg)
set(TAVRO_PACKAGED_HOST ${CPACK_PACKAGING_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/tavro-panel)
set(TAVRO_PACKAGED_MODULE ${CPACK_PACKAGING_INSTALL_PREFIX}/${TAVRO_INSTALL_MODULEDIR}/Tavro.so)
foreach(script postinst prerm)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/${script}.in ${PROJECT_BINARY_DIR}/debian/${script} @ONLY
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endforeach()
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/debian/postinst ${PROJECT_BINARY_DIR}/debian/prerm)
include(CPack)
