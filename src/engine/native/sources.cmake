# Files of src/engine/native: instant desktop switching and its event module.
target_sources(ordivo PRIVATE
  engine/native/desktop_switch.cpp engine/native/desktop_switch.h
  engine/native/instant_spaces.cpp engine/native/instant_spaces.h
  engine/native/swipe_recognizer.cpp engine/native/swipe_recognizer.h
)
