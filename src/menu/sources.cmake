# Files of src/menu: the menu panel, the updater, the first-run guide and
# their small views.
target_sources(ordivo PRIVATE
  menu/dev_snapshot.cpp menu/dev_snapshot.h
  menu/dev_snapshot_scenes.cpp menu/dev_snapshot_scenes.h
  menu/key_mixer.cpp menu/key_mixer.h
  menu/key_sounds.cpp menu/key_sounds.h
  menu/menu_panel.cpp menu/menu_panel.h
  menu/menu_panel_model.cpp menu/menu_panel_model.h
  menu/menu_panel_parts.cpp menu/menu_panel_parts.h
  menu/onboarding.cpp menu/onboarding.h
  menu/onboarding_guide.cpp menu/onboarding_guide.h
  menu/onboarding_view.cpp menu/onboarding_view.h
  menu/update_card.cpp menu/update_card.h
  menu/updater.cpp menu/updater.h
  menu/wav_file.cpp menu/wav_file.h
  menu/workspace_chips.cpp menu/workspace_chips.h
)
# The updater fetches over Qt's network stack and verifies signatures with OpenSSL.
find_package(Qt6 6.4 REQUIRED COMPONENTS Network)
find_package(OpenSSL REQUIRED)
# Release archives are listed before they are unpacked.
find_package(ZLIB REQUIRED)
target_sources(ordivo PRIVATE
  menu/update_card_model.cpp menu/update_card_model.h
  menu/updater_archive.cpp menu/updater_archive.h
  menu/updater_install.cpp menu/updater_signature.cpp menu/updater_signature.h
)
target_link_libraries(ordivo PUBLIC Qt6::Network OpenSSL::Crypto ZLIB::ZLIB)

# The key-sound kits, built into the program under ":/KeySounds".
qt_add_resources(ordivo ordivo_key_sounds PREFIX "/KeySounds"
  BASE ${CMAKE_CURRENT_SOURCE_DIR}/../resources/KeySounds
  FILES
    ${CMAKE_CURRENT_SOURCE_DIR}/../resources/KeySounds/lineal-1.wav
    ${CMAKE_CURRENT_SOURCE_DIR}/../resources/KeySounds/lineal-2.wav
    ${CMAKE_CURRENT_SOURCE_DIR}/../resources/KeySounds/lineal-3.wav
    ${CMAKE_CURRENT_SOURCE_DIR}/../resources/KeySounds/lineal-4.wav
    ${CMAKE_CURRENT_SOURCE_DIR}/../resources/KeySounds/tactil-1.wav
    ${CMAKE_CURRENT_SOURCE_DIR}/../resources/KeySounds/tactil-2.wav
    ${CMAKE_CURRENT_SOURCE_DIR}/../resources/KeySounds/tactil-3.wav
    ${CMAKE_CURRENT_SOURCE_DIR}/../resources/KeySounds/tactil-4.wav
    ${CMAKE_CURRENT_SOURCE_DIR}/../resources/KeySounds/clicky-1.wav
    ${CMAKE_CURRENT_SOURCE_DIR}/../resources/KeySounds/clicky-2.wav
    ${CMAKE_CURRENT_SOURCE_DIR}/../resources/KeySounds/clicky-3.wav
    ${CMAKE_CURRENT_SOURCE_DIR}/../resources/KeySounds/clicky-4.wav)
