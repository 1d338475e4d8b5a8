# What an installed tree holds besides the programs (manual pages, the Debian documents) and the Debian package:
# `cpack -G DEB` in a build folder makes setlistry_<version>_<arch>.deb of what `cmake --install` installs.

# Manual pages compressed, as Debian (and man-db everywhere) wants them.
set(setlistry_generated_docs)
foreach(page setlistry.1 setlistry-export.1)
    set(out "${PROJECT_BINARY_DIR}/man/${page}.gz")
    add_custom_command(OUTPUT "${out}"
        COMMAND ${CMAKE_COMMAND} -E make_directory "${PROJECT_BINARY_DIR}/man"
        COMMAND gzip -9nc "${PROJECT_SOURCE_DIR}/docs/${page}" > "${out}"
        DEPENDS "${PROJECT_SOURCE_DIR}/docs/${page}"
        COMMENT "Compressing ${page}")
    list(APPEND setlistry_generated_docs "${out}")
    install(FILES "${out}" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
endforeach()

# The package's changelog: the version and date of the release, in Debian's form, pointing at the project's own.
# string(TIMESTAMP) follows SOURCE_DATE_EPOCH where it is set, for a reproducible package.
string(TIMESTAMP setlistry_release_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(setlistry_maintainer "The Setlistry developers <developers@setlistry.org>")
file(WRITE "${PROJECT_BINARY_DIR}/debian/changelog"
    "setlistry (${PROJECT_VERSION}) unstable; urgency=medium\n\n"
    "  * Release ${PROJECT_VERSION}; see CHANGELOG.md for what changed.\n\n"
    " -- ${setlistry_maintainer}  ${setlistry_release_date}\n")
add_custom_command(OUTPUT "${PROJECT_BINARY_DIR}/debian/changelog.gz"
    COMMAND gzip -9nc "${PROJECT_BINARY_DIR}/debian/changelog" > "${PROJECT_BINARY_DIR}/debian/changelog.gz"
    DEPENDS "${PROJECT_BINARY_DIR}/debian/changelog")
list(APPEND setlistry_generated_docs "${PROJECT_BINARY_DIR}/debian/changelog.gz")
add_custom_target(setlistry_docs ALL DEPENDS ${setlistry_generated_docs})
install(FILES "${PROJECT_BINARY_DIR}/debian/changelog.gz" "${PROJECT_SOURCE_DIR}/resources/debian/copyright"
    DESTINATION "${CMAKE_INSTALL_DOCDIR}")

# The command-line exporter's systemd user units, once there are any: every unit in this one folder is installed
# and so packaged.
file(GLOB setlistry_user_units CONFIGURE_DEPENDS
    "${PROJECT_SOURCE_DIR}/resources/systemd/*.service" "${PROJECT_SOURCE_DIR}/resources/systemd/*.timer")
if(setlistry_user_units)
    install(FILES ${setlistry_user_units} DESTINATION "lib/systemd/user")
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME setlistry)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "${setlistry_maintainer}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "publish the playlists of an iTunes or Music library")
# Lines of at most 80 characters, as Debian's description wants them.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Setlistry reads the library file of iTunes or the Music app and publishes\n"
    "its playlists as HTML pages, delimited text or CSV, M3U playlists,\n"
    "QuickTime Streaming Server playlists, or player playlists whose paths match\n"
    "the music files on a media server. A command-line exporter, setlistry-export,\n"
    "writes the same files for scripts and servers.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://setlistry.org/")
# The libraries the programs link, found by dpkg-shlibdeps; the plugins Qt loads at run time are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-image-formats-plugins")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
