# The interface text table Q8TXTCZ.DAT, converted from its UTF-8 source by
# tools/txtconv. The converter lands in tools/ of the build tree, where its
# test finds it.
# The converter replaces its output as the program replaces files.
add_executable(txtconv ${CMAKE_SOURCE_DIR}/tools/txtconv.cpp ${CMAKE_SOURCE_DIR}/platform/HostFiles.cpp
               ${CMAKE_SOURCE_DIR}/platform/HostTemporaries.cpp)
target_include_directories(txtconv PRIVATE ${CMAKE_SOURCE_DIR})
set_target_properties(txtconv PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)

set(ZUVROL_TEXT_TABLE_SOURCE ${CMAKE_SOURCE_DIR}/data/Q8TXTCZ.txt)
set(ZUVROL_TEXT_TABLE_FILE ${ZUVROL_BUILD_DATA_DIR}/Q8TXTCZ.DAT)
add_custom_command(
  OUTPUT ${ZUVROL_TEXT_TABLE_FILE}
  COMMAND txtconv ${ZUVROL_TEXT_TABLE_SOURCE} ${ZUVROL_TEXT_TABLE_FILE}
  DEPENDS txtconv ${ZUVROL_TEXT_TABLE_SOURCE}
  COMMENT "Converting the interface texts to code page 852"
  VERBATIM)
list(APPEND ZUVROL_DATA_FILES ${ZUVROL_TEXT_TABLE_FILE})
