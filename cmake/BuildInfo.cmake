# Records the build's version-control facts (module version, revision, commit time, modified flag)
# into a generated source file, refreshed on every build but rewritten only when they change.
set(VORN_BUILD_INFO_CPP ${CMAKE_BINARY_DIR}/generated-src/build_metadata.cpp)
add_custom_target(vorn_build_info_refresh
  COMMAND ${CMAKE_COMMAND}
    -DSOURCE_DIR=${CMAKE_SOURCE_DIR}
    -DOUTPUT=${VORN_BUILD_INFO_CPP}
    -DPROJECT_VERSION=${PROJECT_VERSION}
    -P ${CMAKE_SOURCE_DIR}/cmake/WriteBuildInfo.cmake
  BYPRODUCTS ${VORN_BUILD_INFO_CPP}
  COMMENT "Recording build metadata")
