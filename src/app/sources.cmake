target_sources(ordivo PRIVATE
  app/ax.cpp app/ax.h
  app/screens.cpp app/screens.h
  app/spaces.cpp app/spaces.h
  app/defaults_keys.h
  app/log.cpp app/log.h
  app/shell.cpp app/shell.h
)
