# Embedding resources into the program.
#
# keldro_embed_resources(target dir) turns every file below dir into a C++
# source that holds the file's bytes and registers them, at start, as one
# resource of the program's module (platform/rtl/Resources.h), and compiles
# those sources into target. Give it an executable: the linker keeps every
# object of an executable, whereas objects of a static library that nothing
# refers to are dropped, and their registrations with them.
#
# Type and name come from the file's path below dir (keldro_resource_id):
#   TYPE/NAME.ext -> type TYPE, name NAME (resources/WAVE/CLICK.wav: WAVE, CLICK)
#   NAME.ext      -> type by extension: .wav WAVE, .bmp BITMAP, .cur CURSOR,
#                    .ico ICON, .str STRING, anything else RCDATA
# Files whose name starts with "." are skipped.
#
# The sources are written at build time by this same file run as a script
# (cmake -P), so nothing but CMake is needed, and a changed resource is
# embedded again by the next build. A file's bytes become one string literal
# of hex escapes, 64 bytes per line, which both CMake and the compiler handle
# quickly (a 200 KB file takes well under a second each).

set_property(GLOBAL PROPERTY KELDRO_EMBED_SCRIPT "${CMAKE_CURRENT_LIST_FILE}")

# The resource type and name of a file, from its path relative to the
# resources directory.
function(keldro_resource_id rel type_var name_var)
  get_filename_component(rel_dir "${rel}" DIRECTORY)
  get_filename_component(file_name "${rel}" NAME)
  string(FIND "${file_name}" "." last_dot REVERSE)
  if(last_dot GREATER 0)
    string(SUBSTRING "${file_name}" 0 ${last_dot} name)
    string(SUBSTRING "${file_name}" ${last_dot} -1 ext)
  else()
    set(name "${file_name}")
    set(ext "")
  endif()
  string(TOLOWER "${ext}" ext)
  if(rel_dir)
    string(REGEX REPLACE "/.*" "" type "${rel_dir}")
  elseif(ext STREQUAL ".wav")
    set(type WAVE)
  elseif(ext STREQUAL ".bmp")
    set(type BITMAP)
  elseif(ext STREQUAL ".cur")
    set(type CURSOR)
  elseif(ext STREQUAL ".ico")
    set(type ICON)
  elseif(ext STREQUAL ".str")
    set(type STRING)
  else()
    set(type RCDATA)
  endif()
  set(${type_var} "${type}" PARENT_SCOPE)
  set(${name_var} "${name}" PARENT_SCOPE)
endfunction()

# The sources of one resource folder are compiled once, into an object
# library that every target embedding that folder links.
function(keldro_embed_resources target dir)
  get_filename_component(dir "${dir}" ABSOLUTE)
  string(MAKE_C_IDENTIFIER "${dir}" dir_id)
  string(MD5 dir_hash "${dir}")
  string(SUBSTRING "${dir_hash}" 0 8 dir_hash)
  set(lib keldro_resources_${dir_hash})
  if(NOT TARGET ${lib})
    get_property(script GLOBAL PROPERTY KELDRO_EMBED_SCRIPT)
    file(GLOB_RECURSE files CONFIGURE_DEPENDS "${dir}/*")
    list(SORT files)
    set(sources)
    foreach(file IN LISTS files)
      file(RELATIVE_PATH rel "${dir}" "${file}")
      get_filename_component(file_name "${rel}" NAME)
      if(file_name MATCHES "^\\.")
        continue()
      endif()
      keldro_resource_id("${rel}" type name)
      string(MAKE_C_IDENTIFIER "${rel}" id)
      set(out "${CMAKE_BINARY_DIR}/embedded/${dir_hash}/${id}.cpp")
      add_custom_command(
        OUTPUT "${out}"
        COMMAND "${CMAKE_COMMAND}" "-DKELDRO_EMBED_INPUT=${file}" "-DKELDRO_EMBED_OUTPUT=${out}"
                "-DKELDRO_EMBED_TYPE=${type}" "-DKELDRO_EMBED_NAME=${name}" "-DKELDRO_EMBED_SOURCE=${rel}"
                "-DKELDRO_EMBED_ID=${id}"
                -P "${script}"
        DEPENDS "${file}" "${script}"
        COMMENT "Embedding resource ${rel}"
        VERBATIM)
      list(APPEND sources "${out}")
    endforeach()
    add_library(${lib} OBJECT ${sources})
    target_link_libraries(${lib} PRIVATE platform_rtl)
    # Each file is a few lines of data: one unit for all of them, where the
    # libraries are batched, saves a compiler start per resource.
    if(KELDRO_UNITY)
      set_target_properties(${lib} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 0)
    else()
      set_target_properties(${lib} PROPERTIES UNITY_BUILD OFF)
    endif()
  endif()
  # Objects of an object library go into the executable whole, so every
  # registration stays.
  target_link_libraries(${target} PRIVATE ${lib})
endfunction()

# Script mode: write the source for one file.
if(CMAKE_SCRIPT_MODE_FILE AND DEFINED KELDRO_EMBED_INPUT)
  file(READ "${KELDRO_EMBED_INPUT}" hex HEX)
  string(LENGTH "${hex}" hex_length)
  math(EXPR size "${hex_length} / 2")
  if(size EQUAL 0)
    set(body "\"\"")
  else()
    string(REPEAT "[0-9a-f]" 128 line)
    string(REGEX REPLACE "(${line})" "\\1\n" hex "${hex}")
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" body "${hex}")
    string(REGEX REPLACE "\n$" "" body "${body}")
    string(REPLACE "\n" "\"\n    \"" body "${body}")
    set(body "\"${body}\"")
  endif()
  foreach(var KELDRO_EMBED_TYPE KELDRO_EMBED_NAME KELDRO_EMBED_SOURCE)
    string(REPLACE "\\" "\\\\" ${var} "${${var}}")
    string(REPLACE "\"" "\\\"" ${var} "${${var}}")
  endforeach()
  file(WRITE "${KELDRO_EMBED_OUTPUT}.new"
"// Generated from ${KELDRO_EMBED_SOURCE} by keldro_embed_resources; do not edit.
#include \"platform/rtl/Resources.h\"

// Named after the file, so that several of these can share one unit.
namespace {
namespace file_${KELDRO_EMBED_ID} {

alignas(16) const char Data[] =
    ${body};

const TResourceRegistration Registration(\"${KELDRO_EMBED_TYPE}\", \"${KELDRO_EMBED_NAME}\", Data, ${size});

} // namespace file_${KELDRO_EMBED_ID}
} // namespace
")
  file(RENAME "${KELDRO_EMBED_OUTPUT}.new" "${KELDRO_EMBED_OUTPUT}")
endif()
