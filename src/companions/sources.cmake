# Files of src/companions: the companion panels, the terminal companion and
# the bars over slots.
target_sources(ordivo PRIVATE
  companions/header_button.cpp companions/header_button.h
)
