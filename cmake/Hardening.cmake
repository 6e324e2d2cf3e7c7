# Sanitizer and fuzzing builds (see CMakePresets.json and tests/ci/hardening.sh).
#
# PESTROL_SANITIZE   "address,undefined" or "thread": every target of the build is compiled
#                    and linked with those sanitizers; any report ends the run.
# PESTROL_FUZZ       builds the libFuzzer targets of tests/fuzz (clang only); every target
#                    is instrumented for coverage so that the fuzzers see the program's code.
set(PESTROL_SANITIZE "" CACHE STRING "Sanitizers for every target: address,undefined or thread")
option(PESTROL_FUZZ "Build the libFuzzer targets (needs clang)" OFF)

if(PESTROL_SANITIZE)
  add_compile_options(-fsanitize=${PESTROL_SANITIZE} -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=${PESTROL_SANITIZE})
  if(PESTROL_SANITIZE MATCHES "undefined")
    # Undefined behaviour stops the test that meets it instead of scrolling by.
    add_compile_options(-fno-sanitize-recover=undefined)
  endif()
endif()

if(PESTROL_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "PESTROL_FUZZ needs clang (the asan preset uses clang++-14)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
