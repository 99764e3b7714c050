# The Debian package, made by CPack from the installation (scripts/package
# configures a tree for it). The dependencies come from dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zuvrol)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Zuvrol developers <zuvrol@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "editor of mouse pointers on an emulated VESA PC")
# CPack puts the summary on the Description line itself; this is the
# extended description below it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Zuvrol is a full-screen editor for mouse pointers: a cursor of up to
48 x 48 pixels is drawn in a grid magnified ten times, with a hot spot, a
real-size preview, the pen and background colours chosen from a palette of
256, cursor files (.KUR), palette files (.PAL) and a live test of the saved
cursor as the mouse pointer. Its interface is Czech.
.
It is written as a DOS program for a VESA adapter in 640 x 480 with 256
colours and runs over an emulated PC, in a window or headless from a
script.")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window host loads SDL at run time (host/SdlApi.h), so no linked
# library names it: the package asks for it by name, beside what
# dpkg-shlibdeps finds.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsdl2-2.0-0")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
include(CPack)
