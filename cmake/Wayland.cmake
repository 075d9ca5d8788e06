# wayland-client, wayland-egl and EGL, wayland-scanner and the protocol files of
# wayland-protocols, for the Wayland saver and its tests. Included by the top folder, so every folder sees them.

find_package(PkgConfig REQUIRED)
pkg_check_modules(WAYLAND REQUIRED IMPORTED_TARGET wayland-client wayland-egl egl)
# libsystemd for sd-bus: the idle watcher's D-Bus side (no GLib); global, as tests link it too.
pkg_check_modules(SYSTEMD REQUIRED IMPORTED_TARGET GLOBAL libsystemd)
pkg_check_modules(WAYLAND_SCANNER REQUIRED wayland-scanner)
pkg_get_variable(WAYLAND_SCANNER_PROGRAM wayland-scanner wayland_scanner)
pkg_check_modules(WAYLAND_PROTOCOLS REQUIRED wayland-protocols)
pkg_get_variable(WAYLAND_PROTOCOLS_DIR wayland-protocols pkgdatadir)

# quillo_wayland_protocol(OUT_VARIABLE XML NAME): the client header and the interface
# code of one protocol, generated into the build tree; the sources in OUT_VARIABLE.
function(quillo_wayland_protocol out xml name)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/protocols)
  add_custom_command(OUTPUT ${dir}/${name}-client-protocol.h ${dir}/${name}-protocol.c
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${WAYLAND_SCANNER_PROGRAM} client-header ${xml} ${dir}/${name}-client-protocol.h
    COMMAND ${WAYLAND_SCANNER_PROGRAM} private-code ${xml} ${dir}/${name}-protocol.c
    DEPENDS ${xml} VERBATIM)
  set(${out} ${dir}/${name}-client-protocol.h ${dir}/${name}-protocol.c PARENT_SCOPE)
endfunction()
