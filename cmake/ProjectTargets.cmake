# Helpers that turn the folder layout into targets. Sources are found by
# globbing, so adding a file to a folder needs no change to any CMake file.

set(PROJECT_WARNINGS -Wall -Wextra)

function(project_sources out dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.c)
  set(${out} ${srcs} PARENT_SCOPE)
endfunction()

# add_project_library(target folder [linked targets...])
function(add_project_library name dir)
  project_sources(srcs ${dir})
  if(NOT srcs)
    set(srcs ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${PROJECT_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARGN} project_deps)
endfunction()

# add_project_executable(target folder [linked targets...])
function(add_project_executable name dir)
  project_sources(srcs ${dir})
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_compile_options(${name} PRIVATE ${PROJECT_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARGN})
endfunction()

set(PROJECT_ALL_LIBS app game scripting extensions engine libmp)

# Every file fuzz/<name>.cpp defines LLVMFuzzerTestOneInput and becomes the
# libFuzzer program fuzz_<name> in the sanitizer tree (clang, BUILD_FUZZERS=ON),
# which scripts/fuzz.sh runs for a while. There each is also a test: a short,
# seeded run from its corpus (new inputs go to a folder in the tree, the
# corpus is only read). The optimised tree leaves them out: without the
# sanitizers those runs find little, and the 43 programs cost a tenth of
# that tree's build.
function(add_project_fuzzers dir)
  add_custom_target(fuzzers)
  if(NOT BUILD_FUZZERS)
    return()
  endif()
  file(GLOB fuzzers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  foreach(src ${fuzzers})
    get_filename_component(stem ${src} NAME_WE)
    set(t fuzz_${stem})
    add_executable(${t} ${src})
    target_link_options(${t} PRIVATE -fsanitize=fuzzer)
    target_compile_options(${t} PRIVATE ${PROJECT_WARNINGS})
    target_link_libraries(${t} PRIVATE ${PROJECT_ALL_LIBS})
    add_dependencies(fuzzers ${t})

    # A target whose inputs are slow names fewer runs in a line
    # "// fuzz-smoke-runs: N"; one that takes inputs larger than libFuzzer's
    # default names its cap in "// fuzz-max-len: N".
    file(STRINGS ${src} smoke_runs REGEX "^// fuzz-smoke-runs: *[0-9]+" LIMIT_COUNT 1)
    string(REGEX REPLACE "^// fuzz-smoke-runs: *([0-9]+).*" "\\1" smoke_runs "${smoke_runs}")
    if(NOT smoke_runs)
      set(smoke_runs 3000)
    endif()
    file(STRINGS ${src} max_len REGEX "^// fuzz-max-len: *[0-9]+" LIMIT_COUNT 1)
    string(REGEX REPLACE "^// fuzz-max-len: *([0-9]+).*" "-max_len=\\1" max_len "${max_len}")
    set(work ${CMAKE_BINARY_DIR}/fuzz-smoke/${stem})
    add_test(NAME ${t}.smoke
      COMMAND sh -c "rm -rf \"$1\" && mkdir -p \"$1\" && exec \"$0\" \"$@\""
              $<TARGET_FILE:${t}> ${work} -runs=${smoke_runs} -seed=12345 -timeout=25
              -artifact_prefix=${work}- ${max_len} ${CMAKE_SOURCE_DIR}/${dir}/corpus/${stem})
  endforeach()
endfunction()

# Every file bench/<name>.cpp becomes the Google Benchmark program bench_<name>.
function(add_project_benchmarks dir)
  file(GLOB benches CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  add_custom_target(benchmarks)
  foreach(src ${benches})
    get_filename_component(stem ${src} NAME_WE)
    set(t bench_${stem})
    add_executable(${t} ${src})
    target_compile_options(${t} PRIVATE ${PROJECT_WARNINGS})
    target_link_libraries(${t} PRIVATE ${PROJECT_ALL_LIBS} benchmark::benchmark)
    # Benchmarks that make their data from the source tree's descriptions
    # find them here.
    target_compile_definitions(${t} PRIVATE BENCH_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
    if(TARGET msgpack_bench_dep)
      target_link_libraries(${t} PRIVATE msgpack_bench_dep)
    endif()
    add_dependencies(benchmarks ${t})
  endforeach()
endfunction()

# Every file tools/<name>.cpp (top level only) becomes the developer tool
# <name>, linked with the project's libraries.
function(add_project_tools dir)
  file(GLOB tools CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  foreach(src ${tools})
    get_filename_component(stem ${src} NAME_WE)
    add_executable(${stem} ${src})
    target_compile_options(${stem} PRIVATE ${PROJECT_WARNINGS})
    target_link_libraries(${stem} PRIVATE ${PROJECT_ALL_LIBS})
  endforeach()
endfunction()
