# The default font vtdflt.fnt (8 x 8) and the hosts' text console font
# (8 x 16), both ordered by code page 852 by tools/psffont from the VGA fonts
# of Debian's console font collection. The 8 x 16 font lacks a few of the
# graphic symbols; the converter takes them from the 8 x 8 font.
find_package(ZLIB REQUIRED)

set(ZUVROL_CONSOLE_FONTS_DIR /usr/share/consolefonts CACHE PATH
    "Directory of the Linux console fonts (package console-setup-linux)")
set(ZUVROL_FONT8_SOURCE ${ZUVROL_CONSOLE_FONTS_DIR}/Uni2-VGA8.psf.gz)
set(ZUVROL_FONT16_SOURCE ${ZUVROL_CONSOLE_FONTS_DIR}/Uni2-VGA16.psf.gz)
foreach(font ${ZUVROL_FONT8_SOURCE} ${ZUVROL_FONT16_SOURCE})
  if(NOT EXISTS ${font})
    message(FATAL_ERROR
      "The console font ${font} is missing. Install the package "
      "console-setup-linux (Debian, Ubuntu), or point ZUVROL_CONSOLE_FONTS_DIR "
      "at a directory holding Uni2-VGA8.psf.gz and Uni2-VGA16.psf.gz.")
  endif()
endforeach()

# The converter replaces its output as the program replaces files.
add_executable(psffont ${CMAKE_SOURCE_DIR}/tools/psffont.cpp ${CMAKE_SOURCE_DIR}/platform/HostFiles.cpp
               ${CMAKE_SOURCE_DIR}/platform/HostTemporaries.cpp)
target_include_directories(psffont PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(psffont PRIVATE ZLIB::ZLIB)
set_target_properties(psffont PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)

set(ZUVROL_DEFAULT_FONT_FILE ${ZUVROL_BUILD_DATA_DIR}/vtdflt.fnt)
add_custom_command(
  OUTPUT ${ZUVROL_DEFAULT_FONT_FILE}
  COMMAND psffont fnt ${ZUVROL_DEFAULT_FONT_FILE} ${ZUVROL_FONT8_SOURCE}
  DEPENDS psffont ${ZUVROL_FONT8_SOURCE}
  COMMENT "Converting the 8 x 8 console font to vtdflt.fnt"
  VERBATIM)
list(APPEND ZUVROL_DATA_FILES ${ZUVROL_DEFAULT_FONT_FILE})

set(ZUVROL_CONSOLE_FONT_SOURCE ${CMAKE_BINARY_DIR}/generated/ConsoleFont16.cpp)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/generated)
add_custom_command(
  OUTPUT ${ZUVROL_CONSOLE_FONT_SOURCE}
  COMMAND psffont cpp ${ZUVROL_CONSOLE_FONT_SOURCE} ${ZUVROL_FONT16_SOURCE} ${ZUVROL_FONT8_SOURCE}
  DEPENDS psffont ${ZUVROL_FONT16_SOURCE} ${ZUVROL_FONT8_SOURCE}
  COMMENT "Converting the 8 x 16 console font for the text screen"
  VERBATIM)
# In the conversion (the sheet's names), which the hosts link as well.
target_sources(zuvrol_convert PRIVATE ${ZUVROL_CONSOLE_FONT_SOURCE})
# The web build compiles the same generated font (cmake/Web.cmake).
add_custom_target(zuvrol_console_font DEPENDS ${ZUVROL_CONSOLE_FONT_SOURCE})
