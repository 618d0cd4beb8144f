# Embeds the files under resources/ into the core library.
#
# A resource is a file resources/<TYPE>/<id>[.<ext>] : <TYPE> is the resource
# type ("MODULE", "BITMAP", "CURSOR", ...), <id> its numeric id. The build
# writes one source file that holds every resource as a byte array and the
# table platform/Resources.cpp looks them up in.
function(qm_embed_resources resource_dir output)
  file(GLOB_RECURSE resource_files CONFIGURE_DEPENDS ${resource_dir}/*/*)
  list(FILTER resource_files EXCLUDE REGEX "/README[^/]*$")
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DRESOURCE_DIR=${resource_dir} -DOUTPUT=${output}
            -P ${CMAKE_SOURCE_DIR}/cmake/EmbedResources.cmake
    DEPENDS ${resource_files} ${CMAKE_SOURCE_DIR}/cmake/EmbedResources.cmake
    COMMENT "Embedding resources"
    VERBATIM)
endfunction()
