# What an installation holds, for packagers (cmake --install BUILD --prefix P) and for
# scripts/install.sh, which places the same files for one user: the two plug-ins in P/lib/vst, the
# tools in P/bin and the factory bank as a bank exchange file in P/share/korvanav2, which a plug-in
# in P/lib/vst gives to every user's library once, as a factory bank.
# The bank exchange file is made by the library's own export: presetlib installs the readable
# form into a scratch library and exports it from there, as the plug-in exports a bank.
set(factory_bank_folder ${CMAKE_SOURCE_DIR}/presets/factory/Factory)
set(factory_scratch ${CMAKE_BINARY_DIR}/factory-bank-library)
set(KORVANA_FACTORY_BANK_FILE ${CMAKE_BINARY_DIR}/share/korvanav2/Factory.korbank2)
file(GLOB_RECURSE factory_presets CONFIGURE_DEPENDS ${factory_bank_folder}/*)
get_filename_component(factory_bank_file_folder ${KORVANA_FACTORY_BANK_FILE} DIRECTORY)
add_custom_command(OUTPUT ${KORVANA_FACTORY_BANK_FILE}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${factory_scratch}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${factory_bank_file_folder}
  COMMAND presetlib --data ${factory_scratch} --create add-bank ${factory_bank_folder}
  COMMAND presetlib --data ${factory_scratch} export 0 ${KORVANA_FACTORY_BANK_FILE}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${factory_scratch}
  DEPENDS presetlib ${factory_presets}
  COMMENT "Exporting the factory bank as a bank exchange file"
  VERBATIM)
add_custom_target(korvana_factory_bank ALL DEPENDS ${KORVANA_FACTORY_BANK_FILE})

# The tools a user runs; korvana-embed is a step of the build only.
set(installed_tools vsthost korvana-render presetlib ctlmap korvana-artgen korvana-snapshot korvana-soundmap)

set(installed_plugins Korvanav2 Korvanav2Efx)
install(TARGETS ${installed_plugins} LIBRARY DESTINATION lib/vst)
install(TARGETS ${installed_tools} RUNTIME DESTINATION bin)
install(FILES ${KORVANA_FACTORY_BANK_FILE} DESTINATION share/korvanav2)

# The same files listed for scripts/install.sh, one a line: the folder under the prefix, a tab and
# the file's path in this tree. The script copies them itself: `cmake --install` writes its
# manifest into the tree, which a user installing from someone else's tree cannot write.
set(install_list "")
foreach(target ${installed_plugins} ${installed_tools})
  set(folder bin)
  if(target IN_LIST installed_plugins)
    set(folder lib/vst)
  endif()
  string(APPEND install_list "${folder}\t$<PATH:RELATIVE_PATH,$<TARGET_FILE:${target}>,${CMAKE_BINARY_DIR}>\n")
endforeach()
file(RELATIVE_PATH factory_bank_in_tree ${CMAKE_BINARY_DIR} ${KORVANA_FACTORY_BANK_FILE})
string(APPEND install_list "share/korvanav2\t${factory_bank_in_tree}\n")
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/install-files.txt CONTENT "${install_list}")

# Everything the rules above install, so that a tree for scripts/install.sh can be built with just that.
add_custom_target(korvana_installed_files DEPENDS ${installed_plugins} ${installed_tools} korvana_factory_bank)
