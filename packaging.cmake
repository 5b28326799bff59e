# Installation, and the packages `make package` writes with CPack: a .deb on
# Linux (amd64, arm64), a .zip on Windows.
include(GNUInstallDirs)

set(CPACK_PACKAGE_NAME uyvy2ppm)
set(CPACK_PACKAGE_VENDOR "The uyvy2ppm developers")
set(CPACK_PACKAGE_CONTACT "The uyvy2ppm developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "convert raw packed 4:2:2 YUV (UYVY) images to PPM")
set(CPACK_PACKAGE_DESCRIPTION
    "uyvy2ppm turns a raw, headerless packed 4:2:2 YUV image (bytes Cb Y Cr Y per pixel pair, often called UYVY), "
    "as capture cards and camera sensors deliver it, into a PPM image, exactly as its 16.16 fixed-point "
    "arithmetic says, one row at a time.")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)

if(WIN32)
    # A folder to unpack anywhere: the program and its README.
    install(TARGETS uyvy2ppm RUNTIME DESTINATION .)
    install(FILES README.md DESTINATION .)
    set(CPACK_GENERATOR ZIP)
    set(CPACK_PACKAGE_FILE_NAME uyvy2ppm-${PROJECT_VERSION}-windows-x86_64)
else()
    install(TARGETS uyvy2ppm RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(FILES doc/uyvy2ppm.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    install(FILES doc/copyright DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/uyvy2ppm)
    set(CPACK_GENERATOR DEB)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
    set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
    # The build's own architecture, not the machine's that packs it.
    if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
        set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
    elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
        set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
    elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^arm")
        set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE armhf)
    endif()
    if(NOT UYVY2PPM_STATIC)
        set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1")
    endif()
endif()

include(CPack)
