# Files of src/app/model: the workspace and layout model and its file.
target_sources(ordivo PRIVATE
  app/model/grid_navigation.cpp app/model/grid_navigation.h
  app/model/grid_template.cpp app/model/grid_template.h
  app/model/layout_edit.cpp
  app/model/strip_layout.cpp app/model/strip_layout.h
  app/model/workspace_codec.cpp app/model/workspace_codec.h
  app/model/workspace_model.cpp app/model/workspace_model.h
  app/model/workspace_repair.cpp app/model/workspace_repair.h
  app/model/workspace_store.cpp app/model/workspace_store.h
)
