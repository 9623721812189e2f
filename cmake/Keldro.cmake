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
function(keldro_add_library name dir)
  cmake_parse_arguments(ARG "" "" "DEPS;SYSTEM_DEPS" ${ARGN})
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
# they build without optimisation, debug information or sanitizers.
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
    file(CONFIGURE OUTPUT ${out}/${id}.cpp CONTENT "#include \"${dir}/${header}\"\n")
    list(APPEND sources ${out}/${id}.cpp)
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

# One test program per tests folder: every *Test.cpp of the folder, with its
# *Support.cpp helpers, linked with the library it tests (and whatever extra
# libraries are named). Each test stays its own CTest entry, discovered when
# CTest runs rather than at build time.
# Files named in SERIAL become programs of their own that run alone (they
# share something global, such as the display's selections).
# The targets made are left in KELDRO_TEST_TARGETS for the folder's own
# additions (resources, extra sources, libraries).
function(keldro_add_tests lib)
  cmake_parse_arguments(ARG "" "" "DEPS;SERIAL" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Test.cpp)
  file(GLOB helpers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Support.cpp)
  file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  string(REGEX REPLACE "[/-]" "_" tag "${folder}")
  set(together)
  set(targets)
  foreach(test ${tests})
    get_filename_component(stem ${test} NAME_WE)
    if(stem IN_LIST ARG_SERIAL)
      _keldro_test_program(${tag}_${stem} "${test};${helpers}" TRUE "${lib};${ARG_DEPS}")
      list(APPEND targets ${tag}_${stem})
    else()
      list(APPEND together ${test})
    endif()
  endforeach()
  if(together)
    _keldro_test_program(${tag}_tests "${together};${helpers}" FALSE "${lib};${ARG_DEPS}")
    list(APPEND targets ${tag}_tests)
  endif()
  set(KELDRO_TEST_TARGETS ${targets} PARENT_SCOPE)
endfunction()

function(_keldro_test_program target sources serial libs)
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ${libs} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(${target} PRIVATE ${KELDRO_TEST_DEFINITIONS})
  target_compile_options(${target} PRIVATE ${KELDRO_TEST_OPTIONS})
  if(TARGET keldro_test_pch)
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
    target_precompile_headers(${target} REUSE_FROM keldro_test_pch)
  endif()
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "KELDRO_HEADLESS=1" RUN_SERIAL ${serial})
endfunction()
include(EmbedResources)
