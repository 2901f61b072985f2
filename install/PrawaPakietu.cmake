# Run by cpack (CPACK_PRE_BUILD_SCRIPTS) on its staging folder before it packs it: every folder of
# the package 0755, whatever the umask cpack ran with. cpack makes the staging usr/ itself, before
# the install rules run, with mkdir's mode cut by the umask.
file(GLOB_RECURSE diz_wpisy LIST_DIRECTORIES true "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(diz_wpis IN LISTS diz_wpisy)
    if(IS_DIRECTORY "${diz_wpis}" AND NOT IS_SYMLINK "${diz_wpis}")
        file(CHMOD "${diz_wpis}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
             GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    endif()
endforeach()
