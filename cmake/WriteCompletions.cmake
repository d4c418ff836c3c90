# Script mode: runs PROGRAM's completion command and writes the bash, zsh and fish scripts into
# OUTPUT_DIR under the names their shells look for (vorn, _vorn, vorn.fish).
get_filename_component(name "${PROGRAM}" NAME)
file(MAKE_DIRECTORY "${OUTPUT_DIR}")
foreach(shell bash zsh fish)
  if(shell STREQUAL "bash")
    set(file "${OUTPUT_DIR}/${name}")
  elseif(shell STREQUAL "zsh")
    set(file "${OUTPUT_DIR}/_${name}")
  else()
    set(file "${OUTPUT_DIR}/${name}.fish")
  endif()
  execute_process(COMMAND "${PROGRAM}" __ferno completion ${shell}
    OUTPUT_FILE "${file}" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} __ferno completion ${shell} failed: ${rc}")
  endif()
endforeach()
