# The Debian package (scripts/package.sh runs `cpack -G DEB` in a built tree). The dependencies are
# worked out by dpkg-shlibdeps from what the program links, plus libcurl, which the program opens
# only when it sends a request (http/curl_library.h) and which dpkg-shlibdeps therefore cannot see.

# Packaging and installing use what the build made; neither builds the project again.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

# libcurl's runtime package and its minimum version, as the package itself declares them.
set(VORN_CURL_DEPENDENCY "libcurl4" CACHE STRING "Debian dependency that provides libcurl.so.4")
find_program(VORN_DPKG_QUERY dpkg-query)
if(VORN_DPKG_QUERY AND CURL_LIBRARIES AND NOT VORN_CURL_DEPENDENCY_DETECTED)
  list(GET CURL_LIBRARIES 0 curl_library)
  get_filename_component(curl_real "${curl_library}" REALPATH)
  execute_process(COMMAND ${VORN_DPKG_QUERY} -S "${curl_real}"
    OUTPUT_VARIABLE curl_owner RESULT_VARIABLE rc OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(rc EQUAL 0 AND curl_owner MATCHES "^([^:]+)(:[a-z0-9]+)?: ")
    set(curl_package ${CMAKE_MATCH_1})
    execute_process(COMMAND ${VORN_DPKG_QUERY} --control-show ${curl_package} shlibs
      OUTPUT_VARIABLE curl_shlibs RESULT_VARIABLE rc OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(rc EQUAL 0 AND curl_shlibs MATCHES "^libcurl 4 ([^\n]+)")
      set(VORN_CURL_DEPENDENCY "${CMAKE_MATCH_1}" CACHE STRING "Debian dependency that provides libcurl.so.4" FORCE)
    else()
      set(VORN_CURL_DEPENDENCY "${curl_package}" CACHE STRING "Debian dependency that provides libcurl.so.4" FORCE)
    endif()
  endif()
  set(VORN_CURL_DEPENDENCY_DETECTED ON CACHE INTERNAL "")
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vorn)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "vorn developers")
set(CPACK_PACKAGE_CONTACT "vorn developers <vorn@example.invalid>" CACHE STRING "Maintainer of the package")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "command-line client for the Vorn Gateway management API")
# The long description; the summary above becomes its first line.
set(CPACK_PACKAGE_DESCRIPTION "Every operation of the Vorn Gateway API is a command of its own, with typed
flags, request bodies from files or --set paths, retries, paging, polling,
dry runs and table, JSON, YAML or raw output. Credentials are stored per host
with vorn auth login. Coding agents find and run the commands through a
machine-readable catalog (vorn commands --json, vorn search), and vorn skill
installs an agent skill for them.
.
The package carries manual pages and bash, zsh and fish completion.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # vorn_<version>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${VORN_CURL_DEPENDENCY}")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "bash-completion, man-db")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
