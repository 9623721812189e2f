# A subfolder with a CMakeLists.txt of its own is a library of its own
# (controls/pager inside controls): its files are not the parent's.
function(_keldro_drop_nested_libraries var)
  file(GLOB_RECURSE lists RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  set(kept)
  foreach(file ${${var}})
    set(keep TRUE)
    foreach(list_file ${lists})
      get_filename_component(sub ${list_file} DIRECTORY)
      if(file MATCHES "^(${CMAKE_CURRENT_SOURCE_DIR}/)?${sub}/")
        set(keep FALSE)
      endif()
    endforeach()
    if(keep)
      list(APPEND kept ${file})
    endif()
  endforeach()
  set(${var} ${kept} PARENT_SCOPE)
endfunction()

# One library per layer or subsystem (static unless KELDRO_SHARED_LIBS). A library sees only the include
# roots of what it links, so a layer cannot reach above itself: every library
# publishes a private root in the build tree holding a link to its own folder.
# In a unity build the files named in APART compile on their own: their
# file-local names clash with a neighbour's.
function(keldro_add_library name dir)
  cmake_parse_arguments(ARG "" "" "DEPS;SYSTEM_DEPS;APART" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  _keldro_drop_nested_libraries(sources)
  if(NOT sources)
    # A layer whose first sources are still to come builds as an empty library.
    set(sources ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${sources} "")
  endif()
  if(KELDRO_SHARED_LIBS)
    add_library(${name} SHARED ${sources})
  else()
    add_library(${name} STATIC ${sources})
  endif()
  if(KELDRO_UNITY)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON)
  endif()
  if(ARG_APART)
    list(TRANSFORM ARG_APART PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
    set_source_files_properties(${ARG_APART} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
  set(root ${CMAKE_BINARY_DIR}/include-roots/${name})
  get_filename_component(parent ${root}/${dir} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  if(NOT EXISTS ${root}/${dir})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${dir} SYMBOLIC)
  endif()
  target_include_directories(${name} PUBLIC ${root})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} ${ARG_SYSTEM_DEPS})
  set_property(GLOBAL APPEND PROPERTY KELDRO_LIBRARIES ${name})
  if(KELDRO_TESTS)
    keldro_check_headers(${name} ${dir})
  endif()
endfunction()

# Every header of a library compiles on its own, and all of them together
# (two definitions of one type clash there): one translation unit per header
# and one with all of them, built with the tests. Only parsing matters, so
# they build without optimisation, debug information or sanitizers. A header
# that its own source file includes before anything else is already compiled
# on its own there, and needs no unit of its own.
function(keldro_check_headers name dir)
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
       ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  _keldro_drop_nested_libraries(headers)
  if(NOT headers)
    return()
  endif()
  list(SORT headers)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/header-check)
  set(sources)
  set(all "")
  foreach(header ${headers})
    string(MAKE_C_IDENTIFIER "${header}" id)
    string(REGEX REPLACE "\\.h$" ".cpp" own_source "${CMAKE_CURRENT_SOURCE_DIR}/${header}")
    set(first "")
    if(EXISTS ${own_source})
      file(STRINGS ${own_source} first REGEX "^[ \t]*#" LIMIT_COUNT 1)
    endif()
    if(NOT first MATCHES "^[ \t]*#[ \t]*include[ \t]*\"${dir}/${header}\"")
      file(CONFIGURE OUTPUT ${out}/${id}.cpp CONTENT "#include \"${dir}/${header}\"\n")
      list(APPEND sources ${out}/${id}.cpp)
    endif()
    string(APPEND all "#include \"${dir}/${header}\"\n")
    set_property(GLOBAL APPEND PROPERTY KELDRO_ALL_HEADERS "${dir}/${header}")
  endforeach()
  file(CONFIGURE OUTPUT ${out}/all_headers.cpp CONTENT "${all}")
  list(APPEND sources ${out}/all_headers.cpp)
  add_library(${name}_header_check OBJECT ${sources})
  target_link_libraries(${name}_header_check PRIVATE ${name})
  target_compile_options(${name}_header_check PRIVATE -O0 -g0 -fno-sanitize=all)
  set_target_properties(${name}_header_check PROPERTIES UNITY_BUILD OFF)
endfunction()

# One test program per tests folder: every *Test.cpp of the folder, linked
# with the library it tests (and whatever extra libraries are named) and with
# the folder's *Support.cpp helpers, compiled once for all of them.
# A program is one CTest entry, or SHARDS entries that each run a share of its
# tests (GoogleTest's sharding): one process runs many tests, as a process's
# start costs more than most tests do. A failing entry's output names each
# failing test.
# Files named in SEPARATE become programs of their own (each display test
# program has an X server of its own, so they still run beside the others);
# Name:N makes such a program N entries.
# The targets made are left in KELDRO_TEST_TARGETS for the folder's own
# additions (resources, extra sources, libraries).
# In a unity build the test files compile in batches, as the libraries do,
# and those named in APART on their own: their file-local names clash with a
# neighbour's.
function(keldro_add_tests lib)
  cmake_parse_arguments(ARG "" "SHARDS" "DEPS;SEPARATE;APART" ${ARGN})
  if(NOT ARG_SHARDS)
    set(ARG_SHARDS 1)
  endif()
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Test.cpp)
  file(GLOB helpers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Support.cpp)
  file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  string(REGEX REPLACE "[/-]" "_" tag "${folder}")
  set(together)
  set(targets)
  # A separate program may be sharded as well: Name:Shards.
  set(separate_names)
  set(separate_shards)
  foreach(entry ${ARG_SEPARATE})
    if(entry MATCHES "^(.+):([0-9]+)$")
      list(APPEND separate_names ${CMAKE_MATCH_1})
      list(APPEND separate_shards ${CMAKE_MATCH_2})
    else()
      list(APPEND separate_names ${entry})
      list(APPEND separate_shards 1)
    endif()
  endforeach()
  foreach(test ${tests})
    get_filename_component(stem ${test} NAME_WE)
    list(FIND separate_names ${stem} at)
    if(at GREATER -1)
      list(GET separate_shards ${at} shards)
      _keldro_test_program(${tag}_${stem} "${test}" ${shards} "${lib};${ARG_DEPS}")
      list(APPEND targets ${tag}_${stem})
    else()
      list(APPEND together ${test})
    endif()
  endforeach()
  if(together)
    _keldro_test_program(${tag}_tests "${together}" ${ARG_SHARDS} "${lib};${ARG_DEPS}")
    list(APPEND targets ${tag}_tests)
  endif()
  if(ARG_APART)
    list(TRANSFORM ARG_APART PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
    set_source_files_properties(${ARG_APART} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
  foreach(target ${targets})
    keldro_test_sources(${target} ${helpers})
  endforeach()
  set(KELDRO_TEST_TARGETS ${targets} PARENT_SCOPE)
endfunction()

# Adds test helpers (*Support.cpp, from any tests folder) to a test program.
# Each helper is compiled once, the first time a program asks for it, with
# that program's libraries and include folders, and its object shared by
# every program that asks for it later.
function(keldro_test_sources target)
  foreach(file ${ARGN})
    get_filename_component(file "${file}" ABSOLUTE)
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} "${file}")
    string(MAKE_C_IDENTIFIER "${rel}" id)
    set(objects keldro_helper_${id})
    if(NOT TARGET ${objects})
      add_library(${objects} OBJECT "${file}")
      # The program's libraries, and its include folders as they stand once
      # its folder has added its own.
      get_target_property(libs ${target} LINK_LIBRARIES)
      target_link_libraries(${objects} PRIVATE ${libs})
      target_include_directories(${objects} PRIVATE $<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>)
      _keldro_test_flags(${objects})
    endif()
    target_sources(${target} PRIVATE $<TARGET_OBJECTS:${objects}>)
  endforeach()
endfunction()

function(_keldro_test_flags target)
  target_compile_definitions(${target} PRIVATE ${KELDRO_TEST_DEFINITIONS})
  target_compile_options(${target} PRIVATE ${KELDRO_TEST_OPTIONS})
  if(TARGET keldro_test_pch)
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
    target_precompile_headers(${target} REUSE_FROM keldro_test_pch)
  endif()
endfunction()

function(_keldro_test_program target sources shards libs)
  add_executable(${target} ${sources})
  if(KELDRO_UNITY)
    # A fixture in a file's anonymous namespace is one of that file's own;
    # batched, the file is no longer the main file and the compiler says so.
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
  target_link_libraries(${target} PRIVATE ${libs} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  if(TARGET keldro_test_sanitizer_defaults)
    target_sources(${target} PRIVATE $<TARGET_OBJECTS:keldro_test_sanitizer_defaults>)
  endif()
  _keldro_test_flags(${target})
  # A whole program runs far longer than one test did: the entries get a
  # limit of their own rather than the command line's.
  if(shards GREATER 1)
    math(EXPR last "${shards} - 1")
    foreach(index RANGE ${last})
      add_test(NAME ${target}_${index} COMMAND ${target} --gtest_brief=1)
      set_tests_properties(${target}_${index} PROPERTIES TIMEOUT 1200 ENVIRONMENT
        "KELDRO_HEADLESS=1;GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index}")
      keldro_test_home(${target}_${index})
    endforeach()
  else()
    add_test(NAME ${target} COMMAND ${target} --gtest_brief=1)
    set_tests_properties(${target} PROPERTIES TIMEOUT 1200 ENVIRONMENT "KELDRO_HEADLESS=1")
    keldro_test_home(${target})
  endif()
endfunction()

# Gives a test entry a home folder of its own in the build tree
# (test-home/<entry>), with the user's data and settings folders inside it:
# what a test makes the program keep there, or finds there, is never the
# user's own, and entries running side by side do not meet. The homes are
# emptied by the entry keldro_test_homes, which every entry requires, so each
# run starts from none of what an earlier run left.
function(keldro_test_home test)
  set(home ${CMAKE_BINARY_DIR}/test-home/${test})
  set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT
    "HOME=${home}" "XDG_DATA_HOME=${home}/.local/share" "XDG_CONFIG_HOME=${home}/.config"
    "XDG_CACHE_HOME=${home}/.cache")
  set_property(TEST ${test} APPEND PROPERTY FIXTURES_REQUIRED keldro_test_homes)
  get_property(homes GLOBAL PROPERTY KELDRO_TEST_HOMES)
  if(NOT homes)
    # Made once every folder has added its entries.
    cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _keldro_test_homes_entry)
  endif()
  set_property(GLOBAL APPEND PROPERTY KELDRO_TEST_HOMES ${home})
endfunction()

function(_keldro_test_homes_entry)
  get_property(homes GLOBAL PROPERTY KELDRO_TEST_HOMES)
  set(script ${CMAKE_BINARY_DIR}/test-homes.cmake)
  set(text "file(REMOVE_RECURSE \"${CMAKE_BINARY_DIR}/test-home\")\n")
  foreach(home ${homes})
    string(APPEND text "file(MAKE_DIRECTORY \"${home}\")\n")
  endforeach()
  file(WRITE ${script} "${text}")
  add_test(NAME keldro_test_homes COMMAND ${CMAKE_COMMAND} -P ${script})
  set_tests_properties(keldro_test_homes PROPERTIES FIXTURES_SETUP keldro_test_homes)
endfunction()

include(EmbedResources)

# Display tests that point and type through the XTest extension when the
# machine has it (each named target that exists).
function(keldro_test_xtest)
  find_package(PkgConfig QUIET)
  if(PkgConfig_FOUND)
    pkg_check_modules(XTST QUIET IMPORTED_TARGET xtst)
  endif()
  if(NOT XTST_FOUND)
    return()
  endif()
  foreach(target ${ARGN})
    if(TARGET ${target})
      target_link_libraries(${target} PRIVATE PkgConfig::XTST)
      target_compile_definitions(${target} PRIVATE KELDRO_HAVE_XTEST=1)
    endif()
  endforeach()
endfunction()
