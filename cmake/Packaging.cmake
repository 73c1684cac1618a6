# Installation (GNUInstallDirs) and the Debian packages (cpack -G DEB from the build folder).
#
# Two components, one package each:
#   gui  -> trakeye-gui: the window, the command-line tool, the desktop entry, the icons, the
#           AppStream metainfo and the manual pages of both programs;
#   sim  -> trakeye-sim: the virtual camera and its manual page.
# The runtime libraries of each package come from dpkg-shlibdeps; what the window loads as plugins
# or data (the platform plugins, Qt's translations) is named by hand.

include(GNUInstallDirs)

# The one changelog of the project, in Debian's format: its newest entry carries the project's
# version (checked here, so a release cannot leave one of them behind) and its date is the AppStream
# release's. Each package installs it as changelog.gz beside its copyright file.
set(TRAKEYE_CHANGELOG ${CMAKE_SOURCE_DIR}/changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${TRAKEYE_CHANGELOG})
file(READ ${TRAKEYE_CHANGELOG} changelog_text)
if(NOT changelog_text MATCHES "^[a-z0-9][a-z0-9.+-]* \\(([^)]+)\\)")
    message(FATAL_ERROR "changelog: the first line is not a Debian changelog entry")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
    message(FATAL_ERROR "changelog: the newest entry is ${CMAKE_MATCH_1}, the project's version ${PROJECT_VERSION}")
endif()
if(NOT changelog_text MATCHES "\n -- [^\n]+>  [A-Z][a-z][a-z], ([0-9][0-9]?) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
    message(FATAL_ERROR "changelog: the newest entry has no trailer line with its date")
endif()
set(day ${CMAKE_MATCH_1})
set(year ${CMAKE_MATCH_3})
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND months ${CMAKE_MATCH_2} month)
math(EXPR month "${month} + 1")
string(REGEX REPLACE "^([0-9])$" "0\\1" month ${month})
string(REGEX REPLACE "^([0-9])$" "0\\1" day ${day})
set(TRAKEYE_RELEASE_DATE "${year}-${month}-${day}")

# The application's identity on the desktop: desktop entry, icon and metainfo share the ID.
set(TRAKEYE_APP_ID "org.example.trakeye.TrakeyeGUI")
set(TRAKEYE_HOMEPAGE "https://trakeye.example.org")

target_compile_definitions(trakeye-gui PRIVATE TRAKEYE_APP_ID="${TRAKEYE_APP_ID}")

install(TARGETS trakeye-gui trakeye_cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT gui)
# The tool's image writer module, which it loads to write an image format other than PNG.
install(TARGETS trakeye_imagewriter LIBRARY DESTINATION ${TRAKEYE_IMAGE_MODULE_INSTALL_DIR} COMPONENT gui)
install(TARGETS trakeye-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT sim)

add_subdirectory(data)
add_subdirectory(man)

# Each package's documentation folder: the DEP-5 copyright file and the changelog.
set(changelog_gz ${CMAKE_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${changelog_gz}
    COMMAND ${CMAKE_COMMAND} -E copy ${TRAKEYE_CHANGELOG} ${CMAKE_BINARY_DIR}/changelog
    COMMAND gzip -9nf ${CMAKE_BINARY_DIR}/changelog
    DEPENDS ${TRAKEYE_CHANGELOG}
    VERBATIM)
add_custom_target(trakeye_changelog ALL DEPENDS ${changelog_gz})
foreach(component gui sim)
    install(FILES ${CMAKE_SOURCE_DIR}/data/copyright ${changelog_gz}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/trakeye-${component} COMPONENT ${component})
endforeach()

set(CPACK_PACKAGE_NAME "trakeye-gui")
set(CPACK_PACKAGE_VENDOR "TrakeyeGUI developers")
set(CPACK_PACKAGE_CONTACT "TrakeyeGUI developers <trakeye@example.org>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_HOMEPAGE_URL ${TRAKEYE_HOMEPAGE})
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_RPM_PACKAGE_LICENSE "GPL-3.0-or-later")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR "DEB")
set(CPACK_COMPONENTS_ALL gui sim)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION "electronics")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${TRAKEYE_HOMEPAGE})

set(CPACK_DEBIAN_GUI_PACKAGE_NAME "trakeye-gui")
# Without a platform plugin the window cannot open; libgensio (network cameras) and the tool's
# libpng are loaded only when needed, so the package scan does not see them. The rest adds Wayland, Qt's own German
# (and other) texts for the standard dialogs, and TIFF among the image formats.
set(CPACK_DEBIAN_GUI_PACKAGE_DEPENDS "qt6-qpa-plugins, libgensio4 (>= 2.6), libpng16-16")
set(CPACK_DEBIAN_GUI_PACKAGE_RECOMMENDS "qt6-translations-l10n, qt6-image-formats-plugins, qt6-wayland")
set(CPACK_DEBIAN_GUI_PACKAGE_SUGGESTS "trakeye-sim")
set(CPACK_COMPONENT_GUI_DISPLAY_NAME "TrakeyeGUI")
# Each description: the summary line, then the long text (CPack indents it as Debian wants).
set(CPACK_DEBIAN_GUI_DESCRIPTION
"control software for the Trakeye colour-tracking camera
TrakeyeGUI drives and watches a Trakeye colour-tracking camera board over a
serial port: it connects, sets every camera option, streams tracking results,
colour statistics and histograms, captures frames and the tracking bitmap, and
manages the camera's micro SD card.

The package also holds trakeye, a command-line tool that scripts the camera
from a shell.")

set(CPACK_DEBIAN_SIM_PACKAGE_NAME "trakeye-sim")
set(CPACK_DEBIAN_SIM_PACKAGE_SECTION "devel")
set(CPACK_COMPONENT_SIM_DISPLAY_NAME "Trakeye virtual camera")
set(CPACK_DEBIAN_SIM_DESCRIPTION
"virtual Trakeye camera on a pseudo-terminal
trakeye-sim plays a Trakeye colour-tracking camera board on a pseudo-terminal,
so that TrakeyeGUI, the trakeye tool and scripts can be used and tested
without the hardware. It renders a scene or shows given pictures, keeps a
micro SD card in memory and injects line faults on request.")

include(CPack)
