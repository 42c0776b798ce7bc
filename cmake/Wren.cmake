# Shared build settings for every target of the project.

function(wren_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-missing-field-initializers)
  if(WREN_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# Builds the model of a document out of many small allocations, and re-parses on every
# change on disk: mimalloc (replacing malloc for the whole process) makes that cheaper than
# the C library's allocator. Not with the sanitizers, which bring their own allocator.
# With TUNED_BY_PROGRAM the program tunes it once it knows what kind of run it is
# (app/cli/AllocatorSetup.h); otherwise it is tuned for parsing again and again.
function(wren_fast_allocator target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "TUNED_BY_PROGRAM" "" "")
  if(WREN_MIMALLOC AND NOT WREN_SANITIZE AND NOT WREN_FUZZ)
    find_package(mimalloc CONFIG REQUIRED)
    target_link_libraries(${target} PRIVATE mimalloc)
    target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/app/cli/AllocatorSetup.cpp)
    if(arg_TUNED_BY_PROGRAM)
      target_compile_definitions(${target} PRIVATE WREN_ALLOCATOR_TUNED_BY_PROGRAM=1)
    endif()
  endif()
endfunction()

# Every library may end up in one of the program's loadable modules. Without semantic
# interposition the compiler still inlines and calls directly across functions, as in the
# position-dependent code of an executable.
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
add_compile_options(-fno-semantic-interposition)

# ICU for the engine, as each program linking it asks: the shared libraries by default; the
# static ones for a program that sets the target property WREN_STATIC_ICU, so that starting
# it loads no ICU library at all (the data package then comes from the shared data library,
# mapped when the program starts; see app/cli/IcuData.cpp).
add_library(wren_icu INTERFACE)
set(wren_static_icu "$<BOOL:$<TARGET_PROPERTY:WREN_STATIC_ICU>>")
if(WREN_STATIC_PROGRAM)
  find_library(WREN_ICU_I18N_STATIC NAMES libicui18n.a REQUIRED)
  find_library(WREN_ICU_UC_STATIC NAMES libicuuc.a REQUIRED)
  target_link_libraries(wren_icu INTERFACE
    "$<${wren_static_icu}:${WREN_ICU_I18N_STATIC}>"
    "$<${wren_static_icu}:${WREN_ICU_UC_STATIC}>"
    "$<$<NOT:${wren_static_icu}>:PkgConfig::ICU>")
else()
  target_link_libraries(wren_icu INTERFACE PkgConfig::ICU)
endif()

# Where the program and its modules go: installed, the modules in the program's own library
# folder; in the build tree, the program in app/ and its modules at the same relative place.
set(WREN_MODULE_INSTALL_DIR "${CMAKE_INSTALL_LIBDIR}/wrenfold-markdown")
file(RELATIVE_PATH WREN_MODULE_RELATIVE_DIR "/${CMAKE_INSTALL_BINDIR}" "/${WREN_MODULE_INSTALL_DIR}")
set(WREN_PROGRAM_BUILD_DIR "${CMAKE_BINARY_DIR}/app")
get_filename_component(WREN_MODULE_BUILD_DIR "${WREN_PROGRAM_BUILD_DIR}/${WREN_MODULE_RELATIVE_DIR}" ABSOLUTE)

# A module the program loads at run time: built beside the program as it will be installed
# (so that the build tree runs as it is), installed into the program's own library folder.
# Only the symbols of the module's own sources are exported; the libraries it is linked
# from stay inside it.
function(wren_module target name)
  add_library(${target} MODULE ${ARGN})
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${name} PREFIX ""
    LIBRARY_OUTPUT_DIRECTORY ${WREN_MODULE_BUILD_DIR})
  target_link_options(${target} PRIVATE -Wl,--exclude-libs,ALL)
  if(NOT WREN_FUZZ)
    # Coverage instrumentation leaves its counters to the fuzzing program to define.
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
  endif()
  wren_defaults(${target})
  install(TARGETS ${target} LIBRARY DESTINATION ${WREN_MODULE_INSTALL_DIR})
endfunction()

if(WREN_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

if(WREN_FUZZ)
  # Coverage instrumentation for everything the fuzz targets reach.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# A directory that holds a library owned by another part of the tree; added when present.
function(wren_optional_subdirectory dir)
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
    add_subdirectory(${dir})
  endif()
endfunction()

# A static library from every .cpp file in the current directory.
function(wren_library name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  wren_defaults(${name})
endfunction()

# One GoogleTest executable per *_test.cpp file in the current directory, linked to `libs`.
function(wren_tests)
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  foreach(source ${tests})
    get_filename_component(name ${source} NAME_WE)
    add_executable(${name} ${source})
    target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest_main GTest::gmock)
    wren_defaults(${name})
    # Case tables are structs GoogleTest prints as raw bytes (addresses among them), so
    # parameterised tests keep GoogleTest's own names: Prefix/Suite.Test/N, stable from
    # build to build and usable as they stand with --gtest_filter. Listing a program's tests
    # may take seconds on a busy machine (some build their case tables as they start).
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "WREN_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  endforeach()
endfunction()
