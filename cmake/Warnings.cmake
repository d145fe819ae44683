# Warning flags for the project's own targets (never for JUCE's modules).
option(CHANFOLD_WARNINGS_AS_ERRORS "Treat warnings in Chanfold's own targets as errors" OFF)

function(chanfold_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra)

    if(CHANFOLD_WARNINGS_AS_ERRORS)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()
