target_sources(ordivo PRIVATE
  app/defaults_keys.h
  app/log.cpp app/log.h
  app/shell.cpp app/shell.h
)
