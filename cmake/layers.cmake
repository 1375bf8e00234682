# zorbu_layer(TARGET FOLDER SEES folder|file... LINKS target...)
#
# One folder of the source tree as one static library (every .cpp of the
# folder but its *_main.cpp, which are the programs' entry points). Its
# files, and the files of whoever links it, see only the folders (or single
# headers, given as folder/file.h) named in SEES, besides their own: a tree
# of links to them in the build directory is their only include root. An
# #include of a layer above is then an error at compile time, and a call
# into one an error at link time.
function(zorbu_layer target folder)
  cmake_parse_arguments(LAYER "" "" "SEES;LINKS" ${ARGN})
  set(root ${CMAKE_BINARY_DIR}/layers/${folder})
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root})
  foreach(seen ${folder} ${LAYER_SEES})
    get_filename_component(parent ${seen} DIRECTORY)
    if(parent)
      file(MAKE_DIRECTORY ${root}/${parent})
    endif()
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${seen} ${root}/${seen} SYMBOLIC)
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "_main\\.cpp$")
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${root})
    target_link_libraries(${target} PUBLIC ${LAYER_LINKS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${root})
    target_link_libraries(${target} INTERFACE ${LAYER_LINKS})
  endif()
endfunction()
