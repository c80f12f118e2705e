# Run by CPack after each package is made (CPACK_POST_BUILD_SCRIPTS): the
# file SHA256SUMS in the package directory lists every package there that
# CPack made or listed before, in the format of "sha256sum -c SHA256SUMS".
# CPack makes the packages one after the other and calls this after each;
# the package just made still stands in CPack's scratch directory, under
# its final name.
set(sums ${CPACK_PACKAGE_DIRECTORY}/SHA256SUMS)
set(names "")
if(EXISTS ${sums})
  file(STRINGS ${sums} lines)
  foreach(line ${lines})
    if(line MATCHES "^[0-9a-f]+  (.+)$" AND EXISTS ${CPACK_PACKAGE_DIRECTORY}/${CMAKE_MATCH_1})
      list(APPEND names ${CMAKE_MATCH_1})
      set(path_${CMAKE_MATCH_1} ${CPACK_PACKAGE_DIRECTORY}/${CMAKE_MATCH_1})
    endif()
  endforeach()
endif()
foreach(file ${CPACK_PACKAGE_FILES})
  get_filename_component(name ${file} NAME)
  list(APPEND names ${name})
  set(path_${name} ${file})
endforeach()
list(REMOVE_DUPLICATES names)
list(SORT names)
set(text "")
foreach(name ${names})
  file(SHA256 ${path_${name}} sum)
  string(APPEND text "${sum}  ${name}\n")
endforeach()
file(WRITE ${sums} "${text}")
