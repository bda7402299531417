# The Debian package, made by CPack from the install rules of the modules. scripts/package
# configures a build for it (prefix /usr, application folder /usr/lib/dovrel-pdf, log folder
# /var/log/dovrel-pdf), builds it and runs cpack -G DEB. cpack refuses a build configured
# otherwise (debian/CPackChecks.cmake.in): the settings file, the desktop entry and the
# maintainer scripts hold paths that are fixed when the build is configured.

set(DOVREL_PACKAGE_NAME dovrel-pdf)
set(packaging_dir ${CMAKE_BINARY_DIR}/packaging)

# Files below /etc are the administrator's: dpkg keeps their changes and removes them on purge.
set(conffiles "${CMAKE_INSTALL_FULL_SYSCONFDIR}/xdg/DovrelPDF.conf\n")
if(DOVREL_LOG_DIR)
  # Users may append to the shared activity log but not delete it (debian/postinst.in), so
  # logrotate restarts it when it outgrows the program's 5 MiB limit.
  configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/logrotate.in ${packaging_dir}/logrotate @ONLY)
  install(FILES ${packaging_dir}/logrotate
    DESTINATION ${CMAKE_INSTALL_FULL_SYSCONFDIR}/logrotate.d RENAME ${DOVREL_PACKAGE_NAME})
  string(APPEND conffiles "${CMAKE_INSTALL_FULL_SYSCONFDIR}/logrotate.d/${DOVREL_PACKAGE_NAME}\n")
endif()
file(WRITE ${packaging_dir}/conffiles "${conffiles}")
foreach(file postinst postrm CPackChecks.cmake)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/${file}.in ${packaging_dir}/${file} @ONLY)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${DOVREL_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Dovrel PDF developers")
set(CPACK_PACKAGE_CONTACT "Dovrel PDF developers <dovrel-pdf@example.invalid>")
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
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The shared libraries the programs link (Qt 6, libxcb, zlib, the C++ run time) are found by
# dpkg-shlibdeps. The dialogs are laid out for Liberation Sans; xdg-open opens the help.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation2, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
  ${packaging_dir}/postinst ${packaging_dir}/postrm ${packaging_dir}/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
