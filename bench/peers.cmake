# zlib: the peer of the LZARI coder.
if(name STREQUAL bench_lzari)
  find_package(ZLIB REQUIRED)
  target_link_libraries(${name} PRIVATE ZLIB::ZLIB)
endif()

# OpenSSL libcrypto: the peer of the MD5 digest and the DES cipher.
if(name STREQUAL bench_md5 OR name STREQUAL bench_des)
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
