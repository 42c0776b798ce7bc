# Shared build settings for every target of the project.

function(wren_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-missing-field-initializers)
  if(WREN_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# Builds the model of a document out of hundreds of thousands of small allocations, and
# re-parses on every change on disk: mimalloc (replacing malloc for the whole process)
# makes that about a third cheaper than the C library's allocator. Not with the
# sanitizers, which bring their own allocator.
function(wren_fast_allocator target)
  if(WREN_MIMALLOC AND NOT WREN_SANITIZE AND NOT WREN_FUZZ)
    find_package(mimalloc CONFIG REQUIRED)
    target_link_libraries(${target} PRIVATE mimalloc)
    target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/app/AllocatorSetup.cpp)
  endif()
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
    # build to build and usable as they stand with --gtest_filter.
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES
      PROPERTIES ENVIRONMENT "WREN_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  endforeach()
endfunction()
