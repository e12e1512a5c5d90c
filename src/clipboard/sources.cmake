# Files of src/clipboard: the clipboard history and what it leaves out.
target_sources(ordivo PRIVATE
  clipboard/clip.cpp clipboard/clip.h
  clipboard/clip_history.cpp clipboard/clip_history.h
  clipboard/clip_watch.cpp
  clipboard/sensitive_text.cpp clipboard/sensitive_text.h
)
