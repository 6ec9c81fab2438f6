# One library per subsystem folder: every .cpp below the folder, except the
# files that hold a program's main().
function(vesk_library folder)
  cmake_parse_arguments(ARG "" "" "DEPENDS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  foreach(ex IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${ex}")
  endforeach()
  list(FILTER sources INCLUDE REGEX "\\.cpp$|\\.h$")
  if(NOT sources)
    return()  # the folder has no code yet
  endif()
  vesk_unity_exclusions("${sources}")
  add_library(vesk_${folder} STATIC ${sources})
  target_include_directories(vesk_${folder} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(vesk_${folder} PUBLIC ${ARG_DEPENDS})
endfunction()
