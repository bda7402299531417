# A library exports its own folder and nothing else: its users include "<folder>/Header.h", and
# a header of a folder that the library does not link cannot be found. The include root is made
# in the build tree with one link in it, named after the folder, to the folder's sources.
function(dovrel_export_folder target folder)
  get_filename_component(name "${folder}" NAME)
  set(root "${CMAKE_BINARY_DIR}/include/${target}")
  file(MAKE_DIRECTORY "${root}")
  file(CREATE_LINK "${folder}" "${root}/${name}" SYMBOLIC)
  target_include_directories(${target} PUBLIC "${root}")
endfunction()
