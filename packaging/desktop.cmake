# How the installed game presents itself: the project's coin icon at the
# sizes each system wants;
# on Windows a version resource and the icon inside coingame.exe, on Linux a
# menu entry (opening the game in a terminal), the icons and AppStream
# metadata for software centres.
include(${CMAKE_CURRENT_LIST_DIR}/icon.cmake)
set(icons_dir ${CMAKE_CURRENT_BINARY_DIR}/icons)

if(WIN32)
    find_program(ICOTOOL icotool)
    if(NOT ICOTOOL)
        message(FATAL_ERROR "The Windows icon needs icotool (Debian package icoutils).")
    endif()
    # The large size goes in as PNG, as Windows Vista and later read it.
    set(small_icons)
    foreach(size IN ITEMS 16 24 32 48 64)
        render_icon(${size} ${icons_dir}/coingame-${size}.png)
        list(APPEND small_icons ${icons_dir}/coingame-${size}.png)
    endforeach()
    render_icon(256 ${icons_dir}/coingame-256.png)
    add_custom_command(OUTPUT ${icons_dir}/coingame.ico
        COMMAND ${ICOTOOL} -c -o ${icons_dir}/coingame.ico ${small_icons} --raw=${icons_dir}/coingame-256.png
        DEPENDS ${small_icons} ${icons_dir}/coingame-256.png VERBATIM)

    file(STRINGS ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE COPYRIGHT REGEX "^Copyright ")
    set(ICON_FILE ${icons_dir}/coingame.ico)
    configure_file(packaging/coingame.rc.in coingame.rc @ONLY)
    target_sources(coingame PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/coingame.rc)
    set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/coingame.rc PROPERTIES
        OBJECT_DEPENDS ${icons_dir}/coingame.ico)
else()
    set(icon_files)
    foreach(size IN ITEMS 16 24 32 48 64 128 256)
        render_icon(${size} ${icons_dir}/${size}x${size}/coingame.png)
        list(APPEND icon_files ${icons_dir}/${size}x${size}/coingame.png)
        install(FILES ${icons_dir}/${size}x${size}/coingame.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
    endforeach()
    add_custom_target(icons ALL DEPENDS ${icon_files})
    install(FILES ${COINGAME_ICON} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
    install(FILES packaging/org.example.coingame.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    configure_file(packaging/org.example.coingame.metainfo.xml.in org.example.coingame.metainfo.xml @ONLY)
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/org.example.coingame.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
endif()
