target_sources(ordivo_platform_sim PRIVATE
  platform/sim/sim_platform.cpp platform/sim/sim_platform.h
  platform/sim/virtual_main_loop.cpp platform/sim/virtual_main_loop.h
)
