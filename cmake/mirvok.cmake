# mirvok_tsan_label(<out var>): the CTest label of the calling folder's tests in make tsan, which
# runs the threaded folders' tests (label tsan) and the app's whole-flow tests (label tsan-app,
# of which it runs those named *Flow*); empty for the other folders.
function(mirvok_tsan_label out)
  file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  if(folder MATCHES "^(platform/av|platform/docdb|video|render|editor)(/|$)")
    set(${out} tsan PARENT_SCOPE)
  elseif(folder MATCHES "^app(/|$)")
    set(${out} tsan-app PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

# mirvok_library(NAME <target> [DEPS <targets...>] [PKG <pkg-config modules...>] [LIBS <libs...>])
# Builds every .cpp of the calling folder (tests excepted) into a static library, and every
# *_test.cpp into one GoogleTest binary <target>_tests registered with CTest.
function(mirvok_library)
  cmake_parse_arguments(ARG "" "NAME" "DEPS;PKG;LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(tests)
    list(REMOVE_ITEM sources ${tests})
  endif()
  # A folder's main.cpp is an executable's entry point, not library code.
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  add_library(${ARG_NAME} STATIC ${sources})
  target_include_directories(${ARG_NAME} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${ARG_NAME} PUBLIC ${ARG_DEPS} ${ARG_LIBS} Threads::Threads)
  foreach(pkg IN LISTS ARG_PKG)
    string(MAKE_C_IDENTIFIER ${pkg} id)
    pkg_check_modules(PKG_${id} REQUIRED IMPORTED_TARGET ${pkg})
    target_link_libraries(${ARG_NAME} PRIVATE PkgConfig::PKG_${id})
  endforeach()
  target_compile_definitions(${ARG_NAME} PRIVATE
    MIRVOK_SOURCE_DIR="${CMAKE_SOURCE_DIR}" MIRVOK_DEFAULT_BUNDLE="${MIRVOK_BUNDLE_DIR}")

  if(tests)
    # Every test binary lets the worker queues finish before its statics go.
    add_executable(${ARG_NAME}_tests ${tests}
      ${CMAKE_SOURCE_DIR}/platform/foundation/testdata/FinishWorkEnvironment.cpp)
    target_link_libraries(${ARG_NAME}_tests PRIVATE ${ARG_NAME} GTest::gmock GTest::gtest_main)
    foreach(pkg IN LISTS ARG_PKG)
      string(MAKE_C_IDENTIFIER ${pkg} id)
      target_link_libraries(${ARG_NAME}_tests PRIVATE PkgConfig::PKG_${id})
    endforeach()
    target_compile_definitions(${ARG_NAME}_tests PRIVATE
      MIRVOK_TESTDATA="${CMAKE_CURRENT_SOURCE_DIR}/testdata" MIRVOK_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
    set(home ${MIRVOK_TEST_HOME}/${ARG_NAME})
    # Each test process gets a home of its own below this one.
    set_target_properties(${ARG_NAME}_tests PROPERTIES
      CROSSCOMPILING_EMULATOR ${CMAKE_SOURCE_DIR}/cmake/own-home.sh)
    set(properties
      ENVIRONMENT "MIRVOK_HOME=${home};MIRVOK_BUNDLE=${MIRVOK_BUNDLE_DIR};MIRVOK_PHOTOS=${home}/Pictures")
    mirvok_tsan_label(label)
    if(label)
      add_dependencies(tsan_tests ${ARG_NAME}_tests)
      list(APPEND properties LABELS ${label})
    endif()
    # Listing the tests may wait for a core on a loaded machine.
    gtest_discover_tests(${ARG_NAME}_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
                         PROPERTIES ${properties})
  endif()
endfunction()

# mirvok_embed_text(<target> HEADER <include path> NAMESPACE <ns> ENTRIES <name> <file> ...)
# Adds to <target> a generated source that defines each <name> (declared in the header as
# `extern const char* const`) as the text of <file>, a path below the calling folder; the source
# is made again when a file changes.
function(mirvok_embed_text target)
  cmake_parse_arguments(ARG "" "HEADER;NAMESPACE" "ENTRIES" ${ARGN})
  set(entries)
  set(files)
  while(ARG_ENTRIES)
    list(POP_FRONT ARG_ENTRIES name file)
    set(path ${CMAKE_CURRENT_SOURCE_DIR}/${file})
    list(APPEND entries "${name}=${path}")
    list(APPEND files ${path})
  endwhile()
  set(output ${CMAKE_CURRENT_BINARY_DIR}/${target}_embedded.cpp)
  string(REPLACE ";" "|" entries "${entries}")
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${output} -DHEADER=${ARG_HEADER} -DNAMESPACE=${ARG_NAMESPACE}
            "-DENTRIES=${entries}" -P ${CMAKE_SOURCE_DIR}/cmake/embed-text.cmake
    DEPENDS ${files} ${CMAKE_SOURCE_DIR}/cmake/embed-text.cmake
    COMMENT "Embedding the text of ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE ${output})
endfunction()
