# Files of src/engine: the window engine.
target_sources(ordivo PRIVATE
  engine/terminal.cpp engine/terminal.h
  engine/window_manager.h engine/window_manager_internal.h
  engine/window_manager_claim.cpp
  engine/window_manager_commands.cpp
  engine/window_manager_drag.cpp
  engine/window_manager_observe.cpp
  engine/window_manager_placement.cpp
  engine/window_manager_reconcile.cpp
  engine/window_manager_reserve.cpp
  engine/window_manager_stacks.cpp
  engine/window_manager_strip.cpp
  engine/window_manager_strip_nav.cpp
  engine/dock_lock.cpp engine/dock_lock.h
  engine/strip_arrow.cpp engine/strip_arrow.h
  engine/strip_controller.cpp engine/strip_controller.h
  engine/strip_controller_curtain.cpp
  engine/strip_curtain.cpp engine/strip_curtain.h
  engine/strip_scroll.cpp engine/strip_scroll.h
)
target_sources(ordivo PRIVATE engine/window_index.cpp engine/window_index.h)
