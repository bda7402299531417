# The Debian package, made by CPack from the install rules of the modules. scripts/package
# configures a build for it (prefix /usr, application folder /usr/lib/dovrel-pdf), builds it and
# runs cpack -G DEB. cpack refuses a build configured otherwise (debian/CPackChecks.cmake.in): the
# settings file, the desktop entry and the D-Bus service file hold paths that are fixed when the
# build is configured. The package needs no maintainer scripts: each user's activity log lives
# in that user's own state folder.

set(DOVREL_PACKAGE_NAME dovrel-pdf)
set(packaging_dir ${CMAKE_BINARY_DIR}/packaging)

# Files below /etc are the administrator's: dpkg keeps their changes and removes them on purge.
file(WRITE ${packaging_dir}/conffiles "${CMAKE_INSTALL_FULL_SYSCONFDIR}/xdg/DovrelPDF.conf\n")
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/CPackChecks.cmake.in ${packaging_dir}/CPackChecks.cmake @ONLY)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${DOVREL_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Seed 9a2ecf58 maintainers")
set(CPACK_PACKAGE_CONTACT "Seed 9a2ecf58 maintainers <maintainers@users.noreply.c-seed-9a2ecf58.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "repair tool for damaged PDF documents")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Dovrel for Adobe PDF rebuilds damaged PDF files from the objects found in\n"
  "their bytes, without trusting their own cross-reference table. The desktop\n"
  "program shows every rebuilt document in a preview before saving it;\n"
  "dovrel-repair does the same repair on the command line.")
# The install rules write below the final prefix and into /etc (the system settings file is
# written by an install script that reads CMAKE_INSTALL_PREFIX), so the staged install runs
# with the final prefix under DESTDIR.
set(CPACK_SET_DESTDIR ON)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_PROJECT_CONFIG_FILE ${packaging_dir}/CPackChecks.cmake)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The package's own revision: its version is the upstream version, a dash and this.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The shared libraries the programs link (Qt 6, libxcb, zlib, libcrypto of libssl3, the C++ run time) are found by
# dpkg-shlibdeps. The dialogs are laid out for Liberation Sans; xdg-open opens the About box's
# web and mail links (the help has a viewer of its own).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation2, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${packaging_dir}/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# The copyright file and the package's changelog, where Debian keeps them for every package. The
# changelog's newest entry must name the version being packaged, and it is compressed without a
# name or time stamp so that the package's bytes depend on its sources alone.
set(DOVREL_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/${DOVREL_PACKAGE_NAME})
set(debian_changelog ${CMAKE_CURRENT_LIST_DIR}/debian/changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${debian_changelog})
file(STRINGS ${debian_changelog} newest_entry LIMIT_COUNT 1)
set(package_version "${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE}")
if(NOT newest_entry MATCHES "^${DOVREL_PACKAGE_NAME} \\(${package_version}\\) ")
  message(FATAL_ERROR "cmake/debian/changelog: the newest entry is not for ${package_version}: ${newest_entry}")
endif()
execute_process(COMMAND gzip -9n -c ${debian_changelog}
  OUTPUT_FILE ${packaging_dir}/changelog.Debian.gz COMMAND_ERROR_IS_FATAL ANY)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/debian/copyright ${packaging_dir}/changelog.Debian.gz
  DESTINATION ${DOVREL_DOC_DIR})
install(FILES ${CMAKE_CURRENT_LIST_DIR}/debian/lintian-overrides
  DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME ${DOVREL_PACKAGE_NAME})

include(CPack)
