# Script mode: writes OUTPUT with the build metadata of the checkout at SOURCE_DIR.
find_package(Git QUIET)
set(recorded false)
set(module_version "")
set(revision "")
set(commit_time "")
set(modified false)
if(GIT_FOUND AND EXISTS ${SOURCE_DIR}/.git)
  execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse HEAD
    WORKING_DIRECTORY ${SOURCE_DIR} OUTPUT_VARIABLE revision RESULT_VARIABLE rc
    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(rc EQUAL 0 AND NOT revision STREQUAL "")
    set(recorded true)
    execute_process(COMMAND ${GIT_EXECUTABLE} show -s --format=%cI HEAD
      WORKING_DIRECTORY ${SOURCE_DIR} OUTPUT_VARIABLE commit_time OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    # Normalise to UTC in the RFC 3339 form with a Z suffix.
    set(ENV{TZ} UTC)
    execute_process(COMMAND ${GIT_EXECUTABLE} show -s --date=format-local:%Y-%m-%dT%H:%M:%SZ --format=%cd HEAD
      WORKING_DIRECTORY ${SOURCE_DIR} OUTPUT_VARIABLE utc_time OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(NOT utc_time STREQUAL "")
      set(commit_time ${utc_time})
    endif()
    execute_process(COMMAND ${GIT_EXECUTABLE} status --porcelain --untracked-files=no
      WORKING_DIRECTORY ${SOURCE_DIR} OUTPUT_VARIABLE status OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(NOT status STREQUAL "")
      set(modified true)
    endif()
    execute_process(COMMAND ${GIT_EXECUTABLE} describe --tags --exact-match --match "v[0-9]*" HEAD
      WORKING_DIRECTORY ${SOURCE_DIR} OUTPUT_VARIABLE tag RESULT_VARIABLE tag_rc
      OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(tag_rc EQUAL 0 AND NOT tag STREQUAL "")
      set(module_version ${tag})
    else()
      set(module_version "v${PROJECT_VERSION}")
    endif()
    if(modified)
      string(APPEND module_version "+dirty")
    endif()
  endif()
endif()
set(content "// Generated at build time; do not edit.
#include \"ferno/build_metadata.h\"
namespace ferno {
BuildMetadata recordedBuildMetadata() {
  return BuildMetadata{${recorded}, \"${module_version}\", \"${revision}\", \"${commit_time}\", \"${modified}\"};
}
}  // namespace ferno
")
if(EXISTS ${OUTPUT})
  file(READ ${OUTPUT} old)
else()
  set(old "")
endif()
if(NOT old STREQUAL content)
  file(WRITE ${OUTPUT} "${content}")
endif()
