# The Debian package: what is installed where, and CPack's DEB generator (scripts/package builds
# build/photodesk_VERSION_amd64.deb and checks it).
include(GNUInstallDirs)

set(PHOTODESK_APP_ID io.github.photodesk.PhotoDesk)
set(PHOTODESK_MAINTAINER "彩扩冲印店管理系统开发组 <photodesk@users.noreply.github.com>")
set(pkg_src ${CMAKE_SOURCE_DIR}/packaging)
set(pkg_out ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${pkg_out})

# The release's date as the changelog writes it (RFC 2822, in English whatever the locale).
execute_process(COMMAND env LC_ALL=C date -u -R -d "${PHOTODESK_RELEASE_DATE} 12:00"
                OUTPUT_VARIABLE PHOTODESK_RELEASE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)
configure_file(${pkg_src}/${PHOTODESK_APP_ID}.metainfo.xml.in
               ${pkg_out}/${PHOTODESK_APP_ID}.metainfo.xml @ONLY)
configure_file(${pkg_src}/photodesk.1.in ${pkg_out}/photodesk.1 @ONLY)
configure_file(${pkg_src}/changelog.in ${pkg_out}/changelog @ONLY)

# The PNG icons are drawn from the SVG at build time, so that they never differ from it; the
# manual page and the changelog are compressed as Debian wants them (no name, no time stamp).
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
set(package_files)
foreach(size 48 128 256)
  set(png ${pkg_out}/icons/${size}x${size}/${PHOTODESK_APP_ID}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${pkg_out}/icons/${size}x${size}
    COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${pkg_src}/photodesk.svg
    DEPENDS ${pkg_src}/photodesk.svg VERBATIM)
  list(APPEND package_files ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
foreach(doc photodesk.1 changelog)
  add_custom_command(OUTPUT ${pkg_out}/${doc}.gz
    COMMAND sh -c "gzip -9n -c '${pkg_out}/${doc}' > '${pkg_out}/${doc}.gz'"
    DEPENDS ${pkg_out}/${doc} VERBATIM)
  list(APPEND package_files ${pkg_out}/${doc}.gz)
endforeach()
add_custom_target(package_files ALL DEPENDS ${package_files})

install(TARGETS photodesk RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${pkg_src}/${PHOTODESK_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${pkg_out}/${PHOTODESK_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${pkg_src}/photodesk.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${PHOTODESK_APP_ID}.svg)
install(FILES ${pkg_out}/photodesk.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${pkg_src}/copyright ${pkg_out}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/photodesk)

# cpack puts in what the install rules name, without building the whole tree (the tests) first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME photodesk)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${PHOTODESK_MAINTAINER})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "front desk of a photo-finishing shop")
# The long description under the summary, as CPack indents it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "彩扩冲印店管理系统: the front desk of a shop that develops film and prints
photographs. Clerks log in, take in customers' jobs line by line, print
receipts with a barcode, hand the finished jobs out and take the money, and
keep members, prices, stock, staff and backups. The interface is Chinese.

The shop's data is kept in a database file on the computer, or on a
PostgreSQL server that several desks share.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${PHOTODESK_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries it links, found by dpkg-shlibdeps; then what it loads or runs without linking:
# libpq, libcurl and libxlsxwriter (loaded on first use, data/LazyLibrary.h), Qt's platform plugins (a window on
# the desktop), a font with the Chinese characters, Qt's Chinese texts of its own dialogs, and
# pg_dump for the backups of a shop on a server.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libpq5, libcurl4, libxlsxwriter4, qt6-qpa-plugins, fonts-noto-cjk | fonts-wqy-microhei")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, postgresql-client")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
