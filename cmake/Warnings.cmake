# Warning flags for the project's own targets (never for JUCE's modules).
function(chanfold_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()
