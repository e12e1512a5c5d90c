target_sources(ordivo PRIVATE
  app/app_state.cpp app/app_state.h
  app/app_state_startup.cpp
  app/app_state_workspaces.cpp
  app/app_state_layout.cpp
  app/controllers.h
  app/neighbours.h
  app/hotkey.cpp app/hotkey.h
  app/key_names.cpp app/key_names.h
  app/voice.cpp app/voice.h
  app/workspace_actions.cpp app/workspace_actions.h
  app/entry/headless.cpp app/entry/headless.h
  app/entry/ordivo_app.cpp app/entry/ordivo_app.h
  app/entry/quit_signals.cpp app/entry/quit_signals.h
  app/entry/status_item.cpp app/entry/status_item.h
  app/ax.cpp app/ax.h
  app/screens.cpp app/screens.h
  app/spaces.cpp app/spaces.h
  app/defaults_keys.h
  app/log.cpp app/log.h
  app/shell.cpp app/shell.h
)
