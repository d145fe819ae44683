# AddressSanitizer and UndefinedBehaviorSanitizer for everything this project
# compiles and links: its own targets, JUCE's module libraries and every
# executable. Included before any target is defined, so the flags reach them all.
option(CHANFOLD_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

if(CHANFOLD_SANITIZE)
    set(chanfold_sanitizer_flags -fsanitize=address,undefined -fno-omit-frame-pointer)
    add_compile_options(${chanfold_sanitizer_flags})
    add_link_options(${chanfold_sanitizer_flags})
endif()
