# The adapter's default palette VGA.PAL, written by tools/vgapal from the
# table the emulated DAC itself starts with, so that the a key can bring the
# default colours back after another palette was loaded.
# The DAC's source is compiled in rather than linked from zuvrol_platform,
# which a fuzzing build instruments for its own runtime.
add_executable(vgapal ${CMAKE_SOURCE_DIR}/tools/vgapal.cpp ${CMAKE_SOURCE_DIR}/platform/Dac.cpp
               ${CMAKE_SOURCE_DIR}/platform/HostFiles.cpp
               ${CMAKE_SOURCE_DIR}/platform/HostTemporaries.cpp)
target_include_directories(vgapal PRIVATE ${CMAKE_SOURCE_DIR})
set_target_properties(vgapal PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)

set(ZUVROL_PALETTE_FILE ${ZUVROL_BUILD_DATA_DIR}/VGA.PAL)
add_custom_command(
  OUTPUT ${ZUVROL_PALETTE_FILE}
  COMMAND vgapal ${ZUVROL_PALETTE_FILE}
  DEPENDS vgapal
  COMMENT "Writing the adapter's default palette to VGA.PAL"
  VERBATIM)
list(APPEND ZUVROL_DATA_FILES ${ZUVROL_PALETTE_FILE})
