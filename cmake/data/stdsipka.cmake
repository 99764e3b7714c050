# The standard pointer stdsipka.kur, converted from its text drawing by
# tools/kurconv.
# The converter replaces its output as the program replaces files.
add_executable(kurconv ${CMAKE_SOURCE_DIR}/tools/kurconv.cpp ${CMAKE_SOURCE_DIR}/platform/HostFiles.cpp
               ${CMAKE_SOURCE_DIR}/platform/HostTemporaries.cpp)
target_include_directories(kurconv PRIVATE ${CMAKE_SOURCE_DIR})
set_target_properties(kurconv PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)

set(ZUVROL_POINTER_SOURCE ${CMAKE_SOURCE_DIR}/data/stdsipka.txt)
set(ZUVROL_POINTER_FILE ${ZUVROL_BUILD_DATA_DIR}/stdsipka.kur)
add_custom_command(
  OUTPUT ${ZUVROL_POINTER_FILE}
  COMMAND kurconv ${ZUVROL_POINTER_SOURCE} ${ZUVROL_POINTER_FILE}
  DEPENDS kurconv ${ZUVROL_POINTER_SOURCE}
  COMMENT "Converting the standard pointer drawing to stdsipka.kur"
  VERBATIM)
list(APPEND ZUVROL_DATA_FILES ${ZUVROL_POINTER_FILE})
