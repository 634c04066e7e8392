# Generated script bindings: tolua++ (Debian's generator) turns the package
# files of a folder into one C++ source at build time, which is compiled into
# the given library. binding_hooks.lua adapts the output to the binding
# runtime in scripting/lua/tolua/.
find_program(TOLUA_GENERATOR NAMES tolua++5.1 tolua++ REQUIRED)

# add_lua_binding(target name folder [hooks]): <folder>/<name>.pkg is the
# package file; the output is tolua_<name>.cpp in the build tree, defining
# tolua_<name>_open. hooks (relative to the source tree) replaces the
# engine's hooks file; it may run the engine's hooks itself.
function(add_lua_binding target name folder)
  set(pkgdir ${CMAKE_SOURCE_DIR}/${folder})
  set(engine_hooks ${CMAKE_SOURCE_DIR}/scripting/lua/package/binding_hooks.lua)
  set(hooks ${engine_hooks})
  if(ARGC GREATER 3)
    set(hooks ${CMAKE_SOURCE_DIR}/${ARGV3})
  endif()
  set(out ${CMAKE_BINARY_DIR}/generated/tolua_${name}.cpp)
  file(GLOB pkgs CONFIGURE_DEPENDS ${pkgdir}/*.pkg ${pkgdir}/*.h)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
    COMMAND ${TOLUA_GENERATOR} -L ${hooks} -n ${name} -o ${out}.tmp ${name}.pkg
    COMMAND ${CMAKE_COMMAND} -E rename ${out}.tmp ${out}
    WORKING_DIRECTORY ${pkgdir}
    DEPENDS ${pkgs} ${hooks} ${engine_hooks}
    COMMENT "Generating the ${name} script binding"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
  # Generated code: the generator's own style is not ours to warn about.
  set_source_files_properties(${out} PROPERTIES COMPILE_OPTIONS "-w")
endfunction()
