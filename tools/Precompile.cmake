# Precompiled headers that compile alike in every clone.
#
# A compiled header records the paths of its header and of the folder it was compiled in, and the compiler
# cache hashes its bytes into the key of every file that uses it. The header therefore lives outside the
# checkout, in a folder named after its text, and tools/precompile.py compiles it there with the flags of the
# target's own compiles; its users include a copy in the build folder, beside which the compiled header lies.

set(TARVEX_PCH_HOME "$ENV{HOME}/.cache/tarvex-pch" CACHE PATH "Where the precompiled headers' texts live")
if(TARVEX_PCH_HOME STREQUAL "/.cache/tarvex-pch")
  set(TARVEX_PCH_HOME "${CMAKE_BINARY_DIR}/pch-home" CACHE PATH "Where the precompiled headers' texts live" FORCE)
endif()
include(${CMAKE_CURRENT_LIST_DIR}/WriteIfChanged.cmake)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(TARVEX_PCH_SUFFIX ".pch")
else()
  set(TARVEX_PCH_SUFFIX ".gch")
endif()

# Precompiles NAME, a header of the given standard and library headers, for TARGET and the targets that
# tarvex_use_precompiled gives it; they must compile with TARGET's flags.
function(tarvex_precompile target name)
  set(text "")
  foreach(header IN LISTS ARGN)
    string(APPEND text "#include ${header}\n")
  endforeach()
  string(SHA1 key "${text}")
  set(home "${TARVEX_PCH_HOME}/${key}")
  file(MAKE_DIRECTORY "${home}" "${CMAKE_BINARY_DIR}/pch")
  tarvex_write_if_changed("${home}/${name}.hxx" "${text}")
  set(copy "${CMAKE_BINARY_DIR}/pch/${name}.hxx")
  tarvex_write_if_changed("${copy}" "${text}")
  set(compiled "${copy}${TARVEX_PCH_SUFFIX}")
  file(RELATIVE_PATH folder "${CMAKE_BINARY_DIR}" "${CMAKE_CURRENT_BINARY_DIR}")
  if(folder)
    set(prefix "${folder}/CMakeFiles/${target}.dir/")
  else()
    set(prefix "CMakeFiles/${target}.dir/")
  endif()
  add_custom_command(OUTPUT "${compiled}"
    COMMAND Python3::Interpreter "${CMAKE_SOURCE_DIR}/tools/precompile.py" "${CMAKE_BINARY_DIR}/compile_commands.json"
      "${prefix}" "${home}/${name}.hxx" "${compiled}" "${CMAKE_SOURCE_DIR}" "${CMAKE_BINARY_DIR}"
      ${CMAKE_CXX_COMPILER_LAUNCHER}
    DEPENDS "${CMAKE_SOURCE_DIR}/tools/precompile.py" "${CMAKE_BINARY_DIR}/compile_commands.json" "${copy}"
    COMMENT "Precompiling ${name}.hxx"
    VERBATIM)
  add_custom_target(tarvex_pch_${name} DEPENDS "${compiled}")
  tarvex_use_precompiled(${target} ${name})
endfunction()

function(tarvex_use_precompiled target name)
  add_dependencies(${target} tarvex_pch_${name})
  target_compile_options(${target} PRIVATE -Winvalid-pch "SHELL:-include ${CMAKE_BINARY_DIR}/pch/${name}.hxx")
endfunction()
