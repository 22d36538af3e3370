# Installs the build BUILD into an emptied PREFIX, so that nothing of an
# earlier install (a header since dropped) passes for part of this one.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX} COMMAND_ERROR_IS_FATAL ANY)
