# Installation, and the packages `make package` writes with CPack: a .deb on
# Linux (amd64, arm64), a .zip on Windows. Both carry the browser page that
# `make web` builds, where it has been built.
include(GNUInstallDirs)
# What is not the Python module's is the main package's.
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME main)

set(UYVY2PPM_PAGE ${PROJECT_SOURCE_DIR}/build/web/uyvy2ppm.html CACHE FILEPATH
    "The browser page to install beside the program (make web builds it)")

set(CPACK_PACKAGE_NAME uyvy2ppm)
set(CPACK_PACKAGE_VENDOR "The uyvy2ppm developers")
set(CPACK_PACKAGE_CONTACT "The uyvy2ppm developers <uyvy2ppm@users.noreply.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "convert raw packed 4:2:2 YUV (UYVY) images to PPM, and compare them")
# One line a line of the package's extended description.
set(CPACK_PACKAGE_DESCRIPTION "uyvy2ppm turns a raw, headerless packed 4:2:2 YUV image (bytes Cb Y Cr Y per
pixel pair, often called UYVY), as capture cards and camera sensors deliver
it, into a PPM image, exactly as its 16.16 fixed-point arithmetic says, one
row at a time.
.
uyvyprobe reads the raw frames that cameras, codecs and GPUs write (4:2:2,
4:2:0, 4:4:4 and grey, at 8 and 10 bits: UYVY, v210, NV12, I420, P010,
I444, Y800 and more, and YUV4MPEG2 streams), converts them with the same
arithmetic, compares two captures frame by frame (PSNR, SSIM, largest
differences, the first differing pixel), gives the statistics of each
frame, suggests frame sizes and tells the byte order, with statuses a CI
job can test.
.
A browser page, /usr/share/uyvy2ppm/uyvy2ppm.html, shows the frames of a
capture with the same arithmetic, with nothing else installed.")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)

set(programs uyvy2ppm)
if(TARGET uyvyprobe)
    list(APPEND programs uyvyprobe)
endif()
if(WIN32)
    # A folder to unpack anywhere: the programs and the README.
    install(TARGETS ${programs} RUNTIME DESTINATION .)
    install(FILES README.md DESTINATION .)
    install(FILES ${UYVY2PPM_PAGE} DESTINATION . OPTIONAL)
    set(CPACK_GENERATOR ZIP)
    set(CPACK_PACKAGE_FILE_NAME uyvy2ppm-${PROJECT_VERSION}-windows-x86_64)
else()
    install(TARGETS ${programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(FILES ${UYVY2PPM_PAGE} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/uyvy2ppm OPTIONAL)
    install(FILES doc/copyright DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/uyvy2ppm)
    # The man page and the changelog as Debian keeps them: compressed, with
    # no name or time in the gzip header, so that builds are reproducible.
    find_program(GZIP gzip)
    set(debian_dir ${CMAKE_BINARY_DIR}/debian)
    file(MAKE_DIRECTORY ${debian_dir})
    foreach(page uyvy2ppm.1 uyvyprobe.1 changelog)
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/doc/${page})
        if(GZIP)
            execute_process(COMMAND ${GZIP} -9 -n -c ${PROJECT_SOURCE_DIR}/doc/${page}
                            OUTPUT_FILE ${debian_dir}/${page}.gz COMMAND_ERROR_IS_FATAL ANY)
        else()
            file(ARCHIVE_CREATE OUTPUT ${debian_dir}/${page}.gz PATHS ${PROJECT_SOURCE_DIR}/doc/${page} FORMAT raw
                 COMPRESSION GZip COMPRESSION_LEVEL 9)
        endif()
    endforeach()
    install(FILES ${debian_dir}/uyvy2ppm.1.gz ${debian_dir}/uyvyprobe.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    install(FILES ${debian_dir}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/uyvy2ppm)
    # The program is linked statically on purpose (see UYVY2PPM_STATIC):
    # one file that runs on any system of its architecture.
    if(UYVY2PPM_STATIC)
        install(FILES doc/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides
                RENAME uyvy2ppm)
    endif()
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
    # With the Python module built, a second package carries it for the
    # python3 it was built for: python3-uyvy2ppm.
    if(TARGET uyvy2ppm_python)
        set(CPACK_DEB_COMPONENT_INSTALL ON)
        set(CPACK_COMPONENTS_ALL main python)
        set(CPACK_DEBIAN_MAIN_PACKAGE_NAME uyvy2ppm)
        set(CPACK_DEBIAN_MAIN_FILE_NAME DEB-DEFAULT)
        set(CPACK_DEBIAN_MAIN_PACKAGE_DEPENDS "${CPACK_DEBIAN_PACKAGE_DEPENDS}")
        set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-uyvy2ppm)
        set(CPACK_DEBIAN_PYTHON_FILE_NAME DEB-DEFAULT)
        set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
        string(REGEX MATCH "^[0-9]+\\.[0-9]+" python_version "${Python_VERSION}")
        math(EXPR python_minor_next "${Python_VERSION_MINOR} + 1")
        set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS "python3 (>= ${python_version}~), python3 (<< 3.${python_minor_next}), python3-numpy, libc6, libstdc++6, libgcc-s1")
        # (Each package's synopsis is the summary above.)
        set(CPACK_DEBIAN_PYTHON_DESCRIPTION "This package holds the Python 3 module uyvy2ppm: it gives numpy users
uyvy2ppm's exact conversion of raw YUV captures (UYVY, v210, NV12, I420,
P010, I444, grey and the rest of the family) and uyvyprobe's figures:
PSNR, SSIM and statistics, frame by frame.")
        set(CPACK_DEBIAN_MAIN_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
        install(FILES doc/copyright DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/python3-uyvy2ppm COMPONENT python)
        install(FILES ${debian_dir}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/python3-uyvy2ppm
                COMPONENT python)
    endif()
endif()

include(CPack)
