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

# Every file fuzz/<name>.cpp defines LLVMFuzzerTestOneInput. With libFuzzer
# (clang, BUILD_FUZZERS=ON) it becomes a real fuzzer; in the sanitizer tree it
# is linked with a small driver that replays its corpus and a fixed run of
# generated inputs, registered as a test. The optimised tree leaves them out:
# without the sanitizers those runs find little that the sanitizer tree's do
# not, and the 43 programs cost a tenth of that tree's build.
function(add_project_fuzzers dir)
  add_custom_target(fuzzers)
  if(NOT BUILD_FUZZERS AND NOT ENABLE_SANITIZERS)
    return()
  endif()
  file(GLOB fuzzers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  if(NOT BUILD_FUZZERS)
    # The driver is compiled once for all the targets.
    add_library(fuzz_driver OBJECT ${CMAKE_SOURCE_DIR}/${dir}/driver/standalone_main.cpp)
    target_compile_options(fuzz_driver PRIVATE ${PROJECT_WARNINGS})
  endif()
  foreach(src ${fuzzers})
    get_filename_component(stem ${src} NAME_WE)
    set(t fuzz_${stem})
    if(BUILD_FUZZERS)
      add_executable(${t} ${src})
      target_link_options(${t} PRIVATE -fsanitize=fuzzer)
    else()
      add_executable(${t} ${src} $<TARGET_OBJECTS:fuzz_driver>)
      # A target whose inputs are slow names fewer generated inputs in a
      # line "// fuzz-smoke-runs: N".
      file(STRINGS ${src} smoke_runs REGEX "^// fuzz-smoke-runs: *[0-9]+" LIMIT_COUNT 1)
      string(REGEX REPLACE "^// fuzz-smoke-runs: *([0-9]+).*" "\\1" smoke_runs "${smoke_runs}")
      if(NOT smoke_runs)
        set(smoke_runs 3000)
      endif()
      add_test(NAME ${t}.smoke COMMAND ${t} -runs=${smoke_runs} ${CMAKE_SOURCE_DIR}/${dir}/corpus/${stem})
    endif()
    target_compile_options(${t} PRIVATE ${PROJECT_WARNINGS})
    target_link_libraries(${t} PRIVATE ${PROJECT_ALL_LIBS})
    add_dependencies(fuzzers ${t})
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
