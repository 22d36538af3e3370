# The agent as a CMake package: `cmake --install` puts the library, what it
# needs at link time, its public headers and DorvikAgentConfig.cmake in
# place, so that a program does find_package(DorvikAgent) and links
# Dorvik::Agent.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(DORVIK_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/DorvikAgent)

set_target_properties(dorvikagent PROPERTIES EXPORT_NAME Agent)
set_target_properties(dorvikhttp PROPERTIES EXPORT_NAME Http)
set_target_properties(dorvikdata PROPERTIES EXPORT_NAME Data)

# A sanitizer build installs instrumented libraries: the package carries the
# flags a program needs to link them.
foreach(SANITIZER_OPTION DORVIK_SANITIZE DORVIK_TSAN DORVIK_FUZZ)
    if(${SANITIZER_OPTION})
        get_directory_property(DORVIK_SANITIZER_LINK_OPTIONS DIRECTORY ${PROJECT_SOURCE_DIR} LINK_OPTIONS)
        foreach(LINK_OPTION ${DORVIK_SANITIZER_LINK_OPTIONS})
            string(REPLACE "," "$<COMMA>" LINK_OPTION "${LINK_OPTION}")
            target_link_options(dorvikagent INTERFACE $<INSTALL_INTERFACE:${LINK_OPTION}>)
        endforeach()
        break()
    endif()
endforeach()

install(TARGETS dorvikagent dorvikhttp dorvikdata EXPORT DorvikAgentTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/DorvikAgent)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/agent/include/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/DorvikAgent
        FILES_MATCHING PATTERN "*.h")
install(EXPORT DorvikAgentTargets NAMESPACE Dorvik:: DESTINATION ${DORVIK_PACKAGE_DIR})

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/DorvikAgentConfig.cmake.in
                              ${CMAKE_CURRENT_BINARY_DIR}/DorvikAgentConfig.cmake
                              INSTALL_DESTINATION ${DORVIK_PACKAGE_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/DorvikAgentConfigVersion.cmake
                                 COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/DorvikAgentConfig.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/DorvikAgentConfigVersion.cmake
        DESTINATION ${DORVIK_PACKAGE_DIR})
