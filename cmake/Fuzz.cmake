# The libFuzzer targets: every fuzz/<name>_fuzz.cpp becomes the program
# fuzz/<name>_fuzz of the build tree, linked to the project's libraries. The
# libraries and the targets are all built with the address and
# undefined-behaviour checks, which end the run at the first fault, and the
# libraries with the fuzzer's coverage, so that it steers by their branches.
# The target zuvrol_fuzz builds the targets and the data files that seed
# their corpora, and nothing else.
set(ZUVROL_FUZZ_SANITIZERS -fsanitize=address,undefined -fno-sanitize-recover=all
    -fno-omit-frame-pointer)
set(ZUVROL_FUZZ_LIBRARIES zuvrol_platform zuvrol_core zuvrol_host)
if(TARGET zuvrol_formats)
  list(APPEND ZUVROL_FUZZ_LIBRARIES zuvrol_formats)
endif()
foreach(library ${ZUVROL_FUZZ_LIBRARIES})
  target_compile_options(${library} PRIVATE ${ZUVROL_FUZZ_SANITIZERS} -fsanitize=fuzzer-no-link)
endforeach()

add_custom_target(zuvrol_fuzz)
add_dependencies(zuvrol_fuzz zuvrol_data)
# No re-check at build time, as for the other folders: scripts/fuzz re-runs
# CMake before every build, which finds a new target.
file(GLOB ZUVROL_FUZZ_SOURCES ${CMAKE_SOURCE_DIR}/fuzz/*_fuzz.cpp)
foreach(source ${ZUVROL_FUZZ_SOURCES})
  get_filename_component(name ${source} NAME_WE)
  add_executable(${name} ${source})
  target_compile_options(${name} PRIVATE ${ZUVROL_FUZZ_SANITIZERS} -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE ${ZUVROL_FUZZ_SANITIZERS} -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${ZUVROL_FUZZ_LIBRARIES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  add_dependencies(zuvrol_fuzz ${name})
endforeach()
