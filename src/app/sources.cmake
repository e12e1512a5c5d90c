target_sources(ordivo PRIVATE
  app/app_state.cpp app/app_state.h
  app/controllers.h
  app/ax.cpp app/ax.h
  app/screens.cpp app/screens.h
  app/spaces.cpp app/spaces.h
  app/defaults_keys.h
  app/log.cpp app/log.h
  app/shell.cpp app/shell.h
)
