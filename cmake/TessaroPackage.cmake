# The Debian package: `cpack -G DEB` in the build folder. It holds what the install rules of app/
# install, under /usr. Library dependencies come from dpkg-shlibdeps; the fonts that cover the
# language selectors' own names (中文, 日本語, العربية) and the faces that stand in for the theme's
# Windows fonts are recommended, as are the PCI ID database that names the graphics adapters and the
# certificates that the HTTPS checks verify against.

set(CPACK_PACKAGE_NAME tessaro)
set(CPACK_PACKAGE_VENDOR "Tessaro")
set(CPACK_PACKAGE_CONTACT "Tessaro <${TESSARO_SITE_BASE_URL}>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Estimated frame rates for the games on this PC")
set(CPACK_PACKAGE_DESCRIPTION
    "Tessaro reads the processor, graphics adapters, memory, motherboard and BIOS, matches them\n"
    "against its own hardware databases and estimates the frame rate and a performance tier for\n"
    "115 popular PC games at the resolution, preset and upscaling mode you pick. It works offline\n"
    "and speaks eight languages.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGE_HOMEPAGE_URL ${TESSARO_SITE_BASE_URL})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk, fonts-noto-core, fonts-liberation2, pci.ids, ca-certificates")

include(CPack)
