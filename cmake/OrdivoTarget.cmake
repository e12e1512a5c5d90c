# Where the updater looks for releases and the key it verifies them with: the
# maker's file host and the base64 DER form of the maker's public signing key.
set(ORDIVO_UPDATE_HOST "files.quentar.com" CACHE STRING "Host of the release feed")
set(ORDIVO_UPDATE_KEY "MCowBQYDK2VwAyEArQZyXC8ihgnBEAKQOinziXZ90sacdnkw4wO2raiRm/A="
    CACHE STRING "Public key release archives are signed with (base64 DER)")

# Shared compile settings for every target of the project.
function(ordivo_target_settings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(ORDIVO_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  target_compile_definitions(${target} PRIVATE
    QT_NO_KEYWORDS QT_NO_CAST_FROM_ASCII QT_NO_FOREACH QT_NO_CAST_TO_ASCII
    ORDIVO_VERSION="${PROJECT_VERSION}"
    ORDIVO_UPDATE_HOST="${ORDIVO_UPDATE_HOST}" ORDIVO_UPDATE_KEY="${ORDIVO_UPDATE_KEY}")
  if(ORDIVO_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer
                                             -fno-sanitize-recover=undefined)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()

# Precompiled headers: each library builds its own from pch_common.h; the
# test binaries share the one ordivo_test_main builds from pch_tests.h, so
# they must see the same macros (GCC refuses a header built with others).
# -DORDIVO_PCH=OFF checks that every file includes what it uses.
option(ORDIVO_PCH "Compile with precompiled headers" ON)
function(ordivo_use_pch target header)
  if(ORDIVO_PCH)
    target_precompile_headers(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/${header})
  endif()
endfunction()
function(ordivo_reuse_pch target from)
  if(ORDIVO_PCH)
    target_precompile_headers(${target} REUSE_FROM ${from})
  endif()
endfunction()

# ordivo_add_test(NAME SOURCES...): one GoogleTest binary, registered with CTest.
# Tests run on the offscreen Qt platform; each test builds its own simulated desktop.
function(ordivo_add_test name)
  add_executable(${name} ${ARGN})
  ordivo_target_settings(${name})
  target_link_libraries(${name} PRIVATE ordivo ordivo_platform_sim ordivo_platform
                        ordivo_test_main GTest::gtest GTest::gmock)
  ordivo_reuse_pch(${name} ordivo_test_main)
  gtest_discover_tests(${name}
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    DISCOVERY_TIMEOUT 60)
endfunction()

# ordivo_add_bench(NAME TEST TIMEOUT SOURCES...): a benchmark binary on the
# simulated desktop, registered with CTest as TEST under the label bench, so
# the ordinary run leaves it out (ctest -L bench runs it).
function(ordivo_add_bench name test timeout)
  add_executable(${name} ${ARGN})
  ordivo_target_settings(${name})
  target_link_libraries(${name} PRIVATE ordivo ordivo_platform_sim ordivo_platform)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  add_test(NAME ${test} COMMAND ${name})
  set_tests_properties(${test} PROPERTIES TIMEOUT ${timeout} LABELS bench
                       ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
