# Writes SITE/sw.js from TEMPLATE for the site's FILES (names separated by
# colons): the list of files to keep offline, and a cache name made of
# VERSION and a hash of the files, so that every build that changes a file
# gets a cache of its own.
#
#   cmake -DSITE=dir -DFILES=index.html:page.css:... -DTEMPLATE=web/sw.js.in -DVERSION=1.0.0 \
#         -P web/service-worker.cmake
string(REPLACE ":" ";" files "${FILES}")
list(SORT files)
set(hashes "")
set(SITE_FILES "\"./\"")
foreach(name IN LISTS files)
    file(SHA256 ${SITE}/${name} hash)
    string(APPEND hashes "${name} ${hash}\n")
    string(APPEND SITE_FILES ", \"${name}\"")
endforeach()
string(SHA256 hash "${hashes}")
string(SUBSTRING ${hash} 0 16 hash)
set(CACHE_NAME "coingame-${VERSION}-${hash}")
configure_file(${TEMPLATE} ${SITE}/sw.js @ONLY)
