# Data files built from the readable sources in data/ by the converters in
# tools/. Each converter adds its output to ZUVROL_DATA_FILES through
# cmake/data/*.cmake, so the converters stay independent of each other.
set(ZUVROL_DATA_FILES)
file(GLOB ZUVROL_DATA_RULES ${CMAKE_SOURCE_DIR}/cmake/data/*.cmake)
foreach(rule ${ZUVROL_DATA_RULES})
  include(${rule})
endforeach()
add_custom_target(zuvrol_data ALL DEPENDS ${ZUVROL_DATA_FILES})
add_dependencies(zuvrol zuvrol_data)
# Every data file the rules list is installed where the executable looks
# for it.
install(FILES ${ZUVROL_DATA_FILES} DESTINATION ${ZUVROL_INSTALL_DATA_DIR})
