# Installs the build into a scratch prefix and checks that everything lands
# where it belongs: beside each other in the Windows zip, where games go on
# Debian.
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
endif()
file(GLOB_RECURSE installed RELATIVE ${PREFIX} ${PREFIX}/*)
list(SORT installed)
list(SORT expected)
if(NOT installed STREQUAL expected)
    message(FATAL_ERROR "installed ${installed}, expected ${expected}")
endif()
