# The Windows packages: kaptor_windows_package(<name> PROGRAM <target> DESTINATION <folder>)
# adds the targets <name>_zip and <name>_installer (both built by default):
#   <folder>/Kaptor-<version>-windows-x64.zip  the portable copy: a folder Kaptor with kaptor.exe,
#       the help files and readme.txt; settings and saves are made beside the program at its start
#   <folder>/Kaptor-<version>-setup.exe        the per-user installer (makensis, kaptor.nsi)
# Both take the same stripped kaptor.exe (<folder>/kaptor.exe), whatever the target's own name.
set(KAPTOR_WINDOWS_PACKAGING_DIR ${CMAKE_CURRENT_LIST_DIR})
find_program(KAPTOR_MAKENSIS makensis)

function(kaptor_windows_package name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "PROGRAM;DESTINATION" "")
  if(NOT KAPTOR_MAKENSIS)
    message(FATAL_ERROR "makensis (the Debian package nsis) makes the Windows installer; scripts/setup installs it")
  endif()
  set(dest ${arg_DESTINATION})
  set(readme ${dest}/readme.txt)
  configure_file(${KAPTOR_WINDOWS_PACKAGING_DIR}/readme.txt.in ${readme} @ONLY NEWLINE_STYLE CRLF)
  set(help ${PROJECT_SOURCE_DIR}/resources/Kaptor.hlp)
  set(help_files ${help})
  set(nsis_help_en)
  set(help_en ${PROJECT_SOURCE_DIR}/resources/Kaptor.en.hlp)
  if(EXISTS ${help_en})
    list(APPEND help_files ${help_en})
    set(nsis_help_en -DHELP_EN=${help_en})
  endif()

  set(exe ${dest}/kaptor.exe)
  add_custom_command(OUTPUT ${exe}
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:${arg_PROGRAM}> ${exe}
    COMMAND ${CMAKE_STRIP} --strip-unneeded ${exe}
    DEPENDS ${arg_PROGRAM}
    COMMENT "kaptor.exe of the packages (${name})" VERBATIM)

  set(zip ${dest}/Kaptor-${KAPTOR_VERSION}-windows-x64.zip)
  set(stage ${dest}/zip)
  add_custom_command(OUTPUT ${zip}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage} ${zip}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${stage}/Kaptor
    COMMAND ${CMAKE_COMMAND} -E copy ${exe} ${help_files} ${readme} ${stage}/Kaptor
    COMMAND ${CMAKE_COMMAND} -E chdir ${stage} ${CMAKE_COMMAND} -E tar cf ${zip} --format=zip Kaptor
    DEPENDS ${exe} ${help_files} ${readme}
    COMMENT "Portable zip ${zip}" VERBATIM)
  add_custom_target(${name}_zip ALL DEPENDS ${zip})

  set(installer ${dest}/Kaptor-${KAPTOR_VERSION}-setup.exe)
  set(script ${KAPTOR_WINDOWS_PACKAGING_DIR}/kaptor.nsi)
  add_custom_command(OUTPUT ${installer}
    COMMAND ${KAPTOR_MAKENSIS} -V2 -INPUTCHARSET UTF8 -DVERSION=${KAPTOR_VERSION}
            -DPROGRAM=${exe} -DHELP=${help} ${nsis_help_en} -DREADME=${readme}
            -DOUTFILE=${installer} ${script}
    DEPENDS ${exe} ${help_files} ${readme} ${script}
    COMMENT "Installer ${installer}" VERBATIM)
  add_custom_target(${name}_installer ALL DEPENDS ${installer})
endfunction()
