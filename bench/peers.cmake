# zlib: the peer of the LZARI coder.
if(name STREQUAL bench_lzari)
  find_package(ZLIB REQUIRED)
  target_link_libraries(${name} PRIVATE ZLIB::ZLIB)
endif()

# OpenSSL libcrypto: the peer of the MD5 digest and the DES cipher (also of the
# enciphered export).
if(name STREQUAL bench_md5 OR name STREQUAL bench_des OR name STREQUAL bench_export)
  find_package(OpenSSL REQUIRED)
  target_link_libraries(${name} PRIVATE OpenSSL::Crypto)
endif()

# pugixml: the peer of the XML document class.
if(name STREQUAL bench_xml)
  target_link_libraries(${name} PRIVATE pugixml)
endif()

# libxlsxwriter, written to directly: the peer of the grid's Excel export.
if(name STREQUAL bench_excel)
  pkg_check_modules(XLSXWRITER REQUIRED IMPORTED_TARGET xlsxwriter)
  target_link_libraries(${name} PRIVATE PkgConfig::XLSXWRITER)
endif()

# libzip and pugixml, written to directly: peers of the Word export and the grid load.
if(name STREQUAL bench_word_export)
  pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
  target_link_libraries(${name} PRIVATE PkgConfig::LIBZIP)
endif()
if(name STREQUAL bench_grid_load)
  target_link_libraries(${name} PRIVATE pugixml)
endif()
