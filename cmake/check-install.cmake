# Installs the build into a scratch prefix and checks that everything lands
# where it belongs: beside each other in the Windows zip, where games, menu
# entries and icons go on Debian.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX} RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "cmake --install failed")
endif()
if(WINDOWS)
    set(expected coingame.exe how-to-play.txt)
else()
    set(expected games/coingame share/man/man6/coingame.6.gz share/doc/coingame/copyright
        share/doc/coingame/changelog.gz)
    if(DESKTOP)
        list(APPEND expected share/applications/org.example.coingame.desktop
            share/metainfo/org.example.coingame.metainfo.xml share/icons/hicolor/scalable/apps/coingame.svg)
        foreach(size IN ITEMS 16 24 32 48 64 128 256)
            list(APPEND expected share/icons/hicolor/${size}x${size}/apps/coingame.png)
        endforeach()
    endif()
endif()
file(GLOB_RECURSE installed RELATIVE ${PREFIX} ${PREFIX}/*)
list(SORT installed)
list(SORT expected)
if(NOT installed STREQUAL expected)
    message(FATAL_ERROR "installed ${installed}, expected ${expected}")
endif()
