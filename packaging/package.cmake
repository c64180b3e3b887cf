# The Debian package (LUMICEL_PACKAGE=ON): the binary in /usr/games, the content in
# /usr/share/games/lumicel (where the binary looks for it, relative to its own folder), a desktop
# entry, the icons rendered from the app's icon at build time, a man page, and the copyright and
# changelog Debian asks of every package. `cpack` in the build folder makes the .deb; its Depends
# come from the libraries the binary links, through dpkg-shlibdeps.

find_program(RSVG_CONVERT rsvg-convert REQUIRED)
find_program(GZIP_PROGRAM gzip REQUIRED)

set(LUMICEL_PACKAGE_VERSION "0.1.0" CACHE STRING "version of the Debian package")
set(LUMICEL_PACKAGE_MAINTAINER "lumicel maintainers <maintainers@users.noreply.c-seed-37363f29.example>"
    CACHE STRING "maintainer of the Debian package")
set(pkg_src "${CMAKE_SOURCE_DIR}/packaging")
set(pkg_out "${CMAKE_BINARY_DIR}/packaging")
file(MAKE_DIRECTORY "${pkg_out}")

# Icons: the app's icon (the web page's too) at the sizes desktops ask for, and as itself.
set(icon_svg "${CMAKE_SOURCE_DIR}/frontends/web/icon.svg")
set(icon_outputs)
foreach(size 48 128 256)
  set(png "${pkg_out}/icons/${size}x${size}/lumicel.png")
  add_custom_command(OUTPUT "${png}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${pkg_out}/icons/${size}x${size}"
    COMMAND ${RSVG_CONVERT} --width=${size} --height=${size} --format=png --output=${png} ${icon_svg}
    DEPENDS "${icon_svg}" VERBATIM)
  list(APPEND icon_outputs "${png}")
  install(FILES "${png}" DESTINATION share/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES "${icon_svg}" DESTINATION share/icons/hicolor/scalable/apps RENAME lumicel.svg)

# Man page and changelog, compressed as Debian wants them (no name or time stamp in the gzip).
string(TIMESTAMP LUMICEL_PACKAGE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file("${pkg_src}/changelog" "${pkg_out}/changelog" @ONLY)
foreach(doc "lumicel.6|${pkg_src}/lumicel.6" "changelog|${pkg_out}/changelog")
  string(REPLACE "|" ";" doc "${doc}")
  list(GET doc 0 name)
  list(GET doc 1 from)
  add_custom_command(OUTPUT "${pkg_out}/${name}.gz"
    COMMAND ${GZIP_PROGRAM} -9n -c ${from} > ${pkg_out}/${name}.gz
    DEPENDS "${from}" VERBATIM)
  list(APPEND icon_outputs "${pkg_out}/${name}.gz")
endforeach()
file(READ "${pkg_src}/copyright" copyright_head)
file(READ "${LUMICEL_CONTENT_DIR}/fonts/OFL.txt" copyright_fonts)
file(WRITE "${pkg_out}/copyright" "${copyright_head}${copyright_fonts}")
add_custom_target(lumicel_package_files ALL DEPENDS ${icon_outputs})

# Hardened as Debian builds its packages: checked string and memory functions, and every symbol
# bound at start so that the relocations can be made read-only.
foreach(layer ${LUMICEL_LAYERS} lumicel)
  target_compile_definitions(${layer} PRIVATE _FORTIFY_SOURCE=2)
endforeach()
target_link_options(lumicel PRIVATE -Wl,-z,relro -Wl,-z,now)

install(TARGETS lumicel RUNTIME DESTINATION games)
install(DIRECTORY ${LUMICEL_CONTENT_DIR}/ ${LUMICEL_GEN_DIR}/ DESTINATION share/games/lumicel
        PATTERN OFL.txt EXCLUDE)
install(FILES "${pkg_src}/lumicel.desktop" DESTINATION share/applications)
install(FILES "${pkg_out}/lumicel.6.gz" DESTINATION share/man/man6)
install(FILES "${pkg_out}/changelog.gz" "${pkg_out}/copyright" DESTINATION share/doc/lumicel)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lumicel)
set(CPACK_PACKAGE_VERSION "${LUMICEL_PACKAGE_VERSION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CONTACT "${LUMICEL_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${LUMICEL_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Korean game of an ideal-type test and a date")
# CPack makes the synopsis of the summary and indents the lines below it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "루미셀 is a Korean game about finding your ideal type: a test of nine pairs
of statements decides one of six ideal types, the result can be kept in one
of 12 save slots, and from a result you go on an illustrated text-adventure
date with your ideal person. It plays in a window, or in a terminal when
there is no display.")
include(CPack)
