# Benchmark-only peer libraries, linked per benchmark (${name} is the target).
if(name STREQUAL bench_xml)
  target_link_libraries(${name} PRIVATE pugixml)
endif()
