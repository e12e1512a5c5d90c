# Files of src/clipboard: the clipboard history and what it leaves out, and
# the actions a clip offers; the clip fan and the shake that opens it; the
# Lumbra client and its drop panel.
target_sources(ordivo PRIVATE
  clipboard/clip.cpp clipboard/clip.h
  clipboard/clip_actions.cpp clipboard/clip_actions.h
  clipboard/clip_card.cpp clipboard/clip_card.h
  clipboard/clip_deck_controller.cpp clipboard/clip_deck_controller.h
  clipboard/clip_deck_model.cpp clipboard/clip_deck_model.h
  clipboard/clip_deck_view.cpp clipboard/clip_deck_view.h
  clipboard/clip_formats.cpp clipboard/clip_formats.h
  clipboard/clip_history.cpp clipboard/clip_history.h
  clipboard/clip_watch.cpp
  clipboard/data_detector.cpp clipboard/data_detector.h
  clipboard/date_rules.cpp
  clipboard/lumbra.cpp clipboard/lumbra.h clipboard/lumbra_send.cpp
  clipboard/lumbra_drop_controller.cpp clipboard/lumbra_drop_controller.h
  clipboard/lumbra_drop_view.cpp clipboard/lumbra_drop_view.h
  clipboard/place_rules.cpp
  clipboard/sensitive_text.cpp clipboard/sensitive_text.h
  clipboard/shake_recognizer.cpp clipboard/shake_recognizer.h
)
# Phone numbers in clip text: Debian's libphonenumber ships neither a CMake
# package nor a pkg-config file.
find_library(ORDIVO_PHONENUMBER phonenumber REQUIRED)
target_link_libraries(ordivo PRIVATE ${ORDIVO_PHONENUMBER})
