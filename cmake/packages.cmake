# The Linux packages: a tar.gz of the installed tree and a Debian package,
# both named with the processor they are built for.  Included by the top
# level on every system but Windows, before include(CPack).

set(CPACK_GENERATOR TGZ)
set(CPACK_PACKAGE_FILE_NAME "twingen-frame-${PROJECT_VERSION}-${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}")

# The Debian package installs under /usr: the programs, the manual pages,
# the README with its pictures, the LICENSE, and the copyright file where
# Debian looks for it.  Its name is Debian's own,
# twingen-frame_VERSION_ARCHITECTURE.deb.
find_program(TOOLS_DPKG dpkg)
set(debian_architectures x86_64 amd64 aarch64 arm64 arm64 arm64 armv7l armhf i686 i386 i386 i386)
list(FIND debian_architectures ${CMAKE_SYSTEM_PROCESSOR} at)
if(TOOLS_DPKG OR NOT at EQUAL -1)
  list(APPEND CPACK_GENERATOR DEB)
  if(NOT at EQUAL -1)
    math(EXPR at "${at} + 1")
    list(GET debian_architectures ${at} CPACK_DEBIAN_PACKAGE_ARCHITECTURE)
  endif()
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_VENDOR}")
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
      "simulation variant and frame map of an exported SCADA project\n"
      "twingen writes the files of a simulation variant of an exported SCADA\n"
      "project configuration beside them; frame checks its listing of frames\n"
      "and their variables and writes the frame map QX_Map.csv.")
  # Statically linked programs depend on nothing; otherwise on the
  # libraries they link, as dpkg-shlibdeps finds them.
  if(NOT tools_linked_statically)
    find_program(TOOLS_DPKG_SHLIBDEPS dpkg-shlibdeps)
    if(TOOLS_DPKG_SHLIBDEPS)
      set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    else()
      message(STATUS "dpkg-shlibdeps not found (dpkg-dev): the Debian package of these dynamically linked programs names no dependencies")
    endif()
  endif()
  # The copyright file in Debian's machine-readable form, with the text of
  # the LICENSE; it goes into the Debian package alone.
  file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
  string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)\n+" holder "${license}")
  set(holder "Copyright: ${CMAKE_MATCH_1}")
  # The licence text proper follows the copyright line.
  string(FIND "${license}" "${CMAKE_MATCH_0}" at)
  string(LENGTH "${CMAKE_MATCH_0}" length)
  math(EXPR at "${at} + ${length}")
  string(SUBSTRING "${license}" ${at} -1 license)
  string(REGEX REPLACE "\n+$" "" license "${license}")
  string(REPLACE "\n\n" "\n.\n" license "${license}")
  string(REPLACE "\n" "\n " license "${license}")
  file(WRITE ${CMAKE_BINARY_DIR}/debian/copyright
       "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
       "Upstream-Name: twingen-frame\n\n"
       "Files: *\n${holder}\nLicense: Expat\n ${license}\n")
  set(CPACK_TOOLS_DEBIAN_COPYRIGHT ${CMAKE_BINARY_DIR}/debian/copyright)
  set(CPACK_INSTALL_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/debian_copyright.cmake)
endif()
