# Files of src/companions: the companion panels, the terminal companion and
# the bars over slots.
target_sources(ordivo PRIVATE
  companions/bar_painting.cpp companions/bar_painting.h
  companions/companion_bodies.h
  companions/companion_bodies_pending.cpp
  companions/companion_controller.cpp companions/companion_controller.h
  companions/companion_panel.cpp companions/companion_panel.h
  companions/header_button.cpp companions/header_button.h
  companions/strip_bar_view.cpp companions/strip_bar_view.h
  companions/tab_bar_controller.cpp companions/tab_bar_controller.h
  companions/tab_bar_model.cpp companions/tab_bar_model.h
  companions/tab_bar_views.cpp companions/tab_bar_views.h
  companions/terminal_header.cpp companions/terminal_header.h
)
