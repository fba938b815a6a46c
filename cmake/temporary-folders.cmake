# Empties FOLDER and makes in it a folder for each of SUITES, the suites'
# temporary folders: what a suite killed at CTest's limit left goes with it.
file(REMOVE_RECURSE "${FOLDER}")
foreach(suite IN LISTS SUITES)
    file(MAKE_DIRECTORY "${FOLDER}/${suite}")
endforeach()
