target_sources(ordivo_platform_sim PRIVATE
  platform/sim/desktop.cpp platform/sim/desktop.h platform/sim/desktop_internal.h
  platform/sim/desktop_apps.cpp platform/sim/desktop_input.cpp
  platform/sim/scenario.cpp platform/sim/scenario.h
  platform/sim/sim_accessibility.cpp platform/sim/sim_audio_output.h platform/sim/sim_services.cpp
  platform/sim/sim_desktop_switching.cpp platform/sim/sim_desktop_switching.h
  platform/sim/sim_platform.cpp platform/sim/sim_platform.h
  platform/sim/virtual_main_loop.cpp platform/sim/virtual_main_loop.h
)
