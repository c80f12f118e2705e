# Run by CPack before it stages each package: the Debian package gets the
# copyright file, written at configure time, where Debian looks for it
# (/usr/share/doc/PACKAGE/copyright); the other packages get nothing here.
if(CPACK_GENERATOR STREQUAL "DEB")
  file(INSTALL ${CPACK_TOOLS_DEBIAN_COPYRIGHT}
       DESTINATION ${CPACK_PACKAGING_INSTALL_PREFIX}/share/doc/${CPACK_PACKAGE_NAME}
       FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endif()
