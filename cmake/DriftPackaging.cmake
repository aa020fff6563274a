# SPDX-License-Identifier: MIT
# What a distribution's package needs beside the programs: manual pages and the
# changelog compressed as Debian wants them (gzip -9n: best, no name, no time stamp, so
# the same sources give the same bytes), and the copyright file, per package.

find_program(DRIFT_GZIP gzip REQUIRED)

# One target builds every file made here, once the directory has declared them all.
function(drift_packaging_target)
  get_property(files GLOBAL PROPERTY DRIFT_PACKAGING_FILES)
  add_custom_target(packaging_files ALL DEPENDS ${files})
endfunction()
cmake_language(DEFER CALL drift_packaging_target)

# Makes ${output} (in the build tree) as gzip -9n of ${input}, through a copy in a
# folder of its own so gzip never touches the input.
function(drift_gzipped_file input output)
  get_filename_component(name "${input}" NAME)
  set(stage "${output}.stage")
  add_custom_command(
    OUTPUT "${output}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${stage}"
    COMMAND ${CMAKE_COMMAND} -E copy "${input}" "${stage}/${name}"
    COMMAND ${DRIFT_GZIP} -9nf "${stage}/${name}"
    COMMAND ${CMAKE_COMMAND} -E rename "${stage}/${name}.gz" "${output}"
    # gzip gives its output the copy's time; the build wants it newer than its input.
    COMMAND ${CMAKE_COMMAND} -E touch "${output}"
    DEPENDS "${input}"
    VERBATIM)
  set_property(GLOBAL APPEND PROPERTY DRIFT_PACKAGING_FILES "${output}")
endfunction()

# The manual pages of docs/man, installed compressed.
function(drift_install_manual_pages component)
  file(GLOB pages CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/man/*.1)
  foreach(page ${pages})
    get_filename_component(name "${page}" NAME)
    set(compressed "${PROJECT_BINARY_DIR}/packaging/man/${name}.gz")
    drift_gzipped_file("${page}" "${compressed}")
    install(FILES "${compressed}" DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${component})
  endforeach()
endfunction()

# share/doc/PACKAGE/copyright and changelog.gz, the Debian changelog made from
# CHANGELOG.md, for the package of ${component}.
function(drift_install_package_docs component package)
  set(folder "${PROJECT_BINARY_DIR}/packaging/${package}")
  set(script "${PROJECT_SOURCE_DIR}/cmake/debian_changelog.cmake")
  add_custom_command(
    OUTPUT "${folder}/changelog"
    COMMAND ${CMAKE_COMMAND} -DINPUT=${PROJECT_SOURCE_DIR}/CHANGELOG.md -DOUTPUT=${folder}/changelog
            -DPACKAGE=${package} -DVERSION=${PROJECT_VERSION} -DMAINTAINER=${CPACK_PACKAGE_CONTACT} -P ${script}
    DEPENDS "${PROJECT_SOURCE_DIR}/CHANGELOG.md" "${script}"
    VERBATIM)
  drift_gzipped_file("${folder}/changelog" "${folder}/changelog.gz")
  install(FILES "${PROJECT_SOURCE_DIR}/packaging/debian/copyright" "${folder}/changelog.gz"
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component})
endfunction()
