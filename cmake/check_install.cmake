# Installs a build into a scratch prefix, as a user would with
# "cmake --install BUILD --prefix ~/.local", and checks what arrived: both
# programs stripped and telling the project's version, their manual pages
# with that version and found by man through PATH, the LICENSE and the
# README with the files it links.
#   cmake -DBUILD_DIR=... -DPREFIX=... -DVERSION=... [-DOBJDUMP=...] -P check_install.cmake
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()

set(faults "")
foreach(file bin/twingen bin/frame share/man/man1/twingen.1 share/man/man1/frame.1
        share/doc/twingen-frame/LICENSE share/doc/twingen-frame/README.md)
  if(NOT EXISTS ${PREFIX}/${file})
    string(APPEND faults "missing ${file}\n")
  endif()
endforeach()

foreach(program twingen frame)
  set(binary ${PREFIX}/bin/${program})
  if(NOT EXISTS ${binary})
    continue()
  endif()
  execute_process(COMMAND ${binary} --version OUTPUT_VARIABLE said RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT said STREQUAL "${program} ${VERSION}\n")
    string(APPEND faults "${program} --version said '${said}' (status ${status})\n")
  endif()
  if(OBJDUMP)
    execute_process(COMMAND ${OBJDUMP} -h ${binary} OUTPUT_VARIABLE sections)
    if(sections MATCHES "\\.debug_info|\\.symtab")
      string(APPEND faults "${program} is installed with its debugging information\n")
    endif()
    execute_process(COMMAND ${OBJDUMP} --syms ${binary} OUTPUT_VARIABLE symbols)
    if(symbols MATCHES "SYMBOL TABLE:\n[0-9a-fA-F]")
      string(APPEND faults "${program} is installed with its symbol table\n")
    endif()
  endif()
  set(page ${PREFIX}/share/man/man1/${program}.1)
  if(EXISTS ${page})
    file(STRINGS ${page} title REGEX "^\\.TH ")
    if(NOT title MATCHES "\"${program} ${VERSION}\"")
      string(APPEND faults "the manual page of ${program} has the title line '${title}'\n")
    endif()
  endif()
  # man finds the pages of PREFIX/share/man when PREFIX/bin is on PATH.
  find_program(MAN man)
  if(MAN)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=MANPATH "PATH=${PREFIX}/bin:$ENV{PATH}"
                            ${MAN} -w ${program}
                    OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT found STREQUAL page)
      string(APPEND faults "man -w ${program} found '${found}', not ${page}\n")
    endif()
  endif()
endforeach()

file(READ ${PREFIX}/share/doc/twingen-frame/LICENSE license LIMIT 200)
if(NOT license MATCHES "^MIT License")
  string(APPEND faults "the LICENSE is not the MIT License\n")
endif()

# Every link of the installed README to a file of its own (its pictures,
# the LICENSE) finds that file beside it.
set(doc ${PREFIX}/share/doc/twingen-frame)
if(EXISTS ${doc}/README.md)
  file(READ ${doc}/README.md readme)
  # (A bracket in a list item would keep the list from splitting.)
  string(REPLACE "](" " link(" readme "${readme}")
  string(REGEX MATCHALL " link\\([^)#:]+\\)" links "${readme}")
  foreach(link ${links})
    string(REGEX REPLACE "^ link\\((.*)\\)$" "\\1" target "${link}")
    if(NOT EXISTS ${doc}/${target})
      string(APPEND faults "the installed README links ${target}, which is not installed\n")
    endif()
  endforeach()
endif()

if(faults)
  message(FATAL_ERROR "${faults}(left in ${PREFIX})")
endif()
file(REMOVE_RECURSE ${PREFIX})
