# What an installation holds beside the program and its data files: the
# desktop entry, the icons, the cursor file type, the AppStream metadata,
# the manual page and the copyright notes. The icons are drawn at build time
# from data/icon.txt by tools/iconconv.
option(ZUVROL_DEBIAN_DOCS
       "Install the manual page and the changelog compressed, as a Debian package has them"
       OFF)

add_executable(iconconv ${CMAKE_SOURCE_DIR}/tools/iconconv.cpp ${CMAKE_SOURCE_DIR}/platform/HostFiles.cpp
               ${CMAKE_SOURCE_DIR}/platform/HostTemporaries.cpp)
target_include_directories(iconconv PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(iconconv PRIVATE PNG::PNG)
set_target_properties(iconconv PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)

set(ZUVROL_ICON_SOURCE ${CMAKE_SOURCE_DIR}/data/icon.txt)
set(ZUVROL_ICON_FILES)
foreach(size 16 32 48 256)
  set(icon_dir ${CMAKE_BINARY_DIR}/icons/${size}x${size})
  set(icon ${icon_dir}/zuvrol.png)
  add_custom_command(
    OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${icon_dir}
    COMMAND iconconv ${ZUVROL_ICON_SOURCE} ${size} ${icon}
    DEPENDS iconconv ${ZUVROL_ICON_SOURCE}
    COMMENT "Drawing the ${size} x ${size} icon"
    VERBATIM)
  list(APPEND ZUVROL_ICON_FILES ${icon})
  install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# The manual page names the data directory of this installation.
set(ZUVROL_FULL_DATA_DIR "${CMAKE_INSTALL_PREFIX}/${ZUVROL_INSTALL_DATA_DIR}")
set(ZUVROL_MANUAL ${CMAKE_BINARY_DIR}/zuvrol.1)
configure_file(${CMAKE_SOURCE_DIR}/docs/zuvrol.1.in ${ZUVROL_MANUAL} @ONLY)

set(ZUVROL_DOC_FILES ${ZUVROL_ICON_FILES})
if(ZUVROL_DEBIAN_DOCS)
  foreach(pair "${ZUVROL_MANUAL}|${CMAKE_BINARY_DIR}/zuvrol.1.gz"
               "${CMAKE_SOURCE_DIR}/data/changelog|${CMAKE_BINARY_DIR}/changelog.gz")
    string(REPLACE "|" ";" pair "${pair}")
    list(GET pair 0 from)
    list(GET pair 1 to)
    add_custom_command(
      OUTPUT ${to}
      COMMAND sh -c "gzip -9n < \"$0\" > \"$1\"" ${from} ${to}
      DEPENDS ${from}
      VERBATIM)
    list(APPEND ZUVROL_DOC_FILES ${to})
  endforeach()
  install(FILES ${CMAKE_BINARY_DIR}/zuvrol.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${CMAKE_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
else()
  install(FILES ${ZUVROL_MANUAL} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
add_custom_target(zuvrol_desktop ALL DEPENDS ${ZUVROL_DOC_FILES})

install(FILES ${CMAKE_SOURCE_DIR}/data/zuvrol.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/data/zuvrol.mime.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME zuvrol.xml)
install(FILES ${CMAKE_SOURCE_DIR}/data/cz.zuvrol.Zuvrol.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_SOURCE_DIR}/data/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
