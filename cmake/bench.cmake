# Extra pieces for the benchmarks. The generic loop in the top CMakeLists has
# already created one target per bench/*_bench.cpp.
if(TARGET matcher_bench)
  # Hyperscan, as a yardstick for the keyword searcher (optional).
  pkg_check_modules(HYPERSCAN QUIET IMPORTED_TARGET libhs)
  if(HYPERSCAN_FOUND)
    target_link_libraries(matcher_bench PRIVATE PkgConfig::HYPERSCAN)
    target_compile_definitions(matcher_bench PRIVATE TAMOLU_HAVE_HYPERSCAN=1)
  endif()
endif()
if(TARGET outside_bodies_bench AND TARGET tamolu_shell)
  # The updater lives in the shell's plugins.
  target_link_libraries(outside_bodies_bench PRIVATE tamolu_shell)
endif()
if(TARGET sampler_hold_bench AND TARGET tamolu_platform)
  # The sampler and its address reader, against the fixture window.
  target_link_libraries(sampler_hold_bench PRIVATE tamolu_platform)
  add_dependencies(sampler_hold_bench address_bar_window)
endif()
