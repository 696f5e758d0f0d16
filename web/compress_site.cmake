# cmake -DSITE=DIR -P compress_site.cmake: beside each file of the site its gzip, made once
# here at build time (and again only when the file is newer), so the server sends the
# compressed bytes as they are and compresses nothing per request.
file(GLOB files LIST_DIRECTORIES false "${SITE}/*")
foreach(file ${files})
  if(file MATCHES "\\.gz$")
    continue()
  endif()
  if(EXISTS "${file}.gz" AND NOT "${file}" IS_NEWER_THAN "${file}.gz")
    continue()
  endif()
  file(ARCHIVE_CREATE OUTPUT "${file}.gz.tmp" PATHS "${file}" FORMAT raw COMPRESSION GZip
       COMPRESSION_LEVEL 9)
  file(RENAME "${file}.gz.tmp" "${file}.gz")
endforeach()
