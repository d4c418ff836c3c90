# The Debian package (scripts/package.sh runs `cpack -G DEB` in a built tree). The dependencies are
# worked out by dpkg-shlibdeps from what the program links, plus the libraries the program opens
# only when it first needs them, which dpkg-shlibdeps therefore cannot see: libcurl when it sends a
# request (support/curl_library.h), libyaml when it reads the hosts file (config/yaml_library.h),
# libjq for --jq (support/jq_library.h).

# Packaging and installing use what the build made; neither builds the project again.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

find_program(VORN_DPKG_QUERY dpkg-query)
# vorn_opened_library_dependency(<variable> <library file> <shlibs name> <version> <package>): sets
# the cache <variable> to the runtime package of <library file> with its minimum version, as the
# package itself declares them in its shlibs ("<shlibs name> <version> <dependency>"), or to
# <package> when dpkg cannot tell.
function(vorn_opened_library_dependency variable library shlibs_name version package)
  set(doc "Debian dependency that provides ${shlibs_name}.so.${version}")
  set(${variable} "${package}" CACHE STRING "${doc}")
  if(NOT VORN_DPKG_QUERY OR NOT library OR ${variable}_DETECTED)
    return()
  endif()
  get_filename_component(real "${library}" REALPATH)
  execute_process(COMMAND ${VORN_DPKG_QUERY} -S "${real}"
    OUTPUT_VARIABLE owner RESULT_VARIABLE rc OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(rc EQUAL 0 AND owner MATCHES "^([^:]+)(:[a-z0-9]+)?: ")
    set(owner_package ${CMAKE_MATCH_1})
    execute_process(COMMAND ${VORN_DPKG_QUERY} --control-show ${owner_package} shlibs
      OUTPUT_VARIABLE shlibs RESULT_VARIABLE rc OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(rc EQUAL 0 AND shlibs MATCHES "(^|\n)${shlibs_name} ${version} ([^\n]+)")
      set(${variable} "${CMAKE_MATCH_2}" CACHE STRING "${doc}" FORCE)
    else()
      set(${variable} "${owner_package}" CACHE STRING "${doc}" FORCE)
    endif()
  endif()
  set(${variable}_DETECTED ON CACHE INTERNAL "")
endfunction()

list(GET CURL_LIBRARIES 0 curl_library)
vorn_opened_library_dependency(VORN_CURL_DEPENDENCY "${curl_library}" libcurl 4 libcurl4)
list(GET LIBYAML_LINK_LIBRARIES 0 yaml_library)
vorn_opened_library_dependency(VORN_YAML_DEPENDENCY "${yaml_library}" libyaml-0 2 libyaml-0-2)

# Who makes the package: its Maintainer field, the copyright's Upstream-Contact and the changelog's
# signature. The home page is the project's (HOMEPAGE_URL in CMakeLists.txt).
set(VORN_MAINTAINER "vorn maintainers <maintainers@users.noreply.c-seed-e776b061.example>"
    CACHE STRING "Maintainer of the Debian package: name <address>")
string(REGEX REPLACE " *<.*$" "" VORN_MAINTAINER_NAME "${VORN_MAINTAINER}")
# The package's own revision of the upstream version: a package made from an upstream release, not
# a native one, so its changelog is changelog.Debian.gz.
set(VORN_DEB_RELEASE 1)
set(VORN_DEB_VERSION "${PROJECT_VERSION}-${VORN_DEB_RELEASE}")

# The changelog is dated by the commit it is made from, so the same commit makes the same package.
set(vorn_source_epoch "$ENV{SOURCE_DATE_EPOCH}")
find_package(Git QUIET)
if(vorn_source_epoch STREQUAL "" AND GIT_FOUND AND EXISTS ${CMAKE_SOURCE_DIR}/.git)
  execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    OUTPUT_VARIABLE vorn_source_epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
set(vorn_saved_epoch "$ENV{SOURCE_DATE_EPOCH}")
set(ENV{SOURCE_DATE_EPOCH} "${vorn_source_epoch}")
string(TIMESTAMP VORN_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
string(TIMESTAMP vorn_year "%Y" UTC)
set(ENV{SOURCE_DATE_EPOCH} "${vorn_saved_epoch}")
set(VORN_COPYRIGHT_YEARS "2026-${vorn_year}")
if(vorn_year STREQUAL "2026")
  set(VORN_COPYRIGHT_YEARS 2026)
endif()

# /usr/share/doc/vorn: the machine-readable copyright and the package's changelog, gzipped without
# a time stamp as Debian installs it.
set(VORN_DEB_DOC_DIR ${CMAKE_BINARY_DIR}/debian-doc)
configure_file(${CMAKE_SOURCE_DIR}/cmake/debian/copyright.in ${VORN_DEB_DOC_DIR}/copyright @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/cmake/debian/changelog.in ${VORN_DEB_DOC_DIR}/changelog.Debian @ONLY)
execute_process(COMMAND gzip -9nc INPUT_FILE ${VORN_DEB_DOC_DIR}/changelog.Debian
  OUTPUT_FILE ${VORN_DEB_DOC_DIR}/changelog.Debian.gz RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "gzip of the package changelog failed: ${rc}")
endif()
install(FILES ${VORN_DEB_DOC_DIR}/copyright ${VORN_DEB_DOC_DIR}/changelog.Debian.gz DESTINATION share/doc/vorn)
install(FILES ${CMAKE_SOURCE_DIR}/cmake/debian/lintian-overrides DESTINATION share/lintian/overrides RENAME vorn)

# A packaged program is stripped (CPACK_STRIP_FILES below) and, as Debian's own packages are, without
# the compilers' and linker's version notes. Runs after the program's install rule, which strips it.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/vorn\"
      RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR \"strip --remove-section=.comment failed: \${rc}\")
    endif()
  endif()")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vorn)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${VORN_DEB_RELEASE})
set(CPACK_PACKAGE_VENDOR "${VORN_MAINTAINER_NAME}")
set(CPACK_PACKAGE_CONTACT "${VORN_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${PROJECT_HOMEPAGE_URL}")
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
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # vorn_<version>-<release>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${VORN_CURL_DEPENDENCY}, ${VORN_YAML_DEPENDENCY}, libjq1")
# Bash loads the completion script only through bash-completion.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "bash-completion")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "man-db")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
