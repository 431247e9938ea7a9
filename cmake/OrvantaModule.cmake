# orv_module(NAME folder DEPS ...): one static library per source folder; every .cpp below the
# folder is part of it, headers are included as "folder/sub/File.hpp" from the repository root.
function(orv_module name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  if(NOT srcs)
    set(stub ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${stub} "// empty module\n")
    set(srcs ${stub})
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# orv_test(NAME folder DEPS ...): one test program per folder under tests/; its tests carry the
# folder's name as their ctest label (ctest -L engine). Tests hear through OpenAL Soft's loopback
# device, and OpenAL opens no sound server or card (only its null output); no test starts the system
# browser (ORV_NO_BROWSER).
function(orv_test name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} orv_testsupport GTest::gtest_main GTest::gmock)
  # The discovered tests run through `cmake -E env`: gtest_discover_tests keeps only the first
  # entry of a list-valued ENVIRONMENT property (CMake before 3.27).
  set_property(TARGET ${name} PROPERTY CROSSCOMPILING_EMULATOR ${CMAKE_COMMAND} -E env
    ORV_SOURCE_DIR=${PROJECT_SOURCE_DIR} ORV_BINARY_DIR=${PROJECT_BINARY_DIR}
    ORV_AUDIO_DEVICE=loopback ALSOFT_DRIVERS=null ORV_NO_BROWSER=1)
  get_filename_component(label ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120 LABELS ${label})
endfunction()
