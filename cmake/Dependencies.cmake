# Every library the project uses comes from Debian's packages (scripts/setup.sh
# installs them). They are gathered in one interface target, project_deps,
# which every project library links.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)

pkg_check_modules(DEP REQUIRED IMPORTED_TARGET
  sdl2 egl glesv2 libpng libjpeg libtiff-4 libwebp freetype2 fontconfig zlib
  snappy libwebsockets libcurl tinyxml2 minizip lua5.1 libbcg729 openssl)

find_library(TOLUA_LIBRARY NAMES tolua++5.1 tolua++ PATHS /usr/lib REQUIRED)
find_path(TOLUA_INCLUDE_DIR tolua++.h REQUIRED)
find_path(UTHASH_INCLUDE_DIR uthash.h REQUIRED)
find_path(RAPIDJSON_INCLUDE_DIR rapidjson/document.h REQUIRED)
find_path(BOOST_INCLUDE_DIR boost/shared_ptr.hpp REQUIRED)

add_library(project_deps INTERFACE)
target_include_directories(project_deps SYSTEM INTERFACE
  ${TOLUA_INCLUDE_DIR} ${UTHASH_INCLUDE_DIR} ${RAPIDJSON_INCLUDE_DIR} ${BOOST_INCLUDE_DIR})
target_link_libraries(project_deps INTERFACE PkgConfig::DEP ${TOLUA_LIBRARY} Threads::Threads ${CMAKE_DL_LIBS})

# msgpack-c (its C library and its C++ headers) serves only the packer
# benchmark, as a reference to compare with.
pkg_check_modules(MSGPACK IMPORTED_TARGET msgpack)
find_path(MSGPACK_CXX_INCLUDE_DIR msgpack.hpp)
if(MSGPACK_FOUND AND MSGPACK_CXX_INCLUDE_DIR)
  add_library(msgpack_bench_dep INTERFACE)
  target_link_libraries(msgpack_bench_dep INTERFACE PkgConfig::MSGPACK)
  target_compile_definitions(msgpack_bench_dep INTERFACE HAVE_MSGPACK_C=1)
endif()
