# Files of src/clipboard: the clipboard history and what it leaves out.
target_sources(ordivo PRIVATE
  clipboard/sensitive_text.cpp clipboard/sensitive_text.h
)
