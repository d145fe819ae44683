# JUCE's modules are compiled exactly once, into two static libraries:
#
#   juce_engine_modules  core, events, data_structures, audio_basics, audio_formats
#   juce_gui_modules     graphics, gui_basics (and links the engine modules)
#
# The engine links only the first. Its include path does not even contain the GUI
# modules: it is a folder of links to the five non-GUI module folders, so an engine
# source that includes a GUI header fails to compile. The GUI library, the app, the
# window's tests and the tools link the second and see every module.
#
# JUCE's module targets are INTERFACE libraries that inject their sources (and, via
# their dependencies, the sources of every module they build on) into whatever links
# them. The engine library links them PRIVATE and re-exports their definitions by
# hand; the GUI library compiles only its two modules' sources, so nothing is
# compiled twice.

set(juce_modules_root /usr/share/juce/modules)
set(juce_engine_module_names juce_core juce_events juce_data_structures juce_audio_basics juce_audio_formats)
set(juce_gui_module_names juce_graphics juce_gui_basics)

set(juce_common_definitions
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_USE_CURL=0
    JUCE_WEB_BROWSER=0
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_USE_MP3AUDIOFORMAT=0
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_DISABLE_JUCE_VERSION_PRINTING=1
    JUCE_STANDALONE_APPLICATION=1)

# The engine's view of JUCE: links to the non-GUI module folders only.
set(juce_engine_include_dir ${CMAKE_BINARY_DIR}/juce-engine-modules)
file(MAKE_DIRECTORY ${juce_engine_include_dir})
foreach(module IN LISTS juce_engine_module_names)
    if(NOT EXISTS ${juce_engine_include_dir}/${module})
        file(CREATE_LINK ${juce_modules_root}/${module} ${juce_engine_include_dir}/${module} SYMBOLIC)
    endif()
endforeach()

add_library(juce_engine_modules STATIC)
foreach(module IN LISTS juce_engine_module_names)
    target_link_libraries(juce_engine_modules PRIVATE juce::${module})
endforeach()
target_link_libraries(juce_engine_modules PUBLIC juce::juce_recommended_config_flags)
target_compile_definitions(juce_engine_modules
    PUBLIC
        ${juce_common_definitions}
    INTERFACE
        $<TARGET_PROPERTY:juce_engine_modules,COMPILE_DEFINITIONS>)
target_include_directories(juce_engine_modules INTERFACE ${juce_engine_include_dir})

add_library(juce_gui_modules STATIC)
foreach(module IN LISTS juce_gui_module_names)
    target_sources(juce_gui_modules PRIVATE ${juce_modules_root}/${module}/${module}.cpp)
    target_compile_definitions(juce_gui_modules PUBLIC JUCE_MODULE_AVAILABLE_${module}=1)
endforeach()
target_include_directories(juce_gui_modules PUBLIC ${juce_modules_root})
target_link_libraries(juce_gui_modules
    PUBLIC
        juce_engine_modules
        juce::pkgconfig_juce_graphics_LINUX_DEPS
        juce::pkgconfig_JUCE_IMG_LINUX_DEPS)

# JUCE's own sources are not ours to keep warning-free.
set_target_properties(juce_engine_modules juce_gui_modules PROPERTIES COMPILE_WARNING_AS_ERROR OFF)
