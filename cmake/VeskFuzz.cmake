# Fuzz targets: tests/<folder>/fuzz_<name>.cpp, each defining LLVMFuzzerTestOneInput, with
# its kept inputs (seeds and every input that once crashed) in
# tests/<folder>/fuzz_corpus/fuzz_<name>/. A target links its folder's library.
#
# The sanitizer build compiles only what its targets link. A decoder that sits in a library
# high in the stack names here the few sources it needs, so that fuzzing it does not build
# the whole program under sanitizers.
set(VESK_FUZZ_OWN_SOURCES_fuzz_frame_intake server/frame_intake.cpp)
set(VESK_FUZZ_OWN_LIBS_fuzz_frame_intake vesk_core)
set(VESK_FUZZ_OWN_SOURCES_fuzz_http_reply shell/http_reply_reader.cpp)
set(VESK_FUZZ_OWN_LIBS_fuzz_http_reply Qt6::Core)

# Libraries cheap enough to build under sanitizers on a machine with two cores.
set(VESK_FUZZ_LIGHT_LIBS vesk_platform vesk_core vesk_data Qt6::Core)

# Calls `callback(name source folder)` for every fuzz target of the built folders.
macro(vesk_for_each_fuzz_target callback)
  foreach(_folder IN LISTS VESK_FOLDERS)
    if(NOT TARGET vesk_${_folder})
      continue()
    endif()
    file(GLOB _fuzz_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${_folder}/fuzz_*.cpp)
    foreach(_src IN LISTS _fuzz_sources)
      get_filename_component(_name ${_src} NAME_WE)
      cmake_language(CALL ${callback} ${_name} ${_src} ${_folder})
    endforeach()
  endforeach()
endmacro()
