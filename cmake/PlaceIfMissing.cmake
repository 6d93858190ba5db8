# cmake -DSOURCE=<file> -DDESTINATION=<file> -P PlaceIfMissing.cmake
# Places a default file, readable by its owner only, where none exists; a file already
# there is the operator's and stays as it is.
if(NOT EXISTS "${DESTINATION}")
  get_filename_component(folder "${DESTINATION}" DIRECTORY)
  get_filename_component(name "${DESTINATION}" NAME)
  file(MAKE_DIRECTORY "${folder}")
  # Copied under a name of its own and renamed, so a half-made file never stands there.
  file(COPY "${SOURCE}" DESTINATION "${folder}/.placing-${name}"
       FILE_PERMISSIONS OWNER_READ OWNER_WRITE)
  get_filename_component(sourceName "${SOURCE}" NAME)
  file(RENAME "${folder}/.placing-${name}/${sourceName}" "${DESTINATION}")
  file(REMOVE_RECURSE "${folder}/.placing-${name}")
endif()
