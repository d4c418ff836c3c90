# vorn_embed_tree(<target> <namespace-name> <folder>): compiles a folder into <target> as a
# read-only file tree. (Filled in with the support layer's embedded-files step.)
function(vorn_embed_tree target name folder)
endfunction()
