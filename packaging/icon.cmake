# The project's one icon, drawn in packaging/coingame.svg, rendered to PNG with
# rsvg-convert for the installed game and for the web page alike.
set(COINGAME_ICON ${PROJECT_SOURCE_DIR}/packaging/coingame.svg)
find_program(RSVG_CONVERT rsvg-convert)
if(NOT RSVG_CONVERT)
    message(FATAL_ERROR "The icons need rsvg-convert (Debian package librsvg2-bin); "
                        "-DCOINGAME_DESKTOP=OFF builds the game alone without them.")
endif()

# The icon SIZE pixels square at OUTPUT; further arguments go to rsvg-convert.
function(render_icon size output)
    get_filename_component(directory ${output} DIRECTORY)
    add_custom_command(OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${directory}
        COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} ${ARGN} -o ${output} ${COINGAME_ICON}
        DEPENDS ${COINGAME_ICON} VERBATIM)
endfunction()
