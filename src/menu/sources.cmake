# Files of src/menu: the menu panel, the updater, the first-run guide and
# their small views.
target_sources(ordivo PRIVATE
  menu/key_caps.cpp menu/key_caps.h
  menu/onboarding.cpp menu/onboarding.h
  menu/onboarding_guide.cpp menu/onboarding_guide.h
  menu/onboarding_view.cpp menu/onboarding_view.h
  menu/update_card.cpp menu/update_card.h
  menu/updater.cpp menu/updater.h
)
